#!/usr/bin/env bash
# What a silent first address costs: a registration redirected to a name whose first address
# (IPv6) never answers while its second (IPv4) does, against the same registration redirected to
# a name with the IPv4 address alone. The names come from an /etc/hosts bound over the real one
# in private network and mount namespaces of the script's own; a listener whose queue is full is
# the silent address. Both registrations are timed side by side in several rounds; the figure is
# the median over the rounds of the difference of their medians.
# Usage: bench/silent_address.sh HOV DEVCONTROLLER   (bench/run.sh calls it; prints one line)
set -euo pipefail

hov=$1 controller=$2
if [[ "${HOV_BENCH_INSIDE:-}" != 1 ]]; then
  flags=(--net --mount --propagation private)
  [[ $(id -u) -eq 0 ]] || flags+=(--user --map-root-user)
  HOV_BENCH_INSIDE=1 exec unshare "${flags[@]}" -- bash "$0" "$@"
fi

ip link set lo up
work=$(mktemp -d)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  [[ ! -s "$work/nginx/nginx.pid" ]] || kill "$(cat "$work/nginx/nginx.pid")" 2>/dev/null || true
  umount /etc/hosts 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

# wait_for FILE TEXT: until the file holds the text, for 10 seconds at most.
wait_for() {
  for ((tries = 0; tries < 100; tries++)); do
    grep -q "$2" "$1" && return 0
    sleep 0.1
  done
  echo "bench: no \"$2\" in $1:" >&2
  cat "$1" >&2
  exit 1
}

"$controller" --listen 127.0.0.1 --port 8000 2>"$work/controller.log" &
pids+=($!)
wait_for "$work/controller.log" 'listening on'

# The silent address: a queue of one place, filled with connections nobody accepts.
python3 - >"$work/silent.log" 2>&1 <<'PY' &
import signal, socket
listener = socket.socket(socket.AF_INET6, socket.SOCK_STREAM)
listener.bind(("::1", 8000))
listener.listen(1)
held = [socket.create_connection(("::1", 8000), timeout=2) for _ in range(2)]
print("silent", flush=True)
signal.pause()
PY
pids+=($!)
wait_for "$work/silent.log" silent

mkdir -p "$work/nginx"
cat >"$work/nginx/nginx.conf" <<CONF
daemon on; master_process off; pid $work/nginx/nginx.pid; error_log $work/nginx/error.log;
user root root;
events { worker_connections 64; }
http {
  access_log off;
  client_body_temp_path $work/nginx/client_body; proxy_temp_path $work/nginx/proxy;
  fastcgi_temp_path $work/nginx/fastcgi; uwsgi_temp_path $work/nginx/uwsgi;
  scgi_temp_path $work/nginx/scgi;
  server { listen 127.0.0.2:8000; return 307 http://one.test:8000\$request_uri; }
  server { listen 127.0.0.3:8000; return 307 http://two.test:8000\$request_uri; }
}
CONF
PATH=$PATH:/usr/sbin nginx -p "$work/nginx" -e "$work/nginx/error.log" \
  -c "$work/nginx/nginx.conf" || { cat "$work/nginx/error.log" >&2; exit 1; }

printf '127.0.0.1 one.test\n::1 two.test\n127.0.0.1 two.test\n' >"$work/hosts"
mount --bind "$work/hosts" /etc/hosts

register() { echo "$hov instance register -H web1 -C $1 -t tar -c -f '0 2 * * *'"; }
one=$(register 127.0.0.2) two=$(register 127.0.0.3)
for command in "$one" "$two"; do
  [[ "$(eval "$command" 2>&1)" == "registered instance web1"* ]] ||
    { echo "bench: this did not register: $command" >&2; eval "$command" >&2; exit 1; }
done

rounds=${BENCH_ROUNDS:-5}
for ((round = 1; round <= rounds; round++)); do
  hyperfine -N --warmup 2 --min-runs 10 --style basic --export-csv "$work/times.$round.csv" \
    --command-name one "$one" --command-name two "$two" >"$work/hyperfine.txt" 2>&1 ||
    { cat "$work/hyperfine.txt" >&2; exit 1; }
done

# Each round's median difference (s), then their median.
cost=$(for csv in "$work"/times.*.csv; do
  awk -F, '$1 == "one" { one = $4 } $1 == "two" { two = $4 } END { printf "%.6f\n", two - one }' \
    "$csv"
done | sort -g | awk '{ v[NR] = $1 }
  END { printf "%.3f", NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }')
verdict=$(awk -v cost="$cost" 'BEGIN { print (cost <= 0.3 ? "met" : "MISSED") }')
printf '%-9s %-40s %6s  (target %s: %s)\n' dial 'silent first address, cost over one (s)' \
  "$cost" '<= 0.3' "$verdict"
