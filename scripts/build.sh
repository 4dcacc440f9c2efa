#!/usr/bin/env bash
# Configures and builds one flavour of the project.
#   scripts/build.sh test     -> build/test     (ASan + UBSan, fuzz targets, tests)
#   scripts/build.sh release  -> build/release  (optimised program, simulator, benchmarks)
set -euo pipefail
cd "$(dirname "$0")/.."
flavour=${1:-release}
jobs=${STATION_JOBS:-$(nproc)}
export CC=${CC:-clang} CXX=${CXX:-clang++}
export CCACHE_DIR=${CCACHE_DIR:-$PWD/.ccache}

case "$flavour" in
  test)
    cmake -S . -B build/test -G Ninja -DCMAKE_BUILD_TYPE=Debug \
      -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g" \
      -DSTATION_SANITIZE=ON -DSTATION_FUZZ=ON -DSTATION_TESTS=ON -DSTATION_BENCH=OFF >/dev/null
    cmake --build build/test -j "$jobs"
    ;;
  release)
    cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release \
      -DSTATION_SANITIZE=OFF -DSTATION_FUZZ=OFF -DSTATION_TESTS=OFF -DSTATION_BENCH=ON >/dev/null
    cmake --build build/release -j "$jobs"
    ;;
  *)
    echo "usage: $0 test|release" >&2; exit 2 ;;
esac
