#!/usr/bin/env bash
# labeltool check --font on a generated base and translation of N labels
# (default 5,000) in LANGUAGE (de, the default; zh: Chinese; th: Thai, which
# a CJK font has no glyphs for, so that each label has a missing-glyph
# finding of a dozen characters), in face FACE
# of the font (default 0): the median wall time of 7 runs and the largest
# peak resident memory of them, as a section of docs/performance.md on
# standard output. Every text is distinct, so that the measure's cache per
# text saves nothing.
#   bench/check_font_bench.sh LABELTOOL FONT [N [LANGUAGE [FACE]]]
set -euo pipefail
tool=$1
font=$2
count=${3:-5000}
language=${4:-de}
face=${5:-0}
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
/usr/bin/python3 - "$dir" "$count" "$language" <<'PY'
import sys
d, n, language = sys.argv[1], int(sys.argv[2]), sys.argv[3]
words = ["Drawer", "Printer", "Scanner", "Receipt", "Total", "Cancel", "Open", "Close", "Status", "Port"]
translations = {
    "de": (["Schublade", "Drucker", "Scanner", "Beleg", "Summe", "Abbrechen", "Öffnen", "Schließen", "Zustand",
            "Anschluss"], " "),
    "zh": (["钱箱", "打印机", "扫描仪", "收据", "合计", "取消", "打开", "关闭", "状态", "端口"], ""),
    "th": (["ลิ้นชัก", "เครื่องพิมพ์", "สแกนเนอร์", "ใบเสร็จ", "รวม", "ยกเลิก", "เปิด", "ปิด", "สถานะ", "พอร์ต"], " "),
}
for name, (vocabulary, space) in (("base.xml", (words, " ")), ("translation.xml", translations[language])):
    with open(f"{d}/{name}", "w", encoding="utf-8") as f:
        f.write('<?xml version="1.0" encoding="UTF-8"?>\n<SingleLang>\n')
        for i in range(n):
            text = space.join(vocabulary[(i >> k) % 10] for k in (0, 3, 6)) + f" {i}"
            width = f' x-width="{120 + i % 80}"' if name == "base.xml" and i % 2 else ""
            f.write(f'  <Lang id="{i + 1}"{width}>{text}</Lang>\n')
        f.write("</SingleLang>\n")
PY
# Each run's wall time in microseconds and its peak resident memory in KiB,
# as the kernel counts it for the child.
runs=$(/usr/bin/python3 - "$tool" "$font" "$face" "$dir" <<'PY'
import resource, subprocess, sys, time
tool, font, face, d = sys.argv[1:5]
for _ in range(7):
    start = time.perf_counter()
    subprocess.run([tool, "check", "--font", font, "--face", face, "--base", f"{d}/base.xml",
                    f"{d}/translation.xml"], stdout=subprocess.DEVNULL)
    elapsed = int((time.perf_counter() - start) * 1e6)
    # The largest of the children so far: each run's own, since all are alike.
    print(elapsed, resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss)
PY
)
median=$(printf '%s\n' "$runs" | cut -d' ' -f1 | sort -n | sed -n 4p)
peak=$(printf '%s\n' "$runs" | cut -d' ' -f2 | sort -n | tail -1)
grouped() { printf '%s' "$1" | sed ':a;s/\B[0-9]\{3\}\>/,&/;ta'; }
case $language in
  zh) named="Chinese" ;;
  th) named="Thai" ;;
  *) named="German" ;;
esac
faced=""
[ "$face" = 0 ] || faced=" --face $face"
cat <<MD

## labeltool check with a font: $(grouped "$count") labels in $named

\`labeltool check --font $(basename "$font")$faced --base base.xml translation.xml\` on a generated
base and $named translation of $(grouped "$count") labels each (every text distinct, half the labels
with an \`x-width\`): the whole run, reading both files, checking the translation and shaping each of
the $(grouped $((2 * count))) texts once, median of 7 runs: **$(awk "BEGIN{printf \"%.0f\", $median/1000}") ms**, peak resident
memory **$(awk "BEGIN{printf \"%.0f\", $peak/1024}") MiB** (\`bench/check_font_bench.sh\`; the native preset's build, $(nproc) CPUs, load average
$(cut -d' ' -f1-3 /proc/loadavg) at the end).
MD
