#!/usr/bin/env bash
# labeltool check --font on a generated base and translation of N labels
# (default 5,000): the median wall time of 7 runs, as a section of
# docs/performance.md on standard output. Every text is distinct, so that
# the measure's cache per text saves nothing.
#   bench/check_font_bench.sh LABELTOOL FONT [N]
set -euo pipefail
tool=$1
font=$2
count=${3:-5000}
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
/usr/bin/python3 - "$dir" "$count" <<'PY'
import sys
d, n = sys.argv[1], int(sys.argv[2])
words = ["Drawer", "Printer", "Scanner", "Receipt", "Total", "Cancel", "Open", "Close", "Status", "Port"]
wörter = ["Schublade", "Drucker", "Scanner", "Beleg", "Summe", "Abbrechen", "Öffnen", "Schließen", "Zustand", "Anschluss"]
for name, vocabulary in (("base.xml", words), ("de.xml", wörter)):
    with open(f"{d}/{name}", "w", encoding="utf-8") as f:
        f.write('<?xml version="1.0" encoding="UTF-8"?>\n<SingleLang>\n')
        for i in range(n):
            text = " ".join(vocabulary[(i >> k) % 10] for k in (0, 3, 6)) + f" {i}"
            width = f' x-width="{120 + i % 80}"' if name == "base.xml" and i % 2 else ""
            f.write(f'  <Lang id="{i + 1}"{width}>{text}</Lang>\n')
        f.write("</SingleLang>\n")
PY
times=()
for _ in 1 2 3 4 5 6 7; do
  start=$(date +%s%N)
  "$tool" check --font "$font" --base "$dir/base.xml" "$dir/de.xml" >/dev/null || true
  times+=($(( ($(date +%s%N) - start) / 1000 )))
done
median=$(printf '%s\n' "${times[@]}" | sort -n | sed -n 4p)
grouped() { printf '%s' "$1" | sed ':a;s/\B[0-9]\{3\}\>/,&/;ta'; }
cat <<MD

## labeltool check with a font

\`labeltool check --font $(basename "$font") --base base.xml de.xml\` on a generated base and
German translation of $(grouped "$count") labels each (every text distinct, half the labels with
an \`x-width\`): the whole run, reading both files, checking the translation and shaping each of
the $(grouped $((2 * count))) texts once, median of 7 runs: **$(awk "BEGIN{printf \"%.0f\", $median/1000}") ms**
(\`bench/check_font_bench.sh\`; the native preset's build, $(nproc) CPUs, load average
$(cut -d' ' -f1-3 /proc/loadavg) at the end).
MD
