#!/usr/bin/env bash
# Compiles the test sources for syntax alone without the precompiled header, with the compile
# commands of a built build (build/test by default), so that a source that uses a header it does
# not include fails here (the Release build compiles the other sources without it; --all checks
# them too; scripts/syntax-check.py says how). Prints the errors of each such source and fails if
# there is any.
set -euo pipefail
cd "$(dirname "$0")/.."
all=()
if [ "${1:-}" = "--all" ]; then
  all=(--all)
  shift
fi
build=${1:-build/test}
exec python3 scripts/syntax-check.py --source "$PWD" --build "$build" --jobs "${STATION_JOBS:-$(nproc)}" "${all[@]}"
