#!/usr/bin/env bash
# Checks that every C++ source of the tree is as .clang-format lays it out; with --fix, lays it
# out so. Usage: scripts/check_format.sh [--fix]
set -euo pipefail
cd "$(dirname "$0")/.."
command -v clang-format >/dev/null || { echo "check_format.sh: clang-format is missing (scripts/deps.sh format)" >&2; exit 1; }
mapfile -t sources < <(git ls-files '*.cpp' '*.h')
if [[ "${1:-}" == --fix ]]; then
  clang-format -i --style=file "${sources[@]}"
else
  clang-format --dry-run --Werror --style=file "${sources[@]}"
fi
