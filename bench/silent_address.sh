#!/usr/bin/env bash
# What a silent first address costs: a registration redirected to a name whose first address
# (IPv6) never answers while its second (IPv4) does, against the same registration redirected to
# a name with the IPv4 address alone. The names come from an /etc/hosts bound over the real one
# in private network and mount namespaces of the script's own (the test kit's, tests/support/kit.sh,
# with its waits and nginx set-up); a listener of the kit whose queue is proven full is the silent
# address. Both registrations are timed side by side in several rounds; the figure is
# the median over the rounds of the difference of their medians.
# Usage: bench/silent_address.sh HOV DEVCONTROLLER SILENT_LISTENERS   (bench/run.sh calls it;
# prints one line)
set -euo pipefail

hov=$1 controller=$2 silent_listeners=$3
# shellcheck source=tests/field/lib.sh
source "$(dirname "$0")/../tests/field/lib.sh"
# Private mounts, for the /etc/hosts of the script's own.
namespaces_also=(--mount-proc)
enter_namespaces "$@"
make_scratch bench
mount --make-rprivate /
nginx_access_log=off  # nothing written per request while timing

"$controller" --listen 127.0.0.1 --port 8000 2>"$scratch/controller.log" &
wait_for_text "$scratch/controller.log" 'listening on' $! >&2 || exit 1

# The silent address: a listener whose full queue the test kit proves (silent_listeners).
"$silent_listeners" 8000 ::1 >"$scratch/silent.log" 2>&1 &
wait_for_text "$scratch/silent.log" silent $! >&2 || exit 1

start_nginx <<'CONF' >&2 || exit 1
  server { listen 127.0.0.2:8000; return 307 http://one.test:8000$request_uri; }
  server { listen 127.0.0.3:8000; return 307 http://two.test:8000$request_uri; }
CONF

printf '127.0.0.1 one.test\n::1 two.test\n127.0.0.1 two.test\n' >"$scratch/hosts"
mount --bind "$scratch/hosts" /etc/hosts
at_exit umount /etc/hosts

register() { echo "$hov instance register -H web1 -C $1 -t tar -c -f '0 2 * * *'"; }
one=$(register 127.0.0.2) two=$(register 127.0.0.3)
for command in "$one" "$two"; do
  [[ "$(eval "$command" 2>&1)" == "registered instance web1"* ]] ||
    { echo "bench: this did not register: $command" >&2; eval "$command" >&2; exit 1; }
done

rounds=${BENCH_ROUNDS:-5}
for ((round = 1; round <= rounds; round++)); do
  hyperfine -N --warmup 2 --min-runs 10 --style basic --export-csv "$scratch/times.$round.csv" \
    --command-name one "$one" --command-name two "$two" >"$scratch/hyperfine.txt" 2>&1 ||
    { cat "$scratch/hyperfine.txt" >&2; exit 1; }
done

# Each round's median difference (s), then their median.
cost=$(for csv in "$scratch"/times.*.csv; do
  awk -F, '$1 == "one" { one = $4 } $1 == "two" { two = $4 } END { printf "%.6f\n", two - one }' \
    "$csv"
done | sort -g | awk '{ v[NR] = $1 }
  END { printf "%.3f", NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }')
verdict=$(awk -v cost="$cost" 'BEGIN { print (cost <= 0.3 ? "met" : "MISSED") }')
printf '%-9s %-40s %6s  (target %s: %s)\n' dial 'silent first address, cost over one (s)' \
  "$cost" '<= 0.3' "$verdict"
