#!/usr/bin/env bash
# Clicks, double clicks and triple clicks every kind of control with xdotool (real X input, on an X
# server of its own: scripts/on-xvfb.sh) where the desktop hands the mouse to the widget under it,
# and checks how many OnClick and OnDblClick each reports. Then double clicks an entry of each
# drop-down list lying over a grid: the first click picks the entry and closes the list, and the
# second press, which lands on the grid, is no double click of the grid's. Last, each kind of grid
# on a form just shown, that nothing pressed before: its current cell double clicked at once; and
# a cell of another row clicked, which makes it current, then after a pause longer than the
# double-click time double clicked. The first press on the current cell may open a cell editor
# over it, where the second press lands: the editor's own clicks are no clicks of the grid's.
# After each gesture the mark panel is clicked; the app logs it once all input before it is
# handled, so the check waits for the mark and reads what came before it.
# Usage: ClickTableCheck.sh APP OUT_DIR
set -euo pipefail
app=$1
out=$2
mkdir -p "$out"
log=$out/log
rm -f "$out"/log "$out"/points "$out"/interval "$out"/open-* "$out"/entry-* "$out"/fresh-* "$out"/cell-* "$out"/*.png

# control             one click  double click  triple click   (OnClick/OnDblClick)
# Push buttons and check boxes take no double clicks: each press is a click; a radio button takes
# the double click and each press checks it again, a click. The data grid reports no OnClick.
table="
TEdit                 1/0        1/1           2/1
TMaskEdit             1/0        1/1           2/1
TMemo                 1/0        1/1           2/1
TComboBox             1/0        1/1           2/1
TListBox              1/0        1/1           2/1
TTreeView             1/0        1/1           2/1
TPanel                1/0        1/1           2/1
TGroupBox             1/0        1/1           2/1
TStaticText           1/0        1/1           2/1
TLabel                1/0        1/1           2/1
TPaintBox             1/0        1/1           2/1
TImage                1/0        1/1           2/1
TButton               1/0        2/0           3/0
TBitBtn               1/0        2/0           3/0
TSpeedButton          1/0        2/0           3/0
TCheckBox             1/0        2/0           3/0
TRadioButton          1/0        2/1           3/1
TStatusBar            1/0        1/1           2/1
TDBEditEh             1/0        1/1           2/1
TDBEditEh-wrap        1/0        1/1           2/1
TDBDateTimeEditEh     1/0        1/1           2/1
TDBNumberEditEh       1/0        1/1           2/1
TDBComboBoxEh         1/0        1/1           2/1
TDBLookupComboboxEh   1/0        1/1           2/1
TDrawGridEh           1/0        1/1           2/1
TVAZideRu             0/0        0/1           0/1
form                  1/0        1/1           2/1
"
# drop-down list   the grid beneath it
dropdowns="
date               drawgrid
combo              datagrid
dbcombo            datagrid
lookuplist         datagrid
lookupedit         datagrid
"

# grid on a fresh form   double click   click, pause, double click   (OnClick/OnDblClick)
# The drawn grid edits with goEditing only; the data grid reports a click where a press moves its
# current column; the lookup grid edits nothing and reports a click where it picks a row;
# detailsign is the sign of a row, which opens the row's detail panel.
fresh="
drawgrid               1/1            2/1
drawgrid-editing       1/1            2/1
datagrid               0/1            1/1
lookupgrid             1/1            1/1
detailsign             0/1            0/1
"

source "$(dirname "$0")/CheckSupport.sh"
start_app "$app" "$out"

failures=0
fail() {
  echo "FAIL: $1" >&2
  failures=$((failures + 1))
}
give_up() {
  echo "FAIL: $1; the app's log:" >&2
  cat "$log" >&2 || true
  screenshot "$out/failed.png"
  exit 1
}

wait_for '[ -s "$out/points" ]' || give_up "the app wrote no points"
win=$(wait_window '^Click table$') || give_up "no window"
take_focus "$win" || give_up "the window never took the focus"

point() { grep "^$1 " "$out/points" | cut -d' ' -f2,3; }
read -r mark_x mark_y <<<"$(point mark)"
marks=0

# The lines the app logged between the last two marks.
segment() { awk -v n="$marks" '/^mark$/ { k++; next } k == n - 1' "$log"; }

# Clicks X Y REPEAT times, then the mark, and waits until the app has handled both.
press_at() {
  xdo mousemove "$1" "$2" click --repeat "$3" --delay 80 1 mousemove "$mark_x" "$mark_y" click 1
  marks=$((marks + 1))
  wait_for "[ \$(grep -cx mark '$log') -ge $marks ]" || give_up "the mark after a press at $1 $2 never came"
}

while read -r name one two three; do
  [ -n "$name" ] || continue
  read -r x y <<<"$(point "$name")"
  [ -n "$x" ] || give_up "no point for $name"
  repeat=0
  for want in "$one" "$two" "$three"; do
    repeat=$((repeat + 1))
    press_at "$x" "$y" "$repeat"
    got="$(segment | grep -cx "$name click" || true)/$(segment | grep -cx "$name dbl" || true)"
    [ "$got" = "$want" ] || fail "$name after $repeat press(es): OnClick/OnDblClick $got, expected $want"
    others=$(segment | grep -v "^$name " || true)
    [ -z "$others" ] || fail "$name after $repeat press(es): other controls reported: $others"
  done
done <<<"$table"

while read -r name grid; do
  [ -n "$name" ] || continue
  touch "$out/open-$name"
  wait_for "[ -s '$out/entry-$name' ]" || give_up "the $name list never showed"
  read -r x y <"$out/entry-$name"
  screenshot "$out/$name.png"
  press_at "$x" "$y" 2
  segment | grep -qx "$name change" || fail "double clicking an entry of the $name list picked nothing"
  if segment | grep -qx "$grid dbl"; then fail "the second press over the $name list was a double click of $grid"; fi
done <<<"$dropdowns"

# The pause between a click and a double click of their own: longer than the double-click time.
wait_for '[ -s "$out/interval" ]' || give_up "the app wrote no double-click time"
pause=$(awk '{ printf "%.2f", $1 / 1000 + 0.5 }' "$out/interval")
main_mark="$mark_x $mark_y"

# Shows a fresh form with a grid of the kind; sets x y (its current cell), x2 y2 (a cell of
# another row) and the mark to the form's own.
fresh_form() {
  touch "$out/fresh-$1"
  wait_for "[ -s '$out/cell-$1' ]" || give_up "the fresh form of $1 never showed"
  read -r x y x2 y2 mark_x mark_y <"$out/cell-$1"
  rm -f "$out/cell-$1"
  local id
  id=$(wait_window "^Fresh $1\$") || give_up "no window for the fresh $1"
  take_focus "$id" || give_up "the fresh $1 never took the focus"
}

# OnClick and OnDblClick of the control named since the last mark but one: "CLICKS DBLCLICKS".
counts() { echo "$(segment | grep -cx "$1 click" || true) $(segment | grep -cx "$1 dbl" || true)"; }

while read -r name dbl click_then_dbl; do
  [ -n "$name" ] || continue
  fresh_form "$name"
  press_at "$x" "$y" 2
  read -r c d <<<"$(counts "$name")"
  [ "$c/$d" = "$dbl" ] || fail "$name on a fresh form, double click: OnClick/OnDblClick $c/$d, expected $dbl"

  fresh_form "$name"
  press_at "$x2" "$y2" 1
  read -r c1 d1 <<<"$(counts "$name")"
  sleep "$pause"
  press_at "$x2" "$y2" 2
  read -r c d <<<"$(counts "$name")"
  got="$((c1 + c))/$((d1 + d))"
  [ "$got" = "$click_then_dbl" ] ||
    fail "$name on a fresh form, click, pause, double click: OnClick/OnDblClick $got, expected $click_then_dbl"
done <<<"$fresh"
read -r mark_x mark_y <<<"$main_mark"

if [ "$failures" -gt 0 ]; then
  echo "the app's log:" >&2
  cat "$log" >&2
  screenshot "$out/failed.png"
  exit 1
fi
echo "PASS: every control counts its clicks as the desktop delivers them; a double click on a list entry stays the list's; a grid takes its first double click"
