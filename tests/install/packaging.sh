# Sourced by the install tests: makes packages of a build with the packaging unit, the way
# `make dist` makes them. Reads source_dir (the project's folder) from the sourcing script.
# shellcheck shell=bash

# make_package BUILD_DIR SHARE_DIR LAYOUT DIST_DIR SCRATCH [VERSION]: the packages of one layout
# of the build into DIST_DIR; with VERSION, as a release of that version (a newer test release).
# On failure prints CPack's output and returns 1.
make_package() {
  local build=$1 share=$2 layout=$3 dist=$4 scratch=$5 version=${6:-}
  local release=$build/release.cmake name
  name=$layout-$(basename "$build")${version:+-$version}
  if [[ -n $version ]]; then
    release=$scratch/$name.release.cmake
    { cat "$build/release.cmake"; echo "set(HOV_VERSION $version)"; } >"$release"
  fi
  # shellcheck disable=SC2154  # source_dir: set by the sourcing script
  if ! { cmake -S "$source_dir/packaging" -B "$scratch/packaging-$name" -DHOV_LAYOUT="$layout" \
           -DHOV_RELEASE="$release" -DHOV_SHARE_DIR="$share" -DHOV_DIST_DIR="$dist" &&
         cpack --config "$scratch/packaging-$name/CPackConfig.cmake"; } \
       >"$scratch/packaging-$name.log" 2>&1; then
    cat "$scratch/packaging-$name.log"; echo "FAILED: packaging ($layout $version)"; return 1
  fi
}

# newer_version VERSION: the version one patch release after VERSION (0.1.0 -> 0.1.1).
newer_version() {
  local version=$1
  echo "${version%.*}.$((${version##*.} + 1))"
}

# release_version BUILD_DIR: the version the build's release description names.
release_version() {
  sed -n 's/^set(HOV_VERSION \(.*\))$/\1/p' "$1/release.cmake"
}
