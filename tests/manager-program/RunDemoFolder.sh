#!/usr/bin/env bash
# scripts/run's demo folder: made on the first run; a later run leaves an
# entry the user renamed or deleted as it is, and points the device files of
# the last run at the simulator's new address. Without a display the script
# says which virtual display it uses and how to watch it. The manager is a
# stand-in that shows what it was given; kiv-sim is the real one.
#
# usage: RunDemoFolder.sh <repository> <kiv-sim>
set -uo pipefail
repository=$(realpath "$1")
sim=$(realpath "$2")
command -v Xvfb >/dev/null || { echo "SKIP: Xvfb is not installed"; exit 77; }
work=$(mktemp -d /tmp/varnel-run-XXXXXX)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; cat "$work/out"; failures=$((failures + 1)); }

cat > "$work/manager" <<'STANDIN'
#!/bin/sh
echo "manager: $*"
echo "display: ${DISPLAY:-none}"
STANDIN
chmod +x "$work/manager"
demo="$work/demo"

run() {
  timeout 60 env -u DISPLAY -u WAYLAND_DISPLAY KIV_MANAGER_PROGRAM="$work/manager" KIV_SIM_PROGRAM="$sim" \
    KIV_RUN_DEMO="$demo" "$repository/scripts/run" > "$work/out" 2>&1
  status=$?
}
address() { sed -n 's/^run: kiv-sim (a KIV-800) answers at http:\/\/\(.*\)\/admin\/advanced$/\1/p' "$work/out"; }

run
[ "$status" -eq 0 ] || fail "first run: exit status $status"
first=$(address)
grep -qx "manager: --folder $demo" "$work/out" || fail "first run: the manager was not given the demo folder"
[ "$(cat "$demo/Demo KIV.Device")" = $'[Device]\r\nIP='"$first"$'\r' ] || fail "first run: Demo KIV.Device: $(cat "$demo/Demo KIV.Device")"
[ -e "$demo/Spare.Configuration" ] || fail "first run: no Spare configuration"
display=$(sed -n 's/^display: //p' "$work/out")
grep -qx "run: VarnelManager runs on the virtual display $display (Xvfb): nothing of it shows on your screen." "$work/out" ||
  fail "first run: the virtual display $display was not named"
grep -q "^run: or take a picture of it: import -display $display -window root shot.png\$" "$work/out" ||
  fail "first run: no way to watch the display"

# The user renames the device, deletes the configuration and adds a device of
# their own that points elsewhere.
mv "$demo/Demo KIV.Device" "$demo/Lab.Device"
mv "$demo/Demo KIV.Device.Ini" "$demo/Lab.Device.Ini"
rm "$demo/Spare.Configuration" "$demo/Spare.Configuration.Ini"
printf '[Device]\r\nIP=127.0.0.9:8080\r\n' > "$demo/Other.Device"
run
[ "$status" -eq 0 ] || fail "second run: exit status $status"
second=$(address)
[ -e "$demo/Demo KIV.Device" ] && fail "second run: the renamed device came back"
[ -e "$demo/Spare.Configuration" ] && fail "second run: the deleted configuration came back"
[ "$(cat "$demo/Lab.Device")" = $'[Device]\r\nIP='"$second"$'\r' ] || fail "second run: Lab.Device: $(cat "$demo/Lab.Device")"
[ "$(cat "$demo/Other.Device")" = $'[Device]\r\nIP=127.0.0.9:8080\r' ] || fail "second run: Other.Device was changed"

[ "$failures" -eq 0 ] || exit 1
echo "ok: the demo folder is made once and kept as the user left it"
