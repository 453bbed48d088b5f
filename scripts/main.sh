#!/usr/bin/env bash
# The main job: set up, build, and run the example host against the example
# label files (English, then the German translation): the Linux library, then
# the Windows DLL with a Windows host under Wine, which must answer the same.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
source scripts/steps.sh

step "set-up" "scripts/setup.sh said what failed, above; mend that and run it again"
bash scripts/setup.sh all
for preset in native win32; do
  step "configure $preset" "CMake's message is above (build/$preset/CMakeFiles/CMakeConfigureLog.yaml" \
    "has the detail); when a program or package is missing, run 'bash scripts/setup.sh all'"
  cmake --preset "$preset" >/dev/null
  step "build $preset" "the compiler's or linker's message is above; rerun with 'cmake --build --preset $preset'"
  cmake --build --preset "$preset"
done

ids=(1 10 100 101 150 300 320 321 400 404 500 999)
host=$root/build/native/tools/xmultilang-host
win_host=$root/build/win32/xmultilang-host.exe
wine_run=$root/build/win32/wine-run
for dir in examples examples/de; do
  step "examples in $dir" "the example host or Wine failed on $dir/Initial.xml: its message is above"
  echo "== $dir/Initial.xml"
  native=$(cd "$dir" && "$host" "${ids[@]}") || true
  printf '%s\n' "$native"
  echo "== $dir/Initial.xml, xmultilang.dll under Wine"
  windows=$(cd "$dir" && "$wine_run" "$win_host" "${ids[@]}" | tr -d '\r') || true
  if [[ "$windows" == "$native" ]]; then
    echo "(the same ${#ids[@]} answers)"
  else
    printf '%s\n' "$windows"
    echo "main.sh: step 'examples in $dir' failed: xmultilang.dll answered differently" \
      "from the Linux library (above: the DLL's answers)" >&2
    exit 1
  fi
done

step "labeltool check" "labeltool found errors in the example label files (its report is above)"
echo "== labeltool check"
"$root/build/native/labeltool" check examples/Initial.xml examples/de/Initial.xml
