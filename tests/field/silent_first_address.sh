#!/usr/bin/env bash
# A name whose first address does not answer: the program tries the next address beside it and
# registers, far within the time allowed to connect. Two names, given by /etc/hosts bound over
# the real one in a private mount namespace: one whose IPv6 address is silent while its IPv4
# address answers (a dual-stack host whose IPv6 path is broken), and one with two IPv4 addresses
# of which the first is silent (a dead node behind round-robin DNS). A silent address is a
# listener whose queue is full, so the system drops every further SYN. nginx redirects the
# registration from the controller's address to each name; the development controller answers
# on the addresses that work.
# Usage: silent_first_address.sh HOV DEVCONTROLLER SILENT_LISTENERS
set -uo pipefail
# shellcheck source=tests/field/lib.sh
source "$(dirname "$0")/lib.sh"
hov=$1 controller=$2 silent_listeners=$3
need_programs "field test" nginx unshare ip mount
# A mount namespace with a /proc of its own: the processes of this PID namespace are found there
# (the leak checker of the sanitizer build reads them).
namespaces_also=(--mount-proc)
enter_namespaces "$@"
make_scratch
mount --make-rprivate / || { echo "cannot make the mounts private"; exit 1; }

"$controller" --listen 127.0.0.1 --port 8000 2>"$scratch/controller.log" &
wait_for_text "$scratch/controller.log" "listening on" $! || exit 1

# The silent addresses: listeners whose full queues the kit proves (silent_listeners).
"$silent_listeners" 8000 ::1 127.0.0.5 >"$scratch/silent.log" 2>&1 &
wait_for_text "$scratch/silent.log" "silent" $! || exit 1

start_nginx <<'CONF' || exit 1
  server { listen 192.0.2.10:8000; return 307 http://dual.test:8000$request_uri; }
  server { listen 192.0.2.11:8000; return 307 http://pair.test:8000$request_uri; }
CONF

printf '::1 dual.test\n127.0.0.1 dual.test\n127.0.0.5 pair.test\n127.0.0.1 pair.test\n' \
  >"$scratch/hosts"
mount --bind "$scratch/hosts" /etc/hosts || { echo "cannot bind /etc/hosts"; exit 1; }

# register CONTROLLER: a traced registration; prints what it wrote to standard output and its
# status, and leaves the trace in $scratch/trace. HOV_MAX_TIME, far below the 30 seconds allowed
# to connect, fails a run that waits for the silent address alone.
register() {
  env -i HOV_DEBUG=1 HOV_MAX_TIME=10 "$hov" instance register -H web1 -C "$1" -t tar -c \
    -f '0 2 * * *' 2>"$scratch/trace"
  echo "status $?"
}

registered=$'registered instance web1\npolicy set for web1: tar, 1 copies, 0 2 * * *\nstatus 0'
check "IPv6 silent, IPv4 answering: registered" "$registered" "$(register 192.0.2.10)"
trace=$(cat "$scratch/trace")
check_contains "  the silent IPv6 address was tried first" \
  "hov: trying [::1]:8000 (address 1 of 2)" "$trace"
check_contains "  the IPv4 address won, the other attempt closed" \
  "hov: 127.0.0.1:8000 (address 2 of 2) won after" "$trace"

check "two IPv4 addresses, the first silent: registered" "$registered" "$(register 192.0.2.11)"
trace=$(cat "$scratch/trace")
check_contains "  the silent address was tried first" \
  "hov: trying 127.0.0.5:8000 (address 1 of 2)" "$trace"
check_contains "  the second address won" "hov: 127.0.0.1:8000 (address 2 of 2) won after" "$trace"

# The scratch folder goes at the end: nothing may still be mounted from it.
umount /etc/hosts
finish
