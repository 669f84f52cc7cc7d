#!/usr/bin/env bash
# The Windows provisioning script keeps to what Windows PowerShell 5.1 runs, the PowerShell of
# every Windows Server, though only PowerShell 7 is here: powershell51_rules.ps1 reads it with
# PowerShell 7's parser and holds it to 5.1's language, cmdlets and .NET, after proving each of
# its rules against a script that breaks it.
# Usage: windows_powershell51.sh SCRIPT
set -uo pipefail
script=$1
# shellcheck source=tests/provisioning/lib.sh
source "$(dirname "$0")/lib.sh"
need_pwsh
make_scratch
run_windows_script rules "$(dirname "$0")/powershell51_rules.ps1" "$script"
cat "$scratch/rules"
exit "$script_status"
