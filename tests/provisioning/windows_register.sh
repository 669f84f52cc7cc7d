#!/usr/bin/env bash
# The Windows provisioning script run by PowerShell 7 with the Linux program as its hov.exe and a
# scratch folder as its %ProgramData%. It starts while the development controller at its
# address still refuses connections, and registers web-17 once the controller is up, with the
# backup minute of the Linux examples, the trace of HOV_DEBUG in its log and the replies in its
# marker; the event log, which PowerShell has only on Windows, is left aside and the run goes on.
# A second run changes nothing and sends nothing. Then each way a registration fails ends with
# its own exit code and leaves no marker: a controller that never answers (at MaxTime), one
# that refuses the registration, one that sheds load past RetryMaxTime, one that nothing
# answers for, and a setting hov cannot read.
# Usage: windows_register.sh HOV DEVCONTROLLER SCRIPT
set -uo pipefail
hov=$1 controller=$2 script=$3
# shellcheck source=tests/provisioning/lib.sh
source "$(dirname "$0")/lib.sh"
need_pwsh
need_programs field nginx
enter_namespaces "$@"
make_scratch

"$controller" --listen 192.0.2.10 --port 8000 --refuse-for 2 2>"$scratch/controller.log" &
wait_for_text "$scratch/controller.log" "refusing connections" $! || exit 1

data=$scratch/ProgramData
marker=$data/hov/registered
early=yes
grep -q "listening on" "$scratch/controller.log" && early=no
run_windows_script first "$script" -DataRoot "$data" -HovPath "$hov" -HostName web-17 \
  -RetryMaxTime 60 -MaxTime 90 -DebugLevel 1
verdict "the script started while the controller refused connections" "$early" \
  "controller log:" "refusing connections" "$(cat "$scratch/controller.log")"
check "the first run registers the server" 0 "$script_status"
# The backup minute of web-17 is the first 8 hex digits of its SHA-1 (12562b61) modulo 60.
check "the marker holds the controller's replies" "registered instance web-17
policy set for web-17: tar, 3 copies, 49 2 * * *" "$(file_or_none "$marker")"
log=$(file_or_none "$data/hov/register.log")
check_contains "the log says what is registered" \
  'registering web-17 with 192.0.2.10: tar, 3 copies, "49 2 * * *"' "$log"
check_contains "the log holds the trace of HOV_DEBUG=1" "hov: hov " "$log"
check_contains "the log holds the retries while the controller was starting" "hov: retry 1 in " "$log"
check_contains "without an event log the run goes on, and says so" \
  "the Application event log was not written" "$log"
check "the controller admitted web-17 once" 1 \
  "$(grep -c 'POST /instance/?hostname=web-17 -> 200' "$scratch/controller.log")"
requests=$(grep -c ' POST ' "$scratch/controller.log")
marked=$(stat -c '%y %s %i' "$marker" 2>&1)
cp "$marker" "$scratch/marker.first" 2>/dev/null

run_windows_script second "$script" -DataRoot "$data" -HovPath "$hov" -HostName web-17 \
  -RetryMaxTime 60 -MaxTime 90
check "the second run succeeds" 0 "$script_status"
check "the second run sent no request" "$requests" "$(grep -c ' POST ' "$scratch/controller.log")"
check "the second run left the marker as it was" "$marked" "$(stat -c '%y %s %i' "$marker" 2>&1)"
check_runs "the marker's bytes are the first run's" cmp "$scratch/marker.first" "$marker"
check_contains "the second run says the server is registered" \
  "registered already ($marker); remove that file to register again" "$(cat "$scratch/second")"

# The controllers that fail a registration: one that never answers, one that refuses it, one
# that sheds load (nginx, on the namespace's other addresses), and none at 127.0.0.1.
"$controller" --listen 192.0.2.11 --port 8000 --never-answer 2>"$scratch/silent.log" &
wait_for_text "$scratch/silent.log" "listening on" $! || exit 1
start_nginx <<'CONF' || exit 1
  server { listen 192.0.2.12:8000; return 409 "web-17 is registered already\n"; }
  server { listen [2001:db8::1]:8000; return 503 "too busy\n"; }
CONF

# row NAME CODE CAUSE CONTROLLER [PARAMETER]...: a run against the controller ends with the
# exit code, says the cause in its log, and leaves no marker.
row() {
  local name=$1 code=$2 cause=$3 address=$4
  shift 4
  run_windows_script "$name.out" "$script" -DataRoot "$scratch/$name" -HovPath "$hov" \
    -HostName web-17 -Controller "$address" "$@"
  check "$name: exit code $code" "$code" "$script_status"
  check_contains "$name: the log says why" "$cause" "$(file_or_none "$scratch/$name/hov/register.log")"
  check "$name: no marker" "(none)" "$(file_or_none "$scratch/$name/hov/registered")"
}
row "a controller that never answers" 30 \
  'Post "http://192.0.2.11:8000/instance/?hostname=web-17": no answer within HOV_MAX_TIME (1s)' \
  192.0.2.11 -RetryMaxTime 10 -MaxTime 1
row "a controller that refuses the registration" 20 \
  "Response failed with status code: 409" 192.0.2.12 -RetryMaxTime 10 -MaxTime 20
row "a controller shedding load past RetryMaxTime" 21 \
  "Response failed with status code: 503" 2001:db8::1 -RetryMaxTime 1 -MaxTime 20
row "no controller at the address" 21 "connection refused" 127.0.0.1 -RetryMaxTime 1 -MaxTime 20
row "a setting hov cannot read" 40 "HOV_MAX_TIME" 192.0.2.10 -MaxTime soon
check "the failed runs reached no other controller" "$requests" \
  "$(grep -c ' POST ' "$scratch/controller.log")"

if ((failures)); then
  for output in "$scratch"/first "$scratch"/second; do echo "--- $output:"; cat "$output"; done
  echo "--- controller:"; cat "$scratch/controller.log"
fi
finish
