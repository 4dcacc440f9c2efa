#!/usr/bin/env bash
# The grid's filter row under Xvfb, driven by xdotool: a click on the Name filter cell's button
# drops its list down, clicks on the check boxes of "Boris" and "O'Brien" check both and keep the
# list open (list.png), Escape closes the list and Enter applies "in ('Boris','O''Brien')"
# (filtered.png).
# Usage (on an X server, scripts/on-xvfb.sh): FilterGuiCheck.sh APP OUTDIR
set -euo pipefail
app=$1
out=${2:-$(mktemp -d)}
mkdir -p "$out"
points=$out/points
done=$out/done
rm -f "$points" "$done" "$out/where" "$out/items" "$out"/*.png
source "$(dirname "$0")/CheckSupport.sh"
start_app "$app" "$points" "$done"
wait_for '[ -s "$points" ]'
read -r _ cx cy < <(grep '^CELL' "$points")
read -r _ bx by < <(grep '^BUTTON' "$points")

# The button of the Name filter cell drops the list down.
xdo mousemove "$bx" "$by" click 1
touch "$out/where"
wait_for '[ -s "$out/items" ]'
read -r _ x1 y1 < <(grep -F "Boris" "$out/items")
read -r _ x2 y2 < <(grep -F "O'Brien" "$out/items")
xdo mousemove "$x1" "$y1" click 1
sleep 0.3
xdo mousemove "$x2" "$y2" click 1
sleep 0.3
screenshot "$out/list.png"
xdo key Escape
sleep 0.2
xdo key Return
sleep 0.3
screenshot "$out/filtered.png"
touch "$done"
wait_for '[ -s "$done" ] && grep -q IDS "$done"'
first=$(cat "$done")
echo "$first"
fail=0
grep -qxF "FILTER in ('Boris','O''Brien')" "$done" || { echo "FAIL: checked values" >&2; fail=1; }
grep -qx "IDS 2,3,6,7" "$done" || { echo "FAIL: filtered records" >&2; fail=1; }
wait_for '! kill -0 $pid 2>/dev/null'
trap - EXIT
exit $fail
