#!/usr/bin/env bash
# Inside a private mount and network namespace (no packet leaves it): publishes SCRATCH/release
# with packaging/repo.sh, then
#   apt, in an overlay of / whose only source is the repository (a deb822 file: source with
#   Signed-By): refuses a changed package, a changed index, a changed InRelease and a repository
#   signed by another key; installs hov; after SCRATCH/newer is published, `apt-get upgrade` takes
#   the newer release; `apt-get remove` takes it away;
#   dnf, in an empty --installroot whose only repository is hov.repo (gpgcheck and repo_gpgcheck
#   on): refuses the same, and packages signed by another key under metadata signed with the
#   release key; installs hov, which runs there; `dnf upgrade` takes the newer release;
#   `dnf remove` leaves no file.
# Before that, the release key named by anything but its full fingerprint is refused, and the
# published keyring holds the release key alone, not the foreign key under the same address; a
# repository signed with an Ed25519 key (by its signing subkey) is installed from by apt and dnf
# as the RSA one is.
# GNUPGHOME holds the throwaway keys whose fingerprints RELEASE_KEY (RSA), ED25519_KEY,
# STRANGER_KEY and FOREIGN_KEY (a public key only, under the release key's address) give.
# Usage: repositories_in_roots.sh SOURCE_DIR SCRATCH VERSION NEWER
set -euo pipefail

source_dir=$1 scratch=$2 version=$3 newer=$4
layers=$scratch/layers
# shellcheck source=tests/support/kit.sh
source "$(dirname "$0")/../support/kit.sh"
# publish RELEASE_DIR OUT_DIR [FINGERPRINT]: packaging/repo.sh, as `make repo` runs it.
publish() {
  HOV_SIGNING_KEY=${3:-$RELEASE_KEY} "$source_dir/packaging/repo.sh" "$1" "$2" >/dev/null
}
# keyring_keys KEYRING: the fingerprints of the primary keys in KEYRING, one a line.
keyring_keys() {
  gpg --batch --with-colons --import-options show-only --import <"$1" 2>/dev/null |
    awk -F: '$1 == "pub" { primary = 1; next } primary && $1 == "fpr" { print $10; primary = 0 }'
}
# flip FILE: one byte of FILE changed, in the middle.
flip() {
  local size
  size=$(stat -c %s "$1")
  printf '\x55' | dd of="$1" bs=1 seek=$((size / 2)) conv=notrunc status=none
}

echo "== the release key"
# HOV_SIGNING_KEY|why it is refused|what the refusal says
key_cases=(
  "release@hov.invalid|an address, which the foreign key shares|not a full fingerprint"
  "${RELEASE_KEY: -16}|a long key id|not a full fingerprint"
  "${RELEASE_KEY: -8}|a short key id|not a full fingerprint"
  "${RELEASE_KEY:1}|a fingerprint with a digit missing|not a full fingerprint"
  "$FOREIGN_KEY|the foreign key, whose secret part is not here|no secret primary key"
)
for case in "${key_cases[@]}"; do
  IFS='|' read -r key what says <<<"$case"
  if HOV_SIGNING_KEY=$key "$source_dir/packaging/repo.sh" "$scratch/release" "$scratch/refused" \
       >"$scratch/refused.log" 2>&1; then
    failed "repo.sh signed with $what ($key)"
  elif ! grep -q "$says" "$scratch/refused.log" || [[ -e $scratch/refused ]]; then
    failed "repo.sh refusing $what ($key): $(cat "$scratch/refused.log")"
  else
    ok "repo.sh refuses $what: $(head -1 "$scratch/refused.log")"
  fi
done

repo=$scratch/repo
publish "$scratch/release" "$repo"
for keyring in "$repo"/hov-archive-keyring.{gpg,asc}; do
  if [[ $(keyring_keys "$keyring") == "$RELEASE_KEY" ]]; then
    ok "$(basename "$keyring") holds the release key alone, not the foreign key of its address"
  else
    failed "$(basename "$keyring") holds: $(keyring_keys "$keyring" | paste -sd' ')"
  fi
done
publish "$scratch/release" "$scratch/ed25519" "$ED25519_KEY"
# The repositories an attacker could serve: each a copy of the real one with one thing changed.
cp -a "$repo" "$scratch/changed-package"
for package in "$scratch"/changed-package/apt/pool/main/h/hov/*.deb \
               "$scratch"/changed-package/rpm/Packages/*.rpm; do
  flip "$package"
done
cp -a "$repo" "$scratch/changed-index"
for index in "$scratch"/changed-index/apt/dists/stable/main/binary-*/Packages; do
  sed -i 's/^Description: .*/Description: a package that is not what was signed/' "$index"
  gzip -9 -n -f -k "$index"
done
echo '<!-- changed -->' >>"$scratch/changed-index/rpm/repodata/repomd.xml"
cp -a "$repo" "$scratch/changed-release"
sed -i 's/^Description: hov releases$/Description: hov releases, changed/' \
  "$scratch/changed-release/apt/dists/stable/InRelease"
rm -rf "$scratch/changed-release/rpm"   # the RPM repository has no InRelease: repomd.xml is above
publish "$scratch/release" "$scratch/stranger" "$STRANGER_KEY"
# The stranger's repository is given the release's public key, as the administrator has it.
cp "$repo"/hov-archive-keyring.* "$scratch/stranger/"
# RPM packages carry signatures of their own: metadata signed with the release key that lists
# packages signed by another key.
publish "$scratch/release" "$scratch/stranger-packages" "$STRANGER_KEY"
cp "$repo"/hov-archive-keyring.* "$scratch/stranger-packages/"
rm -rf "$scratch/stranger-packages/apt"
gpg --batch --yes --local-user "$RELEASE_KEY" --armor --detach-sign \
  -o "$scratch/stranger-packages/rpm/repodata/repomd.xml.asc" \
  "$scratch/stranger-packages/rpm/repodata/repomd.xml"
refused_cases=(
  "changed-package|a package changed after signing"
  "changed-index|an index changed after signing"
  "changed-release|a changed InRelease"
  "stranger|a repository signed by another key"
  "stranger-packages|packages signed by another key"
)

echo "== apt, in a throwaway root"
overlay_root "$layers"
mkdir -p "$root/srv/repositories"
mount --bind "$scratch" "$root/srv/repositories"
run_in_root() {
  in_root "$root" PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root LANG=C.UTF-8 \
    DEBIAN_FRONTEND=noninteractive "$@"
}
# The machine's own sources are gone: the repository is the only one.
rm -f "$root/etc/apt/sources.list"
find "$root/etc/apt/sources.list.d" -mindepth 1 -delete
rm -f "$root/var/lib/man-db/auto-update"
# apt fetches as its own unprivileged user, who cannot read the test's private scratch folder.
echo 'APT::Sandbox::User "root";' >"$root/etc/apt/apt.conf.d/99-hov-test"
mkdir -p "$root/etc/apt/keyrings"
if run_in_root dpkg -s hov >/dev/null 2>&1; then
  echo "FAILED: hov is installed on this machine already; the throwaway root cannot show a fresh install"
  exit 1
fi
# use_apt_source NAME: the administrator's lines for the repository NAME: its key, its source.
use_apt_source() {
  cp "$scratch/$1/hov-archive-keyring.gpg" "$root/etc/apt/keyrings/hov-archive-keyring.gpg"
  cat >"$root/etc/apt/sources.list.d/hov.sources" <<SOURCE
Types: deb
URIs: file:/srv/repositories/$1/apt
Suites: stable
Components: main
Signed-By: /etc/apt/keyrings/hov-archive-keyring.gpg
SOURCE
  find "$root/var/lib/apt/lists" -type f -delete
}
# shellcheck disable=SC2016  # ${Version} is dpkg-query's field, not the shell's
apt_installed() { run_in_root dpkg-query -W -f='${Version}' hov 2>/dev/null || true; }
for case in "${refused_cases[@]}"; do
  name=${case%%|*} what=${case#*|}
  [[ -d $scratch/$name/apt ]] || continue
  use_apt_source "$name"
  if run_in_root sh -c 'apt-get update -q && apt-get install -y -q hov' >"$scratch/apt-$name.log" 2>&1 ||
     [[ -n $(apt_installed) ]]; then
    failed "apt installed hov from $what"; sed 's/^/    /' "$scratch/apt-$name.log"
  else
    ok "apt refuses $what: $(grep -m1 -E '^(E|W):' "$scratch/apt-$name.log")"
  fi
done
use_apt_source ed25519
if run_in_root sh -c 'apt-get update -q && apt-get install -y -q hov && apt-get purge -y -q hov' \
     >"$scratch/apt-ed25519.log" 2>&1 &&
   grep -qF "Setting up hov ($version)" "$scratch/apt-ed25519.log" &&
   [[ -z $(apt_installed) ]]; then
  ok "apt installs hov from a repository signed by an Ed25519 signing subkey"
else
  failed "apt and the Ed25519 key"; sed 's/^/    /' "$scratch/apt-ed25519.log"
fi
use_apt_source repo
if run_in_root sh -c 'apt-get update -q && apt-get install -y -q hov' >"$scratch/apt.log" 2>&1 &&
   [[ $(apt_installed) == "$version" ]] && run_in_root hov --help | grep -q '^Usage:'; then
  ok "apt installs hov $version from the signed repository, and it runs"
else
  failed "apt install"; sed 's/^/    /' "$scratch/apt.log"
fi
publish "$scratch/newer" "$repo"
if run_in_root sh -c 'apt-get update -q && apt-get upgrade -y -q' >"$scratch/apt-upgrade.log" 2>&1 &&
   [[ $(apt_installed) == "$newer" ]]; then
  ok "apt-get upgrade takes the newer release $newer"
else
  failed "apt-get upgrade left $(apt_installed)"; sed 's/^/    /' "$scratch/apt-upgrade.log"
fi
if run_in_root apt-get remove -y -q hov >"$scratch/apt-remove.log" 2>&1 && [[ -z $(apt_installed) ]] &&
   [[ ! -e $root/usr/bin/hov ]]; then
  ok "apt-get remove takes hov away"
else
  failed "apt-get remove"; sed 's/^/    /' "$scratch/apt-remove.log"
fi

echo "== dnf, in an empty installroot"
# dnf_root NAME: a new empty installroot whose only repository is NAME, as an administrator's
# /etc/yum.repos.d/hov.repo names it: signatures of the packages and of the metadata checked.
dnf_root() {
  dnf_root_dir=$layers/dnf-$1
  mkdir -p "$dnf_root_dir/etc/yum.repos.d"
  cat >"$dnf_root_dir/etc/yum.repos.d/hov.repo" <<REPO
[hov]
name=hov
baseurl=file://$scratch/$1/rpm
enabled=1
gpgcheck=1
repo_gpgcheck=1
gpgkey=file://$scratch/$1/hov-archive-keyring.asc
REPO
}
# A repository that fails its checks is an error, as on the RHEL family, not skipped.
dnf_in_root() {
  dnf --installroot="$dnf_root_dir" --releasever=1 --assumeyes --setopt=skip_if_unavailable=False \
    "$@"
}
rpm_installed() {
  local installed
  if installed=$(rpm --root "$dnf_root_dir" -q --qf '%{VERSION}' hov 2>/dev/null); then
    echo "$installed"
  fi
}
for case in "${refused_cases[@]}"; do
  name=${case%%|*} what=${case#*|}
  [[ -d $scratch/$name/rpm ]] || continue
  dnf_root "$name"
  if dnf_in_root install hov >"$scratch/dnf-$name.log" 2>&1 || [[ -n $(rpm_installed) ]]; then
    failed "dnf installed hov from $what"; sed 's/^/    /' "$scratch/dnf-$name.log"
  else
    ok "dnf refuses $what: $(grep -m1 -iE 'error|incorrect|signature|not installed|failed' "$scratch/dnf-$name.log")"
  fi
done
dnf_root ed25519
if dnf_in_root install hov >"$scratch/dnf-ed25519.log" 2>&1 &&
   [[ $(rpm_installed) == "$version" ]]; then
  ok "dnf installs hov from a repository and packages signed by an Ed25519 signing subkey"
else
  failed "dnf and the Ed25519 key"; sed 's/^/    /' "$scratch/dnf-ed25519.log"
fi
# The repository as published now holds both releases: start from the first alone.
publish "$scratch/release" "$scratch/first"
dnf_root first
if dnf_in_root install hov >"$scratch/dnf.log" 2>&1 && [[ $(rpm_installed) == "$version" ]] &&
   chroot "$dnf_root_dir" /usr/bin/hov --help | grep -q '^Usage:'; then
  ok "dnf installs hov $version from the signed repository, and it runs"
else
  failed "dnf install"; sed 's/^/    /' "$scratch/dnf.log"
fi
publish "$scratch/newer" "$scratch/first"
if dnf_in_root --refresh upgrade >"$scratch/dnf-upgrade.log" 2>&1 &&
   [[ $(rpm_installed) == "$newer" ]]; then
  ok "dnf upgrade takes the newer release $newer"
else
  failed "dnf upgrade left $(rpm_installed)"; sed 's/^/    /' "$scratch/dnf-upgrade.log"
fi
if dnf_in_root remove hov >"$scratch/dnf-remove.log" 2>&1 && [[ -z $(rpm_installed) ]] &&
   [[ -z $(find "$dnf_root_dir/usr" -type f 2>/dev/null) ]]; then
  ok "dnf remove leaves no file"
else
  failed "dnf remove left: $(find "$dnf_root_dir/usr" -type f 2>/dev/null)"
  sed 's/^/    /' "$scratch/dnf-remove.log"
fi
finish
