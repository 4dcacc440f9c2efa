#!/usr/bin/env bash
# Checks the include order of .clang-format over every source of the tree (scripts/include-order.py
# says how): prints each file out of order with the order expected and fails if there is any.
# --fix: reorders the include lines of those files in place and touches nothing else; running it
# again changes nothing. File names after the options limit the check to those files.
set -euo pipefail
cd "$(dirname "$0")/.."
exec python3 scripts/include-order.py --jobs "${STATION_JOBS:-$(nproc)}" "$@"
