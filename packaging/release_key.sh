# Sourced by packaging/repo.sh (make repo) and packaging/sign_checksums.sh (make dist): the release
# maintainer's OpenPGP key (RSA or Ed25519), named by HOV_SIGNING_KEY with the full fingerprint of
# its primary key in the keyring of GNUPGHOME (or of ~/.gnupg). Only that key signs and only that
# key is published: a key id or an address could also match another key in the keyring (one
# imported from someone else under the same address), which every user would then trust. Every
# signature made is checked against the published key.
# shellcheck shell=bash

# release_key NAME: sets fingerprint to the release key's, or ends the script NAME with the reason.
release_key() {
  local name=$1 key=${HOV_SIGNING_KEY:-} primary program
  if [[ -z $key ]]; then
    echo "$name: set HOV_SIGNING_KEY to the full fingerprint of the release signing key" >&2
    exit 2
  fi
  # gpg --fingerprint shows the fingerprint in groups of four digits.
  fingerprint=${key//[[:space:]]/}
  fingerprint=${fingerprint^^}
  if [[ ! $fingerprint =~ ^([0-9A-F]{40}|[0-9A-F]{64})$ ]]; then
    echo "$name: HOV_SIGNING_KEY is not a full fingerprint: $key" >&2
    echo "$name: name the release key by the 40 hexadecimal digits of its fingerprint" \
         "(gpg --list-secret-keys --with-colons, line fpr); a key id or an address may match" \
         "other keys" >&2
    exit 2
  fi
  for program in gpg gpgv; do
    command -v "$program" >/dev/null ||
      { echo "$name: $program is missing (scripts/deps.sh repo installs it)" >&2; exit 1; }
  done
  # The fingerprint must be that of a primary key whose secret part is in the keyring (gpg fails
  # when there is none: the check below says so).
  primary=$({ gpg --batch --with-colons --list-secret-keys -- "$fingerprint" 2>/dev/null ||
              true; } | awk -F: '$1 == "sec" { primary = 1; next } primary && $1 == "fpr" { print $10; exit }')
  [[ $primary == "$fingerprint" ]] || {
    echo "$name: no secret primary key $fingerprint in the keyring of ${GNUPGHOME:-~/.gnupg}" >&2
    exit 1
  }
}

# keyring_fingerprints KEYRING: the fingerprints of the primary keys in the file KEYRING.
keyring_fingerprints() {
  gpg --batch --with-colons --import-options show-only --import <"$1" 2>/dev/null |
    awk -F: '$1 == "pub" { primary = 1; next } primary && $1 == "fpr" { print $10; primary = 0 }'
}

# export_release_key DIR: the release key alone as DIR/hov-archive-keyring.gpg (for apt and gpgv)
# and .asc (for rpm); sets keyring to the first.
export_release_key() {
  keyring=$1/hov-archive-keyring.gpg
  gpg --batch --yes --export -- "$fingerprint" >"$keyring"
  gpg --batch --yes --armor --export -- "$fingerprint" >"$1/hov-archive-keyring.asc"
  local published
  published=$(keyring_fingerprints "$keyring")
  [[ $published == "$fingerprint" ]] || {
    echo "the exported keyring holds ${published:-no key}, not exactly $fingerprint" >&2
    exit 1
  }
}

# check_signature SIGNATURE [FILE]: ends the script unless gpgv, given only the published key,
# finds the OpenPGP signature good and made by the release key (or one of its subkeys).
check_signature() {
  local status
  if ! status=$(gpgv --status-fd 1 --keyring "$keyring" -- "$@" 2>/dev/null) ||
     ! grep -Eq "^\[GNUPG:\] VALIDSIG .* $fingerprint\$" <<<"$status"; then
    echo "the signature $1 does not check with the key $fingerprint" >&2
    exit 1
  fi
}
