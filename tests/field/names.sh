#!/usr/bin/env bash
# Names on any distribution: the static program resolves names in a root that holds nothing but
# the program, /etc/hosts, /etc/resolv.conf and /etc/nsswitch.conf, from /etc/hosts and from a
# real DNS server (Debian's dnsmasq) named in /etc/resolv.conf, with the switch file as Debian
# writes it and as Fedora and Ubuntu do. The names reach it as redirect targets and as the proxy
# setting (serve_test_names serves them).
# Usage: names.sh HOV DEVCONTROLLER
set -uo pipefail
# shellcheck source=tests/field/lib.sh
source "$(dirname "$0")/lib.sh"
hov=$1 controller=$2
need_programs "field test" nginx dnsmasq unshare ip chroot readelf
need_static_program "$hov"
enter_namespaces "$@"
make_scratch
serve_test_names "$controller" || exit 1

cp "$hov" "$scratch/hov"
# make_root NAME NSSWITCH: a root with the program and the three files of name resolution.
make_root() {
  root=$scratch/roots/$1
  mkdir -p "$root/etc"
  ln "$scratch/hov" "$root/hov"
  printf '127.0.0.1 localhost\n192.0.2.11 files.test\n192.0.2.12 hostsproxy.test\n' >"$root/etc/hosts"
  printf 'nameserver 127.0.0.1\n' >"$root/etc/resolv.conf"
  printf 'hosts: %s\n' "$2" >"$root/etc/nsswitch.conf"
}

make_root plain "files dns"
[[ -z "$(find "$root" -name '*.so*')" ]] || { echo "the root holds libraries"; exit 1; }
check "redirect to a name from /etc/hosts" "$registered" "$(register "$root" 127.0.0.2)"
check "redirect to a name from DNS" "$registered" "$(register "$root" 127.0.0.3)"
check "redirect to a name that begins like an IPv4 address" "$registered" \
  "$(register "$root" 127.0.0.4)"
check "proxy named in DNS" "$registered" \
  "$(register "$root" 192.0.2.10 HTTP_PROXY=http://proxy.test:3128)"
check "proxy named in /etc/hosts" "$registered" \
  "$(register "$root" 192.0.2.10 http_proxy=hostsproxy.test:3128)"
check "a name nobody knows" \
  '"http://nowhere.test:8000/instance/?hostname=web1": dial tcp: lookup nowhere.test: no such host' \
  "$(register "$root" 127.0.0.5 | sed -n 's/.* Post //p')"

# A switch file as Fedora and Ubuntu write it, naming modules this root does not have.
make_root fedora-like "files myhostname mdns4_minimal [NOTFOUND=return] resolve [!UNAVAIL=return] dns"
check "switch file naming missing modules" "$registered" "$(register "$root" 127.0.0.3)"

# A root as systemd-resolved leaves it: /etc/resolv.conf a symbolic link to its stub file.
make_root resolved "files dns"
mkdir -p "$root/run/systemd/resolve"
mv "$root/etc/resolv.conf" "$root/run/systemd/resolve/stub-resolv.conf"
ln -s ../run/systemd/resolve/stub-resolv.conf "$root/etc/resolv.conf"
check "resolv.conf a symbolic link, as systemd-resolved makes it" "$registered" \
  "$(register "$root" 127.0.0.3)"

log=$(cat "$scratch/dnsmasq.log")
for name in dns.test 192.0.2.10.example proxy.test nowhere.test; do
  check_contains "dnsmasq was asked for $name" "query[A] $name from 127.0.0.1" "$log"
done
proxied='192.0.2.12:3128 "POST http://192.0.2.10:8000/instance/?hostname=web1 HTTP/1.1" 200'
wait_for_text "$scratch/nginx/access.log" "$proxied"
check_contains "the proxy got absolute URLs" "$proxied" "$(cat "$scratch/nginx/access.log")"
finish
