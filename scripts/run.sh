#!/usr/bin/env bash
# Installs what is missing, builds the program and starts it from its run folder
# (default ~/.local/opt/lanzhou-toolbox), where it keeps config.ini, memos and tools.
set -euo pipefail
cd "$(dirname "$0")/.."

./scripts/deps.sh

build=build/release
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DLZ_BUILD_TESTS=OFF >/dev/null
cmake --build "$build" --target lanzhou-toolbox

run_dir=${LANZHOU_RUN_DIR:-$HOME/.local/opt/lanzhou-toolbox}
mkdir -p "$run_dir"
# Replace the executable atomically: a running copy keeps its old files,
# user data is untouched.
for file in lanzhou-toolbox; do
  cp "$build/src/$file" "$run_dir/.$file.new"
  mv -f "$run_dir/.$file.new" "$run_dir/$file"
done

if [[ -z ${DISPLAY:-} && -z ${WAYLAND_DISPLAY:-} ]]; then
  echo "No display: start the program from a desktop session: $run_dir/lanzhou-toolbox" >&2
  exit 1
fi
cd "$run_dir"
# When the program already runs, this start only brings its window back and exits.
setsid -f ./lanzhou-toolbox >/dev/null 2>&1
echo "Started $run_dir/lanzhou-toolbox"
