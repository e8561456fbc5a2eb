#!/usr/bin/env bash
# VarnelManager's command line, started as a user would from a terminal
# without any display: --help and --version answer there; a start without a
# display, or on a display that does not answer, says so instead of the
# toolkit's abort; a folder that cannot be used is named with the reason;
# --default-folder makes the default folder.
#
# usage: CommandLine.sh <VarnelManager>
set -uo pipefail
manager=$(realpath "$1")
work=$(mktemp -d /tmp/varnel-cli-XXXXXX)
chmod 755 "$work"
cleanup() { rm -rf "$work"; }
trap cleanup EXIT
failures=0
fail() {
  echo "FAIL: $*"
  echo "== stdout"; cat "$work/out"
  echo "== stderr"; cat "$work/err"
  failures=$((failures + 1))
}

# Runs the manager with no display at all; sets status.
run() {
  (cd "$work" && timeout 20 env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$@") > "$work/out" 2> "$work/err"
  status=$?
}

run "$manager" --help
[ "$status" -eq 0 ] || fail "--help: exit status $status"
head -n1 "$work/out" | grep -qx 'Usage: VarnelManager \[--folder DIR | --default-folder\]' || fail "--help: no usage line"
grep -q -- '--default-folder' "$work/out" || fail "--help: --default-folder not explained"
[ -s "$work/err" ] && fail "--help: said something on stderr"

run "$manager" --version
[ "$status" -eq 0 ] || fail "--version: exit status $status"
[ "$(cat "$work/out")" = "VarnelManager 2.0" ] || fail "--version: $(cat "$work/out")"

run "$manager"
[ "$status" -eq 1 ] || fail "no display: exit status $status"
head -n1 "$work/err" | grep -qx 'VarnelManager: cannot open its window: there is no display (neither DISPLAY nor WAYLAND_DISPLAY is set).' ||
  fail "no display: no plain message"

# A display that does not exist: the toolkit's own fatal error becomes ours,
# without an abort (status 134).
(cd "$work" && timeout 20 env -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM DISPLAY=:5999 "$manager") > "$work/out" 2> "$work/err"
status=$?
[ "$status" -eq 1 ] || fail "dead display: exit status $status"
grep -qx 'VarnelManager: cannot open its window on the display :5999: the window system does not answer.' "$work/err" ||
  fail "dead display: no plain message"

run "$manager" --folder
[ "$status" -eq 2 ] || fail "--folder without a folder: exit status $status"
grep -qx 'VarnelManager: --folder needs a folder; VarnelManager --help lists the options.' "$work/err" ||
  fail "--folder without a folder: no message"

run "$manager" --folder "$work/missing"
grep -qx "VarnelManager: Cannot work in the folder \"$work/missing\": No such file or directory" "$work/err" ||
  fail "missing folder: not named with the reason"
[ -e "$work/missing" ] && fail "--folder made a folder that was not there"

# A folder this user may not write: as root, the test runs the manager as nobody.
mkdir "$work/locked"
chmod 555 "$work/locked"
as_user=()
[ "$(id -u)" -eq 0 ] && as_user=(setpriv --reuid=65534 --regid=65534 --clear-groups)
run "${as_user[@]}" "$manager" --folder "$work/locked"
grep -qx "VarnelManager: Cannot write to the folder \"$work/locked\": Permission denied" "$work/err" ||
  fail "unwritable folder: not named with the reason"

# A read-only file system, in a mount namespace of the test's own.
if unshare -rm true 2>/dev/null; then
  mkdir "$work/ro"
  (cd "$work" && timeout 20 env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM \
    unshare -rm sh -c 'mount -t tmpfs -o ro tmpfs "$1" && exec "$2" --folder "$1"' sh "$work/ro" "$manager") \
    > "$work/out" 2> "$work/err"
  grep -qx "VarnelManager: Cannot write to the folder \"$work/ro\": Read-only file system" "$work/err" ||
    fail "read-only folder: not named with the reason"
else
  echo "note: no user namespaces here; the read-only case is left out"
fi

# The default folder is made on first use, in the user's data directory.
(cd "$work" && timeout 20 env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM XDG_DATA_HOME="$work/data" \
  "$manager" --default-folder) > "$work/out" 2> "$work/err"
[ -d "$work/data/varnel" ] || fail "--default-folder did not make $work/data/varnel"
(cd "$work" && timeout 20 env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM -u XDG_DATA_HOME HOME="$work/home" \
  "$manager" --default-folder) > "$work/out" 2> "$work/err"
[ -d "$work/home/.local/share/varnel" ] || fail "--default-folder did not make ~/.local/share/varnel"

[ "$failures" -eq 0 ] || exit 1
echo "ok: the command line answers without a display"
