#!/usr/bin/env bash
# Runs a command while the machine is kept busy: one spinning process per core, times
# STATION_STRESS_FACTOR (1 by default; 2 for twice as many). The spinning processes are ended
# when the command ends, however it ends; the command's exit code is the script's.
# Usage: scripts/stress.sh COMMAND [ARGS...]   e.g. scripts/stress.sh ctest -L app --repeat until-fail:3
set -euo pipefail
[ $# -gt 0 ] || { echo "usage: $0 COMMAND [ARGS...]" >&2; exit 2; }
factor=${STATION_STRESS_FACTOR:-1}
[[ $factor =~ ^[1-9][0-9]*$ ]] || { echo "STATION_STRESS_FACTOR must be a whole number from 1 on" >&2; exit 2; }
count=$(( $(nproc) * factor ))
busy=()
command_pid=
stop_busy() {
  [ ${#busy[@]} -eq 0 ] && return
  kill "${busy[@]}" 2>/dev/null || true
  wait "${busy[@]}" 2>/dev/null || true
  busy=()
}
# A signal ends the command too (it runs in the background so that the script can take the
# signal at once instead of after the command).
stop_all() {
  [ -n "$command_pid" ] && kill "$command_pid" 2>/dev/null || true
  stop_busy
}
trap stop_busy EXIT
trap 'stop_all; exit 130' INT
trap 'stop_all; exit 143' TERM
for _ in $(seq "$count"); do
  ( trap - EXIT INT TERM; while :; do :; done ) &
  busy+=($!)
done
echo "stress: $count busy processes on $(nproc) cores" >&2
status=0
"$@" &
command_pid=$!
wait "$command_pid" || status=$?
command_pid=
stop_busy
exit "$status"
