#!/usr/bin/env bash
# Checks the manual pages the build tool writes: `mandoc -T lint` reports nothing on any page
# (lint), and hov-instance-register(1) renders to the committed text (golden).
# Usage: check_pages.sh lint|golden HOV_MANPAGES [GOLDEN_FILE]
set -euo pipefail

check=$1 tool=$2
command -v mandoc >/dev/null ||
  { echo "mandoc is missing (scripts/deps.sh release installs it)"; exit 1; }
pages=$(mktemp -d)
trap 'rm -rf "$pages"' EXIT
# A fixed date, so the rendered text does not change with every commit.
"$tool" "$pages" 2026-01-01

case $check in
  lint)
    shopt -s nullglob
    files=("$pages"/*.1)
    ((${#files[@]} >= 9)) || { echo "only ${#files[@]} pages written"; exit 1; }
    status=0
    for page in "${files[@]}"; do
      report=$(mandoc -T lint "$page" 2>&1) || true
      [[ -z "$report" ]] || { echo "$report"; status=1; }
    done
    exit "$status"
    ;;
  golden)
    # Rendered as plain text, bold and underlining (backspace overstrikes) taken out.
    rendered=$(mandoc -T ascii -O width=78 "$pages/hov-instance-register.1" | sed 's/.\x08//g')
    if ! diff -u "$3" <(printf '%s\n' "$rendered"); then
      echo "hov-instance-register(1) renders differently from $3"
      exit 1
    fi
    ;;
  *) echo "check_pages.sh: unknown check $check" >&2; exit 2 ;;
esac
