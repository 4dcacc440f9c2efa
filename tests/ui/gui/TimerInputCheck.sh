#!/usr/bin/env bash
# Clicks the button of the timer-and-input app and presses a key in it (real X input, xdotool, on
# an X server of its own: scripts/on-xvfb.sh) while one of its ticks waits, and checks that each is
# handled as soon as that tick is over: the line after the tick's "end N" is the input's, before
# the next tick begins, though the timer was due long before. A press whose tick ended while
# xdotool was still making it tells nothing: it is made again during a later tick. Every wait is
# for a line of the app's log, never for a length of time alone.
# Usage: TimerInputCheck.sh APP OUT_DIR timer|window-timer
set -euo pipefail
app=$1
out=$2
mode=$3
mkdir -p "$out"
log="$out/log.txt"
rm -f "$log" "$out"/*.png

source "$(dirname "$0")/../../grid/gui/CheckSupport.sh"
start_app "$app" "$log" "$mode"

fail() {
  echo "FAIL: $1; the app's log:" >&2
  cat "$log" >&2 || true
  screenshot "$out/failed.png"
  exit 1
}
has() { grep -qxF -- "$1" "$log" 2>/dev/null; }
count() { grep -c -- "$1" "$log" 2>/dev/null || true; }
# The line that follows LINE in the log (empty when none has come yet).
line_after() { grep -xF -A1 -- "$1" "$log" | sed -n 2p; }

win=$(wait_window '^Timer input check$')
take_focus "$win" || fail "the window $win never took the focus"
# The mouse rests on the button from now on.
xdo mousemove --window "$win" 150 55

# Presses (click or key) during a tick until one lands while a tick waits, and checks that it is
# handled right after that tick.
press_during_tick() {
  local what=$1 rounds=0 tick before
  while [ "$rounds" -lt 10 ]; do
    rounds=$((rounds + 1))
    # A tick that has begun and not ended.
    tick=$(count '^begin ')
    if [ "$tick" -eq 0 ] || has "end $tick"; then
      wait_for "has 'begin $((tick + 1))'" || fail "no tick began"
      tick=$((tick + 1))
    fi
    before=$(count "^$what after ")
    if [ "$what" = click ]; then xdo click 1; else xdo key k; fi
    local landed=1
    has "end $tick" && landed=0
    wait_for "[ \$(count '^$what after ') -gt $before ] || has 'begin $((tick + 2))'" || fail "the $what never came"
    [ "$(count "^$what after ")" -gt "$before" ] || fail "two ticks began after the $what, which waits still"
    if [ "$landed" -eq 1 ]; then
      [ "$(line_after "end $tick")" = "$what after $tick" ] ||
        fail "the $what made during tick $tick was not handled as soon as that tick was over"
      screenshot "$out/$what.png"
      return 0
    fi
  done
  fail "no $what landed while a tick waited in $rounds tries"
}

press_during_tick click
press_during_tick key
echo "PASS: a click and a key made while a tick waits are handled as soon as it is over ($mode)"
