#!/usr/bin/env bash
# Names without the host's C library: on a host whose /etc/nsswitch.conf names modules before
# "files" (as Fedora, Arch and desktops with mDNS do), the static program looks names up in
# /etc/hosts and then in DNS itself, and opens no shared object; the C library's own lookup
# (getent, the control) does load those modules. A name server that never answers ends the
# lookup at HOV_MAX_TIME, or after the resolver's own timeout, with a clear cause. A file of name
# resolution that is no regular file (a device, a FIFO) is left out, and the lookup goes on. The
# files are bound over the real ones in a private mount namespace; serve_test_names serves the
# names.
# Usage: name_services.sh HOV DEVCONTROLLER
set -uo pipefail
# shellcheck source=tests/field/lib.sh
source "$(dirname "$0")/lib.sh"
hov=$1 controller=$2
need_programs "field test" nginx dnsmasq unshare ip strace getent python3 mount mkfifo timeout
need_static_program "$hov"
namespaces_also=(--mount)
enter_namespaces "$@"
make_scratch
mount --make-rprivate / || { echo "cannot make the mounts private"; exit 1; }
serve_test_names "$controller" || exit 1

# A name server that takes every question and never answers.
python3 - >"$scratch/silent.log" 2>&1 <<'PY' &
import socket
s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
s.bind(("127.0.0.53", 53))
print("listening", flush=True)
while True:
    s.recvfrom(512)
PY
wait_for_text "$scratch/silent.log" "listening" $! || exit 1

# The host's name service files, replaced for this namespace only.
printf '127.0.0.1 localhost\n192.0.2.11 files.test\n' >"$scratch/hosts"
printf 'nameserver 127.0.0.1\nsearch test\noptions timeout:1 attempts:1\n' >"$scratch/resolv.conf"
printf 'nameserver 127.0.0.53\noptions timeout:1 attempts:1\n' >"$scratch/silent.conf"
printf 'hosts: hesiod compat mymachines myhostname files dns\n' >"$scratch/nsswitch.conf"
for file in hosts resolv.conf nsswitch.conf; do
  mount --bind "$scratch/$file" "/etc/$file" || { echo "cannot bind /etc/$file"; exit 1; }
done

# The control: the C library's lookup loads the modules the switch file names.
getent_trace=$(strace -f -e trace=openat getent hosts files.test 2>&1)
check_contains "the switch file makes the C library load a module" "libnss_hesiod" "$getent_trace"

# traced_register CONTROLLER [VARIABLE=VALUE]...: a registration under strace; prints what it
# printed and its status, then the shared objects it opened ("opened: none" when none).
traced_register() {
  local controller=$1
  shift
  env -i "$@" strace -f -qq -o "$scratch/trace" -e trace=open,openat "$hov" instance register \
    -H web1 -C "$controller" -t tar -c -f '0 2 * * *' 2>&1
  echo "status $?"
  local opened
  opened=$(grep -E '\.so([.")]|$)' "$scratch/trace")
  echo "opened: ${opened:-none}"
}

# Whether names resolve at all is names.sh's table; here, that resolving them opens nothing.
check "a name from /etc/hosts, with no shared object opened" "$registered"$'\nopened: none' \
  "$(traced_register 127.0.0.2)"
check "a name from DNS, with no shared object opened" "$registered"$'\nopened: none' \
  "$(traced_register 127.0.0.3)"

# Files the lookup reads that are no regular file: it goes on without them, says so in the trace,
# and ends well within HOV_MAX_TIME (a device there kept c-ares busy for ever, a FIFO blocked it;
# timeout stops such a run). "proxy" is found as proxy.test through the search list, "px" only
# as the alias of proxy.test.
mkfifo "$scratch/fifo"
printf 'px proxy.test\n' >"$scratch/aliases"
ln -s "$scratch/aliases" "$scratch/aliases-link"
# proxied_register PROXY_NAME [VARIABLE=VALUE]...: a traced registration through the proxy of
# that name; prints what the program wrote, then its status.
proxied_register() {
  local proxy=$1
  shift
  timeout 30 env -i HOV_DEBUG=1 HOV_MAX_TIME=5 HTTP_PROXY="http://$proxy:3128" "$@" "$hov" \
    instance register -H web1 -C 192.0.2.10 -t tar -c -f '0 2 * * *' 2>&1
  echo "status $?"
}
for aliases in /dev/zero "$scratch/fifo"; do
  got=$(proxied_register proxy HOSTALIASES="$aliases")
  check "HOSTALIASES=$aliases: registered" "$registered" "$(grep -v '^hov: ' <<<"$got")"
  check_contains "HOSTALIASES=$aliases: left out" \
    "hov: lookup proxy: skipped $aliases (HOSTALIASES): not a regular file" "$got"
done
check "an alias from HOSTALIASES through a symbolic link" "$registered" \
  "$(proxied_register px HOSTALIASES="$scratch/aliases-link" | grep -v '^hov: ')"
mount --bind "$scratch/fifo" /etc/hosts || { echo "cannot bind /etc/hosts"; exit 1; }
got=$(proxied_register proxy)
umount /etc/hosts
check "/etc/hosts a FIFO: registered" "$registered" "$(grep -v '^hov: ' <<<"$got")"
check_contains "/etc/hosts a FIFO: left out" \
  "hov: lookup proxy: skipped /etc/hosts: not a regular file" "$got"

# A name server that does not answer.
mount --bind "$scratch/silent.conf" /etc/resolv.conf || { echo "cannot bind resolv.conf"; exit 1; }
check "a silent name server, after the resolver's timeout" \
  'dial tcp: lookup proxy.test: no answer from the name servers' \
  "$(traced_register 192.0.2.10 HTTP_PROXY=http://proxy.test:3128 |
    sed -n 's/.* Post "[^"]*": proxyconnect tcp: //p')"
check "a silent name server, at HOV_MAX_TIME" \
  'Post "http://192.0.2.10:8000/instance/?hostname=web1": no answer within HOV_MAX_TIME (0.5s)' \
  "$(traced_register 192.0.2.10 HTTP_PROXY=http://proxy.test:3128 HOV_MAX_TIME=0.5 |
    sed -n 's/^[0-9/]* [0-9:]* //p')"

# The scratch folder goes at the end: nothing may still be mounted from it.
umount /etc/resolv.conf /etc/resolv.conf /etc/hosts /etc/nsswitch.conf
finish
