#!/usr/bin/env bash
# The README's run command: installs what is missing, makes the Release build and runs the
# station monitor against the bundled station simulator in the folder run/.
#
# run/ is the program's data folder, as on a service computer: "BD.mdb" (copied from the build
# when missing), "Config.txt" (its Port set to the simulator's COM number, every other key of an
# existing file kept; a new file also gets Pas=0, so no access code is asked), "SerialComm.txt"
# (written by the simulator: COM9 is its pseudo-terminal) and the simulator's memory image
# station.img and request log requests.log. The simulator answers at the real line speed and
# stops when the program ends.
#
# Without a display (no DISPLAY or WAYLAND_DISPLAY) the program runs under Xvfb: once its main
# window shows live values a picture of it is saved to run/station-monitor.png and the program
# is closed.
set -euo pipefail
cd "$(dirname "$0")/.."
top=$PWD
bash scripts/install-deps.sh
bash scripts/build.sh release
bin=$top/build/release
monitor=$bin/app/station-monitor
sim=$bin/tools/station-sim/station-sim
com=9
if [ ! -x "$monitor" ]; then
  echo "The build made no $monitor" >&2
  exit 1
fi
mkdir -p run
cd run

if [ ! -f BD.mdb ]; then
  cp "$bin/data/BD.mdb" BD.mdb
  echo "Reference database: run/BD.mdb"
fi

# Sets Port in section [Options] of Config.txt and keeps every other line (lines end in CR LF,
# as the program writes them).
set_port() {
  if [ ! -f Config.txt ]; then
    printf '[Options]\r\nPort=%s\r\nPas=0\r\n' "$1" > Config.txt
    return
  fi
  awk -v port="$1" '
    { line = $0; sub(/\r$/, "", line) }
    line ~ /^\[/ {
      if (inOptions && !done) { printf "Port=%s\r\n", port; done = 1 }
      inOptions = (tolower(line) == "[options]")
    }
    inOptions && tolower(line) ~ /^port[ \t]*=/ {
      if (!done) { printf "Port=%s\r\n", port; done = 1 }
      next
    }
    { printf "%s\r\n", line }
    END {
      if (!done) {
        if (!inOptions) printf "[Options]\r\n"
        printf "Port=%s\r\n", port
      }
    }' Config.txt > Config.txt.new
  mv Config.txt.new Config.txt
}
set_port "$com"

rm -f station-sim.out
"$sim" --com "$com" --paced --image station.img --log requests.log --control "$PWD/station-sim.ctl" \
  > station-sim.out 2> station-sim.log &
sim_pid=$!
monitor_pid=
stop_all() {
  if [ -n "$monitor_pid" ]; then kill "$monitor_pid" 2>/dev/null || true; fi
  kill "$sim_pid" 2>/dev/null || true
  wait "$sim_pid" 2>/dev/null || true
}
trap stop_all EXIT
# The simulator prints its terminal once "SerialComm.txt" names it.
for _ in $(seq 100); do
  [ -s station-sim.out ] && break
  kill -0 "$sim_pid" 2>/dev/null || { cat station-sim.log >&2; exit 1; }
  sleep 0.1
done
echo "Station simulator: COM$com = $(head -n 1 station-sim.out) (requests in run/requests.log," \
  "control socket run/station-sim.ctl)"

if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  echo "Station monitor: close its main window to stop the simulator."
  "$monitor" || echo "The station monitor ended with exit code $?"
  exit 0
fi

# No display: the program on Xvfb, a picture once it polls, then the program is closed.
headless() {
  local monitor=$1 out=$2
  "$monitor" 2> station-monitor.log &
  local pid=$!
  trap 'kill "$pid" 2>/dev/null || true' EXIT
  # The access-code box comes only when Config.txt asks for a code: the level-0 code is typed.
  local win= code typed=
  for _ in $(seq 600); do
    kill -0 "$pid" 2>/dev/null || { echo "The station monitor ended early:" >&2; cat station-monitor.log >&2; return 1; }
    if [ -z "$typed" ] && prompt=$(timeout 10 xdotool search --onlyvisible --name '^Ввод пароля$' 2>/dev/null | head -n 1) &&
      [ -n "$prompt" ]; then
      code=$(tr -d '\r' < Config.txt | sed -n 's/^[Ll][Ee][Vv]0[ \t]*=[ \t]*//p' | head -n 1)
      timeout 10 xdotool type --window "$prompt" "${code:-dwam}"
      timeout 10 xdotool key --window "$prompt" Return
      typed=1
    fi
    win=$(timeout 10 xdotool search --onlyvisible --name '^Мониторинг' 2>/dev/null | head -n 1) && [ -n "$win" ] && break
    sleep 0.1
  done
  if [ -z "$win" ]; then
    echo "Gave up after 60 s waiting for the main window (a window titled Мониторинг...):" >&2
    cat station-monitor.log >&2
    return 1
  fi
  # Live values: ten ticks of the monitoring cycle after the start-up reads.
  local start
  start=$(grep -c 'read-eeprom' requests.log || true)
  local ticks=
  for _ in $(seq 600); do
    [ "$(grep -c 'read-eeprom' requests.log || true)" -ge $((start + 10)) ] && ticks=1 && break
    sleep 0.1
  done
  if [ -z "$ticks" ]; then
    echo "Gave up after 60 s waiting for ten monitoring ticks (the picture shows what there is)" >&2
  fi
  timeout 10 xdotool windowraise "$win" 2>/dev/null || true
  timeout 30 import -window root "$out"
  kill "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
}
# The X server is one of its own (scripts/on-xvfb.sh); the function goes along as text.
bash "$top/scripts/on-xvfb.sh" -s "-screen 0 1280x1024x24" bash -c "$(declare -f headless); headless \"\$0\" \"\$1\"" \
  "$monitor" "$PWD/station-monitor.png"
echo "No display: the station monitor ran under Xvfb; its picture is run/station-monitor.png"
