#!/usr/bin/env bash
# labeltool merge --memory: a generated base of N labels (default 5,000),
# all new to the translation, against a generated TMX memory of M units
# (default 100,000): wall time and peak resident memory (GNU time) of the
# whole run, median of 3, as a section of docs/performance.md on standard
# output. A fifth of the base texts are the memory's own (exact matches), a
# third the memory's with one word changed (near matches); word frequencies
# fall off as in running text, so that common words are in most texts.
#   bench/memory_bench.sh LABELTOOL [N] [M]
set -euo pipefail
tool=$1
count=${2:-5000}
units=${3:-100000}
if [[ ! -x /usr/bin/time ]]; then
  echo "memory_bench.sh: needs GNU time (/usr/bin/time; apt-get install time)" >&2
  exit 2
fi
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
/usr/bin/python3 - "$dir" "$count" "$units" <<'PY'
import random, sys
from xml.sax.saxutils import escape
d, n, m = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
rng = random.Random(5)
syllables = ["ka", "to", "ri", "mu", "se", "la", "po", "ne", "di", "vo", "chi", "ga"]
vocabulary = sorted({"".join(rng.choice(syllables) for _ in range(rng.randint(1, 4))) for _ in range(6000)})
weights = [1 / (rank + 1) for rank in range(len(vocabulary))]
def text():
    return " ".join(rng.choices(vocabulary, weights, k=rng.randint(2, 9)))
memory = [text() for _ in range(m)]
with open(f"{d}/memory.tmx", "w", encoding="utf-8") as f:
    f.write('<?xml version="1.0" encoding="UTF-8"?>\n<tmx version="1.4"><header srclang="en" creationtool="bench" '
            'creationtoolversion="1" segtype="block" o-tmf="bench" adminlang="en" datatype="plaintext"/><body>\n')
    for source in memory:
        f.write(f'<tu><tuv xml:lang="en"><seg>{escape(source)}</seg></tuv>'
                f'<tuv xml:lang="de"><seg>{escape(source.upper())}</seg></tuv></tu>\n')
    f.write("</body></tmx>\n")
base = []
for i in range(n):
    r = rng.random()
    if r < 0.2:
        base.append(rng.choice(memory))
    elif r < 0.53:
        words = rng.choice(memory).split()
        words[rng.randrange(len(words))] = rng.choice(vocabulary)
        base.append(" ".join(words))
    else:
        base.append(text())
with open(f"{d}/base.xml", "w", encoding="utf-8") as f:
    f.write('<?xml version="1.0" encoding="UTF-8"?>\n<SingleLang>\n')
    for i, t in enumerate(base):
        f.write(f'  <Lang id="{i + 1}">{escape(t)}</Lang>\n')
    f.write("</SingleLang>\n")
with open(f"{d}/de.xml", "w", encoding="utf-8") as f:
    f.write('<?xml version="1.0" encoding="UTF-8"?>\n<SingleLang x-language="de" x-source-language="en">\n'
            f'  <Lang id="{n + 1}">-</Lang>\n</SingleLang>\n')
PY
times=()
peaks=()
for _ in 1 2 3; do
  cp "$dir/de.xml" "$dir/copy.xml"
  /usr/bin/time -f '%e %M' -o "$dir/time" "$tool" merge "$dir/base.xml" "$dir/copy.xml" --memory "$dir/memory.tmx" \
    >"$dir/report"
  read -r seconds kib < <(tail -1 "$dir/time")
  times+=("$seconds")
  peaks+=("$kib")
done
median=$(printf '%s\n' "${times[@]}" | sort -n | sed -n 2p)
peak=$(printf '%s\n' "${peaks[@]}" | sort -n | sed -n 2p)
summary=$(tail -1 "$dir/report" | sed 's/^[^:]*: //')
grouped() { printf '%s' "$1" | sed ':a;s/\B[0-9]\{3\}\>/,&/;ta'; }
cat <<MD

## labeltool merge with a translation memory

\`labeltool merge base.xml de.xml --memory memory.tmx\` with a generated base of $(grouped "$count") labels, all
new to the translation, and a generated TMX memory of $(grouped "$units") units ($(grouped "$(stat -c %s "$dir/memory.tmx")")
bytes): the whole run, reading the memory, indexing it and matching each label exactly and near (at the
default 75 %), median of 3 runs: **${median} s**, peak resident memory **$(( peak / 1024 )) MiB**; its
report: \`$summary\` (\`bench/memory_bench.sh\`; the native preset's build, $(nproc) CPUs, load average
$(cut -d' ' -f1-3 /proc/loadavg) at the end).
MD
