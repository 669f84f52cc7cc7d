#!/usr/bin/env bash
# Inside a private mount namespace: the Wine prefix TEMPLATE seen through an overlay (every write
# lands in a tmpfs that ends with the namespace), then what a deployment tool does with the
# installer, and what an administrator sees afterwards:
#   msiexec /i OLDER.msi /qn; the files in Program Files\hov; the folder on the system PATH;
#   `hov --help` by name from a new console; the entry in Apps & Features (publisher, help link,
#   version, estimated size); msiexec /i NEWER.msi /qn replacing the older product;
#   msiexec /x NEWER.msi /qn leaving no file, no folder, and the entries of the system PATH as
#   they were before.
# The files in Program Files\hov must be those of FILES (one name a line: the zip's, which the same
# staged list makes).
# Usage: msi_in_prefix.sh TEMPLATE SCRATCH OLDER.msi NEWER.msi FILES
set -uo pipefail
# shellcheck source=tests/support/kit.sh
source "$(dirname "$0")/../support/kit.sh"

template=$1 scratch=$2 older=$3 newer=$4 files=$5
overlay "$template" "$scratch/layers" || exit 1
export WINEPREFIX=$overlaid
# The wineserver of this prefix, up for the whole run, and ended with it.
wineserver -p || exit 1
at_exit wineserver -k

folder=$WINEPREFIX/drive_c/Program\ Files/hov
environment='HKLM\System\CurrentControlSet\Control\Session Manager\Environment'
uninstall='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall'
# windows_path FILE: the path by which Windows programs find FILE (Wine's drive Z: is /).
windows_path() { echo "Z:${1//\//\\}"; }
# path_entries: the system PATH, one entry a line.
path_entries() {
  wine reg query "$environment" /v PATH 2>/dev/null | tr -d '\r' |
    sed -n 's/^ *PATH *REG_[A-Z_]* *//p' | tr ';' '\n'
}
hov_on_path() { path_entries | grep -cix 'C:\\Program Files\\hov\\\?' || true; }
# holds_hov_once: the system PATH holds the folder once; if not, says what it holds.
holds_hov_once() {
  [[ $(hov_on_path) -eq 1 ]] && return
  echo "the system PATH is: $(path_entries | paste -sd';')"
  return 1
}
# installed_files: the files in Program Files\hov, one name a line.
installed_files() { (cd "$folder" 2>/dev/null && find . -type f -printf '%P\n' | LC_ALL=C sort); }
product_code() { msiinfo export "$1" Property | tr -d '\r' | sed -n 's/^ProductCode\t//p'; }
# installed_version MSI: the version the system lists for the product of MSI, or nothing.
installed_version() {
  wine reg query "$uninstall\\$(product_code "$1")" /v DisplayVersion 2>/dev/null | tr -d '\r' |
    sed -n 's/^ *DisplayVersion *REG_SZ *//p'
  true
}
msiexec() {  # msiexec ARGUMENT...: the installer, silent; its log kept for a failure
  local log=$scratch/msiexec.log
  wine msiexec "$@" /qn /l*v "$(windows_path "$log")" >/dev/null 2>&1 ||
    { iconv -f UTF-16LE -t UTF-8 "$log" 2>/dev/null | tail -20; return 1; }
}

[[ ! -e $folder ]] || { echo "FAILED: the prefix has Program Files\\hov before the install"; exit 1; }
path_before=$(path_entries | paste -sd';')
# entry MSI NAME: the value NAME of the product's entry in Apps & Features.
entry() {
  wine reg query "$uninstall\\$(product_code "$1")" /v "$2" 2>/dev/null | tr -d '\r' |
    sed -n "s/^ *$2 *REG_[A-Z_]* *//p"
}

echo "== silent install of $(basename "$older")"
check_runs "msiexec /i /qn" msiexec /i "$(windows_path "$older")"
check "Program Files\\hov holds the files of the zip" "$(cat "$files")" "$(installed_files)"
check_runs "the system PATH holds C:\\Program Files\\hov" holds_hov_once
# A new console, started in another folder: hov is found through PATH alone. Its output goes to a
# file: a console program started by Wine's cmd writes to cmd's console, which no pipe shows.
# shellcheck disable=SC2317  # called through check_runs
help_from_new_console() {
  (cd "$scratch" && wine cmd /c 'cd /d C:\ && hov --help > C:\help.txt' >/dev/null 2>&1) &&
    grep -q '^Usage:' "$WINEPREFIX/drive_c/help.txt"
}
check_runs "hov --help runs by name from a new console" help_from_new_console

# Apps & Features: what the installer says of itself, against the files it put in place.
url=$(msiinfo export "$older" Property | tr -d '\r' | sed -n 's/^ARPURLINFOABOUT\t//p')
size=$(find "$folder" -type f -printf '%s\n' |
       awk '{ total += $1 } END { print int((total + 1023) / 1024) }')
# NAME|expected value
entries=(
  "Publisher|hov maintainers"
  "DisplayVersion|$(msiinfo export "$older" Property | tr -d '\r' | sed -n 's/^ProductVersion\t//p')"
  "HelpLink|$url"
  "URLInfoAbout|$url"
  # The installer's ARPSIZE, in KiB. Windows lists it as the estimated size; Wine stores it as
  # Size and leaves its own EstimatedSize at 0, since it computes no costs.
  "Size|$size"
)
for case in "${entries[@]}"; do
  name=${case%%|*}
  check "Apps & Features: $name" "${case#*|}" "$(entry "$older" "$name")"
done

echo "== silent upgrade to $(basename "$newer")"
check_runs "msiexec /i /qn" msiexec /i "$(windows_path "$newer")"
new_version=$(installed_version "$newer") old_version=$(installed_version "$older")
check "the newer release ($new_version) replaced the older one, which is no longer listed" \
  "newer" "${new_version:+newer}${old_version:+older}"
check "Program Files\\hov after the upgrade" "$(cat "$files")" "$(installed_files)"
check_runs "the system PATH holds the folder once" holds_hov_once

echo "== silent removal"
check_runs "msiexec /x /qn" msiexec /x "$(windows_path "$newer")"
check "Program Files\\hov is gone" "" "$(find "$folder" 2>/dev/null)"
check "the system PATH no longer holds the folder" 0 "$(hov_on_path)"
# Wine's installer takes the entry away but leaves its separator, one per removal (an upgrade
# removes the older product first), where Windows takes both: the Environment row is the
# documented form of an entry appended to PATH ([~];[INSTALLDIR]). The entries must be those of
# before; the empty ones Wine leaves are counted.
path_after=$(path_entries | grep -v '^$' | paste -sd';')
check "the system PATH holds the entries of before, no other (Wine left $(path_entries |
         grep -c '^$') empty entries)" "$path_before" "$path_after"
check "the system no longer lists hov" "" "$(installed_version "$newer")"
finish
