#!/usr/bin/env bash
# The maps against the tree: every folder of the committed tree (down to four levels) is named in
# HACKING.md's map, by a line that starts with its path and a trailing slash, and every folder
# the map names exists; every top-level folder is named in the README's Layout section, and
# every folder that section names exists. And every path HACKING.md and the README name in
# backticks exists, if it starts with a folder of the tree: a * matches at least one file, and a
# <placeholder> stands for any name within a file name ("src/platform/<idea>_posix.cpp": there
# is one) but for every folder when it is a whole folder ("packaging/<format>/settings.cmake":
# each folder of packaging/ holds one). Fails naming each folder or path a map misses or names in
# vain.
# Usage: map.sh SOURCE_DIR
set -uo pipefail
# shellcheck source=tests/support/kit.sh
source "$(dirname "$0")/../support/kit.sh"
cd "$1" || exit 1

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

# report_missing FOLDERS NAMED WHAT: a failed check for each of the folders not among those named.
report_missing() {
  local folder
  while IFS= read -r folder; do
    [[ -z "$folder" ]] && continue
    grep -qxF "$folder" <<<"$2" || failed "$3 $folder"
  done <<<"$1"
}

mapped=$(named_in HACKING.md Map)
laid_out=$(named_in README.md Layout)
[[ -n "$mapped" ]] || failed "HACKING.md has no Map section naming folders"
[[ -n "$laid_out" ]] || failed "README.md has no Layout section naming folders"

report_missing "$to_name" "$mapped" "HACKING.md's map does not name the folder"
report_missing "$mapped" "$every_folder" "HACKING.md's map names a folder the tree does not hold:"
report_missing "$top_level" "$laid_out" "README.md's Layout does not name the folder"
report_missing "$laid_out" "$every_folder" "README.md's Layout names a folder the tree does not hold:"
((failures)) || ok "HACKING.md and README.md name every folder of the tree, and only those"

# holds PATH: whether the tree holds what the path names (a * or a <placeholder>: see above).
holds() {
  local whole_folder='^([^<]*/)?<[^>/]+>/(.+)$' base rest folder any=no
  if [[ $1 =~ $whole_folder ]]; then
    base=${BASH_REMATCH[1]} rest=${BASH_REMATCH[2]}
    for folder in "$base"*/; do
      [[ -d $folder ]] || continue
      any=yes
      holds "$folder$rest" || return 1
    done
    [[ $any == yes ]]
  else
    compgen -G "$(sed 's/<[^>]*>/*/g' <<<"$1")" >/dev/null
  fi
}
first_folders=$(sed 's|/.*||' <<<"$top_level" | paste -sd'|')
for document in HACKING.md README.md; do
  named=$(grep -oE '`[^` ]+`' "$document" | tr -d '`' | grep -E "^($first_folders)/" | sort -u)
  unheld=$(while IFS= read -r path; do holds "$path" || echo "$path"; done <<<"$named")
  check "every path $document names is in the tree ($(grep -c . <<<"$named") named)" "" "$unheld"
done
finish
