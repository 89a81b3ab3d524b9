#!/usr/bin/env bash
# Installs what is missing, builds with AddressSanitizer and UndefinedBehaviorSanitizer, and
# runs every test. Starts its own Xvfb when there is no display.
set -euo pipefail
cd "$(dirname "$0")/.."

./scripts/deps.sh

build=${LZ_TEST_BUILD_DIR:-build/test}
werror=OFF
[[ ${CI:-} == true ]] && werror=ON
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-O0 -g1" \
  -DLZ_SANITIZE=ON -DLZ_WERROR="$werror" -DLZ_BUILD_TESTS=ON >/dev/null
cmake --build "$build"

cleanup=()
trap 'for c in "${cleanup[@]}"; do eval "$c"; done' EXIT

if [[ -z ${XDG_RUNTIME_DIR:-} || ! -d ${XDG_RUNTIME_DIR:-/nonexistent} ]]; then
  XDG_RUNTIME_DIR=$(mktemp -d /tmp/lz-runtime.XXXXXX)
  chmod 700 "$XDG_RUNTIME_DIR"
  export XDG_RUNTIME_DIR
  cleanup+=("rm -rf '$XDG_RUNTIME_DIR'")
fi

if [[ -z ${DISPLAY:-} ]]; then
  exec {fd}<> <(:)
  Xvfb -displayfd "$fd" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
  xvfb_pid=$!
  cleanup+=("kill $xvfb_pid 2>/dev/null")
  read -r -t 10 -u "$fd" display_number || { echo "Xvfb did not start" >&2; exit 1; }
  export DISPLAY=":$display_number"
fi

ctest --test-dir "$build" --output-on-failure -j "$(nproc)" "$@"
