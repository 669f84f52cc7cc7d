#!/usr/bin/env bash
# Checks the manual pages the build tool writes: `mandoc -T lint` reports nothing on any page
# (lint), and hov-instance-register(1) renders to the committed text (golden).
# Usage: check_pages.sh lint|golden HOV_MANPAGES [GOLDEN_FILE]
set -uo pipefail
# shellcheck source=tests/support/kit.sh
source "$(dirname "$0")/../../tests/support/kit.sh"

check=$1 tool=$2
need_programs release mandoc
make_scratch pages
pages=$scratch
# A fixed date, so the rendered text does not change with every commit.
"$tool" "$pages" 2026-01-01 || { echo "$tool did not write the pages"; exit 1; }

case $check in
  lint)
    shopt -s nullglob
    files=("$pages"/*.1)
    ((${#files[@]} >= 9)) || failed "only ${#files[@]} pages written"
    for page in "${files[@]}"; do
      check "mandoc -T lint $(basename "$page")" "" "$(mandoc -T lint "$page" 2>&1)"
    done
    ;;
  golden)
    # Rendered as plain text, bold and underlining (backspace overstrikes) taken out.
    rendered=$(mandoc -T ascii -O width=78 "$pages/hov-instance-register.1" | sed 's/.\x08//g')
    check_runs "hov-instance-register(1) renders as $3" diff -u "$3" <(printf '%s\n' "$rendered")
    ;;
  *) echo "check_pages.sh: unknown check $check" >&2; exit 2 ;;
esac
finish
