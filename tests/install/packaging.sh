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

# require_programs GROUPS PROGRAM...: fails the test when a program is missing, naming the
# scripts/deps.sh groups that install it.
require_programs() {
  local groups=$1 program
  shift
  for program in "$@"; do
    PATH=$PATH:/usr/sbin:/sbin command -v "$program" >/dev/null ||
      { echo "FAILED: $program is missing (scripts/deps.sh $groups installs it)"; exit 1; }
  done
}

# private_mounts_or_skip [UNSHARE_FLAG...]: sets ns to the unshare command of a private mount
# namespace (with the namespaces the flags add) where file systems can be mounted, as root or as
# the root of a user namespace; where there is none, the test is skipped with the reason.
# shellcheck disable=SC2120  # the flags are optional
private_mounts_or_skip() {
  ns=(unshare --mount "$@" --propagation private)
  [[ $(id -u) -eq 0 ]] || ns+=(--user --map-root-user)
  local reason
  if ! reason=$("${ns[@]}" -- sh -c 'mount -t tmpfs none /mnt' 2>&1); then
    echo "SKIPPED: needs a private mount namespace where file systems can be mounted" \
      "(${ns[*]}): $reason"
    exit 77  # the status CTest counts as skipped
  fi
}
