#!/usr/bin/env bash
# Checks the one naming scheme (.clang-tidy, readability-identifier-naming) and the size limits of
# functions (readability-function-size, readability-function-cognitive-complexity) over every
# source of the tree and every header they include, using the compile commands of a configured
# build (build/test by default). Prints each name that breaks the scheme and each function over a
# limit, and fails if there is any, or if clang-tidy cannot read a source. The sources of a target
# are checked up to 32 at a time so that the headers they share are read once per group
# (scripts/naming-check.py says how); STATION_NAMING_GROUP=1 checks each source on its own.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/test}
jobs=${STATION_JOBS:-$(nproc)}
tidy=$(command -v clang-tidy-14 || command -v clang-tidy)
exec python3 scripts/naming-check.py --source "$PWD" --build "$build" --tidy "$tidy" --jobs "$jobs" \
  --group-size "${STATION_NAMING_GROUP:-32}"
