#!/usr/bin/env bash
# The one way the packages of a release are made, by `make dist` and by the install tests alike:
# the packaging unit (packaging/CMakeLists.txt) configured for one build and one layout, then
# CPack. The artifact lands in OUT_DIR with its SPDX bill of materials.
# Usage: packaging/package.sh BUILD_DIR LAYOUT OUT_DIR [--share DIR] [--work DIR] [--version V]
#   BUILD_DIR  a build of the program; its release.cmake says which program, system and processor
#   LAYOUT     deb, rpm, tree (the tarball), zip or msi
#   OUT_DIR    where the artifact goes
#   --share    the host build's share/ folder (manual pages, completion scripts), which a cross
#              build has not; default BUILD_DIR/share
#   --work     the folder for CMake's and CPack's files; default OUT_DIR/../build-packaging/NAME
#   --version  the packages as that version: a newer release for the upgrade tests
# The signing settings of the Windows files are read from the environment
# (packaging/windows/authenticode.cmake). CPack's output is shown only when packaging fails.
set -euo pipefail

usage() {
  echo "usage: package.sh BUILD_DIR LAYOUT OUT_DIR [--share DIR] [--work DIR] [--version V]" >&2
  exit 2
}
(($# >= 3)) || usage
build=$(realpath "$1") layout=$2 out=$3
shift 3
share=$build/share work='' version=''
while (($#)); do
  (($# >= 2)) || usage
  case $1 in
    --share) share=$(realpath "$2") ;;
    --work) work=$2 ;;
    --version) version=$2 ;;
    *) usage ;;
  esac
  shift 2
done
here=$(cd "$(dirname "$0")" && pwd)
[[ -f $build/release.cmake ]] ||
  { echo "package.sh: $build is not a build of hov (no release.cmake)" >&2; exit 1; }
name=$layout-$(basename "$build")${version:+-$version}
mkdir -p "$out"
out=$(realpath "$out")
work=${work:-$(dirname "$out")/build-packaging/$name}
mkdir -p "$work"
work=$(realpath "$work")

release=$build/release.cmake
if [[ -n $version ]]; then
  release=$work/release.cmake
  { cat "$build/release.cmake"; echo "set(HOV_VERSION $version)"; } >"$release"
fi
log=$work/packaging.log
rm -rf "$work/cmake"
if ! { cmake -S "$here" -B "$work/cmake" -DHOV_LAYOUT="$layout" -DHOV_RELEASE="$release" \
         -DHOV_SHARE_DIR="$share" -DHOV_DIST_DIR="$out" &&
       cpack --config "$work/cmake/CPackConfig.cmake"; } >"$log" 2>&1; then
  cat "$log" >&2
  echo "package.sh: packaging $layout of $build${version:+ as $version} failed" >&2
  exit 1
fi
