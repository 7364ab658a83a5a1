#!/usr/bin/env bash
# Installs every Debian package that the build, the program, the tests and the benchmarks need.
# Idempotent: packages already present are left as they are.
set -euo pipefail
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi

PACKAGES=(
  # build
  build-essential cmake ninja-build pkg-config git
  # the layout check of scripts/test.sh and the format target (scripts/format.sh)
  clang-format
  qt6-base-dev qt6-websockets-dev qt6-httpserver-dev
  libsqlite3-dev libxlsxwriter-dev zlib1g-dev libfreexl-dev libminizip-dev unixodbc-dev
  libgtest-dev libbenchmark-dev
  # charts of the reports tab (Qt Charts needs the OpenGL development files for its CMake config)
  qt6-charts-dev libqt6opengl6-dev
  # runtime: SQLite and ODBC drivers of Qt, FreeTDS for SQL Server, Persian font
  libqt6sql6-sqlite libqt6sql6-odbc tdsodbc fonts-noto-core
  # tests and benchmarks: the sqlite3 shell as a baseline, xlsx2csv to read exports back
  sqlite3 xlsx2csv unzip time
  # Qt's own Persian texts (stock buttons, file dialog)
  qt6-translations-l10n
  # opening exported spreadsheets with the desktop's default program
  xdg-utils
  # a display without a desktop (xvfb-run) to see the window
  xvfb xauth
  # the Debian package (scripts/package.sh) and its test: dpkg-shlibdeps, the desktop entry's
  # and the units' checks, `file` to see the programs are stripped
  dpkg-dev desktop-file-utils systemd file
  # the T-SQL parser that checks the SQL Server form
  sqlfluff
)

missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -eq 0 ]; then
  echo "setup: all packages present"
  exit 0
fi
echo "setup: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
echo "setup: done"
