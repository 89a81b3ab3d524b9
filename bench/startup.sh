#!/usr/bin/env bash
# Start-up time to the main window shown (median of several starts), resident memory of the
# idle window and its CPU use over a quiet minute. Uses the release build; starts its own
# Xvfb when there is no display. Usage: bench/startup.sh [runs] [idle-seconds]
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${1:-9}
idle_seconds=${2:-60}

cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DLZ_BUILD_TESTS=OFF >/dev/null
cmake --build build/release --target lanzhou-toolbox >/dev/null

work=$(mktemp -d /tmp/lz-bench-startup.XXXXXX)
trap 'kill ${app_pid:-} ${xvfb_pid:-} 2>/dev/null; rm -rf "$work"' EXIT
mkdir -p "$work/run" "$work/home" "$work/runtime"
chmod 700 "$work/runtime"
cp build/release/src/lanzhou-toolbox "$work/run/"
export HOME=$work/home XDG_CONFIG_HOME=$work/home/.config XDG_RUNTIME_DIR=$work/runtime
if [[ -z ${DISPLAY:-} ]]; then
  exec {fd}<> <(:)
  Xvfb -displayfd "$fd" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
  xvfb_pid=$!
  read -r -t 10 -u "$fd" n
  export DISPLAY=":$n"
fi

start_once() {
  local t0 t1
  t0=$(date +%s%N)
  (cd "$work/run" && exec ./lanzhou-toolbox >/dev/null 2>&1) &
  app_pid=$!
  xdotool search --sync --onlyvisible --pid "$app_pid" --name '岚舟文件工具箱' >/dev/null
  t1=$(date +%s%N)
  echo $(((t1 - t0) / 1000000))
}

# The first start lays out the run folder; time the ordinary starts after it.
start_once >/dev/null
kill "$app_pid"; wait "$app_pid" 2>/dev/null || true
times=()
for ((i = 0; i < runs; i++)); do
  start_once >"$work/ms"
  times+=("$(cat "$work/ms")")
  kill "$app_pid"; wait "$app_pid" 2>/dev/null || true; sleep 0.3
done
median=$(printf '%s\n' "${times[@]}" | sort -n | sed -n "$(((runs + 1) / 2))p")
echo "start to window shown: median ${median} ms over $runs starts (${times[*]})"

start_once >/dev/null
sleep 5
rss_kb=$(awk '/VmRSS/ {print $2}' "/proc/$app_pid/status")
echo "resident memory of the idle window: $((rss_kb / 1024)) MB"
ticks() { awk '{print $14 + $15}' "/proc/$app_pid/stat"; }
before=$(ticks)
sleep "$idle_seconds"
after=$(ticks)
hz=$(getconf CLK_TCK)
awk -v d=$((after - before)) -v hz="$hz" -v s="$idle_seconds" \
  'BEGIN { printf "idle CPU over %d s: %.3f %% of one core\n", s, 100 * d / hz / s }'
