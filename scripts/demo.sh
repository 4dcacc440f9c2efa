#!/usr/bin/env bash
# Installs what is missing, builds the Release build and runs the program against the bundled
# station simulator in the folder run/ (its "Config.txt", "SerialComm.txt", "BD.mdb" live there).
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
fi

sim_pid=""
if [ -x "$bin/tools/station-sim/station-sim" ]; then
  "$bin/tools/station-sim/station-sim" --com 9 --image station.img > station-sim.log 2>&1 &
  sim_pid=$!
  trap '[ -n "$sim_pid" ] && kill "$sim_pid" 2>/dev/null || true' EXIT
  # The simulator prints its port on its first line once "SerialComm.txt" is written.
  for _ in $(seq 50); do [ -s station-sim.log ] && break; sleep 0.1; done
  echo "Station simulator on $(head -n 1 station-sim.log) (COM9)"
fi

if [ -x "$bin/app/station-monitor" ]; then
  "$bin/app/station-monitor"
else
  echo "The program itself is not built yet; what exists so far:"
  ls "$bin"/tools/station-sim/station-sim "$bin"/data/BD.mdb 2>/dev/null || true
  if [ -n "$sim_pid" ]; then
    echo "The simulator runs until you press Enter."
    read -r _
  fi
fi
