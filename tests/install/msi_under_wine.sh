#!/usr/bin/env bash
# The Windows installer, the same bytes from two folders, and as a deployment tool uses it,
# under Wine, unsigned and signed with Authenticode by a throwaway publisher as a release with a
# code-signing certificate is: a silent per-machine install, its entry in Apps & Features,
# hov found by name through the system PATH from a new console, a newer release replacing the
# installed one, and a silent removal that leaves no file and no PATH entry.
# Runs under tests/windows/run.sh, which names hov.exe in HOV_WINE_EXE. The Wine prefix is one of
# this test's own (made once beside the Windows build), seen through an overlay in a private mount
# namespace, so that every run starts from a machine where hov was never installed.
# Usage: msi_under_wine.sh LINUX_BUILD_DIR SOURCE_DIR
set -euo pipefail

build=$(realpath "$1")
source_dir=$(realpath "$2")
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=tests/install/packaging.sh
source "$here/packaging.sh"

[[ -n ${HOV_WINE_EXE:-} ]] ||
  not_asked "no Windows program named (run by tests/windows/run.sh, which sets HOV_WINE_EXE)"
windows_build=$(dirname "$(realpath "$HOV_WINE_EXE")")
need_programs "windows release" wixl msibuild msiinfo faketime wine wineserver unshare mount
private_mounts_or_skip

scratch=$(mktemp -d /tmp/hov-msi-XXXXXX)
trap 'rm -rf "$scratch"' EXIT
version=$(release_version "$windows_build")
newer=$(newer_version "$version")
# package OUT_DIR [OPTION...]: the installer of the Windows build, with the Linux build's scripts.
package() { "$source_dir/packaging/package.sh" "$windows_build" msi "$@" --share "$build/share"; }
package "$scratch/dist" || exit 1
package "$scratch/dist" --version "$newer" || exit 1
# The same bytes from another folder, later.
package "$scratch/another/dist" --work "$scratch/another/folder" || exit 1
if cmp "$scratch/dist/hov-$version-x64.msi" "$scratch/another/dist/hov-$version-x64.msi"; then
  echo "ok: hov-$version-x64.msi is reproducible"
else
  echo "FAILED: two packagings of one build differ"; exit 1
fi

export WINEARCH=win64 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" LC_ALL=C.UTF-8
unset DISPLAY WAYLAND_DISPLAY
template=$windows_build/msi-wineprefix
if [[ ! -f $template/system.reg ]]; then
  echo "Creating the Wine prefix $template (once; this takes a minute or two)"
  rm -rf "$template"
  WINEPREFIX=$template timeout 600 wineboot -i >"$scratch/wineboot.log" 2>&1 ||
    { cat "$scratch/wineboot.log"; echo "FAILED: wineboot"; exit 1; }
  WINEPREFIX=$template wineserver -w
fi

make_code_signing_ca "$scratch/ca" || exit 1
(
  sign_with "$scratch/ca"
  package "$scratch/signed" && package "$scratch/signed" --version "$newer"
) || exit 1

status=0
for kind in dist signed; do
  echo "== the ${kind/dist/unsigned} installers"
  mkdir -p "$scratch/run-$kind"
  "${ns[@]}" -- bash "$here/msi_in_prefix.sh" "$template" "$scratch/run-$kind" \
    "$scratch/$kind/hov-$version-x64.msi" "$scratch/$kind/hov-$newer-x64.msi" || status=1
done
exit "$status"
