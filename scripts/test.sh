#!/usr/bin/env bash
# Installs what is missing, checks the include order (before the build), builds the
# sanitizer build (warnings are errors, benchmarks compiled; the test sources without the
# precompiled header, so each compiles on its own includes), checks the naming scheme over the
# tree, and runs every test (fuzz targets included), ending with CTest's summary and the checks'
# verdict.
# Extra arguments go to ctest (for example: -L system, -R Variant).
# --stress (before the ctest arguments): the tests run while the machine is kept busy (scripts/stress.sh:
# one spinning process per core, STATION_STRESS_FACTOR=2 for two), to show that no test depends
# on the machine's load.
# --release (before the ctest arguments, with or without --stress): the same on an optimised build
# with the tests and without the sanitizers (build/release-tests); the source checks, which do not
# depend on the build's flavour, run only in the default run.
# Each stage reports its wall time and the CPU time of its processes.
set -euo pipefail
cd "$(dirname "$0")/.."
top=$PWD
stress=()
flavour=test
while [ $# -gt 0 ]; do
  case "$1" in
    --stress) stress=(bash "$PWD/scripts/stress.sh"); shift ;;
    --release) flavour=release-tests; shift ;;
    *) break ;;
  esac
done

stage_times=$(mktemp)
checks_log=$(mktemp)
checks=
stop_checks() {
  if [ -n "$checks" ]; then kill -- "-$checks" 2>/dev/null || true; fi
  rm -f "$stage_times" "$checks_log"
}
trap stop_checks EXIT
# The user and system seconds of this shell's finished child processes, into cpu_now. "times" must
# run in this shell, not in a command substitution: a subshell has no finished children of its own.
cpu_now=0
children_cpu() {
  times > "$stage_times"
  cpu_now=$(tail -n 1 "$stage_times" | awk '{ s = 0; for (i = 1; i <= 2; i++) { split($i, p, /[ms]/); s += p[1] * 60 + p[2] } printf "%d\n", s }')
}
stage() {
  local name=$1 start=$SECONDS cpu
  shift
  children_cpu
  cpu=$cpu_now
  "$@"
  children_cpu
  echo "== stage $name: $((SECONDS - start)) s wall, $((cpu_now - cpu)) s CPU"
}
# The check that only reads the sources and the build: the naming scheme and size limits
# (clang-tidy).
source_checks() {
  local status=0 start=$SECONDS
  bash "$top/scripts/check-naming.sh" "$top/build/test" || status=1
  echo "== stage source checks (beside the tests): $((SECONDS - start)) s wall"
  return "$status"
}

stage deps bash scripts/install-deps.sh
stage includes bash scripts/check-includes.sh
stage build bash scripts/build.sh "$flavour"
if [ "$flavour" = release-tests ]; then
  stage tests bash -c 'cd build/release-tests && "$@"' ctest "${stress[@]}" ctest --output-on-failure \
    -j "${STATION_JOBS:-$(nproc)}" "$@"
  exit 0
fi
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
# The source checks run beside the tests, at a lower priority: much of the tests' time is spent
# waiting (programs talking to the station simulator at the line's speed, X servers, the GUI
# checks' steps), which the checks fill; the tests wait for events with generous bounds, never on
# the machine's speed, so the extra load only stretches them.
start=$SECONDS
# A session of their own, so that an interrupted run ends them all.
setsid nice -n 10 bash -c "$(declare -f source_checks); top=$(printf '%q' "$top"); source_checks" > "$checks_log" 2>&1 &
checks=$!
test_status=0
children_cpu
cpu=$cpu_now
(cd build/test && "${stress[@]}" ctest --output-on-failure -j "${STATION_JOBS:-$(nproc)}" "$@") || test_status=$?
children_cpu
echo "== stage tests: $((SECONDS - start)) s wall, $((cpu_now - cpu)) s CPU"
checks_status=0
wait "$checks" || checks_status=$?
checks=
cat "$checks_log"
children_cpu
echo "== stage tests and source checks: $((SECONDS - start)) s wall, $cpu_now s CPU for the whole run"
if [ "$checks_status" -ne 0 ]; then
  echo "The source checks failed (above)." >&2
fi
[ "$test_status" -eq 0 ] && [ "$checks_status" -eq 0 ]
