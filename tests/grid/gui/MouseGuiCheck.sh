#!/usr/bin/env bash
# The data grid's mouse under Xvfb, driven by xdotool: two title clicks sort the table down,
# a drag over the indicator selects four records, dragging the Id title's edge widens the
# column by 30 pixels and three wheel notches scroll the view three rows. A screenshot of the
# window is left in the output folder (shot.png, and selected.png right after the drag) for a
# look by eye.
# Usage (on an X server, scripts/on-xvfb.sh): MouseGuiCheck.sh APP OUTDIR
set -euo pipefail
app=$1
out=${2:-$(mktemp -d)}
mkdir -p "$out"
points=$out/points
done=$out/done
rm -f "$points" "$done" "$out/shot.png" "$out/selected.png"
source "$(dirname "$0")/CheckSupport.sh"
start_app "$app" "$points" "$done"
wait_for '[ -s "$points" ]'
read -r _ tx ty < <(grep '^TITLE' "$points")
read -r _ ex ey < <(grep '^EDGE' "$points")
read -r _ r1x r1y < <(grep '^ROW1' "$points")
read -r _ r4x r4y < <(grep '^ROW4' "$points")
read -r _ dx dy < <(grep '^DATA' "$points")

# Two separate clicks (not a double click): none -> down -> up, the table sorted by Id down.
xdo mousemove "$tx" "$ty" click --repeat 2 --delay 700 1
# A drag over the indicator from the first row to the fourth.
xdo mousemove "$r1x" "$r1y" mousedown 1 mousemove "$r1x" $((r1y + 10)) mousemove "$r4x" "$r4y" mouseup 1
# The four marked records, before the wheel scrolls three of them out of view.
screenshot "$out/selected.png"
# The Id title's right edge pulled 30 pixels to the right.
xdo mousemove "$ex" "$ey" mousedown 1 mousemove $((ex + 10)) "$ey" mousemove $((ex + 30)) "$ey" mouseup 1
# Three notches of the wheel over the data.
xdo mousemove "$dx" "$dy" click --repeat 3 --delay 100 5
screenshot "$out/shot.png"
touch "$done"
wait_for '! kill -0 $pid 2>/dev/null'
trap - EXIT
cat "$done"
fail=0
check() {
  local got
  got=$(grep "^$1 " "$done" | cut -d' ' -f2)
  if [ "$got" != "$2" ]; then
    echo "FAIL: $1 is $got, expected $2" >&2
    fail=1
  fi
}
check FIRST 60
check SELECTED 4
check WIDTH 120
check TOP 4
exit $fail
