# What the grid's xdotool checks share (sourced, not run): the check app started on the X
# server, ended with the script, and bounded waits that say what they waited for when they give
# up. Each check runs on an X server of its own (scripts/on-xvfb.sh).

# The bound of every wait, in seconds. A check waits for what the app reports, never for a
# length of time; the bound only ends a check whose app will never report it, and is far beyond
# what a busy machine running sanitizer builds takes.
GUI_WAIT_SECONDS=${GUI_WAIT_SECONDS:-120}

pid=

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

# Whether the app has ended; says so (with its exit code) when it has. A wait for something the
# app would report gives up at once then, instead of at its bound.
app_ended() {
  [ -n "$pid" ] || return 1
  kill -0 "$pid" 2>/dev/null && return 1
  local code=0
  wait "$pid" 2>/dev/null || code=$?
  echo "the app ended (exit code $code)" >&2
  return 0
}

# Waits until the condition (shell code) holds; fails after GUI_WAIT_SECONDS or once the app has
# ended without it holding.
wait_for() {
  local deadline=$((SECONDS + GUI_WAIT_SECONDS))
  until eval "$1"; do
    if [ "$SECONDS" -ge "$deadline" ]; then
      echo "FAIL: gave up after ${GUI_WAIT_SECONDS} s waiting for: $1" >&2
      return 1
    fi
    if app_ended; then
      eval "$1" && return 0
      echo "FAIL: the app ended while the check waited for: $1" >&2
      return 1
    fi
    sleep 0.05
  done
}

# xdotool with a bound: a call that talks to a server that no longer answers never returns.
xdo() {
  local code=0
  timeout "$GUI_WAIT_SECONDS" xdotool "$@" || code=$?
  if [ "$code" -eq 124 ]; then
    echo "FAIL: gave up after ${GUI_WAIT_SECONDS} s waiting for: xdotool $*" >&2
  fi
  return "$code"
}

# Waits until a visible window whose title matches the regular expression is mapped and prints
# its id. xdotool's own "search --sync" waits without a bound.
wait_window() {
  local deadline=$((SECONDS + GUI_WAIT_SECONDS)) id
  while :; do
    id=$(timeout 10 xdotool search --onlyvisible --name "$1" 2>/dev/null | head -n 1) || true
    if [ -n "$id" ]; then
      echo "$id"
      return 0
    fi
    if [ "$SECONDS" -ge "$deadline" ]; then
      echo "FAIL: gave up after ${GUI_WAIT_SECONDS} s waiting for a window titled $1" >&2
      return 1
    fi
    if app_ended; then
      echo "FAIL: the app ended while the check waited for a window titled $1" >&2
      return 1
    fi
    sleep 0.1
  done
}

# Gives the window the focus; fails after GUI_WAIT_SECONDS or once the app has ended. With no
# window manager the server can refuse the focus for a moment (BadMatch): it is asked again.
take_focus() {
  local deadline=$((SECONDS + GUI_WAIT_SECONDS))
  until timeout 10 xdotool windowfocus --sync "$1" 2>/dev/null; do
    [ "$SECONDS" -lt "$deadline" ] || return 1
    app_ended && return 1
    sleep 0.05
  done
}

# A picture of the whole screen, for a person looking at the run; a picture that cannot be taken
# fails nothing.
screenshot() {
  timeout 30 import -window root "$1" || true
}
