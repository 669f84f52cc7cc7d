#!/usr/bin/env bash
# Performance figures of hov, measured side by side in one run and printed as ratios:
#   start-up:      hov --help (and hov __complete "") against a C program printing a line, linked
#                  static-pie like hov (the floor of starting a position-independent process);
#                  the same C program linked static at a fixed address is shown beside it
#   page faults:   of each start-up run, the work of relocating a position-independent image
#   instructions:  of each start-up run, counted by callgrind: the figure that a busy machine
#                  does not disturb
#   registration:  hov instance register against the development controller, against curl
#                  making the same two POSTs over one connection
#   https:         the same registration redirected to https: nginx answers both POSTs with a
#                  redirect to itself serving TLS (a certificate from a private CA, trusted
#                  through SSL_CERT_FILE), in front of the development controller; curl follows
#                  the same redirects with the same CA
#   system roots:  the same https registration verified against the system's trusted roots, the
#                  CA added to a copy of the system's store, against curl with its defaults
#                  (bench/system_roots.sh)
#   memory:        peak resident set size of each of those runs, and of runs against a controller
#                  whose replies would fill memory: a gzip body inflating to 256 MiB, and a plain
#                  body of 64 MiB (bench/hostile_controller.py); and of the worst replies within
#                  the client's limits, with and without HOV_DEBUG=2 (bench/worst_replies.sh);
#                  and of name lookups handed the worst resolver files
#                  (bench/worst_resolver_files.sh)
#   dial:          a registration redirected to a name whose first address is silent, against one
#                  to a name with one address (bench/silent_address.sh)
#   fleet:         500 registrations at once against the development controller shedding load
#                  (bench/fleet.py): time until all are registered, attempts, bursts, a picture
# Times are hyperfine medians. The machine may be shared and busy: the commands are timed side by
# side in several rounds, and each ratio is the median of the rounds' ratios, so that a change of
# load between one command and the next does not make the figure.
# Usage: bench/run.sh BUILD_DIR   (make bench builds first and passes the folder)
set -euo pipefail

build=${1:-build}
hov=$(realpath "$build/hov")
controller=$(realpath "$build/tools/devcontroller/devcontroller")
make_certificate=$(realpath "$build/tests/support/make_test_certificate")
silent_listeners=$(realpath "$build/tests/support/silent_listeners")
serve_worst_replies=$(realpath "$build/tests/support/serve_worst_replies")
for program in "$hov" "$controller" "$make_certificate" "$silent_listeners" \
  "$serve_worst_replies"; do
  [[ -x "$program" ]] || { echo "bench: $program is missing; run make bench" >&2; exit 1; }
done
PATH=$PATH:/usr/sbin
for tool in hyperfine curl gcc /usr/bin/time valgrind nginx python3 gnuplot; do
  command -v "$tool" >/dev/null || { echo "bench: $tool is missing (scripts/deps.sh bench)" >&2; exit 1; }
done

here=$(dirname "$0")
# The test kit's scratch folder, waits and nginx set-up (tests/field/lib.sh, tests/support/kit.sh).
# shellcheck source=tests/field/lib.sh
source "$here/../tests/field/lib.sh"
make_scratch bench
work=$scratch
nginx_access_log=off  # nothing written per request while timing

gcc -O2 -static -o "$work/hello-static" "$here/hello.c"
gcc -O2 -static-pie -o "$work/hello-static-pie" "$here/hello.c"

# The controller gets an address of its own so it does not clash with a demo on 127.0.0.1.
address=127.0.0.77
"$controller" --listen "$address" --port 8000 2>"$work/controller.log" &
at_exit kill $!
wait_for_text "$work/controller.log" 'listening on' $! >&2 || exit 1

register="$hov instance register -H web1 -C $address -t tar -c -c -c -f '0 2 * * *'"
form='copies=3&freq=0+2+%2A+%2A+%2A&hostname=web1&tool=tar'
curl_pair="curl -sS --data '' http://$address:8000/instance/?hostname=web1 --next -sS --data '$form' http://$address:8000/policy/"

# https: nginx on an address of its own, its plain port redirecting to its TLS port, which hands
# the requests to the controller.
secure=127.0.0.78
"$make_certificate" "$work" authority authority server server authority IP:$secure >/dev/null ||
  { echo "bench: the certificates could not be made" >&2; exit 1; }
# Outside any namespace, nginx outlives the script unless stopped.
stop_nginx() { [[ ! -s "$work/nginx/nginx.pid" ]] || kill "$(cat "$work/nginx/nginx.pid")"; }
at_exit stop_nginx
start_nginx <<CONF >&2 || exit 1
  server { listen $secure:8000; return 307 https://$secure:8443\$request_uri; }
  server {
    listen $secure:8443 ssl;
    ssl_certificate $work/server.pem;
    ssl_certificate_key $work/server.key;
    location / { proxy_pass http://$address:8000; }
  }
CONF
# The CA reaches hov through SSL_CERT_FILE in the environment of the whole run, not through
# env(1): starting env costs about a millisecond, which curl's row would not pay. Nothing else
# measured here reads it: curl is given --cacert, and bench/system_roots.sh unsets it.
export SSL_CERT_FILE=$work/authority.pem
register_https="$hov instance register -H web1 -C $secure -t tar -c -c -c -f '0 2 * * *'"
curl_https="curl -sS -L --cacert $work/authority.pem --data '' http://$secure:8000/instance/?hostname=web1 --next -sS -L --cacert $work/authority.pem --data '$form' http://$secure:8000/policy/"

# Sanity: both sides really register, so the timings compare like with like.
for command in "$register" "$curl_pair" "$register_https" "$curl_https"; do
  [[ "$(eval "$command" 2>&1)" == "registered instance web1"* ]] ||
    { echo "bench: this did not register: $command" >&2; eval "$command" >&2; exit 1; }
done

names=(c_static c_static_pie hov_help)
commands=("$work/hello-static" "$work/hello-static-pie" "$hov --help")
if "$hov" __complete "" >/dev/null 2>&1; then
  names+=(hov_complete)
  commands+=("$hov __complete ''")
fi
names+=(hov_register curl_register hov_register_https curl_register_https)
commands+=("$register" "$curl_pair" "$register_https" "$curl_https")

args=()
for i in "${!names[@]}"; do args+=(--command-name "${names[$i]}" "${commands[$i]}"); done
rounds=${BENCH_ROUNDS:-5}
for ((round = 1; round <= rounds; round++)); do
  hyperfine -N --warmup 5 --min-runs 40 --style basic --export-csv "$work/times.$round.csv" \
    "${args[@]}" >"$work/hyperfine.txt" 2>&1 || { cat "$work/hyperfine.txt" >&2; exit 1; }
done

# Peak resident memory (KiB): the largest of five runs of each command, by GNU time.
declare -A peak
for i in "${!names[@]}"; do
  max=0
  for ((run = 0; run < 5; run++)); do
    # eval splits the command as a shell would, and time runs it directly (no shell in between
    # whose memory would count).
    eval "/usr/bin/time -f %M -o \"\$work/rss\" ${commands[$i]}" >/dev/null 2>&1 || true
    kib=$(tail -n 1 "$work/rss")
    ((kib > max)) && max=$kib
  done
  peak[${names[$i]}]=$max
done

# Replies that would fill memory: the run fails its exchange, and its peak memory stays bounded.
python3 "$here/hostile_controller.py" 127.0.0.79 8000 >"$work/hostile.log" 2>&1 &
hostile_pid=$!
wait_for_text "$work/hostile.log" listening $hostile_pid >&2 || exit 1
declare -A hostile_peak
for kind in bomb large; do
  /usr/bin/time -f %M -o "$work/rss" "$hov" instance register -H "$kind" -C 127.0.0.79 -t tar -c \
    -f '0 2 * * *' >"$work/hostile.out" 2>&1 || true
  grep -q 'reply body exceeds 16 MiB' "$work/hostile.out" ||
    { echo "bench: the $kind reply did not fail as it should:" >&2; cat "$work/hostile.out" >&2; }
  hostile_peak[$kind]=$(tail -n 1 "$work/rss")
done
kill "$hostile_pid" 2>/dev/null || true

# Minor page faults and instructions of each start-up run. perf counts from the program's own
# start where the kernel lets it; otherwise GNU time reports what the kernel counted for the child.
if perf stat -x, -e minor-faults true >/dev/null 2>&1; then
  fault_counter="perf stat"
  faults() { eval "perf stat -x, -e minor-faults -o \"\$work/faults\" $1" >/dev/null 2>&1 || true
    cut -d, -f1 "$work/faults" | grep -E '^[0-9]+$' | tail -n 1; }
else
  fault_counter="GNU time"
  faults() { eval "/usr/bin/time -f %R -o \"\$work/faults\" $1" >/dev/null 2>&1 || true
    tail -n 1 "$work/faults"; }
fi
instructions() {
  eval "valgrind --tool=callgrind --callgrind-out-file=/dev/null $1" 2>&1 >/dev/null |
    sed -n 's/.*Collected : //p'
}
declare -A fault_count instruction_count
for i in "${!names[@]}"; do
  [[ "${names[$i]}" != *_register* ]] || continue
  fault_count[${names[$i]}]=$(faults "${commands[$i]}")
  instruction_count[${names[$i]}]=$(instructions "${commands[$i]}")
done

# The median of a list of numbers, one a line.
median_of() {
  sort -g | awk '{ v[NR] = $1 }
    END { printf "%.3f", NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}
# A command's median time (ms) in each round, one a line.
round_medians() {
  awk -F, -v name="$1" '$1 == name { printf "%.6f\n", $4 * 1000 }' "$work"/times.*.csv
}
median() { round_medians "$1" | median_of; }
# The median over the rounds of the ratio between two commands' times.
time_ratio() {
  paste -d' ' <(round_medians "$1") <(round_medians "$2") | awk '{ print $1 / $2 }' | median_of |
    awk '{ printf "%.2f", $1 }'
}
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }
meets() { awk -v value="$1" -v limit="$2" 'BEGIN { print (value <= limit ? "met" : "MISSED") }'; }

echo "hov benchmarks ($(nproc) cores, load average $(cut -d' ' -f1-3 /proc/loadavg)," \
  "$(date -u +%Y-%m-%dT%H:%M:%SZ))"
echo
printf '%-20s %12s %14s %12s %14s\n' command "median (ms)" "peak RSS (KiB)" "page faults" \
  "instructions"
for name in "${names[@]}"; do
  printf '%-20s %12s %14s %12s %14s\n' "$name" "$(median "$name")" "${peak[$name]}" \
    "${fault_count[$name]:--}" "${instruction_count[$name]:--}"
done
echo "(times: median of $rounds rounds; page faults: minor faults by $fault_counter;" \
  "instructions: callgrind)"
echo
line() { printf '%-9s %-40s %6s  (target %s: %s)\n' "$@"; }
help_ratio=$(time_ratio hov_help c_static_pie)
line start-up 'hov --help / static-pie C' "$help_ratio" '<= 3' "$(meets "$help_ratio" 3)"
if [[ -n "${peak[hov_complete]:-}" ]]; then
  complete_ratio=$(time_ratio hov_complete c_static_pie)
  line start-up 'hov __complete "" / static-pie C' "$complete_ratio" '<= 3' \
    "$(meets "$complete_ratio" 3)"
else
  echo 'start-up  hov __complete "": not in this build'
fi
printf '%-9s %-40s %6s\n' start-up 'static C / static-pie C (for reference)' \
  "$(time_ratio c_static c_static_pie)"
printf '%-9s %-40s %6s\n' start-up 'hov --help / static-pie C, instructions' \
  "$(ratio "${instruction_count[hov_help]}" "${instruction_count[c_static_pie]}")"
register_ratio=$(time_ratio hov_register curl_register)
line register 'hov / curl, two POSTs' "$register_ratio" '<= 0.20' \
  "$(meets "$register_ratio" 0.20)"
https_ratio=$(time_ratio hov_register_https curl_register_https)
line https 'hov / curl, two POSTs redirected to TLS' "$https_ratio" '<= 0.5' \
  "$(meets "$https_ratio" 0.5)"
for name in "${names[@]}"; do
  [[ "$name" == hov_* ]] || continue
  mib=$(awk -v k="${peak[$name]}" 'BEGIN { printf "%.2f", k / 1024 }')
  line memory "$name peak RSS (MiB)" "$mib" '< 4' "$(meets "$mib" 3.999)"
done

for kind in bomb large; do
  mib=$(awk -v k="${hostile_peak[$kind]}" 'BEGIN { printf "%.2f", k / 1024 }')
  line memory "hov against a $kind reply, peak RSS (MiB)" "$mib" '< 32' "$(meets "$mib" 31.999)"
done

# Status 77: the kit found no namespaces of the script's own here, and said so.
bash "$here/silent_address.sh" "$hov" "$controller" "$silent_listeners" || [[ $? == 77 ]]

echo
bash "$here/system_roots.sh" "$hov" "$work/authority.pem" "$secure" "$form" "$work" "$rounds"

echo
bash "$here/worst_replies.sh" "$hov" "$serve_worst_replies"

echo
bash "$here/worst_resolver_files.sh" "$hov"

echo
python3 "$here/fleet.py" "$hov" "$controller" "$(realpath "$build")/bench"
