#!/usr/bin/env bash
# The arrows between the groups of src/http point one way, as HACKING.md draws them:
# trace -> exchange -> connect -> url. Each group may include the groups below it, never one
# above; the client (src/http/client.*) may include them all. Fails naming each include that
# points up.
# Usage: http_groups.sh SOURCE_DIR
set -uo pipefail
# shellcheck source=tests/support/kit.sh
source "$(dirname "$0")/../support/kit.sh"
cd "$1/src/http" || exit 1

order=(trace exchange connect url)
for ((i = 0; i < ${#order[@]}; i++)); do
  group=${order[$i]}
  [[ -d "$group" ]] || { failed "src/http/$group/ is missing"; continue; }
  for ((j = 0; j < i; j++)); do
    check "src/http/$group/ includes nothing of src/http/${order[$j]}/, a group above it" "" \
      "$(grep -rn "#include \"http/${order[$j]}/" "$group")"
  done
  check "src/http/$group/ does not include the client above it" "" \
    "$(grep -rn '#include "http/client.h"' "$group")"
done
# Every file of the layer is the client's or in a group.
for file in *; do
  case "$file" in
    client.h | client.cpp | client_*test.cpp | CMakeLists.txt) ;;
    trace | exchange | connect | url) ;;
    *) failed "src/http/$file belongs in one of the groups: ${order[*]}" ;;
  esac
done
finish
