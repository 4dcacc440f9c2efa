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

# Waits (up to 10 s) until the condition holds.
wait_for() {
  for _ in $(seq 200); do
    if eval "$1"; then return 0; fi
    sleep 0.05
  done
  echo "timed out waiting for: $1" >&2
  return 1
}
