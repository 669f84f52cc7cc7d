#!/usr/bin/env bash
# Peak resident memory and time of hov against the worst replies a server can send within the
# client's limits: the test kit's catalogue (tests/support/worst_replies.h), the very replies the
# memory test proves, served by its program serve_worst_replies: failed replies with bodies near
# the body limit, heads of millions of tiny fields, very long fields, hundreds of thousands of
# interim replies, redirects to a Location of megabytes. Each runs with and without HOV_DEBUG=2
# (the trace of every field); the bytes the run wrote to standard error are shown beside.
# Target: under 32 MiB for every row.
# Usage: bench/worst_replies.sh HOV SERVE_WORST_REPLIES   (bench/run.sh calls it;
# KINDS="fields long-field" runs only those replies)
set -euo pipefail

hov=$1 serve=$2
# shellcheck source=tests/support/kit.sh
source "$(dirname "$0")/../tests/support/kit.sh"
address=127.0.0.80  # an address of its own, apart from the other bench runs
make_scratch bench
work=$scratch

"$serve" "$address" 8000 >"$work/server.log" 2>&1 &
at_exit kill $!
wait_for_text "$work/server.log" listening $! >&2 || exit 1

printf '%-9s %-40s %6s %7s %6s %12s  %s\n' memory "worst reply, HOV_DEBUG" "MiB" "s" status \
  "stderr bytes" "(target < 32 MiB)"
for kind in ${KINDS:-$("$serve" --kinds)}; do
  for debug in 0 2; do
    status=0
    HOV_DEBUG=$debug /usr/bin/time -f '%M %e' -o "$work/usage" "$hov" instance register \
      -H "$kind" -C "$address" -t tar -c -f '0 2 * * *' >/dev/null 2>"$work/err" || status=$?
    read -r kib seconds < <(tail -n 1 "$work/usage")
    mib=$(awk -v k="$kib" 'BEGIN { printf "%.2f", k / 1024 }')
    verdict=$(awk -v m="$mib" 'BEGIN { print (m < 32 ? "met" : "MISSED") }')
    printf '%-9s %-40s %6s %7s %6s %12s  %s\n' memory "$kind, $debug" "$mib" "$seconds" \
      "$status" "$(stat -c %s "$work/err")" "$verdict"
  done
done
