#!/usr/bin/env bash
# The backup minute of the Windows provisioning script agrees with the Linux examples' for a
# table of host names: each name as the cloud-init script computes it (run with stand-ins for
# hostname and hov), as the Ansible role's defaults compute it (Debian's ansible-core templates
# them), and as the Windows script computes it (PowerShell 7 runs it with a stand-in hov that
# answers its arguments, which its marker then holds). The names include a letter case of their
# own, a long name, one byte beyond ASCII, and digests from 0x80000000 on, which a signed
# 32-bit reading would make negative.
# Usage: windows_minute.sh SCRIPT USER_DATA ROLE_DEFAULTS
set -uo pipefail
script=$1 user_data=$2 defaults=$3
# shellcheck source=tests/provisioning/lib.sh
source "$(dirname "$0")/lib.sh"
need_pwsh
need_programs field ansible-playbook sha1sum
make_scratch
export LC_ALL=C.UTF-8

names=(web-17 web1.example.com db1 WEB-17 srv-x srv-o x bücher-01
  srv-0001.backup.eu-west.corp.example.org)
printf '%s\n' "${names[@]}" >"$scratch/names"

# The stand-ins: hostname says $STANDIN_HOST; hov answers its arguments, one a line.
mkdir -p "$scratch/bin"
cat >"$scratch/bin/hostname" <<'STANDIN'
#!/bin/sh
echo "$STANDIN_HOST"
STANDIN
cat >"$scratch/bin/hov" <<'STANDIN'
#!/bin/sh
printf '%s\n' "$@"
STANDIN
chmod +x "$scratch/bin/hostname" "$scratch/bin/hov"

# cloud-init: the script the user-data writes, on a host of each name.
user_data_script "$user_data" /usr/local/sbin/hov-register >"$scratch/hov-register" 2>/dev/null
for name in "${names[@]}"; do
  STANDIN_HOST=$name PATH="$scratch/bin:$PATH" sh "$scratch/hov-register" |
    sed -n 's/^\([0-9]*\) 2 \* \* \*$/\1/p' | grep . || echo "(none)"
done >"$scratch/cloud-init.minutes"

# Ansible: the role's defaults, templated for each name.
ansible_in_scratch
cat >"$scratch/minutes.yml" <<PLAY
- hosts: localhost
  gather_facts: false
  vars_files: ["$defaults"]
  tasks:
    - ansible.builtin.copy:
        dest: "$scratch/ansible-minutes/{{ index }}"
        content: "{{ hov_backup_minute }}\n"
      vars:
        hov_hostname: "{{ item }}"
      loop: "{{ lookup('ansible.builtin.file', '$scratch/names').splitlines() }}"
      loop_control:
        index_var: index
PLAY
mkdir -p "$scratch/ansible-minutes"
ansible-playbook -i localhost, -c local -e ansible_python_interpreter=/usr/bin/python3 \
  "$scratch/minutes.yml" >"$scratch/ansible.out" 2>&1 ||
  { cat "$scratch/ansible.out"; failed "ansible-playbook templated the minutes"; }
for ((index = 0; index < ${#names[@]}; index++)); do
  cat "$scratch/ansible-minutes/$index" 2>/dev/null || echo "(none)"
done >"$scratch/ansible.minutes"

# Windows: the script, once per name, in one PowerShell process.
# shellcheck disable=SC2016  # PowerShell's variables
NAMES=$scratch/names SCRIPT=$script STANDIN=$scratch/bin/hov ROOTS=$scratch/roots \
  run_pwsh windows.out -Command '
    $Index = 0
    foreach ($Name in Get-Content -LiteralPath $env:NAMES -Encoding utf8) {
      $Index++
      & $env:SCRIPT -HostName $Name -HovPath $env:STANDIN -DataRoot "$env:ROOTS/$Index"
    }'
for ((index = 1; index <= ${#names[@]}; index++)); do
  sed -n 's/^--freq=\([0-9]*\) 2 \* \* \*$/\1/p' "$scratch/roots/$index/hov/registered" 2>/dev/null |
    grep . || echo "(none)"
done >"$scratch/windows.minutes"

check "web-17's minute is the one docs/fleets.md shows" 49 "$(head -n 1 "$scratch/cloud-init.minutes")"
table=$(paste "$scratch/names" "$scratch/cloud-init.minutes" "$scratch/ansible.minutes" \
  "$scratch/windows.minutes")
while IFS=$'\t' read -r name linux ansible windows; do
  passed=no
  [[ $linux =~ ^[0-9]+$ && $linux -lt 60 && $ansible == "$linux" && $windows == "$linux" ]] &&
    passed=yes
  verdict "$name: one minute in the three examples" "$passed" "cloud-init:" "$linux" \
    "Ansible $ansible, Windows $windows"
done <<<"$table"
if ((failures)); then
  echo "--- Windows:"; cat "$scratch/windows.out"
  echo "--- Ansible:"; cat "$scratch/ansible.out"
fi
finish
