#!/usr/bin/env bash
# Makes the Debian package and the tarball of the build with the packaging unit, then proves
# them by installing: the package inside a throwaway root (in_root.sh), the tarball unpacked in
# a folder of its own, and `make install`'s tree against the tarball's.
# Usage: installed_package.sh BUILD_DIR SOURCE_DIR
set -euo pipefail

build=$(realpath "$1")
source_dir=$(realpath "$2")
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=tests/install/packaging.sh
source "$here/packaging.sh"

need_programs "shells release" dpkg-deb cpack unshare mount chroot python3 bash zsh fish man \
  lintian
[[ -f /usr/share/bash-completion/bash_completion ]] ||
  { echo "FAILED: bash-completion is missing (scripts/deps.sh shells)"; exit 1; }

# A private mount namespace where / can be overlaid.
private_mounts_or_skip

scratch=$(mktemp -d /tmp/hov-install-XXXXXX)
trap 'rm -rf "$scratch"' EXIT

# The packages of this build, made the way `make dist` makes them.
for layout in deb tree; do
  "$source_dir/packaging/package.sh" "$build" "$layout" "$scratch/dist" || exit 1
done
deb=$(echo "$scratch"/dist/hov_*.deb)
tarball=$(echo "$scratch"/dist/hov-*.tar.gz)

status=0
echo "== lintian"
# No error and no warning: every tag left is overridden in the package, with the reason.
if lintian --fail-on error,warning "$deb" >"$scratch/lintian.log" 2>&1; then
  echo "ok: lintian reports no error or warning"
else
  sed 's/^/    /' "$scratch/lintian.log"; echo "FAILED: lintian"; status=1
fi

echo "== the Debian package in a throwaway root"
"${ns[@]}" -- bash "$here/in_root.sh" "$scratch/layers" "$deb" "$here/complete_in_pty.py" || status=1

echo "== the tarball, unpacked anywhere"
mkdir -p "$scratch/anywhere/deep/folder"
tar -xzf "$tarball" -C "$scratch/anywhere/deep/folder"
top=$(echo "$scratch"/anywhere/deep/folder/hov-*)
if (cd "$scratch" && "$top/bin/hov" --help | grep -q '^Usage:'); then
  echo "ok: $(basename "$top")/bin/hov --help runs"
else
  echo "FAILED: $top/bin/hov --help"; status=1
fi

echo "== make install DESTDIR=... lays out the tarball's tree"
DESTDIR="$scratch/destdir" cmake --install "$build" --prefix /usr/local --strip >/dev/null
listing() { (cd "$1" && find . -mindepth 1 -printf '%y %m %P\n' | LC_ALL=C sort); }
if diff <(listing "$top") <(listing "$scratch/destdir/usr/local"); then
  echo "ok: the same files and folders with the same modes"
else
  echo "FAILED: make install and the tarball differ (< tarball, > make install)"; status=1
fi
# Every file but the program (stripped by a different tool) holds the same bytes.
while read -r file; do
  cmp -s "$top/$file" "$scratch/destdir/usr/local/$file" ||
    { echo "FAILED: $file differs between the tarball and make install"; status=1; }
done < <(cd "$top" && find . -type f ! -path ./bin/hov -printf '%P\n')
exit "$status"
