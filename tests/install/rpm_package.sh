#!/usr/bin/env bash
# Makes the RPM package of the build with the packaging unit and proves it: rpmlint finds no
# error and no warning that packaging/rpm/rpmlint.toml does not set aside with its reason; a
# second packaging, in another folder and later, gives the same bytes; and installed with
# `rpm --root` into a throwaway root (in_root.sh), hov runs, bash and fish complete it, its pages
# show, and its removal leaves no file.
# Usage: rpm_package.sh BUILD_DIR SOURCE_DIR
set -euo pipefail

build=$(realpath "$1")
source_dir=$(realpath "$2")
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=tests/install/packaging.sh
source "$here/packaging.sh"

need_programs "shells release" rpm rpmbuild rpmlint cpack unshare mount chroot python3 bash \
  fish man
private_mounts_or_skip

scratch=$(mktemp -d /tmp/hov-rpm-XXXXXX)
trap 'rm -rf "$scratch"' EXIT
"$source_dir/packaging/package.sh" "$build" rpm "$scratch/dist" || exit 1
package=$(echo "$scratch"/dist/hov-*.rpm)

status=0
echo "== rpmlint"
if rpmlint -c "$source_dir/packaging/rpm/rpmlint.toml" "$package" >"$scratch/rpmlint.log" 2>&1 &&
   grep -q ' 0 errors, 0 warnings' "$scratch/rpmlint.log"; then
  echo "ok: rpmlint reports no error or warning"
else
  sed 's/^/    /' "$scratch/rpmlint.log"; echo "FAILED: rpmlint"; status=1
fi

echo "== the same bytes from another folder, later"
mkdir -p "$scratch/another/folder"
"$source_dir/packaging/package.sh" "$build" rpm "$scratch/another/dist" \
  --work "$scratch/another/folder" || exit 1
if cmp "$package" "$scratch/another/dist/$(basename "$package")"; then
  echo "ok: $(basename "$package") is reproducible"
else
  echo "FAILED: two packagings of one build differ"; status=1
fi

echo "== the RPM package in a throwaway root"
"${ns[@]}" -- bash "$here/in_root.sh" "$scratch/layers" "$package" "$here/complete_in_pty.py" || status=1
exit "$status"
