#!/usr/bin/env bash
# Installs what is missing, builds the Release build and runs what is built against the bundled
# station simulator, in the folder run/ (its "SerialComm.txt", "BD.mdb" and the simulator's
# memory image live there).
#
# The station monitor's own windows are not built yet. Until they are, this runs what exists:
# the station simulator on COM9, the reference database "BD.mdb", one monitoring cycle of the
# serial link against the simulator (bench-link), and the sample window of the windows layer.
# Without a display (no DISPLAY or WAYLAND_DISPLAY) the window runs under Xvfb and a picture
# of it is saved to run/sample-form.png.
set -euo pipefail
cd "$(dirname "$0")/.."
top=$PWD
bash scripts/install-deps.sh
bash scripts/build.sh release
bin=$top/build/release
mkdir -p run
cd run

if [ ! -f BD.mdb ] && [ -f "$bin/data/BD.mdb" ]; then
  cp "$bin/data/BD.mdb" BD.mdb
  echo "Reference database: run/BD.mdb"
fi

sim=$bin/tools/station-sim/station-sim
"$sim" --com 9 --image station.img --control "$PWD/station-sim.ctl" > station-sim.log 2>&1 &
sim_pid=$!
trap 'kill "$sim_pid" 2>/dev/null || true; wait "$sim_pid" 2>/dev/null || true' EXIT
# The simulator prints its terminal on its first line once "SerialComm.txt" names it.
for _ in $(seq 100); do [ -s station-sim.log ] && break; sleep 0.1; done
echo "Station simulator: COM9 = $(head -n 1 station-sim.log) (control socket run/station-sim.ctl)"

if [ -x "$bin/bench/link/bench-link" ]; then
  echo "Monitoring cycle of the serial link against its own paced simulator:"
  "$bin/bench/link/bench-link" 2>&1 | tail -n 3 || true
fi

sample=$bin/lib/platform/ui/demo/ui-sample-form
if [ -x "$sample" ]; then
  if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
    echo "Sample window of the windows layer: close it to stop the simulator."
    "$sample"
  else
    xvfb-run -a -s "-screen 0 1280x1024x24" "$sample" --grab sample-form.png
    echo "No display: the sample window ran under Xvfb; its picture is run/sample-form.png"
  fi
fi
echo "The station monitor's main window is not built yet; the simulator stops now."
