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
# The signing key is the release maintainer's OpenPGP key, named by HOV_SIGNING_KEY (a fingerprint,
# key id or address in the keyring of GNUPGHOME, or of ~/.gnupg); it is never stored here.
# Usage: HOV_SIGNING_KEY=KEY packaging/repo.sh DIST_DIR OUT_DIR
set -euo pipefail

dist=$1 out=$2
key=${HOV_SIGNING_KEY:-}
[[ -n $key ]] || { echo "repo.sh: set HOV_SIGNING_KEY to the release signing key (a fingerprint, key id or address)" >&2; exit 2; }
for program in gpg apt-ftparchive rpmsign createrepo_c; do
  command -v "$program" >/dev/null ||
    { echo "repo.sh: $program is missing (scripts/deps.sh repo installs it)" >&2; exit 1; }
done
gpg --batch --list-secret-keys "$key" >/dev/null 2>&1 ||
  { echo "repo.sh: no secret key $key in the keyring of ${GNUPGHOME:-~/.gnupg}" >&2; exit 1; }
shopt -s nullglob
debs=("$dist"/*.deb) rpms=("$dist"/*.rpm)
((${#debs[@]} + ${#rpms[@]})) || { echo "repo.sh: no .deb or .rpm in $dist (make dist writes them)" >&2; exit 1; }
gpg_sign=(gpg --batch --yes --local-user "$key")

mkdir -p "$out"
gpg --batch --yes --export "$key" >"$out/hov-archive-keyring.gpg"
gpg --batch --yes --armor --export "$key" >"$out/hov-archive-keyring.asc"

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

# RPM: the packages signed as they are published (the release folder's stay as built), then the
# metadata, whose repomd.xml is signed in turn.
rpm_repo=$out/rpm
mkdir -p "$rpm_repo/Packages"
for package in "${rpms[@]}"; do
  published=$rpm_repo/Packages/$(basename "$package")
  cp "$package" "$published"
  if ! output=$(rpmsign --addsign --define "_gpg_name $key" --define "__gpg $(command -v gpg)" \
                   ${GNUPGHOME:+--define "_gpg_path $GNUPGHOME"} "$published" 2>&1) ||
     [[ $(rpm -qp --qf '%{RSAHEADER:pgpsig}' "$published" 2>/dev/null) != *"Key ID"* ]]; then
    echo "$output" >&2; echo "repo.sh: $published could not be signed" >&2; exit 1
  fi
done
rm -rf "$rpm_repo/repodata"
createrepo_c --quiet "$rpm_repo"
"${gpg_sign[@]}" --armor --detach-sign -o "$rpm_repo/repodata/repomd.xml.asc" \
  "$rpm_repo/repodata/repomd.xml"
echo "repo.sh: $out/apt and $out/rpm signed with $key"
