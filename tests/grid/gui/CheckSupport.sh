# What the grid's xdotool checks share (sourced, not run): the check app started on the X
# server, ended with the script, and the wait for a condition.

# Starts the app with its arguments in the background (its process id in pid); it is killed
# when the script ends.
start_app() {
  export QT_QPA_PLATFORM=xcb
  # The X libraries keep a few blocks to the end of the process; only the grid's results count.
  export ASAN_OPTIONS=detect_leaks=0
  "$@" &
  pid=$!
  trap 'kill $pid 2>/dev/null || true' EXIT
}

# The bound of every wait, in seconds. A check waits for what the app reports, never for a
# length of time; the bound only ends a check whose app will never report it, and is far beyond
# what a busy machine running sanitizer builds takes.
GUI_WAIT_SECONDS=${GUI_WAIT_SECONDS:-120}

# Waits until the condition holds; fails after GUI_WAIT_SECONDS.
wait_for() {
  local deadline=$((SECONDS + GUI_WAIT_SECONDS))
  until eval "$1"; do
    if [ "$SECONDS" -ge "$deadline" ]; then
      echo "timed out waiting for: $1" >&2
      return 1
    fi
    sleep 0.05
  done
}
