#!/usr/bin/env bash
# varnel backup --all over 50 simulated devices (one kiv-sim each, on
# 127.0.15.1 to 127.0.15.50), one at a time and eight at a time. Runs are
# interleaved so that changes in the machine's load hit both alike. Prints
#   varnel_backup_all_j1_seconds: <median>
#   varnel_backup_all_j8_seconds: <median>
#   varnel_backup_all_j8_vs_j1: <median j8 / median j1>
#
# Usage: bench/varnel.sh BUILD_FOLDER   (VARNEL_BENCH_RUNS: runs of each, default 5)
set -euo pipefail

build=$(cd "${1:?usage: bench/varnel.sh BUILD_FOLDER}" && pwd)
varnel=$build/manager/cli/varnel
sim=$build/tools/kiv-sim/kiv-sim
runs=${VARNEL_BENCH_RUNS:-5}
devices=50

work=$(mktemp -d /tmp/varnel-bench-XXXXXX)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT

mkdir "$work/folder"
for i in $(seq 1 $devices); do
  "$sim" --listen "127.0.15.$i:0" --kind kiv800 >"$work/sim$i.out" 2>&1 &
  pids+=($!)
done
for i in $(seq 1 $devices); do
  for _ in $(seq 1 100); do grep -q '^listening ' "$work/sim$i.out" && break; sleep 0.05; done
  address=$(sed -n 's/^listening //p' "$work/sim$i.out")
  [ -n "$address" ] || { echo "bench/varnel.sh: kiv-sim $i did not start" >&2; exit 1; }
  printf '[Device]\r\nIP=%s\r\n' "$address" >"$work/folder/device$i.Device"
done

# Seconds one backup --all takes; it must copy every device.
backup_all() {
  local start end
  start=$(date +%s.%N)
  "$varnel" backup --all -j "$1" --folder "$work/folder" 2>"$work/err" || { cat "$work/err" >&2; exit 1; }
  end=$(date +%s.%N)
  awk -v end="$end" -v start="$start" 'BEGIN { print end - start }' 
}
median() { sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

backup_all 8 >/dev/null # a first run makes every configuration
: >"$work/j1"
: >"$work/j8"
for _ in $(seq 1 "$runs"); do
  backup_all 1 >>"$work/j1"
  backup_all 8 >>"$work/j8"
done
j1=$(median <"$work/j1")
j8=$(median <"$work/j8")
printf 'varnel_backup_all_j1_seconds: %.3f\n' "$j1"
printf 'varnel_backup_all_j8_seconds: %.3f\n' "$j8"
awk -v j8="$j8" -v j1="$j1" 'BEGIN { printf "varnel_backup_all_j8_vs_j1: %.3f\n", j8 / j1 }' 
