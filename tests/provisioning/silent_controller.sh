#!/usr/bin/env bash
# A provisioning run against a controller that accepts and never answers (the development
# controller's --never-answer) ends within HOV_MAX_TIME with the usual time-stamped line naming
# the limit, instead of holding the boot or the play forever.
# Usage: silent_controller.sh HOV DEVCONTROLLER
set -uo pipefail
hov=$1 controller=$2
# shellcheck source=tests/field/lib.sh
source "$(dirname "$0")/../field/lib.sh"
enter_namespaces "$@"
make_scratch

"$controller" --listen 192.0.2.10 --port 8000 --never-answer 2>"$scratch/controller.log" &
wait_for_text "$scratch/controller.log" "listening on" $! || exit 1

output=$(HOV_MAX_TIME=1 HOV_RETRY_MAX_TIME=10 "$hov" instance register -H web1 -C 192.0.2.10 \
  -t tar -c -f '0 2 * * *' 2>&1)
check "the run fails" 1 "$?"
stamp='[0-9]{4}/[0-9]{2}/[0-9]{2} [0-9]{2}:[0-9]{2}:[0-9]{2}'
url='http://192.0.2.10:8000/instance/\?hostname=web1'
cause=" Post \"$url\": no answer within HOV_MAX_TIME \\(1s\\)"
passed=no
[[ "$output" =~ ^$stamp$cause$ ]] && passed=yes
verdict "one time-stamped line names the limit" "$passed" "expected to match:" "$stamp$cause" \
  "$output"
check "the controller got the request and never answered" 1 \
  "$(grep -c 'POST /instance/?hostname=web1 -> no answer' "$scratch/controller.log")"
finish
