#!/usr/bin/env bash
# The main job: set up, build, and run the example host against the example
# label files (English, then the German translation).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD

bash scripts/setup.sh
cmake --preset native >/dev/null
cmake --build --preset native

ids=(1 10 100 101 150 300 320 321 400 404 500 999)
host=$root/build/native/tools/xmultilang-host
for dir in examples examples/de; do
  echo "== $dir/Initial.xml"
  (cd "$dir" && "$host" "${ids[@]}") || true
done

echo "== labeltool check"
"$root/build/native/labeltool" check examples/Initial.xml examples/de/Initial.xml
