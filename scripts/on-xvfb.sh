#!/usr/bin/env bash
# Runs a command on an X server of its own and ends the server with it; the command's exit code
# is the script's. Xvfb picks a free display itself and names it (-displayfd), so any number of
# runs may start at once: xvfb-run -a guesses a number first and races with the others.
# The command starts only once the server answers; every wait is bounded (XVFB_WAIT_SECONDS,
# 60 by default) and says what it waited for when it gives up.
# Usage: on-xvfb.sh [-s "SERVER ARGUMENTS"] COMMAND [ARGUMENTS...]
#   (default server arguments: -screen 0 1280x1024x24)
set -euo pipefail
server_args="-screen 0 1280x1024x24"
if [ "${1:-}" = "-s" ]; then
  server_args=$2
  shift 2
fi
if [ $# -eq 0 ]; then
  echo "usage: $0 [-s \"SERVER ARGUMENTS\"] COMMAND [ARGUMENTS...]" >&2
  exit 2
fi
wait_seconds=${XVFB_WAIT_SECONDS:-60}
dir=$(mktemp -d "${TMPDIR:-/tmp}/on-xvfb.XXXXXX")
server=
command=
stop_server() {
  if [ -n "$command" ]; then
    kill "$command" 2>/dev/null || true
    wait "$command" 2>/dev/null || true
  fi
  if [ -n "$server" ]; then
    kill "$server" 2>/dev/null || true
    wait "$server" 2>/dev/null || true
  fi
  rm -rf "$dir"
}
trap stop_server EXIT
trap 'exit 143' TERM
trap 'exit 130' INT

# -noreset: a server resets when its last client goes, and a client that comes meanwhile (the
# program starting just as a short xdotool call ends) finds no display.
: > "$dir/display"
# shellcheck disable=SC2086 # the server arguments are words
Xvfb -displayfd 3 $server_args -nolisten tcp -noreset 3>"$dir/display" 2>"$dir/server.log" &
server=$!

give_up() {
  echo "on-xvfb: gave up after ${wait_seconds} s waiting for $1; the server said:" >&2
  cat "$dir/server.log" >&2 || true
  exit 1
}
deadline=$((SECONDS + wait_seconds))
until lines=$(wc -l < "$dir/display") && [ "${lines:-0}" -ge 1 ]; do
  kill -0 "$server" 2>/dev/null || give_up "Xvfb to name its display (it ended)"
  [ "$SECONDS" -lt "$deadline" ] || give_up "Xvfb to name its display"
  sleep 0.05
done
DISPLAY=:$(head -n 1 "$dir/display")
export DISPLAY
# Named is not yet answering: a client that comes too early on a busy machine finds no display.
if command -v xdotool >/dev/null; then
  until timeout 10 xdotool getdisplaygeometry >/dev/null 2>&1; do
    kill -0 "$server" 2>/dev/null || give_up "the X server $DISPLAY to answer (it ended)"
    [ "$SECONDS" -lt "$deadline" ] || give_up "the X server $DISPLAY to answer"
    sleep 0.05
  done
fi
# In the background, so that a TERM (a test's time limit) ends the command and the server at once.
"$@" &
command=$!
status=0
wait "$command" || status=$?
command=
exit "$status"
