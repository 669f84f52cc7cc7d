#!/usr/bin/env bash
# Makes the Debian package and the tarball of the build with the packaging unit, then proves
# them by installing: the package inside a throwaway root (in_root.sh), the tarball unpacked in
# a folder of its own, where the documents the README links to are found beside it, and
# `make install`'s tree against the tarball's.
# Usage: installed_package.sh BUILD_DIR SOURCE_DIR
set -uo pipefail
# shellcheck source=tests/install/packaging.sh
source "$(dirname "$0")/packaging.sh"
open_install_test "$1" "$2" "shells release" dpkg-deb cpack unshare mount chroot python3 bash \
  zsh fish man lintian
[[ -f /usr/share/bash-completion/bash_completion ]] ||
  skip "bash-completion is not installed (scripts/deps.sh shells installs it)"
# A private mount namespace where / can be overlaid.
private_mounts_or_skip

# The packages of this build, made the way `make dist` makes them.
for layout in deb tree; do
  "$source_dir/packaging/package.sh" "$build" "$layout" "$scratch/dist" || exit 1
done
deb=$(echo "$scratch"/dist/hov_*.deb)
tarball=$(echo "$scratch"/dist/hov-*.tar.gz)

echo "== lintian"
# No error and no warning: every tag left is overridden in the package, with the reason.
check_runs "lintian reports no error or warning" lintian --fail-on error,warning "$deb"

echo "== the Debian package in a throwaway root"
"${ns[@]}" -- bash "$here/in_root.sh" "$scratch/layers" "$deb" "$here/complete_in_pty.py" \
  "$source_dir/examples" ||
  failed "the Debian package in a throwaway root"

echo "== the tarball, unpacked anywhere"
mkdir -p "$scratch/anywhere/deep/folder"
tar -xzf "$tarball" -C "$scratch/anywhere/deep/folder"
top=$(echo "$scratch"/anywhere/deep/folder/hov-*)
# shellcheck disable=SC2016  # the script's own arguments
check_runs "$(basename "$top")/bin/hov --help runs" \
  bash -c 'cd "$1" && "$2/bin/hov" --help | grep -q "^Usage:"' _ "$scratch" "$top"
check_runs "the README's links lead to documents in the tarball" \
  broken_links "$top/share/doc/hov"
check_runs "the examples of the tree are in the tarball's share/doc/hov/examples" \
  diff -r "$source_dir/examples" "$top/share/doc/hov/examples"

echo "== make install DESTDIR=... lays out the tarball's tree"
DESTDIR="$scratch/destdir" cmake --install "$build" --prefix /usr/local --strip >/dev/null
listing() { (cd "$1" && find . -mindepth 1 -printf '%y %m %P\n' | LC_ALL=C sort); }
check_runs "the same files and folders with the same modes (< tarball, > make install)" \
  diff <(listing "$top") <(listing "$scratch/destdir/usr/local")
# same_bytes: every file but the program (stripped by a different tool) holds the same bytes.
same_bytes() {
  local file status=0
  while read -r file; do
    cmp -s "$top/$file" "$scratch/destdir/usr/local/$file" || { echo "$file differs"; status=1; }
  done < <(cd "$top" && find . -type f ! -path ./bin/hov -printf '%P\n')
  return "$status"
}
check_runs "the tarball's files and make install's hold the same bytes" same_bytes
finish
