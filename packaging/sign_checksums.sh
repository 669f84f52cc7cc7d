#!/usr/bin/env bash
# make dist with HOV_SIGNING_KEY set: DIST/SHA256SUMS.asc, a detached OpenPGP signature of
# DIST/SHA256SUMS by the release key (the key `make repo` signs with, named the same way:
# packaging/release_key.sh), checked against that key alone before the script ends.
# The signature carries the release time (the build's, from BUILD_DIR/release.cmake), or the time
# the key was made when that is later (a signature older than its key is refused), so that two
# runs with one key give the same bytes: RSA and Ed25519 signatures depend on nothing else.
# Usage: HOV_SIGNING_KEY=FINGERPRINT packaging/sign_checksums.sh DIST BUILD_DIR
set -euo pipefail

dist=$1 build=$2
# shellcheck source=packaging/release_key.sh
source "$(dirname "$0")/release_key.sh"
release_key sign_checksums.sh
[[ -f $dist/SHA256SUMS ]] || { echo "sign_checksums.sh: no $dist/SHA256SUMS" >&2; exit 1; }
epoch=$(sed -n 's/^set(HOV_SOURCE_DATE_EPOCH \([0-9]*\))$/\1/p' "$build/release.cmake")
[[ -n $epoch ]] ||
  { echo "sign_checksums.sh: no release time in $build/release.cmake" >&2; exit 1; }
made=$(gpg --batch --with-colons --list-keys -- "$fingerprint" |
       awk -F: '($1 == "pub" || $1 == "sub") && $6 > newest { newest = $6 }
                END { print newest + 0 }')
when=$((epoch > made ? epoch : made))
gpg --batch --yes --faked-system-time "$when!" --local-user "$fingerprint" --armor --detach-sign \
  -o "$dist/SHA256SUMS.asc" "$dist/SHA256SUMS" 2>/dev/null ||
  { echo "sign_checksums.sh: gpg could not sign $dist/SHA256SUMS with $fingerprint" >&2; exit 1; }
public=$(mktemp -d)
trap 'rm -rf "$public"' EXIT
export_release_key "$public"
check_signature "$dist/SHA256SUMS.asc" "$dist/SHA256SUMS"
