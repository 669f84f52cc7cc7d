#!/usr/bin/env bash
# The TLS library inside the program reads no configuration file. A hostile one (TLS 1.1 at
# most, only ciphers without encryption) is bind-mounted, in a mount namespace of the test's own,
# where the static library was built to look for it, and then named by OPENSSL_CONF: the openssl
# command, which reads it, can no longer connect; the program's https registration still succeeds.
# Usage: openssl_configuration.sh HOV MAKE_TEST_CERTIFICATE OPENSSL_DIRECTORY
set -uo pipefail
# shellcheck source=tests/field/lib.sh
source "$(dirname "$0")/lib.sh"
hov=$1 make_certificate=$2 openssl_directory=$3
need_programs "field test" nginx unshare ip mount openssl
# A mount namespace with a /proc of its own: the processes of this PID namespace are found there
# (the sanitizers' leak check reads it at the end of each run).
namespaces_also=(--mount-proc)
enter_namespaces "$@"
make_scratch

folder=$("$openssl_directory") || { echo "the library did not say where its folder is"; exit 1; }
built_in=$folder/openssl.cnf
[[ -f $built_in ]] || skip "nothing at $built_in, where the library looks, to bind-mount over"
# nginx reads the machine's own configuration: it starts before the hostile file is in place.
serve_https_redirect "$make_certificate" || exit 1
authority=$scratch/certificates/authority.pem

hostile=$scratch/hostile.cnf
cat >"$hostile" <<'CNF'
openssl_conf = hostile_init
[hostile_init]
ssl_conf = hostile_ssl
[hostile_ssl]
system_default = hostile_policy
[hostile_policy]
MaxProtocol = TLSv1.1
CipherString = eNULL:@SECLEVEL=0
Ciphersuites =
CNF

# openssl_connects [VARIABLE=VALUE]...: whether the openssl command, which reads the
# configuration, completes a verified handshake with the server.
openssl_connects() {
  env "$@" openssl s_client -connect 127.0.0.1:8443 -CAfile "$authority" -verify_return_error \
    </dev/null >/dev/null 2>&1 && echo yes || echo no
}
check "the openssl command connects under the machine's configuration" yes "$(openssl_connects)"

mount --bind "$hostile" "$built_in" || { echo "bind-mounting over $built_in failed"; exit 1; }
check "at $built_in: the openssl command reads the hostile file and fails" no "$(openssl_connects)"
check "at $built_in: the program still registers over https" "$https_registered" \
  "$(run_register "$hov" 127.0.0.1 SSL_CERT_FILE="$authority")"
umount "$built_in"

check "named by OPENSSL_CONF: the openssl command reads it and fails" no \
  "$(openssl_connects OPENSSL_CONF="$hostile")"
check "named by OPENSSL_CONF: the program still registers over https" "$https_registered" \
  "$(run_register "$hov" 127.0.0.1 SSL_CERT_FILE="$authority" OPENSSL_CONF="$hostile")"
finish
