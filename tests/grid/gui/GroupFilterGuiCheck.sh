#!/usr/bin/env bash
# A grid grouped by Station and filtered by Kind through its filter row, under Xvfb and driven
# by xdotool: a click closes the East group, "=Voltage" typed into the Kind filter cell and Enter
# leave only the Voltage rows in their groups (East still closed; filtered.png), the arrow keys
# close, open and move along the group rows, a click on a sign closes South, and the emptied
# filter brings every row back with the groups as the user left them (cleared.png). Then, with the
# filter in the titles, the same through the list of the group panel's button.
# Usage (on an X server, scripts/on-xvfb.sh): GroupFilterGuiCheck.sh APP OUTDIR
set -euo pipefail
app=$1
out=${2:-$(mktemp -d)}
mkdir -p "$out"
rm -f "$out/ask" "$out/state" "$out/state.tmp" "$out/done" "$out"/*.png
source "$(dirname "$0")/CheckSupport.sh"
start_app "$app" "$out"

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
    if app_ended; then
      echo "FAIL: the app ended while the check waited for it to report: $1" >&2
      return 1
    fi
    sleep 0.05
  done
  echo "FAIL: gave up after ${GUI_WAIT_SECONDS} s waiting for the app to report: $1" >&2
  [ -s "$out/state" ] && cat "$out/state" >&2
  return 1
}
# Waits until the app has ended (it ends once it finds the done file): the next run shares its
# files.
wait_ended() {
  local deadline=$((SECONDS + GUI_WAIT_SECONDS))
  while kill -0 "$pid" 2>/dev/null; do
    if [ "$SECONDS" -ge "$deadline" ]; then
      echo "FAIL: gave up after ${GUI_WAIT_SECONDS} s waiting for the app to end" >&2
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
xdo mousemove "$x" "$y" click 1
step wait_state "ROWS [East:2-] [North:3] 1 2 4 [South:2] 3 5 [West:1] 8"

# The Kind filter cell: a click edits it, the typed condition applies with Enter.
read -r x y <<<"$(point KINDCELL)"
xdo mousemove "$x" "$y" click 1
step wait_state "EDITING 1"
xdo type --delay 30 "=Voltage"
step wait_state "EDITTEXT =Voltage"
xdo key Return
step wait_state "ROWS [East:1-] [North:2] 1 4 [South:1] 3"
step wait_state "FILTER =Voltage"
screenshot "$out/filtered.png"

# Down leaves the filter row for the first group row; the arrows work on the group rows.
xdo key Down
step wait_state "EDITING 0"
step wait_state "CURRENT 0"
xdo key Down
step wait_state "CURRENT 1"
xdo key Left
step wait_state "ROWS [East:1-] [North:2-] [South:1] 3"
xdo key Right
step wait_state "ROWS [East:1-] [North:2] 1 4 [South:1] 3"
xdo key Down
step wait_state "CURRENT 2"
# A click on South's sign closes it while filtered.
read -r x y <<<"$(sign South)"
xdo mousemove "$x" "$y" click 1
step wait_state "ROWS [East:1-] [North:2] 1 4 [South:1-]"

# The emptied filter brings the rows back; the groups stay as the user left them.
read -r x y <<<"$(point KINDCELL)"
xdo mousemove "$x" "$y" click 1
step wait_state "EDITING 1"
xdo key ctrl+a BackSpace
step wait_state "EDITTEXT "
xdo key Return
step wait_state "ROWS [East:2-] [North:3] 1 2 4 [South:2-] [West:1] 8"
step wait_state "FILTER "
screenshot "$out/cleared.png"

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
xdo mousemove "$bx" "$by" click 1
step wait_state "LISTOPEN 1"
step wait_state "LISTTOP 0"
screenshot "$out/panel.png"
read -r x y <<<"$(grep '^ITEM ' "$out/state" | head -1 | cut -d' ' -f2,3)"
xdo mousemove "$x" "$y" click 5
step wait_state "LISTTOP 1"
step wait_state "ROWS [East:2] 6 7 [North:3] 1 2 4 [South:2] 3 5 [West:1] 8"
xdo mousemove "$bx" "$by" click 1
step wait_state "LISTOPEN 0"
xdo mousemove "$bx" "$by" click 1
step wait_state "LISTOPEN 1"
for _ in 1 2 3 4 5 6; do xdo click 5; done
step wait_state "LISTOPEN 1"
read -r x y <<<"$(grep ' North$' "$out/state" | grep '^ITEM ' | cut -d' ' -f2,3)"
xdo mousemove "$x" "$y" click 1
step wait_state "STATIONFILTER ='North'"
step wait_state "LISTOPEN 0"
xdo mousemove "$bx" "$by" click 1
step wait_state "LISTOPEN 1"
for _ in 1 2 3 4 5 6; do xdo click 4; done
step wait_state "LISTTOP 0"
read -r x y <<<"$(grep '^ITEM ' "$out/state" | grep -F '(Применить фильтр)' | cut -d' ' -f2,3)"
xdo mousemove "$x" "$y" click 1
step wait_state "ROWS [North:3] 1 2 4"
screenshot "$out/panel-applied.png"

touch "$out/done"
step wait_ended
trap - EXIT
exit $fail
