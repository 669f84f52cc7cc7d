#!/usr/bin/env bash
# Names from the real /etc/hosts whose first addresses do not answer: the program tries every
# address the file gives, in its order and of both families, and registers, far within the time
# allowed to connect. (The stagger between addresses is proven by the unit rows of the connection
# code, and a silent first address end to end with localhost by tests/e2e; what only this test
# proves is the name service of a real system.) Two names, given by /etc/hosts bound over the real
# one in a private mount namespace: one whose IPv6 address is silent while its IPv4 address
# answers (a dual-stack host whose IPv6 path is broken), and one whose twenty silent addresses
# come before the one that answers, reached by a program allowed 16 descriptors. A silent address
# is a listener of the test kit whose queue is proven full (silent_listeners), so the system drops
# every further SYN. nginx redirects the registration from the controller's address to each name;
# the development controller answers on the addresses that work.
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

# The silent addresses: ::1, and the twenty of the name of many.
mapfile -t many < <(seq -f '127.0.0.%g' 10 29)
"$silent_listeners" 8000 ::1 "${many[@]}" >"$scratch/silent.log" 2>&1 &
wait_for_text "$scratch/silent.log" "silent" $! || exit 1

start_nginx <<'CONF' || exit 1
  server { listen 192.0.2.10:8000; return 307 http://dual.test:8000$request_uri; }
  server { listen 192.0.2.12:8000; return 307 http://many.test:8000$request_uri; }
CONF

{
  printf '::1 dual.test\n127.0.0.1 dual.test\n'
  printf '%s many.test\n' "${many[@]}"
  echo "127.0.0.1 many.test"
} >"$scratch/hosts"
mount --bind "$scratch/hosts" /etc/hosts || { echo "cannot bind /etc/hosts"; exit 1; }

# register CONTROLLER: a traced registration; prints what it wrote to standard output and its
# status, and leaves the trace in $scratch/trace. HOV_MAX_TIME, far below the 30 seconds allowed
# to connect, fails a run that waits for the silent address alone.
register() {
  env -i HOV_DEBUG=1 HOV_MAX_TIME=10 "$hov" instance register -H web1 -C "$1" -t tar -c \
    -f '0 2 * * *' 2>"$scratch/trace"
  echo "status $?"
}

check "IPv6 silent, IPv4 answering: registered" "$registered" "$(register 192.0.2.10)"
trace=$(cat "$scratch/trace")
check_contains "  the silent IPv6 address was tried first" \
  "hov: trying [::1]:8000 (address 1 of 2)" "$trace"
check_contains "  the IPv4 address won, the other attempt closed" \
  "hov: 127.0.0.1:8000 (address 2 of 2) won after" "$trace"

# Twenty silent addresses, then the one that answers, tried by a program allowed 16
# descriptors: a few attempts wait at once, the oldest closed as the next is due, and no address
# fails for want of a descriptor. The answering address is due after twenty staggers.
started=$(date +%s%N)
check "twenty silent addresses, 16 descriptors: registered" "$registered" \
  "$(ulimit -n 16 && register 192.0.2.12)"
echo "took $((($(date +%s%N) - started) / 1000000)) ms"
trace=$(cat "$scratch/trace")
check_contains "  the last address won" "hov: 127.0.0.1:8000 (address 21 of 21) won after" "$trace"
check_contains "  the oldest attempts were closed to make room" \
  "hov: 127.0.0.10:8000 (address 1 of 21) closed unanswered after" "$trace"
if grep -q "failed after .*too many open files" <<<"$trace"; then
  failed "  no address failed for want of a descriptor"
else
  ok "  no address failed for want of a descriptor"
fi

# The scratch folder goes at the end: nothing may still be mounted from it.
umount /etc/hosts
finish
