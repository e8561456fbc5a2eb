#!/usr/bin/env bash
# How long KivUpgrade waits for a device that does not answer or never fetches
# its image, end to end: the upgrade flow (upgrade-flow-probe: the product's
# clock, ports and bounds, windows that answer by themselves) inside a network
# namespace of this script's own, where only loopback exists. The device is
# 127.0.0.1 (port 80), the PC 127.0.0.2 (TFTP port 69). For each case it
# prints the seconds to the message that ends the run, and the message:
#
#   silent       iptables drops every SYN to the device's port 80 (a device that
#                is off): seconds from the start to the message
#   stalled      kiv-sim takes the connection and the request and never answers:
#                seconds from the start to the message
#   refused      the device answers the upgrade command "500 Internal Server Error"
#   accepted     the device answers "200 OK" and never fetches
#   no-answer    the device closes the connection without an answer
#
# The last three count from the "Upgrade" click.
#
# usage: MeasureDeviceWaits.sh BUILD_FOLDER [CASE...]   (root; a few minutes per case)
# Not part of the test suite: it waits the product's real bounds.
set -euo pipefail

build=$(cd "${1:?usage: MeasureDeviceWaits.sh BUILD_FOLDER [CASE...]}" && pwd)
shift
cases=("$@")
[ ${#cases[@]} -gt 0 ] || cases=(silent stalled refused accepted no-answer)
probe=$build/tests/upgrader-e2e/upgrade-flow-probe
sim=$build/tools/kiv-sim/kiv-sim
for program in "$probe" "$sim"; do
  [ -x "$program" ] || { echo "measure: $program was not built" >&2; exit 1; }
done
for tool in ip iptables; do
  command -v "$tool" >/dev/null || { echo "measure: $tool is not installed" >&2; exit 1; }
done

namespace=kivwaits$$
work=$(mktemp -d /tmp/kiv-device-waits-XXXXXX)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
  ip netns del "$namespace" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

ip netns add "$namespace"
in_ns="ip netns exec $namespace"
$in_ns ip link set lo up

for name in "${cases[@]}"; do
  case $name in
    silent) fault=(--fault hang) ;;  # never reached: the SYNs are dropped
    stalled) fault=(--fault hang) ;;
    refused) fault=(--fault-path /admin/upgrade --fault status:500) ;;
    accepted) fault=(--fault-path /admin/upgrade --fault status:200) ;;
    no-answer) fault=(--fault-path /admin/upgrade --fault close) ;;
    *) echo "measure: unknown case $name" >&2; exit 2 ;;
  esac
  $in_ns iptables -F INPUT
  if [ "$name" = silent ]; then
    $in_ns iptables -A INPUT -p tcp --syn -d 127.0.0.1 --dport 80 -j DROP
  fi
  $in_ns "$sim" --listen 127.0.0.1:80 "${fault[@]}" \
    --log "$work/$name.log" >"$work/$name.sim" 2>&1 &
  sim_pid=$!
  pids+=("$sim_pid")
  for _ in $(seq 100); do grep -q listening "$work/$name.sim" && break; sleep 0.05; done
  grep -q listening "$work/$name.sim" || { echo "measure: kiv-sim did not start" >&2; exit 1; }

  # The probe ends itself after the message; the bound keeps a broken run
  # finite. Run in the background so that a signal to this script reaches the
  # clean-up at once, which stops the probe too.
  timeout 900 $in_ns "$probe" 127.0.0.1 127.0.0.2 >"$work/$name.out" 2>&1 &
  probe_pid=$!
  pids+=("$probe_pid")
  wait "$probe_pid" || true
  kill "$sim_pid" 2>/dev/null || true
  wait "$sim_pid" 2>/dev/null || true

  line=$(grep -m1 ' error ' "$work/$name.out" || true)
  [ -n "$line" ] || { echo "measure: $name: no message; the run showed:" >&2; cat "$work/$name.out" >&2; exit 1; }
  echo "device_wait_${name//-/_}_s: ${line%% *}"
  echo "  shown: ${line#* error }"
  echo "  connections tried: $(grep -c ' trace HTTP connect failed\| trace HTTP GET' "$work/$name.out")"
done
