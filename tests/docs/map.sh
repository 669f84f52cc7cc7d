#!/usr/bin/env bash
# The maps against the tree: every folder of the committed tree (down to four levels) is named in
# HACKING.md's map, by a line that starts with its path and a trailing slash, and every folder
# the map names exists; every top-level folder is named in the README's Layout section, and
# every folder that section names exists. Fails naming each folder a map misses or names in vain.
# Usage: map.sh SOURCE_DIR
set -euo pipefail
# shellcheck source=tests/support/kit.sh
source "$(dirname "$0")/../support/kit.sh"
cd "$1"

git rev-parse --is-inside-work-tree >/dev/null 2>&1 ||
  skip "$1 is not a git checkout, so there is no committed tree to hold the maps against"

# Every folder of the tracked files, and those a map must name: down to four levels
# ("src/cli/completion/scripts/").
every_folder=$(git ls-files | awk -F/ '{
  path = ""
  for (i = 1; i < NF; i++) { path = path $i "/"; print path }
}' | sort -u)
to_name=$(awk -F/ 'NF <= 5' <<<"$every_folder")
top_level=$(awk -F/ 'NF == 2' <<<"$every_folder")

# The folders a map names: the first word of each line of the fenced block in the section
# titled $2 of the file $1.
named_in() {
  awk -v title="$2" '$0 == "## " title { on = 1; next } on && /^## / { exit }
                     on && /^```/ { block = !block; next } on && block { print $1 }' "$1" |
    grep '/$' || true
}

status=0
# Each folder of $1 that is not among $2: "<message> <folder>".
report_missing() {
  local folder
  while IFS= read -r folder; do
    [[ -z "$folder" ]] && continue
    if ! grep -qxF "$folder" <<<"$2"; then
      echo "$3 $folder"
      status=1
    fi
  done <<<"$1"
}

mapped=$(named_in HACKING.md Map)
laid_out=$(named_in README.md Layout)
[[ -n "$mapped" ]] || { echo "HACKING.md has no Map section naming folders"; status=1; }
[[ -n "$laid_out" ]] || { echo "README.md has no Layout section naming folders"; status=1; }

report_missing "$to_name" "$mapped" "HACKING.md's map does not name the folder"
report_missing "$mapped" "$every_folder" "HACKING.md's map names a folder the tree does not hold:"
report_missing "$top_level" "$laid_out" "README.md's Layout does not name the folder"
report_missing "$laid_out" "$every_folder" "README.md's Layout names a folder the tree does not hold:"

if [[ $status -eq 0 ]]; then
  echo "HACKING.md and README.md name every folder of the tree, and only those"
fi
exit $status
