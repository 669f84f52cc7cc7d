#!/usr/bin/env bash
# An https redirect verified against the trusted roots of each Linux family: the static program
# runs in throwaway roots that hold only that family's certificate bundle (or folder), and
# follows redirects from nginx to nginx's TLS servers, one with a certificate from a CA in the
# bundle and one from a CA that is not. The program is alone in each root: TLS is inside it.
# Usage: trusted_roots.sh HOV MAKE_TEST_CERTIFICATE
set -uo pipefail
# shellcheck source=tests/field/lib.sh
source "$(dirname "$0")/lib.sh"
hov=$1 make_certificate=$2
need_programs "field test" nginx unshare ip chroot readelf
need_static_program "$hov"
enter_namespaces "$@"
make_scratch

# Two CAs, each with a server certificate for 127.0.0.1, and a third CA that only fills bundles.
certificates=$scratch/certificates
mkdir -p "$certificates"
"$make_certificate" "$certificates" authority trusted authority untrusted authority filler \
  server good trusted IP:127.0.0.1 server bad untrusted IP:127.0.0.1 ||
  { echo "the test certificates could not be made"; exit 1; }

# 127.0.0.1 redirects to the server whose CA is trusted, 127.0.0.2 to the other one.
start_nginx <<CONF || exit 1
  server {
    listen 127.0.0.1:8443 ssl;
    ssl_certificate $certificates/good.pem;
    ssl_certificate_key $certificates/good.key;
    location / { return 200 "secure \$uri\n"; }
  }
  server {
    listen 127.0.0.1:8444 ssl;
    ssl_certificate $certificates/bad.pem;
    ssl_certificate_key $certificates/bad.key;
    location / { return 200 "should not be reached\n"; }
  }
  server { listen 127.0.0.1:8000; return 302 https://127.0.0.1:8443\$uri; }
  server { listen 127.0.0.2:8000; return 302 https://127.0.0.1:8444\$uri; }
CONF

cp "$hov" "$scratch/hov"
bundle=$(cat "$certificates/filler.pem" "$certificates/trusted.pem")
hash=$(cat "$certificates/trusted.hash")

# make_root NAME FILE CONTENT [FILE CONTENT]...: a root holding the program and these files.
make_root() {
  root=$scratch/roots/$1
  shift
  mkdir -p "$root"
  ln "$scratch/hov" "$root/hov"
  while (($#)); do
    mkdir -p "$root$(dirname "$1")"
    printf '%s\n' "$2" >"$root$1"
    shift 2
  done
}


verified=$'secure /instance/\nsecure /policy/\nstatus 0'
not_trusted='"https://127.0.0.1:8444/instance/": TLS handshake failed: certificate verify failed (unable to get local issuer certificate)'
families=(
  "Debian /etc/ssl/certs/ca-certificates.crt"
  "Fedora /etc/pki/tls/certs/ca-bundle.crt"
  "RHEL-trust-store /etc/pki/ca-trust/extracted/pem/tls-ca-bundle.pem"
  "openSUSE /etc/ssl/ca-bundle.pem"
  "Alpine /etc/ssl/cert.pem"
  "older-RHEL /etc/pki/tls/cacert.pem"
)
for family in "${families[@]}"; do
  read -r name path <<<"$family"
  make_root "$name" "$path" "$bundle"
  check "$name: a server of a CA in $path is trusted" "$verified" "$(register "$root" 127.0.0.1)"
  out=$(register "$root" 127.0.0.2)
  check_contains "$name: a server of another CA is not" "$not_trusted" "$out"
  check_contains "$name: ... and the run fails" $'\nstatus 1' "$out"
done

make_root folder-only "/etc/ssl/certs/$hash" "$(cat "$certificates/trusted.pem")"
check "a folder of hashed certificates without a bundle" "$verified" "$(register "$root" 127.0.0.1)"

make_root fedora-folder "/etc/pki/ca-trust/extracted/pem/directory-hash/$hash" \
  "$(cat "$certificates/trusted.pem")"
check "Fedora's folder extracted from its trust store" "$verified" "$(register "$root" 127.0.0.1)"

# A damaged certificate in the bundle is skipped, and the trace says so; the rest still counts.
damaged=$(sed '3s/^./!/' "$certificates/filler.pem")
make_root damaged /etc/ssl/certs/ca-certificates.crt "$damaged"$'\n'"$bundle"
out=$(register "$root" 127.0.0.1 HOV_DEBUG=1)
check_contains "a damaged certificate: the trace says it was skipped" \
  'hov: trusted roots: skipped a damaged certificate at line 1 of /etc/ssl/certs/ca-certificates.crt' "$out"
check_contains "... and the bundle's other roots are trusted" $'secure /policy/\nstatus 0' "$out"

make_root settings /opt/roots.pem "$bundle" "/opt/certs/$hash" "$(cat "$certificates/trusted.pem")"
check "SSL_CERT_FILE" "$verified" \
  "$(register "$root" 127.0.0.1 SSL_CERT_FILE=/opt/roots.pem)"
check "SSL_CERT_DIR" "$verified" "$(register "$root" 127.0.0.1 SSL_CERT_DIR=/opt/certs)"
check "no setting: the system has no roots" \
  '"https://127.0.0.1:8443/instance/": TLS handshake failed: no trusted root certificates found (set SSL_CERT_FILE or SSL_CERT_DIR)' \
  "$(register "$root" 127.0.0.1 | sed -n 's/.* Post //p')"

make_root empty
out=$(register "$root" 127.0.0.1)
check_contains "no roots at all: the cause says so" \
  '"https://127.0.0.1:8443/instance/": TLS handshake failed: no trusted root certificates found (set SSL_CERT_FILE or SSL_CERT_DIR)' "$out"
check_contains "... and the run fails" $'\nstatus 1' "$out"
finish
