#!/usr/bin/env bash
# The labels of the tests against HACKING.md's table of labels: every test of the build carries at
# least one label, and only labels the table names, so that `ctest -L` and `-LE` select every
# test somewhere and a reader finds each label explained; every label the table names labels a
# test of this build, or is one the Windows and arm64 runs give (wine tests are declared here too).
# Usage: labels.sh BUILD_DIR SOURCE_DIR
set -uo pipefail
# shellcheck source=tests/support/kit.sh
source "$(dirname "$0")/../support/kit.sh"
need_programs build ctest python3

# The labels of the table: the words in backticks of the first column of the Labels section.
table=$(awk -F'|' '/^### Labels/ { on = 1; next } on && /^#/ { exit } on && /^\| `/ { print $2 }' \
  "$2/HACKING.md" | grep -oE '`[a-z0-9-]+`' | tr -d '`' | sort -u)
[[ -n "$table" ]] || failed "HACKING.md has no table of labels"

# Each test as "name<TAB>label label ...", from CTest's own listing.
listing=$(ctest --test-dir "$1" --show-only=json-v1 | python3 -c '
import json, sys
for test in json.load(sys.stdin)["tests"]:
    labels = [p["value"] for p in test.get("properties", []) if p["name"] == "LABELS"]
    print(test["name"] + "\t" + " ".join(labels[0] if labels else []))')
[[ -n "$listing" ]] || failed "ctest lists no test in $1"

unlabelled=$(awk -F'\t' '$2 == "" { print $1 }' <<<"$listing")
check "every test carries a label" "" "$unlabelled"
used=$(cut -f2 <<<"$listing" | tr ' ' '\n' | grep . | sort -u)
check "every label in use is in HACKING.md's table" "" "$(comm -23 <(echo "$used") <(echo "$table"))"
check "every label of HACKING.md's table labels a test" "" \
  "$(comm -13 <(echo "$used") <(echo "$table"))"
finish
