#!/usr/bin/env bash
# make-package.sh BUILD_DIR ROOT: the package of BUILD_DIR into ROOT/out, unpacked into ROOT/root
# (files) and ROOT/control (control files).
set -euo pipefail
build=$1
root=$2
rm -rf "$root"
mkdir -p "$root"
VENOR_BUILD_DIR="$build" VENOR_PACKAGE_DIR="$root/out" VENOR_PACKAGE_NO_BUILD=1 \
  bash "$(dirname "$0")/../../scripts/package.sh"
deb=$(ls "$root"/out/venor-sms_*_amd64.deb)
dpkg-deb -x "$deb" "$root/root"
dpkg-deb -e "$deb" "$root/control"
