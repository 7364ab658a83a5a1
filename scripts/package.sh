#!/usr/bin/env bash
# Builds the program (without the tests and benchmarks) and makes the Debian package
# venor-sms_VERSION_amd64.deb in build/package (or $VENOR_PACKAGE_DIR).
# VENOR_PACKAGE_NO_BUILD=1 packs the build folder as it stands (the package test does).
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR=${VENOR_BUILD_DIR:-build}
if [ "${VENOR_PACKAGE_NO_BUILD:-0}" != 1 ]; then
  VENOR_CMAKE_ARGS="${VENOR_CMAKE_ARGS:-} -DVENOR_BUILD_TESTS=OFF" bash scripts/build.sh
fi
OUT_DIR=${VENOR_PACKAGE_DIR:-$BUILD_DIR/package}
mkdir -p "$OUT_DIR"
OUT_DIR=$(cd "$OUT_DIR" && pwd)
# cpack writes its work files beside the configuration; -B moves the result only.
(cd "$BUILD_DIR" && cpack -G DEB -B "$OUT_DIR" >/dev/null)
rm -rf "$OUT_DIR/_CPack_Packages"
ls "$OUT_DIR"/venor-sms_*_amd64.deb
