#!/usr/bin/env bash
# Starts the development controller on 127.0.0.1 port 8000, registers one instance against it
# with the real hov, shows the command and both replies, and stops the controller again.
# Usage: tools/devcontroller/demo.sh BUILD_DIR   (make demo builds first and passes the folder)
set -euo pipefail

build=${1:-build}
hov=$build/hov
controller=$build/tools/devcontroller/devcontroller
for program in "$hov" "$controller"; do
  [[ -x "$program" ]] || { echo "demo: $program is missing; run make first" >&2; exit 1; }
done

log=$(mktemp)
pid=
# shellcheck disable=SC2317  # called by the trap
cleanup() {
  if [[ -n "$pid" ]] && kill -0 "$pid" 2>/dev/null; then
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  fi
  rm -f "$log"
}
trap cleanup EXIT

"$controller" --listen 127.0.0.1 --port 8000 2>"$log" &
pid=$!

# Wait until the controller says it listens: at most 10 seconds, checking ten times a second.
for ((tries = 0; tries < 100; tries++)); do
  grep -q 'listening on' "$log" && break
  if ! kill -0 "$pid" 2>/dev/null; then
    echo "demo: the controller did not start:" >&2
    cat "$log" >&2
    exit 1
  fi
  sleep 0.1
done
grep -q 'listening on' "$log" || { echo "demo: the controller did not start listening" >&2; exit 1; }

args=(instance register -H web1 -C 127.0.0.1 -t tar -c -c -c -f '0 2 * * *')
echo "\$ hov instance register -H web1 -C 127.0.0.1 -t tar -c -c -c -f '0 2 * * *'"
status=0
"$hov" "${args[@]}" || status=$?
echo "(exit status $status)"
echo
echo "What the controller received:"
sed 's/^/  /' "$log"
exit "$status"
