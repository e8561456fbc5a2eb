#!/usr/bin/env bash
# VarnelManager's start-up: the time from the start of the process to the
# first paint of its window (bench/manager/ManagerFirstPaint.cpp, offscreen),
# for a folder with N configurations and N devices, each with its position
# file. Runs of the three folders are interleaved, so that changes in the
# machine's load hit all alike. Prints
#   manager_start_1000_vs_empty: <median time with 1,000 + 1,000 / median time empty>
#   manager_start_scaling: <median time with 5,000 + 5,000 / median with 1,000 + 1,000>
# and the medians in milliseconds.
#
# Usage: bench/manager.sh BUILD_FOLDER   (MANAGER_BENCH_RUNS sets the runs)
set -euo pipefail

build=$(cd "${1:?usage: bench/manager.sh BUILD_FOLDER}" && pwd)
program=$build/bench/manager/manager-first-paint
runs=${MANAGER_BENCH_RUNS:-7}
[ -x "$program" ] || { echo "manager bench: $program was not built" >&2; exit 1; }

work=$(mktemp -d /tmp/manager-bench-XXXXXX)
trap 'rm -rf "$work"' EXIT

# N configurations of 24 settings and N devices, spread over the panels.
make_folder() {
  local folder=$1 count=$2 i
  mkdir -p "$folder"
  for ((i = 0; i < count; i++)); do
    {
      printf 'Device=2\r\n'
      for key in Name Address Gateway Mask Dns1 Dns2 Ntp Zone Codec1 Codec2 Codec3 Vad \
                 Jitter Dtmf Proxy Port User Realm Expires Register Line1 Line2 Tone Ring; do
        printf '%s=%s-%d\r\n' "$key" "$key" "$i"
      done
    } >"$folder/Configuration $i.Configuration"
    printf '[Location]\r\nX=%d\r\nY=%d\r\n' $((i % 7 * 70)) $((i / 7 % 8 * 55)) \
      >"$folder/Configuration $i.Configuration.Ini"
    printf '[Device]\r\nIP=10.%d.%d.%d\r\n' $((i / 65536 % 256)) $((i / 256 % 256)) $((i % 256)) \
      >"$folder/Device $i.Device"
    printf '[Location]\r\nX=%d\r\nY=%d\r\n' $((i % 3 * 70)) $((i / 3 % 8 * 55)) \
      >"$folder/Device $i.Device.Ini"
  done
  printf '[DEFAULT]\r\nMOVE_MODE=1\r\n' >"$folder/VarnelConfig.Ini"
}

now_ns() { date +%s%N; }
median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

start_ms() {  # FOLDER -> milliseconds from the start to the first paint
  local start end
  start=$(now_ns)
  (cd "$1" && QT_QPA_PLATFORM=offscreen "$program" >/dev/null 2>"$work/err") ||
    { echo "manager bench: the window did not start in $1: $(cat "$work/err")" >&2; exit 1; }
  end=$(now_ns)
  echo $(((end - start) / 1000000))
}

sizes=(0 1000 5000)
for n in "${sizes[@]}"; do
  make_folder "$work/$n" "$n"
  start_ms "$work/$n" >/dev/null  # the files in the page cache, the program loaded
  : >"$work/$n.ms"
done
for _ in $(seq "$runs"); do
  for n in "${sizes[@]}"; do start_ms "$work/$n" >>"$work/$n.ms"; done
done
empty=$(median <"$work/0.ms")
thousand=$(median <"$work/1000.ms")
five=$(median <"$work/5000.ms")
echo "manager_start_ms_empty: $empty"
echo "manager_start_ms_1000: $thousand"
echo "manager_start_ms_5000: $five"
awk -v a="$thousand" -v b="$empty" 'BEGIN { printf "manager_start_1000_vs_empty: %.3f\n", a / b }'
awk -v a="$five" -v b="$thousand" 'BEGIN { printf "manager_start_scaling: %.3f\n", a / b }'
