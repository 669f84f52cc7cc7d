#!/usr/bin/env bash
# The https registration verified against the system's trusted roots, as an administrator runs
# it: the private CA that issued the server's certificate is added to a copy of the system's
# store (its bundle and its hashed folder), the copy is bound over /etc/ssl/certs in a private
# mount namespace, and SSL_CERT_FILE and SSL_CERT_DIR are unset. hov and curl (with its own
# defaults) make the same two POSTs, redirected to TLS, side by side in several rounds; the ratio
# is the median of the rounds' ratios. Prints the rows of this measurement for bench/run.sh.
# Usage: bench/system_roots.sh HOV AUTHORITY_PEM ADDRESS FORM WORK ROUNDS
#   ADDRESS serves plain http on port 8000 and redirects to its TLS port; WORK is a scratch folder.
set -euo pipefail

hov=$1 authority=$2 address=$3 form=$4 work=$5 rounds=$6
store=/etc/ssl/certs
bundle=$store/ca-certificates.crt

not_measured() {
  printf '%-9s %-40s %s\n' https 'hov / curl, against the system roots' "not measured: $1"
  exit 0
}

if [[ "${BENCH_SYSTEM_ROOTS_INSIDE:-}" != 1 ]]; then
  [[ -f "$bundle" ]] || not_measured "no $bundle on this system"
  command -v unshare >/dev/null || not_measured "no unshare"
  unshare -m true 2>/dev/null || not_measured "no private mount namespace here"
  BENCH_SYSTEM_ROOTS_INSIDE=1 exec unshare -m --propagation private bash "$0" "$@"
fi

# The store as the distribution's tools leave it once the CA is added: the bundle ends with it,
# and the folder holds it under its hash name.
copy=$work/system-roots
rm -rf "$copy"
cp -a "$store" "$copy"
cat "$authority" >>"$copy/ca-certificates.crt"
cp "$authority" "$copy/hov-bench-authority.pem"
ln -s hov-bench-authority.pem "$copy/$(cat "${authority%.pem}.hash")"
mount --bind "$copy" "$store"

unset SSL_CERT_FILE SSL_CERT_DIR BENCH_SYSTEM_ROOTS_INSIDE
hov_run="$hov instance register -H web1 -C $address -t tar -c -c -c -f '0 2 * * *'"
curl_run="curl -sS -L --data '' http://$address:8000/instance/?hostname=web1 --next -sS -L --data '$form' http://$address:8000/policy/"
for command in "$hov_run" "$curl_run"; do
  [[ "$(eval "$command" 2>&1)" == "registered instance web1"* ]] ||
    { echo "bench: this did not register against the system roots: $command" >&2
      eval "$command" >&2
      exit 1; }
done

for ((round = 1; round <= rounds; round++)); do
  hyperfine -N --warmup 5 --min-runs 40 --style basic --export-csv "$work/roots.$round.csv" \
    --command-name hov_system_roots "$hov_run" --command-name curl_system_roots "$curl_run" \
    >"$work/roots-hyperfine.txt" 2>&1 || { cat "$work/roots-hyperfine.txt" >&2; exit 1; }
done

# Peak resident memory (KiB, the largest of five runs) and instructions (callgrind) of hov.
peak=0
for ((run = 0; run < 5; run++)); do
  eval "/usr/bin/time -f %M -o \"\$work/roots-rss\" $hov_run" >/dev/null 2>&1 || true
  kib=$(tail -n 1 "$work/roots-rss")
  ((kib > peak)) && peak=$kib
done
instructions=$(eval "valgrind --tool=callgrind --callgrind-out-file=/dev/null $hov_run" 2>&1 >/dev/null |
  sed -n 's/.*Collected : //p')

# Each round's median of both commands, and the median of the rounds' ratios.
awk -F, -v peak="$peak" -v instructions="$instructions" '
  FNR == 1 { round++ }
  $1 == "hov_system_roots" { hov[round] = $4 * 1000 }
  $1 == "curl_system_roots" { curl[round] = $4 * 1000 }
  function middle(values, n,    i, j, t) {
    for (i = 2; i <= n; i++)
      for (j = i; j > 1 && values[j - 1] > values[j]; j--) {
        t = values[j]; values[j] = values[j - 1]; values[j - 1] = t
      }
    return n % 2 ? values[(n + 1) / 2] : (values[n / 2] + values[n / 2 + 1]) / 2
  }
  END {
    printf "%-20s %12s %14s %12s %14s\n", "command", "median (ms)", "peak RSS (KiB)", "page faults",
      "instructions"
    for (i = 1; i <= round; i++) { h[i] = hov[i]; c[i] = curl[i]; r[i] = hov[i] / curl[i] }
    printf "%-20s %12.3f %14s %12s %14s\n", "hov_system_roots", middle(h, round), peak, "-",
      instructions
    printf "%-20s %12.3f %14s %12s %14s\n", "curl_system_roots", middle(c, round), "-", "-", "-"
    ratio = sprintf("%.2f", middle(r, round))
    printf "%-9s %-40s %6s  (target %s: %s)\n", "https", "hov / curl, against the system roots",
      ratio, "<= 0.35", ratio + 0 <= 0.35 ? "met" : "MISSED"
    mib = sprintf("%.2f", peak / 1024)
    printf "%-9s %-40s %6s  (target %s: %s)\n", "memory", "hov_system_roots peak RSS (MiB)", mib,
      "< 4", mib + 0 < 4 ? "met" : "MISSED"
  }' $(for ((round = 1; round <= rounds; round++)); do echo "$work/roots.$round.csv"; done)
