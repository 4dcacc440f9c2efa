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
# Our headers are reached through the build's include roots (<build>/include-roots/<library>/), a
# path the header filter of .clang-tidy does not match, so the filter is widened to them here;
# a header's names are reported once, under its own path in the tree.
headers="/include-roots/[^/]+/.*\\.h\$|/(lib|app|tools|tests|bench)/.*\\.h\$"
"$tidy" -p "$build" -j "$jobs" -quiet -header-filter="$headers" "^$PWD/(lib|app|tools|tests|bench)/" >"$log" 2>&1 || true
if grep -q "readability-identifier-naming" "$log"; then
  grep -E "(warning|error): .*readability-identifier-naming" "$log" | sed 's/\x1b\[[0-9;]*m//g' |
    while IFS= read -r line; do
      file=${line%%:*}
      printf '%s:%s\n' "$(realpath --relative-to="$PWD" "$file" 2>/dev/null || echo "$file")" "${line#*:}"
    done | sort -u
  echo "naming check: the names above break the scheme in .clang-tidy" >&2
  exit 1
fi
if grep -qE "error: |Error while processing" "$log"; then
  sed 's/\x1b\[[0-9;]*m//g' "$log" | grep -E "error: |Error while processing" | sort -u | head -20
  echo "naming check: clang-tidy could not read the sources above" >&2
  exit 1
fi
echo "naming check: clean"
