#!/usr/bin/env bash
# Builds and runs the whole test suite (no display needed).
set -euo pipefail
cd "$(dirname "$0")/.."
# The tests are on even when scripts/demo.sh last configured this build folder without them.
VENOR_CMAKE_ARGS="${VENOR_CMAKE_ARGS:-} -DVENOR_BUILD_TESTS=ON" bash scripts/build.sh
BUILD_DIR=${VENOR_BUILD_DIR:-build}
export QT_QPA_PLATFORM=offscreen
ctest --test-dir "$BUILD_DIR" --output-on-failure -j "$(nproc)" "$@"
