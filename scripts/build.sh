#!/usr/bin/env bash
# Configures and builds one flavour of the project.
#   scripts/build.sh test     -> build/test     (ASan + UBSan, fuzz targets, tests)
#   scripts/build.sh release  -> build/release  (optimised program, simulator, benchmarks)
#   scripts/build.sh release-tests -> build/release-tests (optimised, with the tests, warnings as
#                               errors: what the tests see without the sanitizers' slower allocator)
# STATION_BUILD_DIR overrides the folder; arguments after the flavour go to "cmake --build"
# (for example: --target tests-serial). STATION_PCH=OFF builds the test flavour without precompiled
# headers: slower alone, but then ccache (CCACHE_BASEDIR set to a common parent) can reuse objects
# between several checkouts of the tree, whose precompiled headers always differ.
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
      -DSTATION_WERROR=ON -DSTATION_PCH="${STATION_PCH:-ON}" -DSTATION_FUZZ_SECONDS="$fuzz_seconds" >/dev/null
    cmake --build "$dir" -j "$jobs" "$@"
    ;;
  release)
    dir=${STATION_BUILD_DIR:-build/release}
    cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release \
      -DSTATION_SANITIZE=OFF -DSTATION_FUZZ=OFF -DSTATION_TESTS=OFF -DSTATION_BENCH=ON >/dev/null
    cmake --build "$dir" -j "$jobs" "$@"
    ;;
  release-tests)
    # No precompiled header either, so that a source that does not include what it uses fails here.
    dir=${STATION_BUILD_DIR:-build/release-tests}
    cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release \
      -DSTATION_SANITIZE=OFF -DSTATION_FUZZ=OFF -DSTATION_TESTS=ON -DSTATION_BENCH=ON \
      -DSTATION_WERROR=ON -DSTATION_PCH=OFF >/dev/null
    cmake --build "$dir" -j "$jobs" "$@"
    ;;
  *)
    echo "usage: $0 test|release|release-tests" >&2; exit 2 ;;
esac
