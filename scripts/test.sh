#!/usr/bin/env bash
# Every test: set up, build each preset, and run its suite under CTest.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh all

presets=(native win32 asan tsan)
for preset in "${presets[@]}"; do
  echo "== preset $preset"
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset"
  ctest --preset "$preset"
done

# Fuzzing (clang, ASan and UBSan, TinyXML instrumented): replay the committed
# corpus, then fuzz for a bounded time from it. New inputs go to the build
# folder; fuzz/corpus only changes by hand (fuzz/README.md).
echo "== preset fuzz"
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz
ctest --preset fuzz
work=build/fuzz/corpus-work
log=build/fuzz/fuzz.log
rm -rf "$work" && mkdir -p "$work"
seconds=${XMULTILANG_FUZZ_SECONDS:-60}
echo "fuzzing for ${seconds} s (log: $log)"
if ! ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    build/fuzz/fuzz/xmultilang_fuzzer -max_total_time="$seconds" -max_len=4096 -close_fd_mask=2 \
    -artifact_prefix=build/fuzz/ "$work" fuzz/corpus >"$log" 2>&1; then
  tail -n 60 "$log"
  echo "fuzzing found a failure; the input is in build/fuzz/ (crash-*, leak-*, timeout-*)"
  exit 1
fi
grep -E '^#[0-9]+[[:space:]]+DONE' "$log" || tail -n 3 "$log"

# Every preset's suite passed (set -e stops at the first that does not).
echo "presets: $(( ${#presets[@]} + 1 )) passed, 0 failed"
