#!/usr/bin/env bash
# How long KivUpgrade waits for a device that never fetches its image, end to
# end: the upgrade flow (fetch-wait-probe: the product's clock, ports and
# bounds, windows that answer by themselves) against kiv-sim inside a network
# namespace of this script's own, where only loopback exists. The device is
# 127.0.0.1 (port 80), the PC 127.0.0.2 (TFTP port 69). For each case it
# prints the message shown and the seconds from the "Upgrade" click to it:
#
#   refused      the device answers the upgrade command "500 Internal Server Error"
#   accepted     the device answers "200 OK" and never fetches
#   no-answer    the device closes the connection without an answer
#
# usage: MeasureFetchWait.sh BUILD_FOLDER [CASE...]   (root; a few minutes per case)
# Not part of the test suite: it waits the product's real bounds.
set -euo pipefail

build=$(cd "${1:?usage: MeasureFetchWait.sh BUILD_FOLDER [CASE...]}" && pwd)
shift
cases=("$@")
[ ${#cases[@]} -gt 0 ] || cases=(refused accepted no-answer)
probe=$build/tests/upgrader-e2e/fetch-wait-probe
sim=$build/tools/kiv-sim/kiv-sim
for program in "$probe" "$sim"; do
  [ -x "$program" ] || { echo "measure: $program was not built" >&2; exit 1; }
done
command -v ip >/dev/null || { echo "measure: ip is not installed" >&2; exit 1; }

namespace=kivfetch$$
work=$(mktemp -d /tmp/kiv-fetch-wait-XXXXXX)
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
    refused) fault=(--fault status:500) ;;
    accepted) fault=(--fault status:200) ;;
    no-answer) fault=(--fault close) ;;
    *) echo "measure: unknown case $name" >&2; exit 2 ;;
  esac
  $in_ns "$sim" --listen 127.0.0.1:80 --fault-path /admin/upgrade "${fault[@]}" \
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
  echo "fetch_wait_${name//-/_}_s: ${line%% *}"
  echo "  shown: ${line#* error }"
done
