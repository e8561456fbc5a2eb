#!/usr/bin/env bash
# How long KivUpgrade's flow takes to give up on a device that does not answer,
# with the product's bounds, end to end in a network namespace of its own:
#
#  - a silent device (127.0.9.1): iptables there drops every SYN to its port 80,
#    as for a device that is switched off or behind a firewall;
#  - a stalled device (127.0.9.2): a listener on its port 80 takes every
#    connection and the request, and never answers.
#
# The flow (no-answer-flow: the upgrader's own flow, clock and bounds, with
# windows answered at once) starts, takes the device's address and asks for
# the device's page. Prints, in seconds from the flow's start to the message
# box that ends it:
#   upgrader_silent_device_seconds: ...
#   upgrader_stalled_device_seconds: ...
# and the connection attempts each made; the message itself goes to stderr and
# must be "Upgrade Failed: No Response From KIV".
#
# Usage: bench/no-answer.sh BUILD_FOLDER   (needs root for the namespace)
set -euo pipefail

build=$(cd "${1:?usage: bench/no-answer.sh BUILD_FOLDER}" && pwd)
flow=$build/bench/no-answer/no-answer-flow
silent=127.0.9.1
stalled=127.0.9.2
expected="Upgrade Failed: No Response From KIV"

for tool in ip iptables python3; do
  command -v "$tool" >/dev/null || { echo "no-answer bench: $tool is not installed" >&2; exit 1; }
done
[ -x "$flow" ] || { echo "no-answer bench: $flow was not built" >&2; exit 1; }

work=$(mktemp -d /tmp/no-answer-bench-XXXXXX)
namespace=kivnoanswer$$
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
  ip netns del "$namespace" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

in_ns="ip netns exec $namespace"
ip netns add "$namespace"
$in_ns ip link set lo up
$in_ns iptables -A INPUT -p tcp --syn -d "$silent" --dport 80 -j DROP

# The stalled device: takes every connection, reads, never answers, and
# ends by itself after five minutes at the latest.
$in_ns python3 -c '
import socket, sys, time
listener = socket.socket()
listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
listener.bind((sys.argv[1], 80))
listener.listen(16)
listener.settimeout(1)
print("listening", flush=True)
held = []
end = time.time() + 300
while time.time() < end:
    try:
        connection, _ = listener.accept()
    except socket.timeout:
        continue
    connection.recv(65536)
    held.append(connection)
' "$stalled" >"$work/stalled.out" 2>"$work/stalled.err" &
pids+=($!)
for _ in $(seq 100); do
  grep -q listening "$work/stalled.out" && break
  sleep 0.05
done
grep -q listening "$work/stalled.out" ||
  { echo "no-answer bench: the stalled device did not start: $(cat "$work/stalled.err")" >&2; exit 1; }

# Runs the flow against one device; prints the seconds to its message box.
measure() {
  local name=$1 device=$2 log=$work/$1.log
  $in_ns "$flow" "$device" >"$log" 2>&1 &
  local pid=$!
  pids+=($pid)
  wait "$pid" || true
  local line
  line=$(grep -m1 ' error|' "$log" || true)
  if [ "${line#* error|}" != "$expected" ]; then
    echo "no-answer bench: the $name device's flow did not end with \"$expected\":" >&2
    cat "$log" >&2
    exit 1
  fi
  echo "$name device: ${line#* error|}" >&2
  echo "upgrader_${name}_device_seconds: ${line%% *}"
  echo "upgrader_${name}_device_connection_attempts: $(grep -c 'trace|HTTP connect failed\|trace|HTTP GET' "$log")"
}

measure silent "$silent"
measure stalled "$stalled"
