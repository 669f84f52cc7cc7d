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
# shellcheck source=tests/install/packaging.sh
source "$(dirname "$0")/packaging.sh"
open_windows_release_test "$1" "$2" "windows release" wixl msibuild msiinfo faketime wine \
  wineserver unshare mount unzip
private_mounts_or_skip

newer=$(newer_version "$version")
# package LAYOUT OUT_DIR [OPTION...]: the installer or the zip of the Windows build, with the
# Linux build's scripts.
package() { "$source_dir/packaging/package.sh" "$windows_build" "$@" --share "$build/share"; }
package msi "$scratch/dist" || exit 1
package msi "$scratch/dist" --version "$newer" || exit 1
# The same bytes from another folder, later.
package msi "$scratch/another/dist" --work "$scratch/another/folder" || exit 1
if cmp "$scratch/dist/hov-$version-x64.msi" "$scratch/another/dist/hov-$version-x64.msi"; then
  ok "hov-$version-x64.msi is reproducible"
else
  failed "two packagings of one build differ"
fi
# The files the installer must put in place: the zip's, which the same staged list makes.
package zip "$scratch/zip" || exit 1
unzip -Z1 "$scratch/zip/hov-$version-windows-x86_64.zip" | sed -n 's|^[^/]*/\(.\+[^/]\)$|\1|p' |
  LC_ALL=C sort >"$scratch/files"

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
  package msi "$scratch/signed" && package msi "$scratch/signed" --version "$newer"
) || exit 1

for kind in dist signed; do
  echo "== the ${kind/dist/unsigned} installers"
  mkdir -p "$scratch/run-$kind"
  "${ns[@]}" -- bash "$here/msi_in_prefix.sh" "$template" "$scratch/run-$kind" \
    "$scratch/$kind/hov-$version-x64.msi" "$scratch/$kind/hov-$newer-x64.msi" "$scratch/files" ||
    failed "the ${kind/dist/unsigned} installers under Wine"
done
finish
