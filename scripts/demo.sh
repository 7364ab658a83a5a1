#!/usr/bin/env bash
# Builds, makes the embedded demo database (once), starts the gateway simulator on 127.0.0.1 and
# runs the program against both. The demo's configuration folder is ./demo (ServerName.txt,
# MSG2.txt, Gateways.ini, venor-demo.sqlite); delete it to start over.
# It builds only the program and its tools, not the tests and benchmarks (scripts/test.sh turns
# them back on in the same build folder).
set -euo pipefail
cd "$(dirname "$0")/.."
VENOR_CMAKE_ARGS="${VENOR_CMAKE_ARGS:-} -DVENOR_BUILD_TESTS=OFF" bash scripts/build.sh
BUILD_DIR=${VENOR_BUILD_DIR:-build}
DEMO_DIR=${VENOR_DEMO_DIR:-demo}
mkdir -p "$DEMO_DIR"

if [ ! -f "$DEMO_DIR/venor-demo.sqlite" ]; then
  "$BUILD_DIR/tools/cli/venor-sms-cli" db init "$DEMO_DIR/venor-demo.sqlite" --demo
fi
printf 'venor-demo.sqlite\nsqlite\n' > "$DEMO_DIR/ServerName.txt"
[ -f "$DEMO_DIR/MSG2.txt" ] || printf '0000\n' > "$DEMO_DIR/MSG2.txt"

# The simulator answers every gateway contract and writes Gateways.ini pointing at itself.
SIM_LOG="$DEMO_DIR/gateway-sim.log"
"$BUILD_DIR/tools/gateway-sim/venor-gateway-sim" --port 0 --write-config "$DEMO_DIR" >"$SIM_LOG" 2>&1 &
SIM_PID=$!
trap 'kill $SIM_PID 2>/dev/null || true' EXIT
for _ in $(seq 1 50); do
  grep -q '^listening on' "$SIM_LOG" 2>/dev/null && break
  sleep 0.1
done
echo "gateway simulator: $(head -n1 "$SIM_LOG")"

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
  echo "No display found: starting the program under the offscreen platform (set DISPLAY to see the window)."
  export QT_QPA_PLATFORM=offscreen
fi
"$BUILD_DIR/app/venor-sms" --config "$DEMO_DIR" "$@"
