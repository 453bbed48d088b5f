#!/usr/bin/env bash
# The main job: set up, build, and run the example host against the example
# label files (English, then the German translation): the Linux library, then
# the Windows DLL with a Windows host under Wine, which must answer the same.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD

bash scripts/setup.sh all
for preset in native win32; do
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset"
done

ids=(1 10 100 101 150 300 320 321 400 404 500 999)
host=$root/build/native/tools/xmultilang-host
win_host=$root/build/win32/xmultilang-host.exe
wine_run=$root/build/win32/wine-run
for dir in examples examples/de; do
  echo "== $dir/Initial.xml"
  native=$(cd "$dir" && "$host" "${ids[@]}") || true
  printf '%s\n' "$native"
  echo "== $dir/Initial.xml, xmultilang.dll under Wine"
  windows=$(cd "$dir" && "$wine_run" "$win_host" "${ids[@]}" | tr -d '\r') || true
  if [[ "$windows" == "$native" ]]; then
    echo "(the same ${#ids[@]} answers)"
  else
    printf '%s\n' "$windows"
    echo "xmultilang.dll answered differently" >&2
    exit 1
  fi
done

echo "== labeltool check"
"$root/build/native/labeltool" check examples/Initial.xml examples/de/Initial.xml
