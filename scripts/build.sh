#!/usr/bin/env bash
# Configures and builds one flavour of the project.
#   scripts/build.sh test     -> build/test     (ASan + UBSan, fuzz targets, tests)
#   scripts/build.sh release  -> build/release  (optimised program, simulator, benchmarks)
# STATION_BUILD_DIR overrides the folder; arguments after the flavour go to "cmake --build"
# (for example: --target tests-serial).
set -euo pipefail
cd "$(dirname "$0")/.."
flavour=${1:-release}
shift || true
jobs=${STATION_JOBS:-$(nproc)}
export CC=${CC:-clang} CXX=${CXX:-clang++}
export CCACHE_DIR=${CCACHE_DIR:-$PWD/.ccache}
# The test build precompiles headers; ccache can only reuse those objects when it ignores the
# precompiled header's own macros and time stamps.
export CCACHE_SLOPPINESS=${CCACHE_SLOPPINESS:-pch_defines,time_macros}

case "$flavour" in
  test)
    # Warnings are errors here; the benchmarks are compiled (not run) so that they never rot.
    # Each fuzz target runs 60 s on 4 cores or more, 15 s a core below that, so that the fuzz
    # label takes about the same time on a small machine as on a large one. Line tables are enough
    # for the sanitizers' reports and keep the build about a fifth cheaper than full debug data.
    dir=${STATION_BUILD_DIR:-build/test}
    cores=$(nproc)
    fuzz_seconds=${STATION_FUZZ_SECONDS:-$(( cores >= 4 ? 60 : 15 * cores ))}
    # Test programs are linked by lld and as fixed-address executables: every test case starts its
    # program afresh, and a position-independent one spends a fifth of that start in the dynamic
    # loader relocating the sanitizers' and the fuzzers' tables. The code itself stays -fPIC (Qt).
    cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Debug \
      -DCMAKE_CXX_FLAGS_DEBUG="-O1 -gline-tables-only" \
      -DCMAKE_EXE_LINKER_FLAGS="-fuse-ld=lld -no-pie" \
      -DSTATION_SANITIZE=ON -DSTATION_FUZZ=ON -DSTATION_TESTS=ON -DSTATION_BENCH=ON \
      -DSTATION_WERROR=ON -DSTATION_PCH=ON -DSTATION_FUZZ_SECONDS="$fuzz_seconds" >/dev/null
    cmake --build "$dir" -j "$jobs" "$@"
    ;;
  release)
    dir=${STATION_BUILD_DIR:-build/release}
    cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release \
      -DSTATION_SANITIZE=OFF -DSTATION_FUZZ=OFF -DSTATION_TESTS=OFF -DSTATION_BENCH=ON >/dev/null
    cmake --build "$dir" -j "$jobs" "$@"
    ;;
  *)
    echo "usage: $0 test|release" >&2; exit 2 ;;
esac
