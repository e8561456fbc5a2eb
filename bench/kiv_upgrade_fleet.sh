#!/usr/bin/env bash
# kiv-upgrade on a fleet: 8 simulated devices, each on its own address and
# port 80 inside a network namespace of this script's own, upgraded with -j 8,
# against one of them upgraded alone, runs interleaved. Each upgrade waits the
# product's 30-second reboot, so 8 at once should cost little more than one.
# Prints
#   kiv_upgrade_fleet_8_vs_1: <median time for 8 devices / median time for 1>
#
# Usage: bench/kiv_upgrade_fleet.sh BUILD_FOLDER
# KIV_FLEET_BENCH_RUNS sets the number of runs of each (default 1).
set -euo pipefail

build=$(cd "${1:?usage: bench/kiv_upgrade_fleet.sh BUILD_FOLDER}" && pwd)
if [ -z "${KIV_FLEET_BENCH_IN_NETNS:-}" ]; then
  export KIV_FLEET_BENCH_IN_NETNS=1
  exec unshare -rn bash "$0" "$build"
fi
ip link set lo up

upgrade=$build/upgrader/cli/kiv-upgrade
sim=$build/tools/kiv-sim/kiv-sim
runs=${KIV_FLEET_BENCH_RUNS:-1}
for program in "$upgrade" "$sim"; do
  [ -x "$program" ] || { echo "fleet bench: $program was not built" >&2; exit 1; }
done

work=$(mktemp -d /tmp/kiv-fleet-bench-XXXXXX)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT

devices=()
for n in 1 2 3 4 5 6 7 8; do
  address=127.0.1.$n
  "$sim" --listen "$address:80" --reboot-seconds 1 --log "$work/sim$n.log" >"$work/sim$n.out" &
  pids+=($!)
  devices+=(--device "$address")
done
for n in 1 2 3 4 5 6 7 8; do
  for _ in $(seq 100); do grep -q listening "$work/sim$n.out" && break; sleep 0.05; done
done

now_ns() { date +%s%N; }
median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

timed_upgrade() {
  local start end
  start=$(now_ns)
  "$upgrade" --local 127.0.0.1 --yes "$@" 2>"$work/last.err" || {
    echo "fleet bench: kiv-upgrade failed:" >&2
    cat "$work/last.err" >&2
    exit 1
  }
  end=$(now_ns)
  echo $(( (end - start) / 1000 ))
}

: >"$work/one"
: >"$work/eight"
for _ in $(seq "$runs"); do
  timed_upgrade --device 127.0.1.1 >>"$work/one"
  timed_upgrade -j 8 "${devices[@]}" >>"$work/eight"
done
one=$(median <"$work/one")
eight=$(median <"$work/eight")
awk -v e="$eight" -v o="$one" 'BEGIN { printf "kiv_upgrade_fleet_8_vs_1: %.3f\n", e / o }'
awk -v e="$eight" -v o="$one" 'BEGIN { printf "kiv_upgrade_fleet_seconds: 1 device %.1f, 8 devices %.1f\n", o / 1e6, e / 1e6 }' >&2
