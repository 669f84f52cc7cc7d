#!/usr/bin/env bash
# The packages of a cross-built program, made as `make dist` makes them (packaging/package.sh,
# with the host build's manual pages and completion scripts): the Debian package, the RPM
# package and the tarball, named for the architecture as its row of
# cmake/linux_architectures.list names it, each holding the cross-built program, and lintian and
# rpmlint clean as the host's are (tests/install). They are not installed here: the host's
# packages are, and the packaging is the same but for the names.
# Usage: packages.sh CROSS_BUILD_DIR HOST_BUILD_DIR SOURCE_DIR
set -uo pipefail
# shellcheck source=tests/install/packaging.sh
source "$(dirname "$0")/../install/packaging.sh"
host_build=$(realpath "$2")
open_install_test "$1" "$3" release dpkg-deb rpm rpmbuild cpack lintian rpmlint sha256sum
arch=$(sed -n 's/^HOV_LINUX_ARCH:[A-Z]*=//p' "$build/CMakeCache.txt")
read -r _ processor _ debian _ < <(grep -E "^[[:space:]]*${arch:-?}[[:space:]]" \
  "$source_dir/cmake/linux_architectures.list") ||
  { echo "FAILED: $build is no cross build of cmake/linux_architectures.list"; exit 1; }
version=$(release_version "$build")

for layout in deb rpm tree; do
  "$source_dir/packaging/package.sh" "$build" "$layout" "$scratch/dist" \
    --share "$host_build/share" || exit 1
done
deb=$scratch/dist/hov_${version}_$debian.deb
rpm=$scratch/dist/hov-$version-1.$processor.rpm
tarball=$scratch/dist/hov-$version-linux-$processor.tar.gz
for artifact in "$deb" "$rpm" "$tarball"; do
  check_runs "$(basename "$artifact") is made, with its bill of materials" \
    test -f "$artifact" -a -f "$artifact.spdx.json"
done
check "the Debian package's architecture" "$debian" "$(dpkg-deb -f "$deb" Architecture)"
check "the RPM package's architecture" "$processor" "$(rpm -qp --qf '%{ARCH}' "$rpm" 2>&1)"

# The program in each is the cross build's, stripped as the packages ship it.
strip=$(sed -n 's/^set(HOV_STRIP \(.*\))$/\1/p' "$build/release.cmake")
"$strip" --remove-section=.comment --remove-section=.note -o "$scratch/hov" "$build/hov"
program=$(sha256sum <"$scratch/hov" | cut -d' ' -f1)
mkdir -p "$scratch/deb" "$scratch/tree"
dpkg-deb -x "$deb" "$scratch/deb"
tar -xzf "$tarball" -C "$scratch/tree"
check "the Debian package holds the program" "$program" \
  "$(sha256sum <"$scratch/deb/usr/bin/hov" | cut -d' ' -f1)"
check "the RPM package holds the program" "/usr/bin/hov $program" \
  "$(rpm -qp --qf '[%{FILENAMES} %{FILEDIGESTS}\n]' "$rpm" 2>&1 | grep '^/usr/bin/hov ')"
check "the tarball holds the program" "$program" \
  "$(sha256sum <"$scratch/tree/hov-$version-linux-$processor/bin/hov" | cut -d' ' -f1)"

echo "== lintian and rpmlint"
# No error and no warning: every tag left is overridden in the package, with the reason.
check_runs "lintian reports no error or warning" lintian --fail-on error,warning "$deb"
check_runs "rpmlint reports no error or warning" rpmlint_clean "$rpm"
finish
