#!/usr/bin/env bash
# Checks the one naming scheme (.clang-tidy, readability-identifier-naming) over every source of
# the tree, using the compile commands of a configured build (build/test by default).
# Prints each name that breaks the scheme and fails if there is any.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/test}
jobs=${STATION_JOBS:-$(nproc)}
tidy=$(command -v run-clang-tidy-14 || command -v run-clang-tidy)
log=$(mktemp)
trap 'rm -f "$log"' EXIT
# The sources are ours; generated files (moc output) live in the build folder and are left out.
"$tidy" -p "$build" -j "$jobs" -quiet "^$PWD/(lib|app|tools|tests|bench)/" >"$log" 2>&1 || true
if grep -q "readability-identifier-naming" "$log"; then
  grep -E "(warning|error): .*readability-identifier-naming" "$log" | sed 's/\x1b\[[0-9;]*m//g' | sort -u
  echo "naming check: the names above break the scheme in .clang-tidy" >&2
  exit 1
fi
if grep -qE "error: |Error while processing" "$log"; then
  sed 's/\x1b\[[0-9;]*m//g' "$log" | grep -E "error: |Error while processing" | sort -u | head -20
  echo "naming check: clang-tidy could not read the sources above" >&2
  exit 1
fi
echo "naming check: clean"
