#!/usr/bin/env bash
# Benchmarks: builds the native and win32 presets and, beside them, the
# library of the profile-guided presets (native-pgo, win32-pgo), runs the
# benchmark natively and under Wine with each build's library in the same
# process, counts the instructions of a call natively (callgrind), and writes
# docs/performance.md and docs/performance.png from the results.
#   scripts/bench.sh [BASELINE_DLL [BASELINE_SO]]
# BASELINE_DLL: another build of xmultilang.dll (an earlier version, say),
# measured beside this build's under Wine (ratio, many threads, a writer);
# BASELINE_SO: another build of libxmultilang.so, measured beside this
# build's natively (ratio, instructions). The builds' ratios are measured in
# the same rounds of one process (the benchmark's --also).
# XMULTILANG_BENCH_BUILD_DIR (default: build) is the folder of the preset
# builds (build/native, build/win32, build/native-pgo, build/win32-pgo).
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh
builds=${XMULTILANG_BENCH_BUILD_DIR:-build}
out=$builds/bench
mkdir -p "$out"
results=$out/results.jsonl
: >"$results"
# The machine as the run starts, for the report.
started_load=$(cut -d' ' -f1-3 /proc/loadavg)
started_date=$(date -u +%Y-%m-%dT%H:%M:%SZ)

preset() {   # preset NAME TARGET...: configure and build a preset in $builds/NAME
  local name=$1
  shift
  cmake --preset "$name" -B "$builds/$name" >/dev/null
  cmake --build "$builds/$name" --target "$@"
}

preset native xmultilang_bench xmultilang_bench_memory
preset native-pgo xmultilang
native=$builds/native/bench
pgo_so=$(realpath "$builds/native-pgo/libxmultilang.so")
# The builds' calls in the same rounds, beside the same bare loads.
also=(--also "pgo=$pgo_so")
if [[ $# -ge 2 ]]; then also+=(--also "baseline=$(realpath "$2")"); fi
"$native/xmultilang_bench" "${also[@]}" --out "$results" ratio 500 5000 50000
"$native/xmultilang_bench" --out "$results" --rounds 21 ratio 1000 10000 100000 1000000
"$native/xmultilang_bench_memory" --out "$results" peak 500 5000 50000

# Instructions of one call and of one bare load, counted by callgrind in the
# benchmark's functions that make them (three of each per file size).
count() {   # count BUILD LIBRARY: one JSON line per file size and kind
  local build=$1 library=$2 labels kind function total
  for labels in 500 5000 50000; do
    for kind in call bare; do
      function=countedCalls
      [[ $kind == bare ]] && function=countedBareLoads
      valgrind --tool=callgrind --toggle-collect="*${function}*" --callgrind-out-file="$out/callgrind.out" \
        "$native/xmultilang_bench" --library "$library" --rounds 3 instructions "$labels" >/dev/null 2>&1
      total=$(awk '/^totals:/ {print $2}' "$out/callgrind.out")
      printf '{"mode": "instructions", "platform": "native", "build": "%s", "labels": %s, "kind": "%s", "per_call": %s}\n' \
        "$build" "$labels" "$kind" "$((total / 3))" >>"$results"
    done
  done
}
count default "$builds/native/libxmultilang.so"
count pgo "$pgo_so"
if [[ $# -ge 2 ]]; then
  count baseline "$(realpath "$2")"
fi

preset win32 xmultilang_bench
preset win32-pgo xmultilang
win32=$builds/win32
also=(--also "pgo=Z:$(realpath "$builds/win32-pgo/xmultilang.dll")")
if [[ $# -ge 1 ]]; then also+=(--also "baseline=Z:$(realpath "$1")"); fi
"$win32/wine-run" "$win32/xmultilang_bench.exe" "${also[@]}" --out "$results" ratio 500 5000 50000
"$win32/wine-run" "$win32/xmultilang_bench.exe" --out "$results" --seconds 3 threads 5000
"$win32/wine-run" "$win32/xmultilang_bench.exe" --out "$results" --seconds 3 writer 5000
libraries="\"Z:$(realpath "$win32/xmultilang.dll")\": \"this build\""
if [[ $# -ge 1 ]]; then
  baseline="Z:$(realpath "$1")"
  "$win32/wine-run" "$win32/xmultilang_bench.exe" --library "$baseline" --out "$results" --seconds 3 threads 5000
  "$win32/wine-run" "$win32/xmultilang_bench.exe" --library "$baseline" --out "$results" --seconds 3 writer 5000
  libraries+=", \"$baseline\": \"baseline\""
fi

# labeltool's commands at 1,000,000 labels (native build).
XMULTILANG_BENCH_BUILD_DIR=$builds bash bench/labeltool_bench.sh --out "$results"

printf '{"mode": "context", "cpus": %s, "load": "%s", "wine": "%s", "date": "%s", "libraries": {%s}}\n' \
  "$(nproc)" "$started_load" "$(wine --version 2>/dev/null || true)" \
  "$started_date" "$libraries" >>"$results"
# Debian's interpreter, which has python3-matplotlib (a python3 earlier on PATH may not).
/usr/bin/python3 bench/report.py "$results" docs
cmake --build "$builds/native" --target labeltool
bash bench/check_font_bench.sh "$builds/native/labeltool" /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf >>docs/performance.md
bash bench/memory_bench.sh "$builds/native/labeltool" >>docs/performance.md
# At 100,000 labels in a CJK collection (Debian's fonts-noto-cjk), its
# Simplified Chinese face: a Chinese translation, and a Thai one that the
# font has no glyphs for.
cjk=/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc
if [ -f "$cjk" ]; then
  for language in zh th; do
    bash bench/check_font_bench.sh "$builds/native/labeltool" "$cjk" 100000 "$language" 2 >>docs/performance.md
  done
fi
