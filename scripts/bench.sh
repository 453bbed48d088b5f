#!/usr/bin/env bash
# Benchmarks: builds the native and win32 presets, runs the benchmark
# natively and under Wine, and writes docs/performance.md and
# docs/performance.png from the results.
#   scripts/bench.sh [BASELINE_DLL]
# BASELINE_DLL: another build of xmultilang.dll (an earlier version, say),
# whose calls under many threads are measured beside this build's.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh
out=build/bench
mkdir -p "$out"
results=$out/results.jsonl
: >"$results"

cmake --preset native >/dev/null
cmake --build --preset native --target xmultilang_bench xmultilang_bench_memory
native=build/native/bench
"$native/xmultilang_bench" --out "$results" ratio 500 5000 50000
"$native/xmultilang_bench" --out "$results" --rounds 21 ratio 1000 10000 100000 1000000
"$native/xmultilang_bench_memory" --out "$results" peak 500 5000 50000

cmake --preset win32 >/dev/null
cmake --build --preset win32 --target xmultilang_bench
win32=build/win32
"$win32/wine-run" "$win32/xmultilang_bench.exe" --out "$results" ratio 500 5000 50000
"$win32/wine-run" "$win32/xmultilang_bench.exe" --out "$results" --seconds 3 threads 5000
"$win32/wine-run" "$win32/xmultilang_bench.exe" --out "$results" --seconds 3 writer 5000
libraries="\"Z:$PWD/$win32/xmultilang.dll\": \"this build\""
if [[ $# -ge 1 ]]; then
  baseline="Z:$(realpath "$1")"
  "$win32/wine-run" "$win32/xmultilang_bench.exe" --library "$baseline" --out "$results" --seconds 3 threads 5000
  "$win32/wine-run" "$win32/xmultilang_bench.exe" --library "$baseline" --out "$results" --seconds 3 writer 5000
  libraries+=", \"$baseline\": \"baseline\""
fi

# labeltool's commands at 1,000,000 labels (native build).
bash bench/labeltool_bench.sh --out "$results"

printf '{"mode": "context", "cpus": %s, "load": "%s", "wine": "%s", "date": "%s", "libraries": {%s}}\n' \
  "$(nproc)" "$(cut -d' ' -f1-3 /proc/loadavg)" "$(wine --version 2>/dev/null || true)" \
  "$(date -u +%Y-%m-%dT%H:%M:%SZ)" "$libraries" >>"$results"
# Debian's interpreter, which has python3-matplotlib (a python3 earlier on PATH may not).
/usr/bin/python3 bench/report.py "$results" docs
cmake --build --preset native --target labeltool
bash bench/check_font_bench.sh build/native/labeltool /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf >>docs/performance.md
