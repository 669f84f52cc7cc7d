#!/usr/bin/env bash
# Runs one shell's completion tests in a sandbox: a private HOME, a work directory with known
# files and directories, and "hov" on PATH as the real program. The drivers put the stand-in
# answerer first on PATH for the cases that need it.
# Usage: run.sh bash|zsh|fish|powershell|shellcheck HOV_BINARY
set -euo pipefail
shell=$1
binary=$(realpath "$2")
here=$(cd "$(dirname "$0")" && pwd)
dotnet_tools=$HOME/.dotnet/tools
# shellcheck source=tests/support/kit.sh
source "$here/../support/kit.sh"

tool=${shell/powershell/pwsh}
PATH=$PATH:$dotnet_tools need_programs shells "$tool"

make_scratch shell-tests
sandbox=$scratch
mkdir -p "$sandbox"/{real,stand-in,home,work/subdir/inner,work/other}
ln -s "$binary" "$sandbox/real/hov"
ln -s "$here/stand_in_answer.sh" "$sandbox/stand-in/hov"
touch "$sandbox/work/known-file.txt" "$sandbox/work/notes.md" "$sandbox/work/subdir/inner/x"

export HOME=$sandbox/home
export XDG_CONFIG_HOME=$HOME/.config XDG_DATA_HOME=$HOME/.local/share XDG_CACHE_HOME=$HOME/.cache
export REAL_BIN=$sandbox/real STAND_IN_BIN=$sandbox/stand-in STAND_IN_LOG=$sandbox/requests.log
export SANDBOX=$sandbox TESTS_DIR=$here
export PATH=$REAL_BIN:$PATH:$dotnet_tools
export DOTNET_CLI_TELEMETRY_OPTOUT=1 POWERSHELL_TELEMETRY_OPTOUT=1 POWERSHELL_UPDATECHECK=Off
export LANG=C.UTF-8 LC_ALL=C.UTF-8
unset BASH_COMP_DEBUG_FILE HOV_COMPLETION_DESCRIPTIONS HOV_ACTIVE_HELP
cd "$sandbox/work"

status=0
case $shell in
    bash) bash --norc --noprofile "$here/bash_test.sh" || status=$? ;;
    zsh) zsh -f "$here/zsh_test.zsh" || status=$? ;;
    fish) fish --no-config "$here/fish_test.fish" || status=$? ;;
    powershell) pwsh -NoLogo -NoProfile -NonInteractive -File "$here/powershell_test.ps1" || status=$? ;;
    shellcheck)
        # The bash script as the program writes it, with and without descriptions.
        hov completion bash | shellcheck --shell=bash - || status=$?
        hov completion bash --no-descriptions | shellcheck --shell=bash - || status=$?
        [[ $status -ne 0 ]] || echo "shellcheck: 2 passed, 0 failed"
        ;;
    *) echo "run.sh: unknown shell $shell" >&2; status=2 ;;
esac
exit "$status"
