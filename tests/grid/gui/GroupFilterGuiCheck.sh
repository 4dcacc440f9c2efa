#!/usr/bin/env bash
# A grid grouped by Station and filtered by Kind through its filter row, under Xvfb and driven
# by xdotool: a click closes the East group, "=Voltage" typed into the Kind filter cell and Enter
# leave only the Voltage rows in their groups (East still closed; filtered.png), the arrow keys
# close, open and move along the group rows, a click on a sign closes South, and the emptied
# filter brings every row back with the groups as the user left them (cleared.png). Then, with the
# filter in the titles, the same through the list of the group panel's button.
# Usage (inside xvfb-run): GroupFilterGuiCheck.sh APP OUTDIR
set -euo pipefail
app=$1
out=${2:-$(mktemp -d)}
mkdir -p "$out"
rm -f "$out/ask" "$out/state" "$out/state.tmp" "$out/done" "$out"/*.png
export QT_QPA_PLATFORM=xcb
export ASAN_OPTIONS=detect_leaks=0
"$app" "$out" &
pid=$!
trap 'kill $pid 2>/dev/null || true' EXIT

# The bound of every wait, in seconds: only a check whose app will never report what it waits
# for meets it, however busy the machine.
GUI_WAIT_SECONDS=${GUI_WAIT_SECONDS:-120}

# Asks the app for its state until the given line is in it. An answer still on its way when the
# next question goes out is read all the same: the app answers every question it sees.
wait_state() {
  local deadline=$((SECONDS + GUI_WAIT_SECONDS))
  while [ "$SECONDS" -lt "$deadline" ]; do
    rm -f "$out/state"
    touch "$out/ask"
    for _ in $(seq 20); do
      [ -s "$out/state" ] && break
      sleep 0.05
    done
    if [ -s "$out/state" ] && grep -qxF "$1" "$out/state"; then return 0; fi
    sleep 0.05
  done
  echo "FAIL: never saw: $1" >&2
  [ -s "$out/state" ] && cat "$out/state" >&2
  return 1
}
# Waits until the app has ended (it ends once it finds the done file): the next run shares its
# files.
wait_ended() {
  local deadline=$((SECONDS + GUI_WAIT_SECONDS))
  while kill -0 "$pid" 2>/dev/null; do
    if [ "$SECONDS" -ge "$deadline" ]; then
      echo "FAIL: the app did not end" >&2
      return 1
    fi
    sleep 0.05
  done
}
point() { grep "^$1 " "$out/state" | head -1 | cut -d' ' -f2-; }
sign() { grep "^SIGN $1 " "$out/state" | cut -d' ' -f3-; }

fail=0
step() { "$@" || fail=1; }

wait_state "ROWS [East:2] 6 7 [North:3] 1 2 4 [South:2] 3 5 [West:1] 8"
# A click on East's sign closes it before anything is filtered.
read -r x y <<<"$(sign East)"
xdotool mousemove "$x" "$y" click 1
step wait_state "ROWS [East:2-] [North:3] 1 2 4 [South:2] 3 5 [West:1] 8"

# The Kind filter cell: a click edits it, the typed condition applies with Enter.
read -r x y <<<"$(point KINDCELL)"
xdotool mousemove "$x" "$y" click 1
step wait_state "EDITING 1"
xdotool type --delay 30 "=Voltage"
step wait_state "EDITTEXT =Voltage"
xdotool key Return
step wait_state "ROWS [East:1-] [North:2] 1 4 [South:1] 3"
step wait_state "FILTER =Voltage"
import -window root "$out/filtered.png" || true

# Down leaves the filter row for the first group row; the arrows work on the group rows.
xdotool key Down
step wait_state "EDITING 0"
step wait_state "CURRENT 0"
xdotool key Down
step wait_state "CURRENT 1"
xdotool key Left
step wait_state "ROWS [East:1-] [North:2-] [South:1] 3"
xdotool key Right
step wait_state "ROWS [East:1-] [North:2] 1 4 [South:1] 3"
xdotool key Down
step wait_state "CURRENT 2"
# A click on South's sign closes it while filtered.
read -r x y <<<"$(sign South)"
xdotool mousemove "$x" "$y" click 1
step wait_state "ROWS [East:1-] [North:2] 1 4 [South:1-]"

# The emptied filter brings the rows back; the groups stay as the user left them.
read -r x y <<<"$(point KINDCELL)"
xdotool mousemove "$x" "$y" click 1
step wait_state "EDITING 1"
xdotool key ctrl+a BackSpace
step wait_state "EDITTEXT "
xdotool key Return
step wait_state "ROWS [East:2-] [North:3] 1 2 4 [South:2-] [West:1] 8"
step wait_state "FILTER "
import -window root "$out/cleared.png" || true

touch "$out/done"
step wait_ended

# The filter in the titles: the group panel's button opens the Station list under it (panel.png),
# the wheel scrolls the open list, a second press on the button closes it, and a value chosen and
# applied from it leaves only its group.
rm -f "$out/ask" "$out/state" "$out/done"
"$app" "$out" titles &
pid=$!
wait_state "LISTOPEN 0"
read -r bx by <<<"$(point LEVELBUTTON)"
xdotool mousemove "$bx" "$by" click 1
step wait_state "LISTOPEN 1"
step wait_state "LISTTOP 0"
import -window root "$out/panel.png" || true
read -r x y <<<"$(grep '^ITEM ' "$out/state" | head -1 | cut -d' ' -f2,3)"
xdotool mousemove "$x" "$y" click 5
step wait_state "LISTTOP 1"
step wait_state "ROWS [East:2] 6 7 [North:3] 1 2 4 [South:2] 3 5 [West:1] 8"
xdotool mousemove "$bx" "$by" click 1
step wait_state "LISTOPEN 0"
xdotool mousemove "$bx" "$by" click 1
step wait_state "LISTOPEN 1"
for _ in 1 2 3 4 5 6; do xdotool click 5; done
step wait_state "LISTOPEN 1"
read -r x y <<<"$(grep ' North$' "$out/state" | grep '^ITEM ' | cut -d' ' -f2,3)"
xdotool mousemove "$x" "$y" click 1
step wait_state "STATIONFILTER ='North'"
step wait_state "LISTOPEN 0"
xdotool mousemove "$bx" "$by" click 1
step wait_state "LISTOPEN 1"
for _ in 1 2 3 4 5 6; do xdotool click 4; done
step wait_state "LISTTOP 0"
read -r x y <<<"$(grep '^ITEM ' "$out/state" | grep -F '(Применить фильтр)' | cut -d' ' -f2,3)"
xdotool mousemove "$x" "$y" click 1
step wait_state "ROWS [North:3] 1 2 4"
import -window root "$out/panel-applied.png" || true

touch "$out/done"
step wait_ended
trap - EXIT
exit $fail
