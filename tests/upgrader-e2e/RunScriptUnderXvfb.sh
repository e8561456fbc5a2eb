#!/usr/bin/env bash
# `scripts/run upgrader --xvfb`, as a new user starts it, driven to a finished
# upgrade: the script makes its own private network, kiv-sim with a password
# it prints, and a virtual display it names; this test reads the display and
# the password from what the script printed and plays the user with xdotool.
#
# usage: RunScriptUnderXvfb.sh <source folder> <KivUpgrade> <kiv-sim>
# Exit code 77 (skipped) when a tool is missing or namespaces are not allowed.
set -uo pipefail
source_dir=$1
upgrader=$2
sim=$3

for tool in Xvfb xdotool unshare ip mount; do
  command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed"; exit 77; }
done
if ! unshare -rnm --uts true 2>/dev/null && ! { [ "$(id -u)" -eq 0 ] && unshare -nm --uts true; }; then
  echo "SKIP: this system allows no private network namespace"; exit 77
fi

work=$(mktemp -d /tmp/kiv-run-test-XXXXXX)
run_pid=""
cleanup() {
  if [ -n "$run_pid" ]; then
    kill "$run_pid" 2>/dev/null
    wait "$run_pid" 2>/dev/null
  fi
  rm -rf "$work"
}
trap cleanup EXIT
fail() {
  echo "FAIL: $*"
  echo "--- what scripts/run printed:"; cat "$work/run.out"
  echo "--- KivUpgrade:"; tail -n 20 "$work/logs/KivUpgrade.out" 2>/dev/null
  exit 1
}

mkdir -p "$work/config" "$work/logs"
# The remembered address goes to a settings folder of this test's own.
XDG_CONFIG_HOME="$work/config" KIV_UPGRADE_PROGRAM="$upgrader" KIV_SIM_PROGRAM="$sim" \
  KIV_RUN_LOG_DIR="$work/logs" QT_QPA_PLATFORM=xcb \
  "$source_dir/scripts/run" upgrader --xvfb > "$work/run.out" 2>&1 &
run_pid=$!

# What the script printed: the display and the device's password.
display="" password=""
for _ in $(seq 100); do
  display=$(sed -n 's/^run: KivUpgrade runs on the virtual display \(:[0-9]*\) .*/\1/p' "$work/run.out")
  password=$(sed -n 's/^run: its administrator is "admin", password "\(.*\)"\.$/\1/p' "$work/run.out")
  [ -n "$display" ] && [ -n "$password" ] && break
  sleep 0.1
done
[ -n "$display" ] || fail "the script did not name its virtual display"
[ -n "$password" ] || fail "the script did not print the device's password"
export DISPLAY=$display

# window TITLE SECONDS, gone TITLE SECONDS
source "$source_dir/scripts/lib/x11-windows.sh"

w=$(window "QB5 Firmware Upgrade" 60) || fail "no warning window"
xdotool windowfocus --sync "$w"
# Continue sits at 41,116 dialog units: about 62,189 pixels, 75 x 23.
xdotool mousemove --window "$w" 99 200 click 1
gone "QB5 Firmware Upgrade" 5 || true
w=$(window "QB5 Firmware Upgrade" 30) || fail "no address window"
xdotool windowfocus --sync "$w"
xdotool type --delay 20 "127.0.0.1"
xdotool key Return
w=$(window "Enter Password Information" 30) || fail "the device did not ask for its password"
xdotool windowfocus --sync "$w"
xdotool type --delay 20 "$password"
xdotool key Return
w=$(window "Confirm Upgrade to Ver. 5.2.1" 30) || fail "no confirm window (password refused?)"
xdotool windowfocus --sync "$w"
xdotool key Return
w=$(window "KIV@127.0.0.1 Upgrade Successful!" 120) || fail "no success window"
xdotool windowfocus --sync "$w"
xdotool key Return

for _ in $(seq 100); do kill -0 "$run_pid" 2>/dev/null || break; sleep 0.1; done
kill -0 "$run_pid" 2>/dev/null && fail "scripts/run did not end after the success window"
wait "$run_pid"
rc=$?
run_pid=""
[ "$rc" -eq 0 ] || fail "scripts/run ended with exit code $rc"
grep -q "^run: kiv-sim received the image and now reports: upgrade received [0-9]* bytes, version 5.2.1" \
  "$work/run.out" || fail "the script did not report the device's new version"
grep -q "^LastAddress=127.0.0.1$" "$work/config/Varnel/KivUpgrade.conf" ||
  fail "the device's address was not remembered"
grep -rq "$password" "$work/config" && fail "the password went into the settings"
echo "PASS: scripts/run upgrader ran an upgrade of kiv-sim on its own display and network"
