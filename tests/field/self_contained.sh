#!/usr/bin/env bash
# The program alone: copied into a folder that any user may write to, as administrators copy a
# self-contained program around, it follows a redirect to https with nothing beside it.
# Usage: self_contained.sh HOV MAKE_TEST_CERTIFICATE
set -uo pipefail
# shellcheck source=tests/field/lib.sh
source "$(dirname "$0")/lib.sh"
hov=$1 make_certificate=$2
need_programs "field test" nginx unshare ip
# A mount namespace with a /proc of its own: the sanitizer build's leak check reads the tasks of
# its process there, by the PID it has in this PID namespace.
namespaces_also=(--mount-proc)
enter_namespaces "$@"
make_scratch
serve_https_redirect "$make_certificate" || exit 1
roots=SSL_CERT_FILE=$scratch/certificates/authority.pem

# A folder like /tmp: everyone may write to it.
shared=$scratch/shared
mkdir -p "$shared/bin"
chmod 1777 "$shared" "$shared/bin"
cp "$hov" "$shared/bin/hov"

check "a copy with nothing beside it follows the https redirect" "$https_registered" \
  "$(run_register "$shared/bin/hov" 127.0.0.1 "$roots")"

finish
