#!/usr/bin/env bash
# Drives the in-cell editor check app with real key presses (xdotool) on an X server (run it
# under xvfb-run): moves through the row-panel grid with Tab and the arrows, types and posts a
# value, chooses from the pick list, picks a date from the calendar and a number from the
# calculator, and checks the field values the app reports. Screenshots of each step go to
# OUT_DIR. Every wait is for a state the app reports, never for a length of time alone.
# Usage: EditorKeysCheck.sh APP OUT_DIR
set -euo pipefail
app=$1
out=$2
mkdir -p "$out"
state="$out/state.txt"
rm -f "$state" "$out"/*.png

"$app" "$state" &
pid=$!
trap 'kill "$pid" 2>/dev/null || true' EXIT

step=0
shot() {
  step=$((step + 1))
  import -window root "$out/$(printf '%02d' "$step")-$1.png" || true
}

# The bound of every wait, in seconds: only a check whose app will never report what it waits
# for meets it, however busy the machine.
GUI_WAIT_SECONDS=${GUI_WAIT_SECONDS:-120}

# Waits until the app reports LINE (a whole line of its state file).
wait_for() {
  local deadline=$((SECONDS + GUI_WAIT_SECONDS))
  until grep -qxF -- "$1" "$state" 2>/dev/null; do
    if [ "$SECONDS" -ge "$deadline" ]; then
      echo "FAIL: the app never reported '$1'; it reports:" >&2
      cat "$state" >&2 || true
      shot "failed"
      exit 1
    fi
    sleep 0.05
  done
}

# The window is found once it is mapped; with no window manager the server can still refuse
# the focus for a moment (BadMatch), so it is asked again until it holds.
win=$(xdotool search --sync --onlyvisible --name '^Editor keys check$' | head -n 1)
focused=0
deadline=$((SECONDS + GUI_WAIT_SECONDS))
while [ "$SECONDS" -lt "$deadline" ]; do
  if xdotool windowfocus --sync "$win" 2>/dev/null; then
    focused=1
    break
  fi
  sleep 0.05
done
if [ "$focused" -ne 1 ]; then
  echo "FAIL: the check window never took the focus" >&2
  exit 1
fi
# The X server's focus is not yet the program's: keys go to the grid only once the window is
# active there and the grid holds the focus.
wait_for "Keys=grid"
wait_for "Col=Name"
wait_for "Records=1"
shot start

# A value typed over the first cell and posted with Enter.
xdotool type --delay 30 "North7"
wait_for "Editing=1"
shot typed
xdotool key Return
wait_for "Name=North7"

# Tab to the pick-list line; F2 shows the editor, Alt+Down opens the list, Down moves to the next entry, Enter
# takes it and Enter again writes it into the record. "Popup=open" means the popup is on the
# screen: a key sent while it is only asked for would not reach it.
xdotool key Tab
wait_for "Col=Kind"
xdotool key F2
wait_for "Editing=1"
xdotool key alt+Down
wait_for "Popup=open"
xdotool key Down
shot picklist
xdotool key Return
wait_for "Popup=none"
xdotool key Return
wait_for "Kind=Cathode"

# The calendar: the next day.
xdotool key Tab
wait_for "Col=Day"
xdotool key F2
wait_for "Editing=1"
xdotool key alt+Down
wait_for "Popup=open"
xdotool key Right
shot calendar
xdotool key Return
wait_for "Popup=none"
xdotool key Return
wait_for "Day=2024-03-11"

# The calculator: 2.5 * 4, "=" with the first Enter, taken with the second.
xdotool key Tab
wait_for "Col=Amount"
xdotool key F2
wait_for "Editing=1"
xdotool key alt+Down
wait_for "Popup=open"
xdotool type --delay 30 "*4"
xdotool key Return
shot calculator
xdotool key Return
wait_for "Popup=none"
xdotool key Return
wait_for "Amount=10"

# Back with Shift+Tab, then the arrows: Left and Right step through the cells, Up and Down move
# between records, and Down on the only record never appends one (the grid may not append).
xdotool key shift+Tab
wait_for "Col=Day"
xdotool key Left
wait_for "Col=Kind"
xdotool key Right Right
wait_for "Col=Amount"
xdotool key Down Down Up
shot arrows
xdotool key Left
wait_for "Col=Day"
wait_for "Records=1"
wait_for "Name=North7"
wait_for "Kind=Cathode"
wait_for "Day=2024-03-11"
wait_for "Amount=10"
echo "editor keys: all steps passed"
