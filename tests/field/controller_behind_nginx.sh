#!/usr/bin/env bash
# Registration through Debian's nginx in front of the development controller, at every form of
# controller address: nginx refuses a Host field whose IPv6 address lacks brackets.
# Usage: controller_behind_nginx.sh HOV DEVCONTROLLER
set -uo pipefail
# shellcheck source=tests/field/lib.sh
source "$(dirname "$0")/lib.sh"
hov=$1 controller=$2
need_programs "field test" nginx unshare ip
enter_namespaces "$@"
make_scratch
start_controller "$controller" || exit 1
start_nginx <<'CONF' || exit 1
  server {
    listen 127.0.0.1:8000;
    listen [::1]:8000;
    listen 192.0.2.10:8000;
    listen [2001:db8::1]:8000;
    location / {
      proxy_pass http://127.0.0.1:9000;
      proxy_http_version 1.1;
      proxy_set_header Connection "";
    }
  }
CONF

expected_out=$'registered instance web 01\npolicy set for web 01: tar, 3 copies, 0 2 * * *\n'
for address in 127.0.0.1 ::1 2001:db8::1 ::ffff:192.0.2.10; do
  out=$(env -i "$hov" instance register -H 'web 01' -C "$address" -t tar -ccc -f '0 2 * * *' \
        2>"$scratch/err"; echo "status $?")
  check "-C $address: both replies, status 0" "${expected_out}status 0" "$out"
  check "-C $address: nothing on standard error" "" "$(cat "$scratch/err")"
done

# What nginx saw: each registration reached the address it was given, both requests through.
# nginx logs a request after it has answered it.
wait_for_text "$scratch/nginx/access.log" '192.0.2.10:8000 "POST /policy/'
check "nginx's log of the requests" \
  "$(printf '%s "POST /instance/?hostname=web+01 HTTP/1.1" 200\n%s "POST /policy/ HTTP/1.1" 200\n' \
     127.0.0.1:8000 127.0.0.1:8000 ::1:8000 ::1:8000 2001:db8::1:8000 2001:db8::1:8000 \
     192.0.2.10:8000 192.0.2.10:8000)" \
  "$(cat "$scratch/nginx/access.log")"
finish
