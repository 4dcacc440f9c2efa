#!/usr/bin/env bash
# Installs what is missing, checks the include order (seconds, before the build), builds the
# sanitizer build (warnings are errors, benchmarks compiled), checks the naming scheme over the
# tree and runs every test (fuzz targets included), ending with CTest's summary. Extra arguments
# go to ctest (for example: -L system, -R Variant).
# --stress (first argument): the tests run while the machine is kept busy (scripts/stress.sh:
# one spinning process per core, STATION_STRESS_FACTOR=2 for two), to show that no test depends
# on the machine's load.
set -euo pipefail
cd "$(dirname "$0")/.."
stress=()
if [ "${1:-}" = "--stress" ]; then
  stress=(bash "$PWD/scripts/stress.sh")
  shift
fi
bash scripts/install-deps.sh
bash scripts/check-includes.sh
bash scripts/build.sh test
bash scripts/check-naming.sh build/test
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
cd build/test
"${stress[@]}" ctest --output-on-failure -j "${STATION_JOBS:-$(nproc)}" "$@"
