#!/usr/bin/env bash
# KivUpgrade on a terminal with no display: --help and --version answer there
# and end with 0; with no option it says why it cannot start (exit code 1)
# instead of the window system's abort. No window system is reachable here.
#
# usage: ProgramCommandLine.sh <KivUpgrade>
set -uo pipefail
program=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

# check <name> <expected exit code> <expected stdout file> <expected stderr file> -- args...
check() {
  local name=$1 code=$2 out=$3 err=$4
  shift 5
  timeout 20 env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$program" "$@" \
    > "$work/out" 2> "$work/err"
  local rc=$?
  if [ "$rc" -ne "$code" ]; then
    echo "FAIL $name: exit code $rc, expected $code"; cat "$work/err"; failures=$((failures + 1))
  fi
  if ! diff -u "$out" "$work/out"; then echo "FAIL $name: stdout"; failures=$((failures + 1)); fi
  if ! diff -u "$err" "$work/err"; then echo "FAIL $name: stderr"; failures=$((failures + 1)); fi
}

: > "$work/empty"
printf 'KivUpgrade 2.0\ncarries QB5 firmware 5.2.1\n' > "$work/version"
cat > "$work/help" <<'TEXT'
Usage: KivUpgrade [--help] [--version] [Qt options such as -platform NAME]

Upgrades a Varnel KIV device with the firmware this program carries
(QB5 firmware 5.2.1).
It asks for the device's IP address, reads the device's identity over HTTP
(port 80; the administrator's password is asked for when the device wants
one, and kept in memory only), shows what it found and, once you click
"Upgrade", serves the image by TFTP from the first free UDP port from 69,
waits for the device to restart and checks the version it then reports.
Ports below 1024 need the cap_net_bind_service capability (cmake --install
grants it where it may); without it the image is served from a port the
system chooses, and the waiting window names it.

The last device address is remembered in ~/.config/Varnel/KivUpgrade.conf.

  --help     this text
  --version  the program's version and the firmware it carries
TEXT
cat > "$work/nodisplay" <<'TEXT'
KivUpgrade: there is no display to show its windows on (neither DISPLAY nor
WAYLAND_DISPLAY is set). Start it from a graphical session; on a server, use
the command-line upgrader kiv-upgrade instead.
TEXT

check help 0 "$work/help" "$work/empty" -- --help
check help-short 0 "$work/help" "$work/empty" -- -h
check version 0 "$work/version" "$work/empty" -- --version
check no-display 1 "$work/empty" "$work/nodisplay" --
check no-display-xcb 1 "$work/empty" "$work/nodisplay" -- -platform xcb

[ "$failures" -eq 0 ] || exit 1
echo "PASS: KivUpgrade answers --help, --version and a missing display on the terminal"
