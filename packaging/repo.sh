#!/usr/bin/env bash
# make repo: publishes the packages of a release folder in two static, signed repositories, ready
# to be served as they are by any web server:
#   OUT/apt/  pool/main/h/hov/*.deb, dists/stable/main/binary-ARCH/Packages(.gz), and
#             dists/stable/Release with its inline-signed InRelease and detached Release.gpg
#   OUT/rpm/  Packages/*.rpm, each signed, and repodata/ (createrepo_c) with repomd.xml.asc
#   OUT/hov-archive-keyring.gpg and .asc: the public key that checks them, for apt and for rpm
# The packages already published stay: each run adds the release folder's packages beside them and
# writes the indices and signatures again, so a newer release reaches `apt upgrade` and
# `dnf upgrade`.
# The signing key is the release maintainer's OpenPGP key, named by HOV_SIGNING_KEY with its full
# fingerprint (packaging/release_key.sh says why); it is never stored here. The signatures made
# are checked against the published key before the script ends.
# Usage: HOV_SIGNING_KEY=FINGERPRINT packaging/repo.sh DIST_DIR OUT_DIR
set -euo pipefail

dist=$1 out=$2
# shellcheck source=packaging/release_key.sh
source "$(dirname "$0")/release_key.sh"
release_key repo.sh
for program in apt-ftparchive rpmsign rpmkeys createrepo_c; do
  command -v "$program" >/dev/null ||
    { echo "repo.sh: $program is missing (scripts/deps.sh repo installs it)" >&2; exit 1; }
done
shopt -s nullglob
debs=("$dist"/*.deb) rpms=("$dist"/*.rpm)
((${#debs[@]} + ${#rpms[@]})) || { echo "repo.sh: no .deb or .rpm in $dist (make dist writes them)" >&2; exit 1; }
gpg_sign=(gpg --batch --yes --local-user "$fingerprint")

mkdir -p "$out"
out=$(cd "$out" && pwd)
export_release_key "$out"

# APT: one suite, stable, with one component, main, for every architecture in the pool.
apt=$out/apt
mkdir -p "$apt/pool/main/h/hov"
cp "${debs[@]}" "$apt/pool/main/h/hov/"
architectures=$(for deb in "$apt"/pool/main/h/hov/*.deb; do dpkg-deb -f "$deb" Architecture; done |
                sort -u | paste -sd' ')
rm -rf "$apt/dists"
for arch in $architectures; do
  index=$apt/dists/stable/main/binary-$arch
  mkdir -p "$index"
  (cd "$apt" && apt-ftparchive --arch "$arch" packages pool) >"$index/Packages"
  gzip -9 -n -k "$index/Packages"
done
(cd "$apt/dists/stable" &&
  apt-ftparchive -o APT::FTPArchive::Release::Origin=hov -o APT::FTPArchive::Release::Label=hov \
    -o APT::FTPArchive::Release::Suite=stable -o APT::FTPArchive::Release::Codename=stable \
    -o "APT::FTPArchive::Release::Architectures=$architectures" \
    -o APT::FTPArchive::Release::Components=main \
    -o "APT::FTPArchive::Release::Description=hov releases" release . >Release.new &&
  mv Release.new Release)
"${gpg_sign[@]}" --clearsign -o "$apt/dists/stable/InRelease" "$apt/dists/stable/Release"
"${gpg_sign[@]}" --armor --detach-sign -o "$apt/dists/stable/Release.gpg" "$apt/dists/stable/Release"
check_signature "$apt/dists/stable/InRelease"
check_signature "$apt/dists/stable/Release.gpg" "$apt/dists/stable/Release"

# RPM: the packages signed as they are published (the release folder's stay as built), then the
# metadata, whose repomd.xml is signed in turn.
rpm_repo=$out/rpm
mkdir -p "$rpm_repo/Packages"
# rpm's own check, in a database of its own that holds only the published key: a package whose
# header signature (RSA or EdDSA) is not good and by that key (or a signing subkey of it, whose
# key id is its own) fails.
rpm_keys=$(mktemp -d)
trap 'rm -rf "$rpm_keys"' EXIT
rpmkeys --dbpath "$rpm_keys" --import "$out/hov-archive-keyring.asc"
for package in "${rpms[@]}"; do
  published=$rpm_repo/Packages/$(basename "$package")
  cp "$package" "$published"
  if ! output=$(rpmsign --addsign --define "_gpg_name $fingerprint" \
                   --define "__gpg $(command -v gpg)" \
                   ${GNUPGHOME:+--define "_gpg_path $GNUPGHOME"} "$published" 2>&1) ||
     ! checked=$(rpmkeys --dbpath "$rpm_keys" --checksig -v -- "$published" 2>&1) ||
     ! grep -Eiq "^ *Header V4 .* Signature, key ID [0-9a-f]+: OK\$" <<<"$checked"; then
    echo "$output${checked:+
$checked}" >&2
    echo "repo.sh: $published could not be signed with $fingerprint" >&2; exit 1
  fi
done
rm -rf "$rpm_repo/repodata"
createrepo_c --quiet "$rpm_repo"
"${gpg_sign[@]}" --armor --detach-sign -o "$rpm_repo/repodata/repomd.xml.asc" \
  "$rpm_repo/repodata/repomd.xml"
check_signature "$rpm_repo/repodata/repomd.xml.asc" "$rpm_repo/repodata/repomd.xml"
echo "repo.sh: $out/apt and $out/rpm signed with $fingerprint"
