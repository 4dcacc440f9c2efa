#!/usr/bin/env bash
# Compiles the sources of the library, the program, the tools and the benchmarks for syntax alone
# without the precompiled header, with the compile commands of a built build (build/test by
# default), so that a source that uses a header it does not include fails here as it would in the
# Release build (--all checks the test sources too, which the test build already compiles without
# the header; scripts/syntax-check.py says how). Prints the errors of each such source and fails if
# there is any. Not part of scripts/test.sh: the Release build shows the same.
set -euo pipefail
cd "$(dirname "$0")/.."
all=()
if [ "${1:-}" = "--all" ]; then
  all=(--all)
  shift
fi
build=${1:-build/test}
exec python3 scripts/syntax-check.py --source "$PWD" --build "$build" --jobs "${STATION_JOBS:-$(nproc)}" "${all[@]}"
