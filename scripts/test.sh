#!/usr/bin/env bash
# Installs what is missing, builds with AddressSanitizer and UndefinedBehaviorSanitizer, and
# runs every test. Starts its own Xvfb when there is no display. The end-to-end tests (label
# e2e) run twice: once on that display without a window manager, and once more on a second
# Xvfb with openbox, because stacking, focus and closing differ there (the tests see
# LZ_E2E_WM=openbox). Arguments go to every ctest run, e.g. -R 'e2e' or -L e2e.
set -euo pipefail
cd "$(dirname "$0")/.."

./scripts/deps.sh
[[ ${CI:-} == true ]] && ./scripts/format.sh --check

build=${LZ_TEST_BUILD_DIR:-build/test}
werror=OFF
[[ ${CI:-} == true ]] && werror=ON
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-O0 -g1" \
  -DLZ_SANITIZE=ON -DLZ_WERROR="$werror" -DLZ_BUILD_TESTS=ON -DLZ_BUILD_BENCH=ON >/dev/null
cmake --build "$build"

cleanup=()
trap 'for ((i = ${#cleanup[@]} - 1; i >= 0; i--)); do eval "${cleanup[i]}"; done' EXIT

if [[ -z ${XDG_RUNTIME_DIR:-} || ! -d ${XDG_RUNTIME_DIR:-/nonexistent} ]]; then
  XDG_RUNTIME_DIR=$(mktemp -d /tmp/lz-runtime.XXXXXX)
  chmod 700 "$XDG_RUNTIME_DIR"
  export XDG_RUNTIME_DIR
  cleanup+=("rm -rf '$XDG_RUNTIME_DIR'")
fi

# Starts an Xvfb of our own and stores its display name (":N") in the variable named $1.
start_xvfb() {
  local fd number pid
  exec {fd}<> <(:)
  Xvfb -displayfd "$fd" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
  pid=$!
  cleanup+=("kill $pid 2>/dev/null; wait $pid 2>/dev/null")
  read -r -t 10 -u "$fd" number || { echo "Xvfb did not start" >&2; exit 1; }
  exec {fd}<&-
  printf -v "$1" ':%s' "$number"
}

if [[ -z ${DISPLAY:-} ]]; then
  start_xvfb DISPLAY
  export DISPLAY
fi

status=0
# Every label in parallel; the e2e tests take the one display in turn (RESOURCE_LOCK).
ctest --test-dir "$build" --output-on-failure -j "$(nproc)" "$@" || status=1

# The e2e tests again, under a window manager on a display of their own.
if ctest --test-dir "$build" -N -L e2e "$@" | grep -q 'Total Tests: [1-9]'; then
  start_xvfb wm_display
  wm_home=$(mktemp -d /tmp/lz-openbox.XXXXXX)
  cleanup+=("rm -rf '$wm_home'")
  # An absolute path: openbox silently falls back to its own defaults for a relative one, and
  # those open a desktop menu on a middle click beside the panel that then holds the keyboard.
  DISPLAY=$wm_display HOME=$wm_home XDG_CONFIG_HOME=$wm_home \
    openbox --sm-disable --config-file "$PWD/tests/e2e/openbox-rc.xml" >/dev/null 2>&1 &
  wm_pid=$!
  cleanup+=("kill $wm_pid 2>/dev/null; wait $wm_pid 2>/dev/null")
  for _ in $(seq 100); do
    xprop -display "$wm_display" -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
    sleep 0.1
  done
  echo "End-to-end tests under openbox on $wm_display"
  DISPLAY=$wm_display LZ_E2E_WM=openbox ctest --test-dir "$build" --output-on-failure -L e2e "$@" || status=1
fi
exit "$status"
