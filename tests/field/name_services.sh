#!/usr/bin/env bash
# Names without the host's C library: on a host whose /etc/nsswitch.conf names modules before
# "files" (as Fedora, Arch and desktops with mDNS do), the static program looks names up in
# /etc/hosts and then in DNS itself, and opens no shared object; the C library's own lookup
# (getent, the control) does load those modules. A name server that never answers ends the
# lookup at HOV_MAX_TIME, or after the resolver's own timeout, with a clear cause. The files are
# bound over the real ones in a private mount namespace; dnsmasq serves the names, nginx
# redirects to them and acts as the proxy in front of the development controller.
# Usage: name_services.sh HOV DEVCONTROLLER
set -uo pipefail
# shellcheck source=tests/field/lib.sh
source "$(dirname "$0")/lib.sh"
hov=$1 controller=$2
need_programs nginx dnsmasq unshare ip strace getent python3 mount
need_static_program "$hov"
namespaces_also=(--mount)
enter_namespaces "$@"
make_scratch
mount --make-rprivate / || { echo "cannot make the mounts private"; exit 1; }
start_controller "$controller" || exit 1

PATH=$PATH:/usr/sbin dnsmasq --conf-file=/dev/null --no-resolv --no-hosts --no-poll \
  --listen-address=127.0.0.1 --bind-interfaces --port=53 --user= --group= \
  --pid-file="$scratch/dnsmasq.pid" --local=/test/ --host-record=dns.test,192.0.2.11 \
  --host-record=proxy.test,192.0.2.12 || { echo "dnsmasq did not start"; exit 1; }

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

start_nginx <<'CONF' || exit 1
  server { listen 127.0.0.2:8000; return 307 http://files.test:8000$request_uri; }
  server { listen 127.0.0.3:8000; return 307 http://dns.test:8000$request_uri; }
  server {
    listen 192.0.2.11:8000;
    listen 192.0.2.12:3128;
    location / { proxy_pass http://127.0.0.1:9000; }
  }
CONF

# The host's name service files, replaced for this namespace only.
printf '127.0.0.1 localhost\n192.0.2.11 files.test\n' >"$scratch/hosts"
printf 'nameserver 127.0.0.1\noptions timeout:1 attempts:1\n' >"$scratch/resolv.conf"
printf 'nameserver 127.0.0.53\noptions timeout:1 attempts:1\n' >"$scratch/silent.conf"
printf 'hosts: hesiod compat mymachines myhostname files dns\n' >"$scratch/nsswitch.conf"
for file in hosts resolv.conf nsswitch.conf; do
  mount --bind "$scratch/$file" "/etc/$file" || { echo "cannot bind /etc/$file"; exit 1; }
done

# The control: the C library's lookup loads the modules the switch file names.
getent_trace=$(strace -f -e trace=openat getent hosts files.test 2>&1)
check_contains "the switch file makes the C library load a module" "libnss_hesiod" "$getent_trace"

# traced_register CONTROLLER [VARIABLE=VALUE]...: a registration under strace; prints what it
# printed and its status, and leaves the shared objects it opened in $scratch/opened.
traced_register() {
  local controller=$1
  shift
  env -i "$@" strace -f -qq -o "$scratch/trace" -e trace=open,openat "$hov" instance register \
    -H web1 -C "$controller" -t tar -c -f '0 2 * * *' 2>&1
  echo "status $?"
  grep -E '\.so([.")]|$)' "$scratch/trace" >"$scratch/opened"
}

registered=$'registered instance web1\npolicy set for web1: tar, 1 copies, 0 2 * * *\nstatus 0'
check "redirect to a name from /etc/hosts" "$registered" "$(traced_register 127.0.0.2)"
check "  and no shared object opened" "" "$(cat "$scratch/opened")"
check "redirect to a name from DNS" "$registered" "$(traced_register 127.0.0.3)"
check "  and no shared object opened" "" "$(cat "$scratch/opened")"
check "proxy named in DNS" "$registered" \
  "$(traced_register 192.0.2.10 HTTP_PROXY=http://proxy.test:3128)"
check "  and no shared object opened" "" "$(cat "$scratch/opened")"
check "a name nobody knows" \
  'dial tcp: lookup nowhere.test: no such host' \
  "$(traced_register 192.0.2.10 HTTP_PROXY=http://nowhere.test:3128 |
    sed -n 's/.* Post "[^"]*": proxyconnect tcp: //p')"
check "  and no shared object opened" "" "$(cat "$scratch/opened")"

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
