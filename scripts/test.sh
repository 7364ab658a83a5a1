#!/usr/bin/env bash
# Builds and runs the whole test suite (no display needed).
set -euo pipefail
cd "$(dirname "$0")/.."
# The layout first: a file that differs from .clang-format fails the run before the long build.
bash scripts/format.sh --check
# The tests are on even when scripts/demo.sh last configured this build folder without them.
# Warnings fail the build here, as they do for every change.
VENOR_CMAKE_ARGS="${VENOR_CMAKE_ARGS:-} -DVENOR_BUILD_TESTS=ON -DVENOR_WERROR=ON" bash scripts/build.sh
BUILD_DIR=${VENOR_BUILD_DIR:-build}
export QT_QPA_PLATFORM=offscreen
ctest --test-dir "$BUILD_DIR" --output-on-failure -j "$(nproc)" "$@"
