#!/usr/bin/env bash
# KivUpgrade as the user runs it: the real program under Xvfb, driven with
# xdotool, against kiv-sim, inside a network, mount and host-name namespace of
# its own (only "lo"; the device is 127.0.0.1:80, the PC's one address is
# 127.0.7.2, the TFTP listener takes port 69).
#
# 1. Upload: the image the build carries (scripts/bench builds with 32 MiB),
#    from the device's "upgrade begin" to its "upgrade received" (kiv-sim's
#    log, bench/upgrader/LogSpan.py), against tftp-bench-server serving the
#    same file to the same client (kiv-sim told to fetch from it), in pairs
#    run back to back. Prints
#      upgrade_upload_vs_bare_server: <the median of the pairs' ratios>
#    (a ratio per pair: the machine's speed drifts by tens of percent within
#    a minute here, and a pair's two runs see the same speed).
# 2. Waits: the program's CPU time (all threads, /proc/PID/task/*/schedstat)
#    and wake-ups (voluntary context switches) over 10 s in each wait window:
#    "Connecting with KIV@" with a device that never answers, the wait for the
#    read request of a device that never fetches, the reboot wait. Prints
#      upgrader_wait_cpu_percent: <the highest share of one core>
#      upgrader_wait_wakeups_per_s: <the most wake-ups a second>
#    and each window's figures.
#
# Usage: bench/upgrader.sh BUILD_FOLDER   (root; UPGRADER_BENCH_RUNS sets the
# upload runs, UPGRADER_BENCH_WAIT_S the seconds measured in each wait)
set -euo pipefail

if [ "${1:-}" != "--inside" ]; then
  build=$(cd "${1:?usage: bench/upgrader.sh BUILD_FOLDER}" && pwd)
  for tool in Xvfb xdotool unshare ip mount python3 curl; do
    command -v "$tool" >/dev/null || { echo "upgrader bench: $tool is not installed" >&2; exit 1; }
  done
  exec unshare -nm --uts "$0" --inside "$build"
fi
build=$2
here=$(cd "$(dirname "$0")" && pwd)
upgrader=$build/upgrader/ui/KivUpgrade
sim=$build/tools/kiv-sim/kiv-sim
bare=$build/bench/tftp/tftp-bench-server
for program in "$upgrader" "$sim" "$bare"; do
  [ -x "$program" ] || { echo "upgrader bench: $program was not built" >&2; exit 1; }
done
image=$(sed -n 's/^KIV_TARGET_IMAGE:FILEPATH=//p' "$build/CMakeCache.txt")
[ -n "$image" ] || image=$build/upgrader/images/sample-target.bin
[ -f "$image" ] || { echo "upgrader bench: no image at $image" >&2; exit 1; }
runs=${UPGRADER_BENCH_RUNS:-9}
wait_s=${UPGRADER_BENCH_WAIT_S:-10}

work=$(mktemp -d /tmp/upgrader-bench-XXXXXX)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "upgrader bench: $*" >&2; exit 1; }

ip link set lo up
mount --make-rprivate /
hostname kiv-pc
printf '127.0.0.1 localhost\n127.0.7.2 kiv-pc\n' >"$work/hosts"
mount --bind "$work/hosts" /etc/hosts

Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.err" &
pids+=($!)
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
[ -s "$work/display" ] || fail "Xvfb did not start"
export DISPLAY=":$(head -n1 "$work/display")"
export QT_QPA_PLATFORM=xcb

# start_sim NAME ADDRESS [OPTION...]: a device on ADDRESS:80, logging to $work/NAME.log.
start_sim() {
  local name=$1 address=$2
  shift 2
  "$sim" --listen "$address:80" --reboot-seconds 0.3 --log "$work/$name.log" "$@" >"$work/$name.out" 2>&1 &
  pids+=($!)
  for _ in $(seq 100); do grep -qs listening "$work/$name.out" && return; sleep 0.05; done
  fail "kiv-sim did not start: $(cat "$work/$name.out")"
}

# window TITLE SECONDS (TITLE a regular expression), gone TITLE SECONDS; window
# fails at once when KivUpgrade has ended.
source "$here/../scripts/lib/x11-windows.sh"

# Starts KivUpgrade and takes it to the confirm window (or, with a device
# that never answers, to the wait window) for the device at $1.
start_upgrader() {
  "$upgrader" >"$work/upgrader.out" 2>&1 &
  upgrader_pid=$!
  window_owner_pid=$upgrader_pid
  pids+=($upgrader_pid)
  local w
  w=$(window ".* Firmware Upgrade" 60) || fail "no warning window"
  xdotool windowfocus --sync "$w"
  xdotool mousemove --window "$w" 99 200 click 1  # Continue
  for _ in $(seq 100); do
    [ "$(xdotool search --onlyvisible --name "^.* Firmware Upgrade\$" 2>/dev/null | head -n1)" != "$w" ] && break
    sleep 0.05
  done
  w=$(window ".* Firmware Upgrade" 30) || fail "no address window"
  xdotool windowfocus --sync "$w"
  xdotool key ctrl+a
  xdotool type --delay 10 "$1"
  xdotool key Return
}

confirm() {
  local w
  w=$(window "Confirm Upgrade to Ver\\. .*" 60) || fail "no confirm window"
  xdotool windowfocus --sync "$w"
  xdotool key Return
}

stop_upgrader() {
  kill "$upgrader_pid" 2>/dev/null || true
  wait "$upgrader_pid" 2>/dev/null || true
}

# Waits until the device answers again after its reboot.
device_back() {
  for _ in $(seq 200); do
    curl -s -o /dev/null --max-time 1 "http://$1/admin/advanced" && return
    sleep 0.05
  done
  fail "the device at $1 did not come back"
}

median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
log_size() { stat -c %s "$1"; }

# Starts watching the device's log for the next download (LogSpan.py) and
# returns once the watcher reads; watch_end then gives its milliseconds.
watch_start() {
  python3 "$here/upgrader/LogSpan.py" "$work/device.log" "$(log_size "$work/device.log")" 120 >"$work/span" &
  watcher=$!
  for _ in $(seq 200); do grep -qs ready "$work/span" && return; sleep 0.01; done
  fail "the log watcher did not start"
}
watch_end() {
  wait "$watcher" || fail "$1"
  sed -n 2p "$work/span"
}

# CPU share (percent of one core) and wake-ups a second of process $1 over
# $2 seconds, printed as "<percent> <wake-ups>".
cpu_and_wakeups() {
  local pid=$1 seconds=$2 cpu0 cpu1 wake0 wake1
  cpu0=$(cat /proc/"$pid"/task/*/schedstat | awk '{ s += $1 } END { printf "%.0f\n", s }')
  wake0=$(cat /proc/"$pid"/task/*/status | awk '/^voluntary_ctxt_switches/ { s += $2 } END { printf "%.0f\n", s }')
  sleep "$seconds"
  cpu1=$(cat /proc/"$pid"/task/*/schedstat | awk '{ s += $1 } END { printf "%.0f\n", s }')
  wake1=$(cat /proc/"$pid"/task/*/status | awk '/^voluntary_ctxt_switches/ { s += $2 } END { printf "%.0f\n", s }')
  awk -v c=$((cpu1 - cpu0)) -v w=$((wake1 - wake0)) -v s="$seconds" \
    'BEGIN { printf "%.3f %.1f\n", c / (s * 1e7), w / s }'
}

# --- 1. upload ---------------------------------------------------------------
start_sim device 127.0.0.1
cp "$image" "$work/bench.img"
chmod 644 "$work/bench.img"
"$bare" 127.0.7.2 0 "$work/bench.img" /bench.img 127.0.0.1 >"$work/bare.port" 2>"$work/bare.err" &
pids+=($!)
for _ in $(seq 100); do [ -s "$work/bare.port" ] && break; sleep 0.05; done
bare_port=$(head -n1 "$work/bare.port")
[ -n "$bare_port" ] || fail "tftp-bench-server did not start: $(cat "$work/bare.err")"

bare_run() {
  watch_start
  curl -s -o /dev/null "http://127.0.0.1/admin/upgrade?tftp://127.0.7.2:$bare_port/bench.img"
  watch_end "the bare server's download did not end" >>"$work/bare.ms"
  device_back 127.0.0.1
}

# With reboot_wait set, also measures the reboot wait that follows.
program_run() {
  start_upgrader 127.0.0.1
  watch_start
  confirm
  watch_end "the program's download did not end: $(tail -n 5 "$work/upgrader.out")" >>"$work/program.ms"
  if [ -n "${reboot_wait:-}" ]; then
    window "Updating Target Firmware to KIV@127\\.0\\.0\\.1" 10 >/dev/null || fail "no reboot wait"
    sleep 1
    cpu_and_wakeups "$upgrader_pid" "$wait_s" >"$work/reboot.wait"
  fi
  stop_upgrader
  device_back 127.0.0.1
}

: >"$work/bare.ms"
: >"$work/program.ms"
reboot_wait=1 program_run  # also warms the page cache and the programs
: >"$work/program.ms"
for i in $(seq "$runs"); do
  if ((i % 2)); then bare_run; program_run; else program_run; bare_run; fi
done
program_ms=$(median <"$work/program.ms")
bare_ms=$(median <"$work/bare.ms")
echo "upgrade_upload_ms_program: $program_ms"
echo "upgrade_upload_ms_bare_server: $bare_ms"
paste "$work/program.ms" "$work/bare.ms" | awk '{ print $1 / $2 }' | median |
  awk '{ printf "upgrade_upload_vs_bare_server: %.3f\n", $1 }'

# --- 2. the wait windows ---------------------------------------------------
# A device that takes the request and never answers.
start_sim hanging 127.0.0.3 --fault hang
start_upgrader 127.0.0.3
window "Connecting with KIV@127\\.0\\.0\\.3" 30 >/dev/null || fail "no wait window"
sleep 1
cpu_and_wakeups "$upgrader_pid" "$wait_s" >"$work/request.wait"
stop_upgrader

# A device that accepts the upgrade command and never fetches.
start_sim idle 127.0.0.4 --fault-path /admin/upgrade --fault status:200
start_upgrader 127.0.0.4
confirm
window "Waiting For Firmware Download Request From KIV" 30 >/dev/null || fail "no download wait"
sleep 1
cpu_and_wakeups "$upgrader_pid" "$wait_s" >"$work/download.wait"
stop_upgrader

for name in request download reboot; do
  read -r cpu wakeups <"$work/$name.wait"
  echo "upgrader_wait_cpu_percent_$name: $cpu"
  echo "upgrader_wait_wakeups_per_s_$name: $wakeups"
done
cat "$work"/{request,download,reboot}.wait | awk '
  $1 > cpu { cpu = $1 } $2 > wake { wake = $2 }
  END { printf "upgrader_wait_cpu_percent: %.3f\nupgrader_wait_wakeups_per_s: %.1f\n", cpu, wake }'
