#!/usr/bin/env bash
# Start-up, memory and idle figures of the panel beside a bare Qt window, from the release
# build (build/rel). Starts its own Xvfb when there is no display.
# Usage: bench/startup.sh [rounds] [idle-seconds]
set -euo pipefail
cd "$(dirname "$0")/.."
rounds=${1:-11}
idle_seconds=${2:-60}
build=${LZ_BENCH_BUILD_DIR:-build/rel}

cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DLZ_BUILD_TESTS=OFF -DLZ_BUILD_BENCH=ON >/dev/null
nice cmake --build "$build" --target lz_startup_bench lz_idle_bench -- -j2 >/dev/null

if [[ -z ${DISPLAY:-} ]]; then
  exec {fd}<> <(:)
  Xvfb -displayfd "$fd" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
  xvfb_pid=$!
  trap 'kill "$xvfb_pid" 2>/dev/null' EXIT
  read -r -t 10 -u "$fd" n
  export DISPLAY=":$n"
fi

"$build/bench/startup/lz_startup_bench" "$rounds"
echo
"$build/bench/idle/lz_idle_bench" "$idle_seconds"
