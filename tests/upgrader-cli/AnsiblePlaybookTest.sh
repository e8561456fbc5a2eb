#!/usr/bin/env bash
# examples/ansible/upgrade.yml run by ansible-playbook against kiv-sims on
# loopback addresses (port 80) in a network namespace of this script's own.
# The PCs of two sites are this machine (connection local). Checks:
#  1. every device backed up (when varnel is given) and upgraded, the version
#     reported, the playbook green; the protected device got the password;
#  2. a device that does not answer fails as a host with kiv-upgrade's message
#     and exit status, the playbook's status is not 0.
# Usage: AnsiblePlaybookTest.sh KIV_UPGRADE KIV_SIM PLAYBOOK_DIR [VARNEL]
# Exit 77 (skipped) when ansible-playbook or unshare -rn is not available.
set -euo pipefail

upgrade=$1 sim=$2 playbooks=$3 varnel=${4:-}
if [ -z "${KIV_ANSIBLE_TEST_IN_NETNS:-}" ]; then
  command -v ansible-playbook >/dev/null || { echo "ansible-playbook is not installed"; exit 77; }
  unshare -rn true 2>/dev/null || { echo "cannot make a network namespace (unshare -rn)"; exit 77; }
  export KIV_ANSIBLE_TEST_IN_NETNS=1
  exec unshare -rn bash "$0" "$@"
fi
ip link set lo up

work=$(mktemp -d /tmp/kiv-ansible-test-XXXXXX)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT

fail() { echo "FAIL: $*"; exit 1; }

start_sim() {  # name address [options...]
  local name=$1 address=$2
  shift 2
  "$sim" --listen "$address:80" --reboot-seconds 1 --log "$work/$name.log" "$@" >"$work/$name.out" &
  pids+=($!)
  for _ in $(seq 100); do grep -q listening "$work/$name.out" && return; sleep 0.05; done
  fail "kiv-sim $name did not start"
}
start_sim a1 127.0.2.1 --identity-version 5.1.6
start_sim a2 127.0.2.2 --identity-version 5.1.6 --digest admin:vault-pw
start_sim b1 127.0.2.3 --identity-version 4.0.2

cat >"$work/inventory.ini" <<INVENTORY
[site_a]
kiv-a1 kiv_address=127.0.2.1
kiv-a2 kiv_address=127.0.2.2 kiv_password=vault-pw kiv_backup=false

[site_a:vars]
kiv_server=pc-a
kiv_local_address=127.0.0.1
kiv_varnel_folder=$work/varnel-a

[site_b]
kiv-b1 kiv_address=127.0.2.3

[site_b:vars]
kiv_server=pc-b
kiv_local_address=127.0.0.1
kiv_varnel_folder=$work/varnel-b

[site_c]
kiv-c1 kiv_address=127.0.2.9

[site_c:vars]
kiv_server=pc-b
kiv_local_address=127.0.0.1
kiv_varnel_folder=$work/varnel-c

[kiv_devices:children]
site_a
site_b

[kiv_servers]
pc-a ansible_connection=local ansible_python_interpreter=/usr/bin/python3
pc-b ansible_connection=local ansible_python_interpreter=/usr/bin/python3
INVENTORY

export ANSIBLE_HOME=$work/ansible ANSIBLE_LOCAL_TEMP=$work/ansible/tmp ANSIBLE_REMOTE_TEMP=$work/ansible/tmp
export ANSIBLE_NOCOLOR=1 ANSIBLE_RETRY_FILES_ENABLED=0 ANSIBLE_HOST_KEY_CHECKING=0
extra=(-e "kiv_upgrade_program=$upgrade")
if [ -n "$varnel" ]; then
  extra+=(-e "varnel_program=$varnel")
else
  echo "varnel is not built here: the backup play is skipped"
  extra+=(-e kiv_backup=false)
fi

# 1. The whole fleet.
status=0
ansible-playbook -i "$work/inventory.ini" "$playbooks/upgrade.yml" "${extra[@]}" >"$work/run1.txt" 2>&1 || status=$?
cat "$work/run1.txt"
[ "$status" -eq 0 ] || fail "the playbook ended with status $status"
for host in kiv-a1:127.0.2.1 kiv-a2:127.0.2.2 kiv-b1:127.0.2.3; do
  name=${host%%:*} address=${host#*:}
  grep -qF "\"msg\": \"$name ($address) runs version 5.2.1\"" "$work/run1.txt" || fail "no version reported for $name"
  curl -s --max-time 5 "http://$address/admin/advanced" | grep -q 'Software Version:</td><td>5.2.1</td>' ||
    [ "$name" = kiv-a2 ] || fail "$name does not report 5.2.1"
done
grep -q 'Authorization: Digest username="admin"' "$work/a2.log" || fail "kiv-a2 was not sent the password"
grep -q 'vault-pw' "$work/run1.txt" && fail "the password shows in the playbook's output"
ls "$work"/ansible/tmp 2>/dev/null | grep -q kiv-password && fail "a password file was left behind"
grep -q 'upgrade received 393216 bytes, version 5.2.1' "$work/b1.log" || fail "kiv-b1 did not get the image"
if [ -n "$varnel" ]; then
  # The settings of the device's form (the simulator's server setting).
  grep -q '^P47=sip.example.net' "$work/varnel-a/kiv-a1.Configuration" || fail "no backup of kiv-a1"
  grep -q '^P47=sip.example.net' "$work/varnel-b/kiv-b1.Configuration" || fail "no backup of kiv-b1"
  [ ! -e "$work/varnel-a/kiv-a2.Configuration" ] || fail "kiv-a2 has kiv_backup=false"
fi

# 2. A device that does not answer, upgraded as a group of its own.
status=0
ansible-playbook -i "$work/inventory.ini" "$playbooks/upgrade.yml" "${extra[@]}" \
  -e kiv_upgrade_group=site_c -e kiv_backup=false >"$work/run2.txt" 2>&1 || status=$?
cat "$work/run2.txt"
[ "$status" -eq 2 ] || fail "a failed host should end the playbook with status 2, not $status"
grep -qF 'kiv-c1 (127.0.2.9): Upgrade Failed: No Response From KIV (status no-answer, exit status 3)' "$work/run2.txt" ||
  fail "kiv-c1's failure is not reported"
grep -q 'kiv-c1 *: ok=[0-9]* *changed=0 *unreachable=0 *failed=1' "$work/run2.txt" || fail "kiv-c1 is not failed in the recap"
echo "PASS"
