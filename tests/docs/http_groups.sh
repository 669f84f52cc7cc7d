#!/usr/bin/env bash
# The arrows between the groups of src/http point one way, as HACKING.md draws them:
# trace -> exchange -> connect -> url. Each group may include the groups below it, never one
# above; the client (src/http/client.*) may include them all. Fails naming each include that
# points up.
# Usage: http_groups.sh SOURCE_DIR
set -euo pipefail
cd "$1/src/http"

order=(trace exchange connect url)
status=0
for ((i = 0; i < ${#order[@]}; i++)); do
  group=${order[$i]}
  [[ -d "$group" ]] || { echo "src/http/$group/ is missing"; status=1; continue; }
  for ((j = 0; j < i; j++)); do
    above=${order[$j]}
    if found=$(grep -rn "#include \"http/$above/" "$group"); then
      echo "src/http/$group/ includes src/http/$above/, a group above it:"
      echo "$found"
      status=1
    fi
  done
  if found=$(grep -rn '#include "http/client.h"' "$group"); then
    echo "src/http/$group/ includes the client above it:"
    echo "$found"
    status=1
  fi
done
# Every file of the layer is the client's or in a group.
for file in *; do
  case "$file" in
    client.h | client.cpp | client_*test.cpp | CMakeLists.txt) ;;
    trace | exchange | connect | url) ;;
    *) echo "src/http/$file belongs in one of the groups: ${order[*]}"; status=1 ;;
  esac
done
((status == 0)) && echo "the groups of src/http include only the groups below them"
exit "$status"
