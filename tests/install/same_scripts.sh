#!/usr/bin/env bash
# The packages of every target carry the completion scripts that the host build wrote by running
# its own program. Proves that a cross-built program writes the very same bytes: runs it (through
# the emulator standing in for it) for each shell and compares with the host build's file.
# Usage: same_scripts.sh HOST_BUILD_DIR RUNNER [ARGUMENT]...   (RUNNER ARGUMENTS... completion SHELL)
set -uo pipefail
# shellcheck source=tests/support/kit.sh
source "$(dirname "$0")/../support/kit.sh"

share=$1/share/completions
shift
# same_script SHELL FILE: the program's script for the shell is the file, byte for byte.
same_script() {
  [[ -f $2 ]] || { echo "$2 is missing (build the host program first)"; return 1; }
  "${@:3}" completion "$1" | cmp - "$2"
}
for entry in bash/hov zsh/_hov fish/hov.fish powershell/hov.ps1; do
  check_runs "the ${entry%%/*} script is the host build's, byte for byte" \
    same_script "${entry%%/*}" "$share/$entry" "$@"
done
finish
