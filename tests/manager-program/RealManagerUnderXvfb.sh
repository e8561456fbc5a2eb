#!/usr/bin/env bash
# The real VarnelManager under Xvfb, driven with the mouse and the keyboard
# (xdotool) as a person would:
#  - SIGTERM, SIGINT and SIGHUP end it as its close box does: the position of
#    a moved icon and an edited address are written; a dialog left open is
#    cancelled first;
#  - a second manager started in the same folder says which process holds the
#    folder and exits; once the holder is killed, the folder is free again;
#  - temporary files of saves that were killed are gone after a start.
#
# usage: RealManagerUnderXvfb.sh <VarnelManager>
# Exit code 77 (skipped) when a tool is missing.
set -uo pipefail

for tool in Xvfb xdotool xprop ps; do
  command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed"; exit 77; }
done
manager=$(realpath "$1")

work=$(mktemp -d /tmp/varnel-xvfb-XXXXXX)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill -KILL "$pid" 2>/dev/null; done
  for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null; done
  rm -rf "$work"
}
trap cleanup EXIT
fail() {
  echo "FAIL: $*"
  for out in "$work"/*.out; do [ -f "$out" ] && { echo "== $(basename "$out")"; tail -n 20 "$out"; }; done
  exit 1
}

Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3> "$work/display" 2> "$work/xvfb.err" &
pids+=($!)
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
[ -s "$work/display" ] || fail "Xvfb did not start"
export DISPLAY=":$(head -n1 "$work/display")"
# The test suite runs with the offscreen platform; this program must reach Xvfb.
export QT_QPA_PLATFORM=xcb

# window TITLE SECONDS, gone TITLE SECONDS
source "$(dirname "$0")/../../scripts/lib/x11-windows.sh"
# Starts the manager in folder $1 with its output in $work/$2.out; sets started.
start_manager() {
  (cd "$1" && exec "$manager") > "$work/$2.out" 2>&1 &
  started=$!
  pids+=($started)
}
running() {
  local state
  state=$(ps -o stat= -p "$1" 2>/dev/null)
  [ -n "$state" ] && [[ $state != Z* ]]
}
# Waits at most $2 s for process $1 to end; sets status to its exit status.
ended() {
  for _ in $(seq $(( $2 * 10 ))); do
    if ! running "$1"; then wait "$1"; status=$?; return 0; fi
    sleep 0.1
  done
  return 1
}
# Whether file $1 holds exactly the bytes $2.
holds() {
  local actual
  actual=$(cat "$1" 2>/dev/null; echo .)
  [ "${actual%.}" = "$2" ]
}
# The id of a process that has ended.
ended_pid() {
  sh -c 'exit 0' &
  local pid=$!
  wait "$pid"
  echo "$pid"
}

# The window has no window manager around it, so window coordinates are
# stable: the first configuration icon at the top left of its panel is under
# (128, 63), the first device icon under (520, 63).
config_icon=(128 63)
device_icon=(520 63)

# Moves the configuration icon by (100, 80) in Moving mode.
move_configuration() {
  local id=$1
  xdotool mousemove --window "$id" "${config_icon[0]}" "${config_icon[1]}"; sleep 0.2
  xdotool mousedown 1; sleep 0.1
  xdotool mousemove --window "$id" $(( config_icon[0] + 50 )) $(( config_icon[1] + 40 )); sleep 0.1
  xdotool mousemove --window "$id" $(( config_icon[0] + 100 )) $(( config_icon[1] + 80 )); sleep 0.1
  xdotool mouseup 1; sleep 0.2
}
# Opens Edit Details of the device and types an address; gives the dialog.
type_address() {
  local id=$1 dialog menu
  xdotool mousemove --window "$id" "${device_icon[0]}" "${device_icon[1]}" click 3
  # The popup menu is the program's other visible window (it has a class but
  # no name); its one item, "Edit Details", is at its top.
  for _ in $(seq 200); do
    menu=$(xdotool search --onlyvisible --class VarnelManager 2>/dev/null | grep -vx "$id" | head -n1)
    [ -n "$menu" ] && break
    sleep 0.1
  done
  [ -n "$menu" ] || return 1
  xdotool mousemove --window "$menu" 30 12 click 1
  dialog=$(window "Device Details" 20) || return 1
  xdotool windowfocus --sync "$dialog"
  xdotool key Tab ctrl+a; xdotool type "$2"; sleep 0.2
  echo "$dialog"
}

# One run per signal: $1 the signal, $2 "confirm" (the address edit is
# confirmed before the signal) or "open" (the dialog is still open).
signal_case() {
  local signal=$1 dialog_state=$2 folder="$work/$1" id dialog gone_pid
  mkdir "$folder"
  printf 'A=1\r\n' > "$folder/a.Configuration"
  printf '[Device]\r\nIP=127.0.0.1:9\r\n' > "$folder/d.Device"
  gone_pid=$(ended_pid)
  printf 'Device=1\r\nA=' > "$folder/a.Configuration.tmp-$gone_pid-0"
  printf '[Loc' > "$folder/VarnelConfig.Ini.tmp-$gone_pid-3"
  start_manager "$folder" "$signal"
  local pid=$started
  id=$(window "Varnel Manager Ver 2.0" 30) || fail "$signal: the window never showed"
  [ -e "$folder/a.Configuration.tmp-$gone_pid-0" ] && fail "$signal: a killed save's temporary is still there"
  [ -e "$folder/VarnelConfig.Ini.tmp-$gone_pid-3" ] && fail "$signal: a killed save's temporary is still there"

  move_configuration "$id"
  dialog=$(type_address "$id" "127.0.0.2:8080") || fail "$signal: Edit Details never showed"
  if [ "$dialog_state" = confirm ]; then
    xdotool key Return
    gone "Device Details" 20 || fail "$signal: the dialog stayed open"
  fi
  kill "-$signal" "$pid"
  ended "$pid" 30 || fail "$signal: the manager did not end"
  [ "$status" -eq 0 ] || fail "$signal: exit status $status"

  holds "$folder/a.Configuration.Ini" $'[Location]\r\nX=100\r\nY=80\r\n' ||
    fail "$signal: the position file holds: $(cat "$folder/a.Configuration.Ini")"
  local address=127.0.0.2:8080
  [ "$dialog_state" = open ] && address=127.0.0.1:9
  holds "$folder/d.Device" $'[Device]\r\nIP='"$address"$'\r\n' ||
    fail "$signal: the device file holds: $(cat "$folder/d.Device")"
  echo "ok: $signal ($dialog_state) ended the manager as its close box does"
}

signal_case TERM confirm
signal_case INT confirm
signal_case HUP open

# Two managers on one folder.
folder="$work/shared"
mkdir "$folder"
printf 'A=1\r\n' > "$folder/a.Configuration"
start_manager "$folder" first
first=$started
window "Varnel Manager Ver 2.0" 30 >/dev/null || fail "the first manager's window never showed"
start_manager "$folder" second
second=$started
box=$(window "VarnelManager" 30) || fail "the second manager showed no box"
grep -q "is in use by VarnelManager (process $first)" "$work/second.out" || fail "the second manager did not name the holder"
xdotool windowfocus --sync "$box"
xdotool key Return
ended "$second" 30 || fail "the second manager did not end"
[ "$status" -eq 1 ] || fail "the second manager ended with status $status"
xdotool search --onlyvisible --name "^Varnel Manager Ver 2.0\$" | grep -q . || fail "no manager window left"
running "$first" || fail "the first manager ended too"
echo "ok: a second manager on the folder named the holder and exited"

kill -KILL "$first"
ended "$first" 30 || fail "the first manager did not end on SIGKILL"
start_manager "$folder" third
third=$started
window "Varnel Manager Ver 2.0" 30 >/dev/null || fail "after the holder was killed, the folder stayed locked"
grep -q "in use" "$work/third.out" && fail "the third manager found the folder in use"
kill -TERM "$third"
ended "$third" 30 || fail "the third manager did not end"
echo "ok: a killed holder left the folder free"

# A desktop launch: --default-folder makes the folder in the user's data
# directory and works there; the window carries the program's icon.
export XDG_DATA_HOME="$work/xdg"
(cd / && exec "$manager" --default-folder) > "$work/desktop.out" 2>&1 &
desktop=$!
pids+=($desktop)
id=$(window "Varnel Manager Ver 2.0" 30) || fail "a desktop launch showed no window"
[ -e "$work/xdg/varnel/.varnel.lock" ] || fail "a desktop launch did not work in $work/xdg/varnel"
# The window manager's icon property may follow the window's mapping.
has_icon() { xprop -id "$id" _NET_WM_ICON 2>/dev/null | grep -q 'Icon (64 x 64)'; }
for _ in $(seq 50); do has_icon && break; sleep 0.1; done
has_icon || fail "the window has no 64 x 64 icon"
kill -TERM "$desktop"
ended "$desktop" 30 || fail "the desktop launch did not end"
echo "ok: a desktop launch works in the default folder, with the window icon"
