#!/usr/bin/env bash
# The program alone: copied into a folder that any user may write to, as administrators copy a
# self-contained program around, it follows a redirect to https with nothing beside it, and runs
# nothing that another user planted there under the names of a TLS helper program.
# Usage: self_contained.sh HOV MAKE_TEST_CERTIFICATE
set -uo pipefail
# shellcheck source=tests/field/lib.sh
source "$(dirname "$0")/lib.sh"
hov=$1 make_certificate=$2
need_programs "field test" nginx unshare ip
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

# Another user plants programs where a helper would be looked for: beside the program and in
# ../libexec/hov. Each leaves a marker when it runs.
marker=$shared/planted-program-ran
mkdir -p "$shared/libexec/hov"
for planted in "$shared/bin/hov-tls" "$shared/libexec/hov/hov-tls"; do
  printf '#!/bin/sh\necho "%s" >>"%s"\n' "$planted" "$marker" >"$planted"
  chmod 755 "$planted"
done
"$shared/libexec/hov/hov-tls"
check "a planted program leaves its marker when it runs" "$shared/libexec/hov/hov-tls" \
  "$(cat "$marker" 2>/dev/null)"
rm -f "$marker"
check "with programs planted beside it the registration succeeds" "$https_registered" \
  "$(run_register "$shared/bin/hov" 127.0.0.1 "$roots")"
check "... and no planted program ran" "" "$(cat "$marker" 2>/dev/null)"
finish
