# Waiting for top-level windows on an X display (xdotool), for the scripts that
# drive the programs as a person would. Source it; DISPLAY names the display.
#
# window TITLE SECONDS: prints the id of a mapped window with exactly this
#   title once there is one; fails after SECONDS.
# gone TITLE SECONDS: returns once no mapped window has this title; fails
#   after SECONDS.
# With window_owner_pid set, window fails at once when that process has ended
# (no window of it can come any more). Each look at the display is bounded in
# time: an X server that stops answering cannot stall the caller.

window_owner_pid=${window_owner_pid:-}

window() {
  local id
  for _ in $(seq $(($2 * 20))); do
    if [ -n "$window_owner_pid" ] && ! kill -0 "$window_owner_pid" 2>/dev/null; then
      echo "window: process $window_owner_pid has ended before \"$1\" showed" >&2
      return 1
    fi
    id=$(timeout 5 xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -n1) || true
    [ -n "$id" ] && { echo "$id"; return 0; }
    sleep 0.05
  done
  return 1
}

gone() {
  for _ in $(seq $(($2 * 20))); do
    # xdotool says 1 when no window matches; a look that timed out says 124.
    local status=0
    timeout 5 xdotool search --onlyvisible --name "^$1\$" >/dev/null 2>&1 || status=$?
    [ "$status" -eq 1 ] && return 0
    sleep 0.05
  done
  return 1
}
