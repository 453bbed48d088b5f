#!/usr/bin/env bash
# Benchmarks: builds the native preset, runs the benchmark and writes
# docs/performance.md and docs/performance.png from its results.
#   scripts/bench.sh [REPETITIONS]     (default 10)
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh
cmake --preset native >/dev/null
cmake --build --preset native --target xmultilang_bench
results=build/native/bench/results.json
build/native/bench/xmultilang_bench \
  --benchmark_repetitions="${1:-10}" --benchmark_min_time=0.5 \
  --benchmark_report_aggregates_only=true \
  --benchmark_out="$results" --benchmark_out_format=json
# Debian's interpreter, which has python3-matplotlib (a python3 earlier on PATH may not).
/usr/bin/python3 bench/report.py "$results" docs
