#!/usr/bin/env bash
# Formats every C++ source of the project with its .clang-format; with --check, changes nothing
# and fails when a file deviates (CI runs it that way).
set -euo pipefail
cd "$(dirname "$0")/.."

mode=(-i)
[[ ${1:-} == --check ]] && mode=(--dry-run --Werror)

mapfile -d '' files < <(git ls-files -z -- '*.cpp' '*.h' 2>/dev/null ||
  find src apps tests bench \( -name '*.cpp' -o -name '*.h' \) -print0)
clang-format "${mode[@]}" "${files[@]}"
