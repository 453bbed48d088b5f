#!/usr/bin/env bash
# labeltool's commands on a large label file: wall time and peak resident
# memory (GNU time's "Maximum resident set size") of one run of each, as
# JSON lines for bench/report.py.
#   bench/labeltool_bench.sh [--out RESULTS.jsonl] [LABELS]
# LABELS defaults to 1000000. Uses the native build (build/native, or
# native under XMULTILANG_BENCH_BUILD_DIR), or the labeltool that LABELTOOL names, recorded under the name BUILD_NAME
# ("this build" by default), so that two builds can be set side by side.
set -euo pipefail
cd "$(dirname "$0")/.."

out=
if [[ ${1:-} == --out ]]; then out=$2; shift 2; fi
labels=${1:-1000000}
build=${XMULTILANG_BENCH_BUILD_DIR:-build}/native
if [[ ! -x /usr/bin/time ]]; then
  echo "labeltool_bench.sh: needs GNU time (/usr/bin/time; apt-get install time)" >&2
  exit 2
fi
cmake --build "$build" --target labeltool xmultilang_label_file >/dev/null
labeltool=${LABELTOOL:-$(realpath "$build")/labeltool}
work=$(mktemp -d "${TMPDIR:-/tmp}/labeltool-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT

# The base; a translation started from it (every label new); a
# pseudo-translation, which gives every label a text of its own; the
# pseudo-translation as PO and XLIFF, to be imported into the translation.
"$build/bench/xmultilang_label_file" "$labels" "$work/base.xml"
"$labeltool" init "$work/base.xml" -o "$work/translation.xml" >/dev/null
"$labeltool" pseudo "$work/base.xml" -o "$work/pseudo.xml" >/dev/null
bytes=$(stat -c %s "$work/base.xml")
"$labeltool" export "$work/base.xml" "$work/pseudo.xml" --format po -o "$work/pseudo.po" >/dev/null
"$labeltool" export "$work/base.xml" "$work/pseudo.xml" --format xliff -o "$work/pseudo.xlf" >/dev/null
first_id=$("$labeltool" list "$work/base.xml" | awk -F'\t' 'NR == 1 { print $1 }')

# name, then the command line; run in $work on a fresh copy of the
# translation where the command writes it.
run() {
  local name=$1
  shift
  cp "$work/translation.xml" "$work/copy.xml"
  local status=0
  (cd "$work" && /usr/bin/time -f '%e %M' -o "$work/time" "$labeltool" "$@" >/dev/null 2>"$work/err") || status=$?
  # The last line of what time wrote holds the figures; a command's exit
  # status other than 0 (check's findings, say) is recorded, not an error.
  read -r seconds kib < <(tail -1 "$work/time")
  local line
  line=$(printf '{"mode": "labeltool", "build": "%s", "command": "%s", "labels": %s, "bytes": %s, "seconds": %s, "peak_kib": %s, "status": %s}' \
    "${BUILD_NAME:-this build}" "$name" "$labels" "$bytes" "$seconds" "$kib" "$status")
  echo "$line"
  if [[ -n $out ]]; then echo "$line" >>"$out"; fi
}

run check check base.xml
run list list base.xml
run get get base.xml "$first_id"
run diff diff base.xml translation.xml
run init init base.xml -o init.xml --force
run "merge (up to date)" merge base.xml copy.xml
run "merge (every base text changed)" merge pseudo.xml copy.xml
run stats stats base.xml translation.xml
run "export po" export base.xml pseudo.xml --format po -o out.po --force
run "export xliff" export base.xml pseudo.xml --format xliff -o out.xlf --force
run "import po" import copy.xml pseudo.po
run "import xliff" import copy.xml pseudo.xlf
run pseudo pseudo base.xml -o out.xml --force
