#!/usr/bin/env bash
# The installer step of the Windows provisioning script, at its boundary: a stand-in msiexec
# records its arguments and answers each exit code of a row in turn; on success it puts hov
# (the Linux program) where the installer would. Each row is a server without hov, with its own
# %ProgramData% and Program Files (a folder with a space in its name, as Windows has), and the
# installer in a share folder with a space too. Success (0, and 3010, which asks for a restart)
# installs and registers; another installation in progress (1618) is waited out and tried again,
# within InstallBusyTimeout; a failure of the installer, an installer that leaves no hov.exe,
# and no installer at all end with exit code 10 and register nothing. Without -MsiPath the
# newest hov-VERSION-x64.msi beside the script is the one installed; where hov is in place,
# msiexec is not run.
# Outside Windows a process's exit code is cut to 8 bits, so the stand-in that answers the
# codes of Windows Installer is a PowerShell script, which the script runs in its own
# PowerShell; one row runs a stand-in program instead, whose command line must bring the paths
# with spaces whole.
# Usage: windows_installer.sh HOV DEVCONTROLLER SCRIPT
set -uo pipefail
hov=$1 controller=$2 script=$3
# shellcheck source=tests/provisioning/lib.sh
source "$(dirname "$0")/lib.sh"
need_pwsh
enter_namespaces "$@"
make_scratch

"$controller" --listen 192.0.2.10 --port 8000 2>"$scratch/controller.log" &
wait_for_text "$scratch/controller.log" "listening on" $! || exit 1

share="$scratch/Deploy Share"
mkdir -p "$share"
: >"$share/hov-0.1.0-x64.msi"
# The stand-ins: each run appends its arguments, one a line, and a line "--" to
# $STANDIN_MSIEXEC/calls, and answers the first code left in $STANDIN_MSIEXEC/codes. With a
# code of success it copies $STANDIN_HOV to $STANDIN_INSTALL unless that is "nothing".
cat >"$scratch/msiexec.ps1" <<'STANDIN'
$Folder = $env:STANDIN_MSIEXEC
Add-Content -LiteralPath "$Folder/calls" -Value (@($args) + '--')
$Codes = @(-split (Get-Content -LiteralPath "$Folder/codes" -Raw))
Set-Content -LiteralPath "$Folder/codes" -Value (($Codes | Select-Object -Skip 1) -join ' ')
$Code = [int]$Codes[0]
if (($Code -eq 0 -or $Code -eq 3010) -and $env:STANDIN_INSTALL -ne 'nothing') {
  $null = New-Item -ItemType Directory -Force -Path (Split-Path -Parent $env:STANDIN_INSTALL)
  Copy-Item -LiteralPath $env:STANDIN_HOV -Destination $env:STANDIN_INSTALL
}
exit $Code
STANDIN
cat >"$scratch/msiexec" <<'STANDIN'
#!/bin/bash
{ printf '%s\n' "$@"; echo --; } >>"$STANDIN_MSIEXEC/calls"
read -r code rest <"$STANDIN_MSIEXEC/codes"
echo "$rest" >"$STANDIN_MSIEXEC/codes"
if [[ $code == 0 && $STANDIN_INSTALL != nothing ]]; then
  mkdir -p "$(dirname "$STANDIN_INSTALL")" && cp "$STANDIN_HOV" "$STANDIN_INSTALL"
fi
exit "$code"
STANDIN
chmod +x "$scratch/msiexec"
export STANDIN_HOV=$hov

# calls FOLDER: msiexec's runs of a row, one line each, arguments separated by "|".
calls() {
  [[ -e "$1/calls" ]] || return 0
  paste -sd'|' "$1/calls" | sed 's/|--|\?/\n/g' | sed '/^$/d'
}

# row NAME CODES EXIT RUNS CAUSE [PARAMETER]...: a server without hov whose installer answers
# CODES (in turn; with PREINSTALLED=yes, a server with hov) ends with EXIT after RUNS runs of msiexec, each with the silent install's
# arguments, and its log says CAUSE. EXIT 0: web-N is registered (N counts the rows); otherwise
# nothing is. The stand-in is msiexec.ps1, or the one STANDIN names.
rows=0
row() {
  local name=$1 codes=$2 exit=$3 runs=$4 cause=$5
  shift 5
  rows=$((rows + 1))
  local folder=$scratch/row$rows host=web-$rows
  local data=$folder/ProgramData installed=$folder/Program\ Files/hov/hov.exe
  mkdir -p "$folder"
  echo "$codes" >"$folder/codes"
  if [[ ${PREINSTALLED:-} == yes ]]; then
    mkdir -p "$(dirname "$installed")" && cp "$hov" "$installed"
  fi
  local expected="" run
  for ((run = 0; run < runs; run++)); do
    expected+="/i|$share/hov-0.1.0-x64.msi|/qn|/norestart|/l*v|$data/hov/install.log"$'\n'
  done
  STANDIN_MSIEXEC=$folder STANDIN_INSTALL=${STANDIN_INSTALL:-$installed} \
    run_windows_script "row$rows.out" "$script" -DataRoot "$data" -HovPath "$installed" \
    -Msiexec "${STANDIN:-$scratch/msiexec.ps1}" -HostName "$host" \
    -MsiPath "$share/hov-0.1.0-x64.msi" -InstallBusyInterval 1 -RetryMaxTime 10 -MaxTime 20 "$@"
  check "$name: exit code $exit" "$exit" "$script_status"
  check "$name: msiexec's runs and their arguments" "${expected%$'\n'}" "$(calls "$folder")"
  check_contains "$name: the log says it" "$cause" "$(file_or_none "$data/hov/register.log")"
  if [[ $exit == 0 ]]; then
    check "$name: registered" "registered instance $host" \
      "$(head -n 1 "$data/hov/registered" 2>&1)"
  else
    check "$name: no marker" "(none)" "$(file_or_none "$data/hov/registered")"
    check "$name: nothing registered" 0 \
      "$(grep -c "POST /instance/?hostname=$host " "$scratch/controller.log")"
  fi
}

row "installed" "0" 0 1 "installed"
STANDIN=$scratch/msiexec row "installed by a program" "0" 0 1 "installed"
row "installed, a restart asked for" "3010" 0 1 \
  "installed; the installer asks for a restart (3010), which is left to you"
row "another installation in progress, then installed" "1618 0" 0 2 \
  "another installation is in progress (1618): trying again in 1 s"
row "the installer failed" "1603" 10 1 \
  "hov was not installed: the installer failed with 1603"
row "another installation in progress past InstallBusyTimeout" "1618 1618 1618 1618" 10 2 \
  "another installation was still in progress (1618) after 2 tries" -InstallBusyTimeout 2
STANDIN_INSTALL=nothing row "the installer succeeded and left no hov.exe" "0" 10 1 \
  "the installer succeeded, but"
PREINSTALLED=yes row "hov in place" "" 0 0 "registering web-8"

# No -MsiPath: the installer is looked for beside the script, where the newest version is
# chosen by its number, not its name. Beside a script with none, nothing is installed.
for folder in newest none; do
  mkdir -p "$scratch/$folder"
  cp "$script" "$scratch/$folder/"
done
: >"$scratch/newest/hov-0.9.0-x64.msi"
: >"$scratch/newest/hov-0.10.0-x64.msi"
: >"$scratch/newest/hov-latest-x64.msi"
# beside FOLDER: runs the copy of the script in the folder, with its %ProgramData% there too.
beside() {
  echo 0 >"$scratch/$1/codes"
  STANDIN_MSIEXEC=$scratch/$1 STANDIN_INSTALL=$scratch/$1/hov.exe \
    run_windows_script "$1.out" "$scratch/$1/$(basename "$script")" -DataRoot "$scratch/$1" \
    -HovPath "$scratch/$1/hov.exe" -Msiexec "$scratch/msiexec.ps1" -HostName "$1" -RetryMaxTime 10 \
    -MaxTime 20
}
beside newest
check "beside the script: registered" 0 "$script_status"
check "beside the script: the newest installer is installed" \
  "/i|$scratch/newest/hov-0.10.0-x64.msi|/qn|/norestart|/l*v|$scratch/newest/hov/install.log" \
  "$(calls "$scratch/newest")"
beside none
check "no installer: exit code 10" 10 "$script_status"
check "no installer: msiexec is not run" "" "$(calls "$scratch/none")"
check_contains "no installer: the log says where it looked" \
  "none (hov-VERSION-x64.msi) is beside the script in $scratch/none" \
  "$(file_or_none "$scratch/none/hov/register.log")"

if ((failures)); then
  for output in "$scratch"/*.out; do echo "--- $output:"; cat "$output"; done
fi
finish
