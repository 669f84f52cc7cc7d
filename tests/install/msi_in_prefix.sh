#!/usr/bin/env bash
# Inside a private mount namespace: the Wine prefix TEMPLATE seen through an overlay (every write
# lands in a tmpfs that ends with the namespace), then what a deployment tool does with the
# installer, and what an administrator sees afterwards:
#   msiexec /i OLDER.msi /qn; the files in Program Files\hov; the folder on the system PATH;
#   `hov --help` by name from a new console; the entry in Apps & Features (publisher, help link,
#   version, estimated size); msiexec /i NEWER.msi /qn replacing the older product;
#   msiexec /x NEWER.msi /qn leaving no file, no folder, and the entries of the system PATH as
#   they were before.
# Usage: msi_in_prefix.sh TEMPLATE SCRATCH OLDER.msi NEWER.msi
set -euo pipefail

template=$1 scratch=$2 older=$3 newer=$4
layers=$scratch/layers
mkdir -p "$layers"
mount -t tmpfs tmpfs "$layers"
mkdir -p "$layers/upper" "$layers/work" "$layers/prefix"
mount -t overlay overlay -o "lowerdir=$template,upperdir=$layers/upper,workdir=$layers/work" \
  "$layers/prefix"
export WINEPREFIX=$layers/prefix
# The wineserver of this prefix, up for the whole run, and ended with it.
wineserver -p
trap 'wineserver -k 2>/dev/null || true' EXIT

folder=$WINEPREFIX/drive_c/Program\ Files/hov
environment='HKLM\System\CurrentControlSet\Control\Session Manager\Environment'
uninstall='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall'
status=0
ok() { echo "ok: $1"; }
failed() { echo "FAILED: $1"; status=1; }
# verdict OK_TEXT FAILED_TEXT COMMAND...: ok when the command succeeds, else failed.
verdict() {
  local good=$1 bad=$2
  shift 2
  if "$@"; then ok "$good"; else failed "$bad"; fi
}
# windows_path FILE: the path by which Windows programs find FILE (Wine's drive Z: is /).
windows_path() { echo "Z:${1//\//\\}"; }
# path_entries: the system PATH, one entry a line.
path_entries() {
  wine reg query "$environment" /v PATH 2>/dev/null | tr -d '\r' |
    sed -n 's/^ *PATH *REG_[A-Z_]* *//p' | tr ';' '\n'
}
hov_on_path() { path_entries | grep -cix 'C:\\Program Files\\hov\\\?' || true; }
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
if msiexec /i "$(windows_path "$older")"; then ok "msiexec /i /qn"; else failed "msiexec /i /qn"; fi
for file in hov.exe hov.ps1 README.txt LICENSE; do
  [[ -f $folder/$file ]] || failed "Program Files\\hov\\$file is missing"
done
verdict "Program Files\\hov holds hov.exe, hov.ps1, README.txt and LICENSE" \
  "Program Files\\hov holds: $(ls "$folder" 2>/dev/null)" \
  test "$(find "$folder" -type f 2>/dev/null | wc -l)" -eq 4
verdict "the system PATH holds C:\\Program Files\\hov" \
  "the system PATH is: $(path_entries | paste -sd';')" \
  test "$(hov_on_path)" -eq 1
# A new console, started in another folder: hov is found through PATH alone. Its output goes to a
# file: a console program started by Wine's cmd writes to cmd's console, which no pipe shows.
if (cd "$scratch" && wine cmd /c 'cd /d C:\ && hov --help > C:\help.txt' >/dev/null 2>&1) &&
   grep -q '^Usage:' "$WINEPREFIX/drive_c/help.txt" 2>/dev/null; then
  ok "hov --help runs by name from a new console"
else
  failed "hov --help from a new console"
fi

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
  name=${case%%|*} expected=${case#*|}
  actual=$(entry "$older" "$name")
  verdict "Apps & Features: $name $expected" "Apps & Features: $name '$actual', not '$expected'" \
    test "$actual" = "$expected"
done

echo "== silent upgrade to $(basename "$newer")"
if msiexec /i "$(windows_path "$newer")"; then ok "msiexec /i /qn"; else failed "msiexec /i /qn"; fi
new_version=$(installed_version "$newer") old_version=$(installed_version "$older")
verdict "the newer release ($new_version) replaced the older one" \
  "after the upgrade the system lists: newer '$new_version', older '$old_version'" \
  test "${new_version:+newer}${old_version:+older}" = newer   # the newer listed, the older not
[[ $(find "$folder" -type f | wc -l) -eq 4 ]] || failed "Program Files\\hov after the upgrade: $(ls "$folder")"
verdict "the system PATH holds the folder once" \
  "the system PATH is: $(path_entries | paste -sd';')" \
  test "$(hov_on_path)" -eq 1

echo "== silent removal"
if msiexec /x "$(windows_path "$newer")"; then ok "msiexec /x /qn"; else failed "msiexec /x /qn"; fi
verdict "Program Files\\hov is gone" \
  "left: $(find "$folder" 2>/dev/null)" \
  test ! -e "$folder"
verdict "the system PATH no longer holds the folder" \
  "the system PATH is: $(path_entries | paste -sd';')" \
  test "$(hov_on_path)" -eq 0
# Wine's installer takes the entry away but leaves its separator, one per removal (an upgrade
# removes the older product first), where Windows takes both: the Environment row is the
# documented form of an entry appended to PATH ([~];[INSTALLDIR]). The entries must be those of
# before; the empty ones Wine leaves are counted.
path_after=$(path_entries | grep -v '^$' | paste -sd';')
verdict "the system PATH holds the entries of before, no other (Wine left $(path_entries |
           grep -c '^$') empty entries)" \
  "the system PATH was '$path_before', is '$(path_entries | paste -sd';')'" \
  test "$path_after" = "$path_before"
verdict "the system no longer lists hov" \
  "hov is still listed as installed" \
  test -z "$(installed_version "$newer")"
exit "$status"
