#!/usr/bin/env bash
# varnel backup --all over 50 simulated devices (one kiv-sim each), one at a
# time and eight at a time, runs interleaved so that changes in the
# machine's load hit both alike. Two fleets:
#  - devices that take 50 ms to answer, as real ones building their page do
#    (127.0.15.1 to .50, kiv-sim --reply-delay 0.05):
#      varnel_backup_all_j1_seconds: <median>
#      varnel_backup_all_j8_seconds: <median>
#      varnel_backup_all_j8_vs_j1: <median j8 / median j1>
#  - devices that answer at once (127.0.16.1 to .50), where only varnel's
#    own work and the machine's cores count:
#      varnel_backup_all_instant_j8_vs_j1: <median j8 / median j1>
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

# A folder of 50 devices on 127.0.<net>.1 to .50: fleet NAME NET REPLY_DELAY
fleet() {
  mkdir "$work/$1"
  for i in $(seq 1 $devices); do
    "$sim" --listen "127.0.$2.$i:0" --kind kiv800 --reply-delay "$3" >"$work/$1/sim$i.out" 2>&1 &
    pids+=($!)
  done
  for i in $(seq 1 $devices); do
    for _ in $(seq 1 100); do grep -q '^listening ' "$work/$1/sim$i.out" && break; sleep 0.05; done
    address=$(sed -n 's/^listening //p' "$work/$1/sim$i.out")
    [ -n "$address" ] || { echo "bench/varnel.sh: kiv-sim $i of $1 did not start" >&2; exit 1; }
    printf '[Device]\r\nIP=%s\r\n' "$address" >"$work/$1/device$i.Device"
  done
}

# Seconds one backup --all takes: backup_all FOLDER JOBS; it must copy every device.
backup_all() {
  local start end
  start=$(date +%s.%N)
  "$varnel" backup --all -j "$2" --folder "$work/$1" 2>"$work/err" || { cat "$work/err" >&2; exit 1; }
  end=$(date +%s.%N)
  awk -v end="$end" -v start="$start" 'BEGIN { print end - start }'
}
median() { sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

# Medians of -j 1 and -j 8 over the runs: measure FOLDER (prints "j1 j8").
measure() {
  backup_all "$1" 8 >/dev/null # a first run makes every configuration
  : >"$work/$1.j1"
  : >"$work/$1.j8"
  for _ in $(seq 1 "$runs"); do
    backup_all "$1" 1 >>"$work/$1.j1"
    backup_all "$1" 8 >>"$work/$1.j8"
  done
  echo "$(median <"$work/$1.j1") $(median <"$work/$1.j8")"
}

fleet slow 15 0.05
fleet instant 16 0
read -r j1 j8 < <(measure slow)
read -r instant_j1 instant_j8 < <(measure instant)
printf 'varnel_backup_all_j1_seconds: %.3f\n' "$j1"
printf 'varnel_backup_all_j8_seconds: %.3f\n' "$j8"
awk -v j8="$j8" -v j1="$j1" 'BEGIN { printf "varnel_backup_all_j8_vs_j1: %.3f\n", j8 / j1 }'
awk -v j8="$instant_j8" -v j1="$instant_j1" 'BEGIN { printf "varnel_backup_all_instant_j8_vs_j1: %.3f\n", j8 / j1 }'
