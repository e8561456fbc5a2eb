#!/usr/bin/env bash
# The real KivUpgrade, started under Xvfb and driven with the mouse and the
# keyboard (xdotool) as a person would, upgrades kiv-sim.
#
# The product talks to port 80 of the device and serves TFTP from port 69, and
# it takes the PC's addresses from its host name. So everything runs inside a
# network, mount and host-name namespace of this test's own: only "lo" exists,
# kiv-sim listens on 127.0.0.1:80, the host name "kiv-pc" resolves (through a
# private /etc/hosts bound over the real one) to 127.0.7.2 only, which
# therefore is the one PC address the address window offers and the address
# the device fetches its image from.
#
# usage: RealProgramUnderXvfb.sh <KivUpgrade> <kiv-sim> [<screenshot folder>]
# Exit code 77 (skipped) when a tool is missing or namespaces are not allowed.
set -uo pipefail

if [ "${1:-}" != "--inside" ]; then
  for tool in Xvfb xdotool unshare ip mount; do
    command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed"; exit 77; }
  done
  if ! unshare -rnm --uts true 2>/dev/null; then
    echo "SKIP: this system does not allow a private network namespace"; exit 77
  fi
  exec unshare -rnm --uts "$0" --inside "$@"
fi
shift
upgrader=$1
sim=$2
shots=${3:-}

work=$(mktemp -d /tmp/kiv-xvfb-XXXXXX)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null; done
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*"; tail -n 20 "$work/upgrader.out" 2>/dev/null; [ -f "$work/sim.log" ] && grep -a "^EVENT" -A1 "$work/sim.log"; exit 1; }

ip link set lo up || fail "cannot bring lo up"
mount --make-rprivate / 2>/dev/null
hostname kiv-pc
printf '127.0.0.1 localhost\n127.0.7.2 kiv-pc\n' > "$work/hosts"
mount --bind "$work/hosts" /etc/hosts || fail "cannot bind a private /etc/hosts"

"$sim" --listen 127.0.0.1:80 --reboot-seconds 1 --log "$work/sim.log" > "$work/sim.out" &
pids+=($!)
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3> "$work/display" 2> "$work/xvfb.err" &
pids+=($!)
for _ in $(seq 100); do [ -s "$work/display" ] && grep -q listening "$work/sim.out" && break; sleep 0.1; done
[ -s "$work/display" ] || fail "Xvfb did not start"
grep -q listening "$work/sim.out" || fail "kiv-sim did not start"
export DISPLAY=":$(head -n1 "$work/display")"
# The test suite runs with the offscreen platform; this program must reach Xvfb.
export QT_QPA_PLATFORM=xcb
# The address it remembers goes to a settings folder of this test's own.
export XDG_CONFIG_HOME="$work/config"

"$upgrader" > "$work/upgrader.out" 2>&1 &
upgrader_pid=$!
pids+=($upgrader_pid)

# window TITLE SECONDS, gone TITLE SECONDS
source "$(dirname "$0")/../../scripts/lib/x11-windows.sh"
shot() { [ -n "$shots" ] && import -window root "$shots/$1.png" 2>/dev/null; true; }

# Warning: the focus is on Cancel, so the person clicks Continue.
w=$(window "QB5 Firmware Upgrade" 60) || fail "no warning window"
xdotool windowfocus --sync "$w"
# Continue sits at 41,116 dialog units: about 62,189 pixels, 75 x 23.
xdotool mousemove --window "$w" 99 200 click 1
gone "QB5 Firmware Upgrade" 5 || true
# Address: the entry has the focus; a wrong address first, then the right one.
w=$(window "QB5 Firmware Upgrade" 30) || fail "no address window"
xdotool windowfocus --sync "$w"
xdotool type --delay 20 "127.0.0"
xdotool key Return
e=$(window "Error" 30) || fail "an invalid address was not refused"
xdotool windowfocus --sync "$e"
xdotool key Return
gone "Error" 5 || fail "the refusal box did not close"
xdotool windowfocus --sync "$w"
xdotool key ctrl+a
xdotool type --delay 20 "127.0.0.1"
xdotool key Return
# Confirm: "Upgrade" has the focus and is the default button.
w=$(window "Confirm Upgrade to Ver. 5.2.1" 60) || fail "no confirm window"
xdotool windowfocus --sync "$w"
xdotool key Return
# Transfer, 30 s of reboot wait, verification, then the success window.
w=$(window "KIV@127.0.0.1 Upgrade Successful!" 120) || fail "no success window"
shot real-success
xdotool windowfocus --sync "$w"
xdotool key Return

for _ in $(seq 100); do kill -0 "$upgrader_pid" 2>/dev/null || break; sleep 0.1; done
kill -0 "$upgrader_pid" 2>/dev/null && fail "KivUpgrade did not end after the success window"
wait "$upgrader_pid"
rc=$?
[ "$rc" -eq 0 ] || fail "KivUpgrade ended with exit code $rc"
grep -aq "^upgrade received [0-9]* bytes, version 5.2.1" "$work/sim.log" ||
  fail "the device did not receive the image"
grep -aq "GET /admin/upgrade?tftp://127.0.7.2:69/kiv[0-9a-f]*.bi1 HTTP/1.1" "$work/sim.log" ||
  fail "the upgrade request did not name 127.0.7.2:69"
echo "PASS: KivUpgrade upgraded kiv-sim under Xvfb and ended with exit code 0"
