#!/usr/bin/env bash
# A name whose first address does not answer: the program tries the next address beside it and
# registers, far within the time allowed to connect. Three names, given by /etc/hosts bound over
# the real one in a private mount namespace: one whose IPv6 address is silent while its IPv4
# address answers (a dual-stack host whose IPv6 path is broken), one with two IPv4 addresses of
# which the first is silent (a dead node behind round-robin DNS), and one whose twenty silent
# addresses come before the one that answers, reached by a program allowed 16 descriptors. A
# silent address is a listener whose queue is full, so the system drops every further SYN. nginx
# redirects the registration from the controller's address to each name; the development
# controller answers on the addresses that work.
# Usage: silent_first_address.sh HOV DEVCONTROLLER
set -uo pipefail
# shellcheck source=tests/field/lib.sh
source "$(dirname "$0")/lib.sh"
hov=$1 controller=$2
need_programs "field test" nginx unshare ip python3 mount
# A mount namespace with a /proc of its own: the processes of this PID namespace are found there
# (the leak checker of the sanitizer build reads them).
namespaces_also=(--mount-proc)
enter_namespaces "$@"
make_scratch
mount --make-rprivate / || { echo "cannot make the mounts private"; exit 1; }

"$controller" --listen 127.0.0.1 --port 8000 2>"$scratch/controller.log" &
wait_for_text "$scratch/controller.log" "listening on" $! || exit 1

# The silent addresses (::1, 127.0.0.5, and 127.0.0.10 to 127.0.0.29 for the name of many):
# each listener's queue (one place) is filled with connections nobody accepts; then an attempt
# of its own must get no answer, or the test proves nothing.
python3 - >"$scratch/silent.log" 2>&1 <<'PY' &
import select, signal, socket
hosts = [(socket.AF_INET6, "::1"), (socket.AF_INET, "127.0.0.5")]
hosts += [(socket.AF_INET, f"127.0.0.{n}") for n in range(10, 30)]
held, probes = [], []
for family, host in hosts:
    listener = socket.socket(family, socket.SOCK_STREAM)
    listener.bind((host, 8000))
    listener.listen(1)
    held.append(listener)
    for _ in range(2):
        held.append(socket.create_connection((host, 8000), timeout=2))
    probe = socket.socket(family, socket.SOCK_STREAM)
    probe.setblocking(False)
    probe.connect_ex((host, 8000))
    probes.append(probe)
_, answered, _ = select.select([], probes, [], 0.5)
if answered:
    raise SystemExit(f"{len(answered)} address(es) answered a connection past a full queue")
for probe in probes:
    probe.close()
print("silent", flush=True)
signal.pause()
PY
wait_for_text "$scratch/silent.log" "silent" $! || exit 1

start_nginx <<'CONF' || exit 1
  server { listen 192.0.2.10:8000; return 307 http://dual.test:8000$request_uri; }
  server { listen 192.0.2.11:8000; return 307 http://pair.test:8000$request_uri; }
  server { listen 192.0.2.12:8000; return 307 http://many.test:8000$request_uri; }
CONF

{
  printf '::1 dual.test\n127.0.0.1 dual.test\n127.0.0.5 pair.test\n127.0.0.1 pair.test\n'
  for n in $(seq 10 29); do echo "127.0.0.$n many.test"; done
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
