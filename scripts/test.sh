#!/usr/bin/env bash
# Every test: set up, build each preset, and run its suite under CTest.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh all

presets=(native win32)
for preset in "${presets[@]}"; do
  echo "== preset $preset"
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset"
  ctest --preset "$preset"
done
