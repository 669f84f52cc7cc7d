#!/usr/bin/env bash
# The packages of every target carry the completion scripts that the host build wrote by running
# its own program. Proves that a cross-built program writes the very same bytes: runs it (through
# the emulator standing in for it) for each shell and compares with the host build's file.
# Usage: same_scripts.sh HOST_BUILD_DIR RUNNER [ARGUMENT]...   (RUNNER ARGUMENTS... completion SHELL)
set -uo pipefail

share=$1/share/completions
shift
status=0
for entry in bash/hov zsh/_hov fish/hov.fish powershell/hov.ps1; do
  shell=${entry%%/*}
  if [[ ! -f $share/$entry ]]; then
    echo "FAILED: $share/$entry is missing (build the host program first)"; status=1; continue
  fi
  if "$@" completion "$shell" | cmp -s - "$share/$entry"; then
    echo "ok: the $shell script is the host build's, byte for byte"
  else
    echo "FAILED: the $shell script differs from $share/$entry"; status=1
  fi
done
exit "$status"
