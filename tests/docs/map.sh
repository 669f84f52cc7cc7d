#!/usr/bin/env bash
# The maps against the tree: every folder of the committed tree (down to four levels) is named in
# HACKING.md, written as its path with a trailing slash; every top-level folder is named in the
# README's Layout section, and every folder that section names exists. Fails naming each folder
# that is missing from a map or that a map names in vain.
# Usage: map.sh SOURCE_DIR
set -euo pipefail
source_dir=$1
cd "$source_dir"

if ! git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  echo "SKIPPED: $source_dir is not a git checkout, so there is no committed tree to hold the maps against"
  exit 77
fi

# The folders of the tracked files, to four levels ("src/cli/completion/scripts").
folders=$(git ls-files | awk -F/ '{
  path = ""
  for (i = 1; i < NF && i <= 4; i++) { path = path $i "/"; print path }
}' | sort -u)

# Is the folder path ($1, ending in /) named in the file ($2) as a whole path?
names() {
  grep -qE "(^|[^A-Za-z0-9_./-])$(printf '%s' "$1" | sed 's/[.]/\\./g')" "$2"
}

status=0
while IFS= read -r folder; do
  if ! names "$folder" HACKING.md; then
    echo "HACKING.md does not name the folder $folder"
    status=1
  fi
done <<<"$folders"

# The README's Layout section: the first word of each line of its block, when it is a folder.
layout=$(awk '/^## Layout/ { on = 1; next } on && /^## / { exit } on && /^```/ { block = !block; next }
              on && block { print $1 }' README.md | grep '/$' || true)
if [[ -z "$layout" ]]; then
  echo "README.md has no Layout section naming folders"
  status=1
fi
while IFS= read -r folder; do
  [[ -z "$folder" ]] && continue
  if ! grep -qxF "$folder" <<<"$folders"; then
    echo "README.md's Layout names the folder $folder, which the tree does not hold"
    status=1
  fi
done <<<"$layout"
while IFS= read -r folder; do
  if [[ "$folder" == */*/ ]]; then continue; fi
  if ! grep -qxF "$folder" <<<"$layout"; then
    echo "README.md's Layout does not name the folder $folder"
    status=1
  fi
done <<<"$folders"

# Every folder path HACKING.md's map claims exists.
claimed=$(awk '/^## Map/ { on = 1; next } on && /^## / { exit } on && /^```/ { block = !block; next }
               on && block { print $1 }' HACKING.md | grep '/$' || true)
while IFS= read -r folder; do
  [[ -z "$folder" ]] && continue
  if ! grep -qxF "$folder" <<<"$folders"; then
    echo "HACKING.md's map names the folder $folder, which the tree does not hold"
    status=1
  fi
done <<<"$claimed"

[[ $status -eq 0 ]] && echo "HACKING.md and README.md name every folder of the tree, and only those"
exit $status
