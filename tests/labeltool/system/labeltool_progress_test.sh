#!/usr/bin/env bash
# The built labeltool on a large file: progress on standard error when that
# is a terminal (a pseudo-terminal from script(1)), none when it is a file.
#   labeltool_progress_test.sh LABELTOOL LABEL_FILE_MAKER WORK
set -euo pipefail
labeltool=$1
maker=$2
work=$3
rm -rf "$work"
mkdir -p "$work"
cd "$work"
"$maker" 150000 base.xml

"$labeltool" init base.xml -o piped.xml 2>err.txt >/dev/null
if [[ -s err.txt ]]; then
  echo "standard error, a file, got: $(head -c 200 err.txt)" >&2
  exit 1
fi

if ! command -v script >/dev/null; then
  echo "script(1) is missing: the terminal case is not tried"
  exit 0
fi
script -qc "'$labeltool' init base.xml -o terminal.xml" /dev/null >terminal.txt </dev/null
if ! grep -aq $'\rlabeltool: init: base.xml: 150,000 of 1[0-9,]* labels' terminal.txt; then
  echo "no progress on the terminal: $(head -c 300 terminal.txt | cat -A)" >&2
  exit 1
fi
# The report that follows starts on a cleared line.
if ! grep -aq $'\r *\rterminal.xml: ' terminal.txt; then
  echo "the progress line is not cleared before the report: $(tail -c 300 terminal.txt | cat -A)" >&2
  exit 1
fi
cmp -s piped.xml terminal.xml
echo "progress shown on a terminal only"
