#!/usr/bin/env bash
# The Windows provisioning script with hov.exe under Wine as its hov: PowerShell 7 runs the
# script, which runs hov.exe through tests/windows/hov_under_wine.sh (a wineserver of its own
# inside this test's network namespace). It registers web-17 with the development controller at
# the script's address, with the Windows program's trace in its log and the replies in its
# marker; a second run changes nothing and sends nothing. Runs under tests/windows/run.sh, which
# names hov.exe in HOV_WINE_EXE.
# Usage: windows_wine.sh HOV_UNDER_WINE DEVCONTROLLER SCRIPT
set -uo pipefail
hov=$1 controller=$2 script=$3
# shellcheck source=tests/provisioning/lib.sh
source "$(dirname "$0")/lib.sh"
[[ -n ${HOV_WINE_EXE:-} ]] ||
  not_asked "no Windows program named (tests/windows/run.sh names it in HOV_WINE_EXE)"
need_pwsh
need_programs windows wine wineserver
enter_namespaces "$@"
make_scratch

"$controller" --listen 192.0.2.10 --port 8000 2>"$scratch/controller.log" &
wait_for_text "$scratch/controller.log" "listening on" $! || exit 1

data=$scratch/ProgramData
marker=$data/hov/registered
for run in first second; do
  run_windows_script "$run" "$script" -DataRoot "$data" -HovPath "$hov" -HostName web-17 \
    -RetryMaxTime 30 -MaxTime 60 -DebugLevel 1
  check "the $run run succeeds" 0 "$script_status"
  check "after the $run run, the marker holds the controller's replies" \
    "registered instance web-17
policy set for web-17: tar, 3 copies, 49 2 * * *" "$(file_or_none "$marker")"
  check "after the $run run, the controller has admitted web-17 once" 1 \
    "$(grep -c 'POST /instance/?hostname=web-17 -> 200' "$scratch/controller.log")"
done
check_contains "the registration was the Windows program's" "hov: hov " "$(cat "$scratch/first")"
check_contains "... built for Windows" " windows/amd64" "$(cat "$scratch/first")"
check_contains "the second run says the server is registered" "registered already" \
  "$(cat "$scratch/second")"

if ((failures)); then
  for output in "$scratch"/first "$scratch"/second; do echo "--- $output:"; cat "$output"; done
  echo "--- controller:"; cat "$scratch/controller.log"
fi
finish
