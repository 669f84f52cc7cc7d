#!/usr/bin/env bash
# Peak resident memory and time of hov whose name lookup is handed the worst files: the
# HOSTALIASES file, /etc/hosts and /etc/resolv.conf each a device that never ends (/dev/zero), a
# FIFO nobody writes, a file of one 300 MB line, and a good file for comparison. Each run looks
# up the proxy name "ctl" (one label, so that the aliases are read) with HOV_MAX_TIME=2; a run
# still going after 20 s is stopped (status 124), and each may take 4 GiB at most. The runs are made in network and mount
# namespaces of their own (root only), where the name server is a loopback address nobody
# answers on and the files are bound over /etc: nothing leaves the machine.
# Usage: bench/worst_resolver_files.sh HOV   (bench/run.sh calls it)
set -euo pipefail

hov=$(realpath "$1")
if [[ $(id -u) != 0 ]]; then
  echo "bench: the resolver files need namespaces (root); skipped"
  exit 0
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkfifo "$work/fifo"
printf 'ctl ctl.test\n' >"$work/good-aliases"
printf '127.0.0.1 localhost\n192.0.2.10 ctl.test\n' >"$work/good-hosts"
printf 'nameserver 127.0.0.1\noptions timeout:1 attempts:1\n' >"$work/good-resolv.conf"
# One line of 300 MB that starts like a good one.
{ printf 'ctl '; head -c 300000000 /dev/zero | tr '\0' x; } >"$work/long-line"

# run FILE WHICH: one registration with WHICH (aliases, hosts, resolv.conf) being FILE; prints
# peak MiB, seconds, status and the lookup's failure (nothing answers on the name server's address;
# a run stopped by timeout shows none).
run() {
  local file=$1 which=$2
  unshare --net --mount bash -s "$hov" "$file" "$which" "$work" <<'SH' 2>/dev/null || true
set -u
hov=$1 file=$2 which=$3 work=$4
ip link set lo up
mount --make-rprivate /
aliases=$work/good-aliases
mount --bind "$work/good-hosts" /etc/hosts
mount --bind "$work/good-resolv.conf" /etc/resolv.conf
case $which in
  aliases) aliases=$file ;;
  hosts) mount --bind "$file" /etc/hosts ;;
  resolv.conf) mount --bind "$file" /etc/resolv.conf ;;
esac
# A reader without bounds would take the machine's memory: 4 GiB at most.
ulimit -v 4194304
status=0
/usr/bin/time -f '%M %e' -o "$work/usage" timeout 20 env -i HOSTALIASES="$aliases" \
  HOV_MAX_TIME=2 HTTP_PROXY=http://ctl:3128 "$hov" instance register -H web1 -C 192.0.2.10 \
  -t tar -c -f '0 2 * * *' >"$work/output" 2>&1 || status=$?
read -r kib seconds < <(tail -n 1 "$work/usage")
outcome=$(tail -n 1 "$work/output" | sed -n "s/.*proxyconnect tcp: //p")
awk -v kib="$kib" -v s="$seconds" -v status="$status" -v outcome="$outcome" \
  'BEGIN { printf "%6.1f %7s %6s  %s\n", kib / 1024, s, status, outcome }'
rm -f "$work/usage" "$work/output"
SH
}

printf '%-12s %-26s %6s %7s %6s  %s\n' file "is" MiB s status outcome
for which in aliases hosts resolv.conf; do
  for kind in good /dev/zero fifo long-line; do
    case $kind in
      good) file=$work/good-$which ;;
      fifo) file=$work/fifo ;;
      long-line) file=$work/long-line ;;
      *) file=$kind ;;
    esac
    case $kind in
      long-line) is="a 300 MB line" ;;
      fifo) is="a FIFO nobody writes" ;;
      *) is=$kind ;;
    esac
    printf '%-12s %-26s %s\n' "$which" "$is" "$(run "$file" "$which")"
  done
done
