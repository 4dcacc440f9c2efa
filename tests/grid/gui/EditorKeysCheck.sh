#!/usr/bin/env bash
# Drives the in-cell editor check app with real key presses (xdotool) on an X server of its
# own (scripts/on-xvfb.sh): moves through the row-panel grid with Tab and the arrows, types and
# posts a value, chooses from the pick list, picks a date from the calendar and a number from the
# calculator, and checks the field values the app reports. Screenshots of each step go to
# OUT_DIR. Every wait is for a state the app reports, never for a length of time alone.
# Usage: EditorKeysCheck.sh APP OUT_DIR
set -euo pipefail
app=$1
out=$2
mkdir -p "$out"
state="$out/state.txt"
rm -f "$state" "$out"/*.png

source "$(dirname "$0")/CheckSupport.sh"
start_app "$app" "$state"

step=0
shot() {
  step=$((step + 1))
  screenshot "$out/$(printf '%02d' "$step")-$1.png"
}

# Waits until the app reports LINE (a whole line of its state file).
wait_for() {
  local deadline=$((SECONDS + GUI_WAIT_SECONDS)) why=
  until grep -qxF -- "$1" "$state" 2>/dev/null; do
    if [ "$SECONDS" -ge "$deadline" ]; then
      why="gave up after ${GUI_WAIT_SECONDS} s"
    elif app_ended; then
      grep -qxF -- "$1" "$state" 2>/dev/null && return 0
      why="the app ended"
    fi
    if [ -n "$why" ]; then
      echo "FAIL: $why waiting for the app to report '$1'; it reports:" >&2
      cat "$state" >&2 || true
      shot "failed"
      exit 1
    fi
    sleep 0.05
  done
}

# The window is found once it is mapped; with no window manager the server can still refuse
# the focus for a moment (BadMatch), so it is asked again until it holds.
win=$(wait_window '^Editor keys check$')
focused=0
deadline=$((SECONDS + GUI_WAIT_SECONDS))
while [ "$SECONDS" -lt "$deadline" ]; do
  if timeout 10 xdotool windowfocus --sync "$win" 2>/dev/null; then
    focused=1
    break
  fi
  app_ended && break
  sleep 0.05
done
if [ "$focused" -ne 1 ]; then
  echo "FAIL: gave up waiting for the check window $win to take the focus" >&2
  exit 1
fi
# The X server's focus is not yet the program's: keys go to the grid only once the window is
# active there and the grid holds the focus.
wait_for "Keys=grid"
wait_for "Col=Name"
wait_for "Records=1"
shot start

# A value typed over the first cell and posted with Enter.
xdo type --delay 30 "North7"
wait_for "Editing=1"
shot typed
xdo key Return
wait_for "Name=North7"

# Tab to the pick-list line; F2 shows the editor, Alt+Down opens the list, Down moves to the next entry, Enter
# takes it and Enter again writes it into the record. "Popup=open" means the popup is on the
# screen: a key sent while it is only asked for would not reach it.
xdo key Tab
wait_for "Col=Kind"
xdo key F2
wait_for "Editing=1"
xdo key alt+Down
wait_for "Popup=open"
xdo key Down
shot picklist
xdo key Return
wait_for "Popup=none"
xdo key Return
wait_for "Kind=Cathode"

# The calendar: the next day.
xdo key Tab
wait_for "Col=Day"
xdo key F2
wait_for "Editing=1"
xdo key alt+Down
wait_for "Popup=open"
xdo key Right
shot calendar
xdo key Return
wait_for "Popup=none"
xdo key Return
wait_for "Day=2024-03-11"

# The calculator: 2.5 * 4, "=" with the first Enter, taken with the second.
xdo key Tab
wait_for "Col=Amount"
xdo key F2
wait_for "Editing=1"
xdo key alt+Down
wait_for "Popup=open"
xdo type --delay 30 "*4"
xdo key Return
shot calculator
xdo key Return
wait_for "Popup=none"
xdo key Return
wait_for "Amount=10"

# Back with Shift+Tab, then the arrows: Left and Right step through the cells, Up and Down move
# between records, and Down on the only record never appends one (the grid may not append).
xdo key shift+Tab
wait_for "Col=Day"
xdo key Left
wait_for "Col=Kind"
xdo key Right Right
wait_for "Col=Amount"
xdo key Down Down Up
shot arrows
xdo key Left
wait_for "Col=Day"
wait_for "Records=1"
wait_for "Name=North7"
wait_for "Kind=Cathode"
wait_for "Day=2024-03-11"
wait_for "Amount=10"
echo "editor keys: all steps passed"
