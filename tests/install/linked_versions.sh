#!/usr/bin/env bash
# The Debian package and its bill of materials name the library versions that went into the
# program, as recorded when it was linked, not whatever the machine holds when it is packaged:
# a record that names other versions than the machine's is what the package names; a program
# linked again after its record (so the record may no longer be true) is not packaged at all.
# Usage: linked_versions.sh BUILD_DIR SOURCE_DIR
set -uo pipefail
# shellcheck source=tests/install/packaging.sh
source "$(dirname "$0")/packaging.sh"
open_install_test "$1" "$2" release dpkg-deb cpack
# Where the build recorded them (its description, written by cmake/release.cmake).
record=$(sed -n 's/^set(HOV_COMPONENTS_RECORD \(.*\))$/\1/p' "$build/release.cmake")
[[ -f "$record" ]] || { echo "FAILED: the build has no record of its linked libraries"; exit 1; }

# The program, then a record written after it that names an OpenSSL no machine has.
cp "$build/hov" "$scratch/hov"
sed -e 's/^\(set(HOV_COMPONENT_openssl_VERSION \)"[^"]*"/\1"0.0.1"/' \
    -e 's/^\(set(HOV_COMPONENT_openssl_\(PACKAGE_\|SOURCE_\)VERSION \)"[^"]*"/\1"0.0.1-recorded"/' \
    "$record" >"$scratch/record.cmake"
sed -e "s|^set(HOV_PROGRAM .*|set(HOV_PROGRAM $scratch/hov)|" \
    -e "s|^set(HOV_COMPONENTS_RECORD .*|set(HOV_COMPONENTS_RECORD $scratch/record.cmake)|" \
    "$build/release.cmake" >"$scratch/release.cmake"

# package: makes the Debian package of the scratch release; its log in $scratch/package.log.
package() {
  rm -rf "$scratch/packaging" "$scratch/dist"
  { cmake -S "$source_dir/packaging" -B "$scratch/packaging" -DHOV_LAYOUT=deb \
      -DHOV_RELEASE="$scratch/release.cmake" -DHOV_SHARE_DIR="$build/share" \
      -DHOV_DIST_DIR="$scratch/dist" &&
    cpack --config "$scratch/packaging/CPackConfig.cmake"; } >"$scratch/package.log" 2>&1
}

if package; then
  deb=$(echo "$scratch"/dist/hov_*.deb)
  check_contains "Built-Using names the recorded OpenSSL" "openssl (= 0.0.1-recorded)" \
    "$(dpkg-deb -f "$deb" Built-Using)"
  check_contains "the bill of materials names the recorded OpenSSL" \
    "pkg:deb/debian/libssl-dev@0.0.1-recorded?" "$(cat "$deb.spdx.json")"
  check_contains "the package's maintainer is the project's own address" \
    "hov maintainers <maintainers@hov.example.org>" "$(dpkg-deb -f "$deb" Maintainer)"
else
  cat "$scratch/package.log"; failed "packaging with a record"
fi

touch "$scratch/hov"  # linked again, after its record
if package; then
  failed "a program newer than its record was packaged"
else
  # CMake wraps its messages: the words are compared, not the line breaks.
  check_contains "a program newer than its record is refused, saying why" \
    "has no record of its libraries from its last link" \
    "$(tr -s ' \n' '  ' <"$scratch/package.log")"
fi
finish
