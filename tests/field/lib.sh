# shellcheck shell=bash
# Shared by the field tests: namespaces of their own, real servers started in them, and the
# checks. Sourced by each test script; not run by itself.
#
# Each test runs inside fresh network and PID namespaces: its addresses exist only there, and
# every server it starts dies with it (the script is the namespace's first process). Where
# namespaces are unavailable it says so and is skipped.

SKIP=77  # the status CTest counts as skipped

# Runs the calling script again inside fresh namespaces (as a mapped root user when not root),
# with loopback up and the test addresses of tests/support/namespace_addresses.sh on it. Returns
# inside; the outer run ends with the inner one's status. A script that mounts sets
# namespaces_also=(--mount) first: its mounts are then private to it.
namespaces_also=()
enter_namespaces() {
  if [[ "${HOV_FIELD_INSIDE:-}" != 1 ]]; then
    local flags=(--net --pid --fork --kill-child "${namespaces_also[@]}")
    [[ $(id -u) -eq 0 ]] || flags+=(--user --map-root-user)
    local reason
    if ! reason=$(unshare "${flags[@]}" -- true 2>&1); then
      echo "SKIPPED: needs namespaces of its own (unshare ${flags[*]}), unavailable here: $reason"
      exit "$SKIP"
    fi
    HOV_FIELD_INSIDE=1 exec unshare "${flags[@]}" -- bash "$0" "$@"
  fi
  local setup
  if ! setup=$(bash "$(dirname "${BASH_SOURCE[0]}")/../support/namespace_addresses.sh" 2>&1); then
    echo "setting up the namespace's addresses failed: $setup"
    exit 1
  fi
}

# A folder for this run's files, removed at the end.
make_scratch() {
  scratch=$(mktemp -d /tmp/hov-field-XXXXXX)
  # shellcheck disable=SC2064  # the folder is known now
  trap "rm -rf '$scratch'" EXIT
}

# Skips unless the named programs are installed.
need_programs() {
  local program
  for program in "$@"; do
    PATH=$PATH:/usr/sbin:/sbin command -v "$program" >/dev/null 2>&1 && continue
    echo "SKIPPED: $program is not installed (scripts/deps.sh field installs it)"
    exit "$SKIP"
  done
}

# Runs a program in a root: in_root ROOT [VARIABLE=VALUE]... PROGRAM [ARGUMENT]..., with only
# the variables given.
in_root() {
  local root=$1
  shift
  local variables=()
  while [[ "${1:-}" == *=* ]]; do variables+=("$1"); shift; done
  env -i "${variables[@]}" "$(PATH=$PATH:/usr/sbin:/sbin command -v chroot)" "$root" "$@"
}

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
    echo "SKIPPED: $1 is dynamically linked; only the static program runs in an empty root"
    exit "$SKIP"
  fi
}

# Waits until the file holds the text: at most 10 seconds, looking every 20 ms. The process
# whose id is given, if any, must stay alive meanwhile.
wait_for_text() {
  local file=$1 text=$2 pid=${3:-} tries
  for ((tries = 0; tries < 500; tries++)); do
    grep -qF -- "$text" "$file" 2>/dev/null && return 0
    if [[ -n "$pid" ]] && ! kill -0 "$pid" 2>/dev/null; then
      echo "the process writing $file ended:"
      cat "$file"
      return 1
    fi
    sleep 0.02
  done
  echo "timed out waiting for \"$text\" in $file:"
  cat "$file"
  return 1
}

# Starts the development controller on 127.0.0.1 port 9000 and returns once it listens.
start_controller() {
  "$1" --listen 127.0.0.1 --port 9000 2>"$scratch/controller.log" &
  wait_for_text "$scratch/controller.log" "listening on" $!
}

# Starts nginx with the http block given on standard input. It returns once nginx listens:
# nginx opens its listening sockets before it detaches from the terminal.
start_nginx() {
  mkdir -p "$scratch/nginx"
  {
    # The namespace's root runs it: a user namespace maps no other user to own its files.
    echo "daemon on; master_process off; user root root; pid $scratch/nginx/nginx.pid;"
    echo "error_log $scratch/nginx/error.log;"
    echo "events { worker_connections 64; }"
    echo "http {"
    echo "  log_format requests '\$server_addr:\$server_port \"\$request\" \$status';"
    echo "  access_log $scratch/nginx/access.log requests;"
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

failures=0

# verdict NAME PASSED WHAT EXPECTED ACTUAL: says how a check went, and counts a failure.
verdict() {
  if [[ "$2" == yes ]]; then
    echo "ok: $1"
    return
  fi
  echo "FAILED: $1"
  printf '  %-20s %q\n' "$3" "$4" "actual:" "$5"
  failures=$((failures + 1))
}

# check NAME EXPECTED ACTUAL
check() {
  local passed=no
  [[ "$2" == "$3" ]] && passed=yes
  verdict "$1" "$passed" "expected:" "$2" "$3"
}

# check_contains NAME NEEDLE TEXT
check_contains() {
  local passed=no
  [[ "$3" == *"$2"* ]] && passed=yes
  verdict "$1" "$passed" "expected to contain:" "$2" "$3"
}

finish() {
  if ((failures)); then
    echo "$failures check(s) failed"
    exit 1
  fi
  echo "all checks passed"
}
