# shellcheck shell=bash
# Shared by the field and provisioning tests: real servers started in their namespaces, and the
# registrations they run, on top of the shell test kit (tests/support/kit.sh: skipping,
# namespaces, roots, checks). Sourced by each test script; not run by itself.
#
# Each test runs inside fresh network and PID namespaces (enter_namespaces): its addresses exist
# only there, and every server it starts dies with it.

# shellcheck source=tests/support/kit.sh
source "$(dirname "${BASH_SOURCE[0]}")/../support/kit.sh"

# register ROOT CONTROLLER [VARIABLE=VALUE]...: registers web1 (tool tar, one copy) with the
# controller, running /hov in that root; prints what the program wrote to
# either stream, then "status N".
register() {
  local root=$1 controller=$2
  shift 2
  in_root "$root" "$@" /hov instance register -H web1 -C "$controller" -t tar -c \
    -f '0 2 * * *' 2>&1
  echo "status $?"
}

# run_register PROGRAM CONTROLLER [VARIABLE=VALUE]...: the same with PROGRAM itself, outside any
# root, with only the variables given.
run_register() {
  local program=$1 controller=$2
  shift 2
  env -i "$@" "$program" instance register -H web1 -C "$controller" -t tar -c \
    -f '0 2 * * *' 2>&1
  echo "status $?"
}

# What a registration through serve_https_redirect prints when the server is trusted.
# shellcheck disable=SC2034  # read by the scripts that source this file
https_registered=$'secure /instance/\nsecure /policy/\nstatus 0'

# serve_https_redirect MAKE_TEST_CERTIFICATE: nginx on 127.0.0.1 port 8000 redirects every
# request to itself on port 8443, serving TLS with a certificate for 127.0.0.1 from a private
# CA, whose root it leaves in $scratch/certificates/authority.pem.
serve_https_redirect() {
  local certificates=$scratch/certificates
  mkdir -p "$certificates"
  "$1" "$certificates" authority authority server server authority IP:127.0.0.1 ||
    { echo "the test certificates could not be made"; return 1; }
  start_nginx <<CONF
  server {
    listen 127.0.0.1:8443 ssl;
    ssl_certificate $certificates/server.pem;
    ssl_certificate_key $certificates/server.key;
    location / { return 200 "secure \$uri\n"; }
  }
  server { listen 127.0.0.1:8000; return 302 https://127.0.0.1:8443\$uri; }
CONF
}

# Skips unless the program is statically linked: it has to run in a root without a C library.
need_static_program() {
  if LC_ALL=C readelf -l "$1" | grep -q 'INTERP'; then
    not_asked "$1 is dynamically linked; only the static program runs in an empty root"
  fi
}

# Starts the development controller on 127.0.0.1 port 9000 and returns once it listens.
start_controller() {
  "$1" --listen 127.0.0.1 --port 9000 2>"$scratch/controller.log" &
  wait_for_text "$scratch/controller.log" "listening on" $!
}

# serve_test_names DEVCONTROLLER: the test names, served for the name tests: the development
# controller on 127.0.0.1 port 9000; a DNS server (Debian's dnsmasq) on 127.0.0.1 port 53 that
# answers for dns.test and 192.0.2.10.example (192.0.2.11) and proxy.test (192.0.2.12), knows no
# other name under test. and example., asks nobody else, and logs every question in
# $scratch/dnsmasq.log; and nginx, which stands for the named controller at 192.0.2.11 port 8000
# and acts as the proxy at 192.0.2.12 port 3128 (both in front of the development controller),
# and redirects from 127.0.0.2 to files.test (a name for the test's /etc/hosts), from
# 127.0.0.3 to dns.test, from 127.0.0.4 to 192.0.2.10.example and from 127.0.0.5 to
# nowhere.test, each on port 8000. Nothing listens at 192.0.2.10, so a name misread as that
# address fails.
serve_test_names() {
  start_controller "$1" || return 1
  # dnsmasq returns once it listens: it reports its start-up to the command that started it
  # before that ends.
  PATH=$PATH:/usr/sbin dnsmasq --conf-file=/dev/null --no-resolv --no-hosts --no-poll \
    --listen-address=127.0.0.1 --bind-interfaces --port=53 --user= --group= \
    --pid-file="$scratch/dnsmasq.pid" --log-queries --log-facility="$scratch/dnsmasq.log" \
    --local=/test/ --local=/example/ --host-record=dns.test,192.0.2.11 \
    --host-record=192.0.2.10.example,192.0.2.11 \
    --host-record=proxy.test,192.0.2.12 || { echo "dnsmasq did not start"; return 1; }
  start_nginx <<'CONF'
  server { listen 127.0.0.2:8000; return 307 http://files.test:8000$request_uri; }
  server { listen 127.0.0.3:8000; return 307 http://dns.test:8000$request_uri; }
  server { listen 127.0.0.4:8000; return 307 http://192.0.2.10.example:8000$request_uri; }
  server { listen 127.0.0.5:8000; return 307 http://nowhere.test:8000$request_uri; }
  server {
    listen 192.0.2.11:8000;
    listen 192.0.2.12:3128;
    location / { proxy_pass http://127.0.0.1:9000; }
  }
CONF
}

# What a registration against the development controller prints, then its status.
# shellcheck disable=SC2034  # read by the scripts that source this file
registered=$'registered instance web1\npolicy set for web1: tar, 1 copies, 0 2 * * *\nstatus 0'

# Starts nginx with the http block given on standard input. It returns once nginx listens:
# nginx opens its listening sockets before it detaches from the terminal. Every request goes to
# $scratch/nginx/access.log, unless nginx_access_log=off (a benchmark writes nothing per request).
start_nginx() {
  mkdir -p "$scratch/nginx"
  {
    # The namespace's root runs it: a user namespace maps no other user to own its files.
    echo "daemon on; master_process off; user root root; pid $scratch/nginx/nginx.pid;"
    echo "error_log $scratch/nginx/error.log;"
    echo "events { worker_connections 64; }"
    echo "http {"
    echo "  log_format requests '\$server_addr:\$server_port \"\$request\" \$status';"
    if [[ ${nginx_access_log:-} == off ]]; then
      echo "  access_log off;"
    else
      echo "  access_log $scratch/nginx/access.log requests;"
    fi
    local kind
    for kind in client_body proxy fastcgi uwsgi scgi; do
      echo "  ${kind}_temp_path $scratch/nginx/$kind;"
    done
    cat
    echo "}"
  } >"$scratch/nginx/nginx.conf"
  PATH=$PATH:/usr/sbin nginx -p "$scratch/nginx" -e "$scratch/nginx/error.log" \
    -c "$scratch/nginx/nginx.conf" || { cat "$scratch/nginx/error.log"; return 1; }
}
