#!/usr/bin/env bash
# make reproducible: two `make dist` runs of the same commit, in two folders of different names
# and at different times, then a byte comparison of every artifact (the manifests in dist's
# folders too). Prints the comparison and fails on any difference. The signing settings of
# make dist (HOV_AUTHENTICODE_*, HOV_SIGNING_KEY: absolute paths) reach both runs, so that signed
# files are compared as well.
# Usage: packaging/reproducible.sh [COMMIT]   (default: HEAD; uncommitted changes are not used)
# The compiler cache is off unless REPRODUCIBLE_CCACHE=1: a cached object would hide a compiler
# output that depends on the folder.
set -euo pipefail

source_dir=$(cd "$(dirname "$0")/.." && pwd)
commit=$(git -C "$source_dir" rev-parse "${1:-HEAD}")
work=$(mktemp -d /tmp/hov-reproducible-XXXXXX)
trap 'rm -rf "$work"' EXIT
[[ "${REPRODUCIBLE_CCACHE:-0}" == 1 ]] || export CCACHE_DISABLE=1

build_in() {  # build_in FOLDER: a fresh clone of the commit, then make dist there
  local folder=$1
  git clone -q --no-hardlinks "$source_dir" "$folder"
  git -C "$folder" checkout -q --detach "$commit"
  echo "== make dist in $folder ($(date -u +%H:%M:%S))"
  make -C "$folder" dist >"$folder.log" 2>&1 || { tail -40 "$folder.log"; return 1; }
}
build_in "$work/first"
build_in "$work/second-folder-with-another-name"

status=0
while IFS= read -r name; do
  artifact=$work/first/dist/$name
  other=$work/second-folder-with-another-name/dist/$name
  if [[ ! -f "$other" ]]; then
    echo "DIFFERS: $name is missing from the second run"; status=1
  elif cmp -s "$artifact" "$other"; then
    echo "identical: $(sha256sum "$artifact" | cut -c1-16)…  $name"
  else
    echo "DIFFERS: $name"; status=1
  fi
done < <(cd "$work/first/dist" && find . -type f -printf '%P\n' | LC_ALL=C sort)
count_first=$(find "$work/first/dist" -type f | wc -l)
count_second=$(find "$work/second-folder-with-another-name/dist" -type f | wc -l)
[[ $count_first -eq $count_second ]] || { echo "DIFFERS: $count_first artifacts against $count_second"; status=1; }
((status == 0)) && echo "reproducible: $count_first artifacts of $commit identical in both runs"
exit "$status"
