#!/usr/bin/env bash
# Every test: set up, then configure, build and test each preset (CMake
# workflow presets), then fuzz for a bounded time. Every preset runs even when
# one before it failed; the last line counts them, and the exit status is
# non-zero when any failed. A failed step says its command, its line and what
# to do; so does any other command that fails, and it ends the script.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/steps.sh

step "set-up" "scripts/setup.sh said what failed, above; mend that and run it again"
bash scripts/setup.sh all
step "run"

# CTest's parallel jobs follow the machine (the presets fix no number).
export CTEST_PARALLEL_LEVEL=${CTEST_PARALLEL_LEVEL:-$(nproc)}

passed=0
failed=()
run() {   # run NAME HINT COMMAND...: one counted step
  local name=$1 hint=$2 rc=0
  shift 2
  echo "== $name"
  "$@" || rc=$?
  if [[ $rc -eq 0 ]]; then
    passed=$((passed + 1))
  else
    echo "== $name: FAILED"
    echo "test.sh: step '$name' failed (exit $rc) at test.sh:${BASH_LINENO[0]}: $*" >&2
    echo "test.sh: $hint" >&2
    failed+=("$name")
  fi
}

# Fuzzing (clang, ASan and UBSan, TinyXML instrumented), from the committed
# corpus for a bounded time, after the corpus replay of the fuzz preset. New
# inputs go to the build folder; fuzz/corpus only changes by hand
# (fuzz/README.md).
fuzz() {
  local work=build/fuzz/corpus-work log=build/fuzz/fuzz.log
  local seconds=${XMULTILANG_FUZZ_SECONDS:-60}
  rm -rf "$work" && mkdir -p "$work"
  echo "fuzzing for ${seconds} s (log: $log)"
  if ! ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
      build/fuzz/fuzz/xmultilang_fuzzer -max_total_time="$seconds" -max_len=4096 -close_fd_mask=2 \
      -artifact_prefix=build/fuzz/ "$work" fuzz/corpus >"$log" 2>&1; then
    tail -n 60 "$log"
    echo "fuzzing found a failure; the input is in build/fuzz/ (crash-*, leak-*, timeout-*)"
    return 1
  fi
  grep -E '^#[0-9]+[[:space:]]+DONE' "$log" || tail -n 3 "$log"
}

for preset in native win32 asan tsan fuzz; do
  hint="the failing configure, build or test output is above (CTest's own log:"
  hint+=" build/$preset/Testing/Temporary/LastTest.log); rerun it with 'cmake --workflow --preset $preset'"
  run "preset $preset" "$hint" cmake --workflow --preset "$preset"
done
if [[ " ${failed[*]} " == *" preset fuzz "* ]]; then
  echo "== fuzzing: not run, the fuzz preset did not build and replay (FAILED)"
  failed+=("fuzzing")
else
  run fuzzing "mend the fault the input shows (fuzz/README.md says how to reproduce it)" fuzz
fi

if [[ ${#failed[@]} -gt 0 ]]; then echo "failed: ${failed[*]}"; fi
echo "steps: ${passed} passed, ${#failed[@]} failed"
if [[ ${#failed[@]} -gt 0 ]]; then exit 1; fi
