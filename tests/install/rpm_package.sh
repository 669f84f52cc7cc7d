#!/usr/bin/env bash
# Makes the RPM package of the build with the packaging unit and proves it: rpmlint finds no
# error and no warning that packaging/rpm/rpmlint.toml does not set aside with its reason; a
# second packaging, in another folder and later, gives the same bytes; and installed with
# `rpm --root` into a throwaway root (in_root.sh), hov runs, bash and fish complete it, its pages
# show, the README's links lead to documents installed beside it, and its removal leaves no file.
# Usage: rpm_package.sh BUILD_DIR SOURCE_DIR
set -uo pipefail
# shellcheck source=tests/install/packaging.sh
source "$(dirname "$0")/packaging.sh"
open_install_test "$1" "$2" "shells release" rpm rpmbuild rpmlint cpack unshare mount chroot \
  python3 bash fish man
private_mounts_or_skip

"$source_dir/packaging/package.sh" "$build" rpm "$scratch/dist" || exit 1
package=$(echo "$scratch"/dist/hov-*.rpm)

echo "== rpmlint"
check_runs "rpmlint reports no error or warning" rpmlint_clean "$package"

echo "== the same bytes from another folder, later"
mkdir -p "$scratch/another/folder"
"$source_dir/packaging/package.sh" "$build" rpm "$scratch/another/dist" \
  --work "$scratch/another/folder" || exit 1
check_runs "$(basename "$package") is reproducible" \
  cmp "$package" "$scratch/another/dist/$(basename "$package")"

echo "== the RPM package in a throwaway root"
"${ns[@]}" -- bash "$here/in_root.sh" "$scratch/layers" "$package" "$here/complete_in_pty.py" \
  "$source_dir/examples" ||
  failed "the RPM package in a throwaway root"
finish
