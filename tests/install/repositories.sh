#!/usr/bin/env bash
# `make repo` proved by installing from what it writes: makes a throwaway signing key, the Debian
# and RPM packages of the build as a release and as a newer test release, publishes the first with
# packaging/repo.sh, then, in a private mount and network namespace (repositories_in_roots.sh),
# installs, upgrades and removes hov with apt and with dnf from file: sources with signature checks
# on, and sees every tampered package, index or foreign signature refused.
# Usage: repositories.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
# shellcheck source=tests/install/packaging.sh
source "$(dirname "$0")/packaging.sh"
open_install_test "$1" "$2" "release repo" gpg apt-get apt-ftparchive dpkg-deb rpm rpmsign \
  createrepo_c dnf unshare mount chroot
private_mounts_or_skip --net

# The throwaway keys: the release's (RSA), another release key (Ed25519, GnuPG's default, whose
# primary key only certifies and whose subkey signs, as many maintainers keep theirs), one that no
# administrator trusts, and a foreign public key under the release's own address, as an import
# from a key server or a mail program leaves it in a maintainer's keyring.
export GNUPGHOME=$scratch/gnupg
mkdir -m 700 "$GNUPGHOME"
# new_key NAME ALGORITHM [USAGE]: a key for NAME@hov.invalid (signing, unless USAGE says
# otherwise); prints its fingerprint.
new_key() {
  gpg --batch --passphrase '' --quick-gen-key "hov test $1 <$1@hov.invalid>" "$2" "${3:-sign}" \
    never \
    >"$scratch/gpg-$1.log" 2>&1 ||
    { cat "$scratch/gpg-$1.log" >&2; echo "FAILED: gpg key $1" >&2; exit 1; }
  gpg --batch --with-colons --list-secret-keys "$1@hov.invalid" 2>/dev/null |
    awk -F: '$1 == "fpr" { print $10; exit }'
}
RELEASE_KEY=$(new_key release rsa3072)
ED25519_KEY=$(new_key ed25519 ed25519 cert)
gpg --batch --passphrase '' --quick-add-key "$ED25519_KEY" ed25519 sign never >/dev/null 2>&1 ||
  { echo "FAILED: the signing subkey of the Ed25519 key"; exit 1; }
STRANGER_KEY=$(new_key stranger rsa3072)
FOREIGN_KEY=$(GNUPGHOME=$scratch/foreign && mkdir -m 700 "$GNUPGHOME" && new_key release ed25519)
gpg --homedir "$scratch/foreign" --batch --export "$FOREIGN_KEY" | gpg --batch --import 2>/dev/null
export RELEASE_KEY ED25519_KEY STRANGER_KEY FOREIGN_KEY

version=$(release_version "$build")
newer=$(newer_version "$version")
for layout in deb rpm; do
  package=$source_dir/packaging/package.sh
  "$package" "$build" "$layout" "$scratch/release" || exit 1
  "$package" "$build" "$layout" "$scratch/newer" --version "$newer" || exit 1
done

"${ns[@]}" -- bash "$here/repositories_in_roots.sh" "$source_dir" "$scratch" "$version" "$newer"
