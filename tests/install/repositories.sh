#!/usr/bin/env bash
# `make repo` proved by installing from what it writes: makes a throwaway signing key, the Debian
# and RPM packages of the build as a release and as a newer test release, publishes the first with
# packaging/repo.sh, then, in a private mount and network namespace (repositories_in_roots.sh),
# installs, upgrades and removes hov with apt and with dnf from file: sources with signature checks
# on, and sees every tampered package, index or foreign signature refused.
# Usage: repositories.sh BUILD_DIR SOURCE_DIR
set -euo pipefail

build=$(realpath "$1")
source_dir=$(realpath "$2")
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=tests/install/packaging.sh
source "$here/packaging.sh"

require_programs "release repo" gpg apt-get apt-ftparchive dpkg-deb rpm rpmsign createrepo_c dnf \
  unshare mount chroot
private_mounts_or_skip --net

scratch=$(mktemp -d /tmp/hov-repo-XXXXXX)
trap 'rm -rf "$scratch"' EXIT

# Two throwaway keys: the release's, and another that no administrator trusts.
export GNUPGHOME=$scratch/gnupg
mkdir -m 700 "$GNUPGHOME"
for name in release stranger; do
  gpg --batch --passphrase '' --quick-gen-key "hov test $name <$name@hov.invalid>" rsa3072 sign never \
    >"$scratch/gpg-$name.log" 2>&1 || { cat "$scratch/gpg-$name.log"; echo "FAILED: gpg key"; exit 1; }
done

version=$(release_version "$build")
newer=$(newer_version "$version")
for layout in deb rpm; do
  make_package "$build" "$build/share" "$layout" "$scratch/release" "$scratch" || exit 1
  make_package "$build" "$build/share" "$layout" "$scratch/newer" "$scratch" "$newer" || exit 1
done

"${ns[@]}" -- bash "$here/repositories_in_roots.sh" "$source_dir" "$scratch" "$version" "$newer"
