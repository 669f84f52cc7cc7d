# shellcheck shell=bash
# Shared by the provisioning tests: the examples' own tools kept inside the scratch folder
# (Ansible's files, PowerShell's home), the script that the cloud-init user-data writes, and
# the Windows script run by PowerShell 7 with the places it looks for on a Windows host given as
# folders of the scratch folder. On top of tests/field/lib.sh (the shell kit, real servers).
# Sourced by each test script; not run by itself.

# shellcheck source=tests/field/lib.sh
source "$(dirname "${BASH_SOURCE[0]}")/../field/lib.sh"

# ansible_in_scratch: Ansible keeps its files in the scratch folder and reads no configuration
# of the machine.
ansible_in_scratch() {
  mkdir -p "$scratch/ansible/tmp"
  : >"$scratch/ansible/ansible.cfg"
  export ANSIBLE_CONFIG=$scratch/ansible/ansible.cfg ANSIBLE_HOME=$scratch/ansible \
    ANSIBLE_LOCAL_TEMP=$scratch/ansible/tmp ANSIBLE_REMOTE_TEMP=$scratch/ansible/tmp \
    ANSIBLE_NOCOLOR=1 ANSIBLE_RETRY_FILES_ENABLED=0
}

# user_data_script USER_DATA PATH: prints the file that the user-data writes at PATH, read as
# cloud-init reads it, with Debian's python3 and its YAML module; and the user-data's runcmd on
# standard error ("runcmd: [...]").
user_data_script() {
  /usr/bin/python3 - "$1" "$2" <<'PYTHON'
import sys, yaml
config = yaml.safe_load(open(sys.argv[1]))
print(next(f["content"] for f in config["write_files"] if f["path"] == sys.argv[2]), end="")
print("runcmd:", config["runcmd"], file=sys.stderr)
PYTHON
}

# need_pwsh: skips unless PowerShell 7 is installed (as the .NET global tool of scripts/deps.sh
# group shells, or on PATH); sets pwsh to it.
need_pwsh() {
  PATH=$PATH:$HOME/.dotnet/tools need_programs shells pwsh
  pwsh=$(PATH=$PATH:$HOME/.dotnet/tools command -v pwsh)
}

# run_pwsh OUTPUT ARGUMENT...: runs PowerShell 7 with the arguments, its home in the scratch
# folder, no proxy and none of hov's settings; what it prints goes to $scratch/OUTPUT, its exit
# code to script_status.
run_pwsh() {
  local output=$1
  shift
  mkdir -p "$scratch/pwsh-home"
  env -u HTTP_PROXY -u http_proxy -u HTTPS_PROXY -u https_proxy -u NO_PROXY -u no_proxy \
    -u HOV_DEBUG -u HOV_RETRY_MAX_TIME -u HOV_MAX_TIME \
    HOME="$scratch/pwsh-home" LC_ALL=C.UTF-8 POWERSHELL_TELEMETRY_OPTOUT=1 \
    POWERSHELL_UPDATECHECK=Off DOTNET_CLI_TELEMETRY_OPTOUT=1 NO_COLOR=1 \
    "$pwsh" -NoLogo -NoProfile -NonInteractive "$@" >"$scratch/$output" 2>&1
  # shellcheck disable=SC2034  # read by the scripts that source this file
  script_status=$?
}

# run_windows_script OUTPUT SCRIPT [PARAMETER]...: runs the Windows provisioning script with the
# parameters, as run_pwsh runs PowerShell.
run_windows_script() {
  local output=$1
  shift
  run_pwsh "$output" -File "$@"
}

# file_or_none FILE: the file's contents, or "(none)" when there is no such file.
file_or_none() {
  if [[ -e "$1" ]]; then cat "$1"; else echo "(none)"; fi
}
