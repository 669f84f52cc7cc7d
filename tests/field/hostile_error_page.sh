#!/usr/bin/env bash
# Server text on the administrator's terminal: Debian's nginx answers the instance request with
# an error page built to fake a success (a carriage return, backspaces, a bell, terminal escape
# sequences, a right-to-left override, a byte that is not UTF-8). The fatal line shows all of it
# escaped and keeps the rest of the page, line feeds and tabs included, byte for byte; a
# successful reply carrying the same bytes reaches standard output exactly as sent.
# Usage: hostile_error_page.sh HOV
set -uo pipefail
# shellcheck source=tests/field/lib.sh
source "$(dirname "$0")/lib.sh"
hov=$1
need_programs "field test" nginx unshare ip
enter_namespaces "$@"
make_scratch

page=$'ok\rFAKE SUCCESS\b\b\a \e[2J\e]0;done\a \u202e\xff\n\tsee\\log\n'
mkdir -p "$scratch/pages"
printf '%s' "$page" >"$scratch/pages/500.html"
printf '%s' "$page" >"$scratch/pages/ok.html"
# 127.0.0.1 fails the instance request with the page as nginx's own error page for 500;
# 127.0.0.2 answers it with the page and status 200 (a POST to a static file is refused, so the
# page comes back as the body of a 200 error page), then fails the policy request plainly.
start_nginx <<CONF || exit 1
  server {
    listen 127.0.0.1:8000;
    root $scratch/pages;
    error_page 500 /500.html;
    location = /500.html { internal; }
    location / { return 500; }
  }
  server {
    listen 127.0.0.2:8000;
    root $scratch/pages;
    error_page 418 =200 /ok.html;
    location = /ok.html { internal; }
    location /instance/ { return 418; }
    location /policy/ { return 403 "no\n"; }
  }
CONF

run() {
  env -i "$hov" instance register -H web1 -C "$1" -t tar -c -f '0 2 * * *' \
    >"$scratch/out" 2>"$scratch/err"
  echo "status $?"
}

status=$(run 127.0.0.1)
check "a failed instance exchange: status 1" "status 1" "$status"
check "a failed instance exchange: nothing on standard output" "" "$(cat "$scratch/out")"
message=$(sed -E '1s|^[0-9]{4}/[0-9]{2}/[0-9]{2} [0-9]{2}:[0-9]{2}:[0-9]{2} ||' "$scratch/err"; echo .)
check "the error page in the fatal line: escaped where a terminal acts, the rest as sent" \
  $'Response failed with status code: 500 and\nbody: ok\\rFAKE SUCCESS\\b\\b\\a \\x1b[2J\\x1b]0;done\\a \\u202e\\xff\n\tsee\\log\n\n.' \
  "$message"

status=$(run 127.0.0.2)
check "a failed policy exchange: status 1" "status 1" "$status"
check "the same page as a reply goes to standard output byte for byte" \
  "$(printf '%s' "$page" | od -An -c)" "$(od -An -c "$scratch/out")"
check_contains "the policy failure follows" $' Response failed with status code: 403 and\nbody: no\n\n' \
  "$(cat "$scratch/err"; echo .)"
finish
