#!/usr/bin/env bash
# The cloud-init example: Debian's cloud-init finds it valid, and its first-boot script, run as
# cloud-init would run it on a server named web-17, registers that server with the development
# controller at the example's address while the controller is still starting (it refuses
# connections for its first two seconds): hov waits for it within HOV_RETRY_MAX_TIME.
# Usage: cloud_init.sh HOV DEVCONTROLLER USER_DATA
set -uo pipefail
hov=$1 controller=$2 user_data=$3
# shellcheck source=tests/provisioning/lib.sh
source "$(dirname "$0")/lib.sh"
need_programs field cloud-init hostname sha1sum
# A host name of its own, as a new server has.
namespaces_also=(--uts)
enter_namespaces "$@"
make_scratch

schema=$(cloud-init schema --config-file "$user_data" 2>&1)
check "cloud-init schema finds the user-data valid" "Valid cloud-config: $user_data" "$schema"

# The script that the user-data writes, and the command that runs it at first boot.
script=/usr/local/sbin/hov-register
user_data_script "$user_data" "$script" >"$scratch/hov-register" 2>"$scratch/runcmd"
check "the first boot runs the written script" "runcmd: [['$script']]" "$(cat "$scratch/runcmd")"

mkdir "$scratch/bin"
ln -s "$(realpath "$hov")" "$scratch/bin/hov"
"$controller" --listen 192.0.2.10 --port 8000 --refuse-for 2 2>"$scratch/controller.log" &
wait_for_text "$scratch/controller.log" "refusing connections" $! || exit 1

# The program is on PATH as the package puts it. The script starts while the controller
# refuses connections: without retries it would fail.
hostname web-17 || exit 1
early=yes
grep -q "listening on" "$scratch/controller.log" && early=no
output=$(PATH="$scratch/bin:$PATH" sh "$scratch/hov-register" 2>&1)
status=$?
verdict "the script started while the controller refused connections" "$early" \
  "controller log:" "refusing connections" "$(cat "$scratch/controller.log")"
check "the script registers the server" 0 "$status"
# The backup minute is the first 8 hex digits of the SHA-1 of web-17 (12562b61) modulo 60.
check "both replies" "registered instance web-17
policy set for web-17: tar, 3 copies, 49 2 * * *" "$output"
finish
