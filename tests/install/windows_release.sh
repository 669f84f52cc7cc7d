#!/usr/bin/env bash
# The Windows release as a locked-down fleet takes it, with a throwaway code-signing CA made here:
#   Authenticode: the packaging with the settings `make dist` reads (key files in a folder whose
#   name holds a ";") signs hov.exe (in the zip and in the installer) and the installer;
#   osslsigncode verify accepts each against the CA, and
#   refuses a copy with one byte changed, a copy signed by another publisher and the unsigned
#   files; two signed packagings in two folders are the same bytes; the signed hov.exe passes the
#   front-end tables under Wine as the unsigned one does;
#   hov.exe's version resource names the product, versions, company, file name and description;
#   the winget and Scoop manifests pass the project's checker, name the files' own hashes, and
#   the checker refuses broken copies;
#   SHA256SUMS.asc: gpgv verifies it with the exported release key, and refuses it after a
#   changed line.
# Runs under tests/windows/run.sh, which names hov.exe in HOV_WINE_EXE.
# Usage: windows_release.sh LINUX_BUILD_DIR SOURCE_DIR
set -euo pipefail
# shellcheck source=tests/install/packaging.sh
source "$(dirname "$0")/packaging.sh"
open_windows_release_test "$1" "$2" "release windows" osslsigncode openssl gpg gpgv msiinfo \
  msiextract wixl msibuild faketime unzip python3 x86_64-w64-mingw32-windres wine
msi=hov-$version-x64.msi zip=hov-$version-windows-x86_64.zip

# Settings are single values: a folder with ";" in its name holds the keys (CMake splits lists
# at ";", and a key path split in two would sign with nothing).
ca="$scratch/code;signing"
make_code_signing_ca "$ca" || exit 1
# package LAYOUT DIST [signed]: the Windows packages of the layout into DIST, signed by the
# throwaway publisher when asked.
package() {
  local work=$scratch/work/${2//\//_}
  mkdir -p "$work"
  (
    [[ -z ${3:-} ]] || sign_with "$ca"
    "$source_dir/packaging/package.sh" "$windows_build" "$1" "$2" --share "$build/share" \
      --work "$work"
  ) || exit 1
}
for layout in msi zip; do
  package "$layout" "$scratch/unsigned"
  package "$layout" "$scratch/signed" signed
  package "$layout" "$scratch/again/signed" signed   # another folder, later
done
# The program as each package holds it.
for kind in unsigned signed; do
  unzip -q -o -j "$scratch/$kind/$zip" '*/hov.exe' -d "$scratch/$kind/from-zip"
  (cd "$scratch/$kind" && mkdir -p from-msi && msiextract -C from-msi "$msi" >/dev/null)
  find "$scratch/$kind/from-msi" -name hov.exe -exec mv {} "$scratch/$kind/from-msi/hov.exe" \;
done

echo "== Authenticode"
verify() { osslsigncode verify -CAfile "$ca/ca.pem" -in "$1" >"$scratch/verify.log" 2>&1 &&
           grep -q '^Signature verification: ok' "$scratch/verify.log"; }
# changed COPY: one byte in the middle of COPY changed.
changed() {
  local size
  size=$(stat -c %s "$1")
  printf '\x55' | dd of="$1" bs=1 seek=$((size / 2)) conv=notrunc status=none
}
mkdir -p "$scratch/tampered"
for file in "$scratch/signed/from-zip/hov.exe" "$scratch/signed/$msi"; do
  name=$(basename "$file")
  cp "$file" "$scratch/tampered/changed-$name"
  changed "$scratch/tampered/changed-$name"
  osslsigncode remove-signature -in "$file" -out "$scratch/tampered/plain-$name" >/dev/null 2>&1
  osslsigncode sign -certs "$ca/stranger.pem" -key "$ca/stranger.key" -h sha256 \
    -in "$scratch/tampered/plain-$name" -out "$scratch/tampered/stranger-$name" >/dev/null 2>&1
done
# FILE|accepted or refused|what it is
cases=(
  "$scratch/signed/from-zip/hov.exe|accepted|hov.exe in the signed zip"
  "$scratch/signed/from-msi/hov.exe|accepted|hov.exe in the signed installer"
  "$scratch/signed/$msi|accepted|the signed installer"
  "$scratch/tampered/changed-hov.exe|refused|hov.exe with one byte changed"
  "$scratch/tampered/changed-$msi|refused|the installer with one byte changed"
  "$scratch/tampered/stranger-hov.exe|refused|hov.exe signed by another publisher"
  "$scratch/tampered/stranger-$msi|refused|the installer signed by another publisher"
  "$scratch/unsigned/from-zip/hov.exe|refused|hov.exe of an unsigned release"
  "$scratch/unsigned/$msi|refused|the installer of an unsigned release"
)
for case in "${cases[@]}"; do
  IFS='|' read -r file expected what <<<"$case"
  if verify "$file"; then verdict=accepted; else verdict=refused; fi
  if [[ $verdict == "$expected" ]]; then
    ok "osslsigncode verify: $what $verdict"
  else
    failed "osslsigncode verify: $what $verdict"; sed 's/^/    /' "$scratch/verify.log"
  fi
done
for file in "$msi" "$zip"; do
  if cmp -s "$scratch/signed/$file" "$scratch/again/signed/$file"; then
    ok "$file signed twice, in two folders: the same bytes"
  else
    failed "$file signed twice differs"
  fi
done

echo "== the version resource of hov.exe"
x86_64-w64-mingw32-windres -i "$scratch/signed/from-zip/hov.exe" -O rc >"$scratch/resources.rc"
numbers=${version//./,},0
# windres writes the resource back as a resource script: spaces after commas left out here.
sed 's/\([0-9"]\), */\1,/g; s/^ *//' "$scratch/resources.rc" >"$scratch/resources.txt"
for field in "FILEVERSION $numbers" "PRODUCTVERSION $numbers" 'VALUE "ProductName","hov"' \
             "VALUE \"FileVersion\",\"$version\"" "VALUE \"ProductVersion\",\"$version\"" \
             'VALUE "CompanyName","hov maintainers"' 'VALUE "OriginalFilename","hov.exe"' \
             'VALUE "FileDescription","hov, client of a backup and recovery management system"'; do
  if grep -qxF -- "$field" "$scratch/resources.txt"; then
    ok "version resource: $field"
  else
    failed "version resource without: $field"
  fi
done

echo "== the signed hov.exe under Wine: the front-end tables"
if HOV_WINE_EXE=$scratch/signed/from-zip/hov.exe ctest --test-dir "$build" -L windows-rerun \
     -R 'FrontEnd\.' --no-tests=error >"$scratch/ctest.log" 2>&1; then
  ok "signed hov.exe: $(grep -m1 'tests passed' "$scratch/ctest.log")"
else
  failed "signed hov.exe under Wine"; sed 's/^/    /' "$scratch/ctest.log"
fi

echo "== winget and Scoop manifests"
release_url=https://downloads.example.net/hov/$version
cmake -DDIST="$scratch/signed" -DRELEASE_URL="$release_url" \
  -P "$source_dir/packaging/windows/manifests.cmake"
checker=$source_dir/packaging/windows/check_manifests.py
winget=$scratch/signed/winget/hov.hov/$version scoop=$scratch/signed/scoop/hov.json
if "$checker" "$scratch/signed" >"$scratch/check.log"; then
  ok "the checker accepts the manifests make dist writes"
else
  failed "the checker refuses: $(cat "$scratch/check.log")"
fi
msi_sha256=$(sha256sum "$scratch/signed/$msi" | cut -d' ' -f1)
zip_sha256=$(sha256sum "$scratch/signed/$zip" | cut -d' ' -f1)
product_code=$(msiinfo export "$scratch/signed/$msi" Property | tr -d '\r' |
               sed -n 's/^ProductCode\t//p')
for expected in "InstallerSha256: ${msi_sha256^^}" "InstallerUrl: $release_url/$msi" \
                "ProductCode: '$product_code'" "Scope: machine" "Silent: /qn"; do
  if grep -qxF "$expected" <(sed 's/^ *//' "$winget/hov.hov.installer.yaml"); then
    ok "winget installer manifest: $expected"
  else
    failed "winget installer manifest without: $expected"
  fi
done
for expected in "\"hash\": \"$zip_sha256\"" "\"url\": \"$release_url/$zip\"" '"bin": "hov.exe"'; do
  if grep -qF "$expected" "$scoop"; then
    ok "Scoop manifest: $expected"
  else
    failed "Scoop manifest without: $expected"
  fi
done
# A SHA-256 of the right form that is no file's (letters: YAML would read digits as a number).
other=$(printf 'a%.0s' {1..64})
# FILE|sed program that breaks it|what the checker must say
broken=(
  "$winget/hov.hov.installer.yaml|/InstallerSha256/d|InstallerSha256 is missing"
  "$winget/hov.hov.installer.yaml|s/^Scope: machine/Scope: everyone/|Scope is 'everyone'"
  "$winget/hov.hov.installer.yaml|s/^ManifestType: .*/ManifestType: setup/|ManifestType 'setup'"
  "$winget/hov.hov.installer.yaml|s/InstallerSha256: .*/InstallerSha256: $other/|the manifest says"
  "$winget/hov.hov.yaml|s/^PackageVersion: .*/PackageVersion: 9.9.9/|differs from the version"
  "$winget/hov.hov.locale.en-US.yaml|/^Publisher:/d|Publisher is missing"
  "$winget/hov.hov.locale.en-US.yaml|\$a Colour: blue|Colour is not a field"
  "$scoop|s/\"bin\": \"hov.exe\"/\"bin\": []/|bin names no program"
  "$scoop|s/\"hash\": \"[0-9a-f]*\"/\"hash\": \"$other\"/|the manifest says"
  "$scoop|s/\"url\": \"https/\"url\": \"ftp/|is not an http(s) address"
)
for case in "${broken[@]}"; do
  IFS='|' read -r file program says <<<"$case"
  rm -rf "$scratch/broken" && mkdir "$scratch/broken"
  cp -a "$scratch/signed/winget" "$scratch/signed/scoop" "$scratch/broken/"
  ln -s "$scratch/signed/$msi" "$scratch/signed/$zip" "$scratch/broken/"
  sed -i "$program" "${file/$scratch\/signed/$scratch/broken}"
  if "$checker" "$scratch/broken" >"$scratch/check.log"; then
    failed "the checker accepts $(basename "$file") after '$program'"
  elif grep -qF -- "$says" "$scratch/check.log"; then
    ok "the checker refuses $(basename "$file") after '$program': $(head -1 "$scratch/check.log")"
  else
    failed "the checker refuses $(basename "$file") after '$program' without '$says':" \
      "$(cat "$scratch/check.log")"
  fi
done

echo "== SHA256SUMS.asc"
export GNUPGHOME=$scratch/gnupg
mkdir -m 700 "$GNUPGHOME"
gpg --batch --passphrase '' --quick-gen-key "hov test release <release@hov.invalid>" ed25519 sign \
  never >"$scratch/gpg.log" 2>&1 || { cat "$scratch/gpg.log"; exit 1; }
key=$(gpg --batch --with-colons --list-secret-keys 2>/dev/null |
      awk -F: '$1 == "fpr" { print $10; exit }')
gpg --batch --export "$key" >"$scratch/release-key.gpg"
cmake -DDIST="$scratch/signed" -P "$source_dir/packaging/checksums.cmake"
sign_checksums=$source_dir/packaging/sign_checksums.sh
if HOV_SIGNING_KEY=release@hov.invalid "$sign_checksums" "$scratch/signed" "$build" \
     >"$scratch/sign.log" 2>&1 || [[ -e $scratch/signed/SHA256SUMS.asc ]]; then
  failed "SHA256SUMS signed with a key named by its address"
else
  ok "sign_checksums.sh refuses a key named by its address: $(head -1 "$scratch/sign.log")"
fi
HOV_SIGNING_KEY=$key "$sign_checksums" "$scratch/signed" "$build"
if (cd "$scratch/signed" && gpgv --keyring "$scratch/release-key.gpg" SHA256SUMS.asc SHA256SUMS &&
    sha256sum --quiet -c SHA256SUMS) >"$scratch/gpgv.log" 2>&1; then
  ok "gpgv verifies SHA256SUMS.asc with the release key, and the sums check"
else
  failed "gpgv and SHA256SUMS.asc"; sed 's/^/    /' "$scratch/gpgv.log"
fi
sed -i '1s/^./0/' "$scratch/signed/SHA256SUMS"
if gpgv --keyring "$scratch/release-key.gpg" "$scratch/signed/SHA256SUMS.asc" \
     "$scratch/signed/SHA256SUMS" >"$scratch/gpgv.log" 2>&1; then
  failed "gpgv accepts SHA256SUMS.asc after a changed line"
else
  ok "gpgv refuses SHA256SUMS.asc after a changed line: $(grep -m1 BAD "$scratch/gpgv.log")"
fi
finish
