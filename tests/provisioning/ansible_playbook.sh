#!/usr/bin/env bash
# The Ansible example: Debian's ansible-core runs the playbook for three hosts (local
# connections, each with a marker folder of its own in the scratch folder) against the
# development controller at the playbook's address, admitting one registration a second, so that
# hosts registering in the same second are turned away with 503 and come back when told. The
# first run registers each host with its own backup minute; the second changes nothing and sends
# nothing. The install task is switched off: nothing is installed onto the machine.
# Usage: ansible_playbook.sh HOV DEVCONTROLLER PLAYBOOK
set -uo pipefail
hov=$1 controller=$2 playbook=$3
# shellcheck source=tests/provisioning/lib.sh
source "$(dirname "$0")/lib.sh"
need_programs field ansible-playbook
enter_namespaces "$@"
make_scratch

ansible_in_scratch
mkdir -p "$scratch/state"

# Each host with the backup minute the playbook gives it: the first 8 hex digits of the SHA-1
# of its name, modulo 60 (web-17 has the same minute as in the cloud-init test).
declare -A minutes=([web-17]=49 [web1.example.com]=8 [db1]=25)
{
  echo "[fleet]"
  for host in "${!minutes[@]}"; do echo "$host"; done
  echo "[fleet:vars]"
  echo "ansible_connection=local"
  echo "ansible_python_interpreter=/usr/bin/python3"
} >"$scratch/hosts.ini"

"$controller" --listen 192.0.2.10 --port 8000 --admit-rate 1 2>"$scratch/controller.log" &
wait_for_text "$scratch/controller.log" "listening on" $! || exit 1

# play N: runs the playbook; its output in $scratch/play.N, its status in play_status.
play() {
  # Extra variables win over every other setting, and are templated for each host.
  ansible-playbook -i "$scratch/hosts.ini" "$playbook" -e hov_install=false \
    -e "hov_state_dir=$scratch/state/{{ inventory_hostname }}" \
    -e "hov_program=$(realpath "$hov")" -e hov_retry_max_time=60 -e hov_max_time=90 \
    >"$scratch/play.$1" 2>&1
  play_status=$?
}
# recap N HOST: the host's line of the play's recap, from "ok=" on, spaces squeezed.
recap() {
  sed -n "s/^$2 *: \(ok=.*\)/\1/p" "$scratch/play.$1" | tr -s ' ' | sed 's/ *$//'
}

play 1
check "the first run succeeds" 0 "$play_status"
for host in "${!minutes[@]}"; do
  check "first run, $host: the marker folder, the registration and the marker" \
    "ok=3 changed=3 unreachable=0 failed=0 skipped=1 rescued=0 ignored=0" "$(recap 1 "$host")"
  check "$host registered with its backup minute" "registered instance $host
policy set for $host: tar, 3 copies, ${minutes[$host]} 2 * * *" \
    "$(cat "$scratch/state/$host/registered" 2>&1)"
done
for host in "${!minutes[@]}"; do
  check "$host admitted once" 1 \
    "$(grep -c "POST /instance/?hostname=$host -> 200" "$scratch/controller.log")"
done
# Ansible runs the hosts' registrations side by side, and those that meet in one second are
# turned away: the runs above succeed only by coming back. How many met depends on how busy the
# machine keeps Ansible, so it is told, not asserted.
echo "note: hosts turned away with 503: $(grep -c ' -> 503 ' "$scratch/controller.log")"
requests=$(grep -c ' POST ' "$scratch/controller.log")

play 2
check "the second run succeeds" 0 "$play_status"
for host in "${!minutes[@]}"; do
  check "second run, $host: nothing changed" \
    "ok=2 changed=0 unreachable=0 failed=0 skipped=2 rescued=0 ignored=0" "$(recap 2 "$host")"
done
check "the second run sent no request" "$requests" "$(grep -c ' POST ' "$scratch/controller.log")"
if ((failures)); then
  echo "--- first run:"; cat "$scratch/play.1"
  echo "--- second run:"; cat "$scratch/play.2"
  echo "--- controller:"; cat "$scratch/controller.log"
fi
finish
