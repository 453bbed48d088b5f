#!/usr/bin/python3
"""Turns the benchmark's results (JSON lines) into docs/performance.md and its plot.

    python3 bench/report.py RESULTS.jsonl DOCS_DIR

RESULTS.jsonl holds the lines that bench/initial_xml_bench.cpp printed, natively and under
Wine, and those of bench/labeltool_bench.sh, as scripts/bench.sh collects them, followed by
one line {"mode": "context", ...}.

    python3 bench/report.py --labeltool RESULTS.jsonl DOCS_DIR

writes only the labeltool section (bench/labeltool_bench.sh's lines in RESULTS.jsonl) into
DOCS_DIR/performance.md, leaving the rest of the report as it is.
"""
import json
import sys
from pathlib import Path

import matplotlib

matplotlib.use("Agg")
import matplotlib.pyplot as plt  # noqa: E402


def load(path):
    rows = [json.loads(line) for line in path.read_text().splitlines() if line.strip()]
    context = next((r for r in rows if r["mode"] == "context"), {})
    return [r for r in rows if r["mode"] != "context"], context


def pick(rows, mode, **keys):
    return [r for r in rows if r["mode"] == mode and all(r.get(k) == v for k, v in keys.items())]


def seconds(v):
    if v >= 1:
        return f"{v:.2f} s"
    if v >= 1e-3:
        return f"{v * 1e3:.2f} ms"
    return f"{v * 1e6:.1f} µs"


def size(v):
    for unit, scale in (("MiB", 1 << 20), ("KiB", 1 << 10)):
        if v >= scale:
            return f"{v / scale:.1f} {unit}"
    return f"{v:.0f} B"


# The builds of the library that the benchmark sets side by side, in order.
BUILDS = {"baseline": "baseline", "default": "default build", "pgo": "PGO build"}
# What the builds are to reach at 500, 5,000 and 50,000 labels: the most
# call / bare, by platform and build.
GOALS = {("native", "default"): 0.45, ("win32", "default"): 0.65, ("win32", "pgo"): 0.62}


def build_of(r):
    return r.get("build", "default")


def builds_in(rows):
    present = {build_of(r) for r in rows}
    return [b for b in BUILDS if b in present]


def ratio_table(rows):
    """One line per file size, each build's call and ratio side by side (measured in the same
    rounds, beside the same bare loads)."""
    builds = builds_in(rows)
    lines = ["| labels | file | bare load | " + " | ".join(
                 f"{BUILDS[b]}: `Initial_XML` | {BUILDS[b]}: call / bare" for b in builds) + " | rounds |",
             "|---:|---:|---:|" + "---:|---:|" * len(builds) + "---:|"]
    for labels in sorted({r["labels"] for r in rows}):
        at = {build_of(r): r for r in rows if r["labels"] == labels}
        first = at.get("default", next(iter(at.values())))
        cells = []
        for b in builds:
            r = at.get(b)
            cells += [seconds(r["call"]), f"{r['ratio']:.3f}"] if r else ["", ""]
        lines.append(f"| {labels:,} | {size(first['bytes'])} | {seconds(first['bare'])} | " + " | ".join(cells) +
                     f" | {first['rounds']} |")
    return lines


def goal_lines(rows, platform):
    """Whether each build reached its goal at every size, as measured here."""
    lines = []
    for (goal_platform, build), goal in GOALS.items():
        if goal_platform != platform:
            continue
        mine = sorted((r for r in rows if build_of(r) == build), key=lambda r: r["labels"])
        if not mine:
            continue
        missed = [r for r in mine if r["ratio"] > goal]
        figures = " / ".join(f"{r['ratio']:.3f}" for r in mine)
        if missed:
            verdict = ("**not reached** at " + ", ".join(f"{r['labels']:,}" for r in missed) + " labels")
        else:
            verdict = "reached at every size"
        lines.append(f"- {BUILDS[build]}: at most {goal:.2f} times a bare load: {verdict} ({figures}).")
    return lines


def instructions_section(rows):
    counts = pick(rows, "instructions")
    if not counts:
        return []
    builds = builds_in(counts)
    lines = [
        "",
        "### Instructions per call",
        "",
        "Counted by callgrind (`valgrind --tool=callgrind --toggle-collect`) over three calls, and over",
        "three bare loads, of the benchmark's files, natively: a count that the machine's load does not",
        "change.",
        "",
        "| labels | bare load | " + " | ".join(f"{BUILDS[b]}: call | {BUILDS[b]}: call / bare" for b in builds)
        + (" | default build against baseline | PGO build against baseline |" if "baseline" in builds else " |"),
        "|---:|---:|" + "---:|---:|" * len(builds) + ("---:|---:|" if "baseline" in builds else ""),
    ]
    for labels in sorted({r["labels"] for r in counts}):
        def count(build, kind):
            r = next((r for r in counts if r["labels"] == labels and build_of(r) == build and r["kind"] == kind),
                     None)
            return r["per_call"] if r else None
        bare = count("default", "bare")
        cells = []
        for b in builds:
            c = count(b, "call")
            cells += [f"{c / 1e6:.2f} M", f"{c / bare:.3f}"] if c and bare else ["", ""]
        if "baseline" in builds:
            base = count("baseline", "call")
            for b in ("default", "pgo"):
                c = count(b, "call")
                cells.append(f"{(c - base) / base:+.1%}" if c and base else "")
        lines.append(f"| {labels:,} | {bare / 1e6:.2f} M | " + " | ".join(cells) + " |")
    return lines


def plot(linear, png):
    labels = [r["labels"] for r in linear]
    fig, ax = plt.subplots(figsize=(7, 4.5), dpi=110)
    ax.loglog(labels, [r["bare"] for r in linear], "o-", label="bare TinyXML load")
    ax.loglog(labels, [r["call"] for r in linear], "s-", label="Initial_XML call")
    ax.set_xlabel("labels in Initial.xml")
    ax.set_ylabel("time per call (s), median")
    ax.set_title("One Initial_XML call against one bare load of the same file (Linux)")
    ax.grid(True, which="both", linewidth=0.3)
    ax.legend()
    fig.tight_layout()
    fig.savefig(png, metadata={"Software": None})
    plt.close(fig)


LABELTOOL_HEADING = "## labeltool on a large file"


def labeltool_section(rows):
    """The section on labeltool's commands, from bench/labeltool_bench.sh's rows."""
    runs = pick(rows, "labeltool")
    if not runs:
        return []
    first = runs[0]
    lines = [
        LABELTOOL_HEADING,
        "",
        f"`bench/labeltool_bench.sh` runs each command once on a generated base of {first['labels']:,} labels",
        f"({size(first['bytes'])}), a translation started from it with `init` (every label new), and its",
        "pseudo-translation, exported as PO and XLIFF and imported into a copy of the translation (every",
        "label takes a new text). \"merge (up to date)\" merges the base into the translation, which changes",
        "nothing; \"merge (every base text changed)\" merges the pseudo-translation as the base, which",
        "records a new source text on every label. Wall time and the peak resident memory (GNU time's",
        "maximum resident set size) of the whole process, the native build.",
        "",
    ]
    builds = []
    for r in runs:
        if r.get("build", "this build") not in builds:
            builds.append(r.get("build", "this build"))
    commands = []
    for r in runs:
        if r["command"] not in commands:
            commands.append(r["command"])
    if len(builds) > 1:
        lines += [f"Builds side by side: {', '.join(builds)}.", ""]
    failed = sorted({r["command"] for r in runs if r.get("status", 0) != 0})
    if failed:
        lines += [f"Exit status 1 of {', '.join(failed)}: the generated file holds labels that check reports as",
                  "errors (a command that checks its result still writes it, and says so).", ""]
    lines += [
        "| command | " + " | ".join(f"{b}: wall time | {b}: peak memory" if len(builds) > 1 else
                                   "wall time | peak memory" for b in builds) + " |",
        "|---|" + "---:|---:|" * len(builds),
    ]
    for command in commands:
        cells = []
        for b in builds:
            r = next((r for r in runs if r["command"] == command and r.get("build", "this build") == b), None)
            cells += [seconds(r["seconds"]), size(r["peak_kib"] * 1024)] if r else ["", ""]
        lines.append(f"| {command} | " + " | ".join(cells) + " |")
    return lines


def replace_labeltool_section(path, rows):
    """Writes the labeltool section into an existing report in place, keeping the rest."""
    old = path.read_text().splitlines() if path.exists() else ["# Performance", ""]
    section = labeltool_section(rows)
    if LABELTOOL_HEADING in old:
        begin = old.index(LABELTOOL_HEADING)
        end = next((i for i in range(begin + 1, len(old))
                    if old[i].startswith("## ") or old[i].startswith("Machine: ")), len(old))
        while end > begin and end - 1 < len(old) and old[end - 1] == "":
            end -= 1
    else:
        begin = end = next((i for i, line in enumerate(old) if line.startswith("Machine: ")), len(old))
        section = section + [""]
    new = old[:begin] + section + old[end:]
    path.write_text("\n".join(new).rstrip("\n") + "\n")


def markdown(rows, context, png_name):
    native = pick(rows, "ratio", platform="native")
    sizes = {500, 5000, 50000}
    lines = [
        "# Performance",
        "",
        "Generated by `bash scripts/bench.sh` (benchmark `bench/initial_xml_bench.cpp`, report",
        "`bench/report.py`); do not edit by hand.",
        "",
        "Each call of `Initial_XML` reads, parses and tabulates the whole label file before its one",
        "lookup, in an arena of its own: every allocation of the call (the read buffer, TinyXML's",
        "document, the table and its texts) is served from large chunks that go back to the heap",
        "whole when the call returns. The benchmark times, in one process, one `Initial_XML` call",
        "(the library loaded as a host loads it) against one **bare load** of the same file:",
        "construct a `TiXmlDocument` with the path, `LoadFile`, destroy, on the program's default",
        "allocator, with TinyXML compiled from the library's source with the build's flags, as the",
        "library's copy was compiled before its own optimisation (`bench/CMakeLists.txt`): without the",
        "raised inlining limit, link-time optimisation and profile, so that the ratio shows what those",
        "gain and means the same for every build.",
        "A round times one of each, their order alternating from round to round; the figures are the",
        "medians over the rounds, and the ratio is the median of the rounds' own ratios. The files",
        "are generated (`tests/generator/label_generator.cpp`): one label per line, most labelled by",
        "`id` or another label attribute, short texts in English, German, French and Japanese.",
        "",
        "The builds side by side: the **default build** (presets `native` and `win32`: TinyXML with",
        "GCC's inlining limit raised, the library linked with link-time optimisation) and the **PGO",
        "build** (presets `native-pgo` and `win32-pgo`: the same, optimised by the profile of a training",
        "run made in the build), each library loaded by the same benchmark program"
        + (", and a **baseline**" if any(build_of(r) == "baseline" for r in rows) else "."),
    ]
    if any(build_of(r) == "baseline" for r in rows):
        lines += ["library beside them (an earlier build, given to `scripts/bench.sh`)."]
    lines += [
        "",
        "## Linux",
        "",
    ]
    lines += ratio_table([r for r in native if r["labels"] in sizes])
    goals = goal_lines([r for r in native if r["labels"] in sizes], "native")
    if goals:
        lines += ["", "The goals at 500, 5,000 and 50,000 labels, as measured here:", ""] + goals
    lines += instructions_section(rows)
    linear = sorted((r for r in native if build_of(r) == "default"), key=lambda r: r["labels"])
    big = [r for r in linear if r["labels"] >= 1000]
    if len(big) > 1:
        first, last = big[0], big[-1]
        growth = (last["call"] / last["labels"]) / (first["call"] / first["labels"])
        growth_bare = (last["bare"] / last["labels"]) / (first["bare"] / first["labels"])
        lines += [
            "",
            f"Linear in the file: from {first['labels']:,} to {last['labels']:,} labels the time per label of a",
            f"call grows by a factor of {growth:.2f}, that of a bare load by {growth_bare:.2f}.",
            "",
            "| labels | bare load | `Initial_XML` | call / bare |",
            "|---:|---:|---:|---:|",
        ]
        for r in linear:
            lines.append(f"| {r['labels']:,} | {seconds(r['bare'])} | {seconds(r['call'])} | {r['ratio']:.3f} |")
        lines += ["", f"![time per call against labels, log-log]({png_name})"]

    peaks = sorted(pick(rows, "peak"), key=lambda r: r["labels"])
    if peaks:
        lines += [
            "",
            "### Memory",
            "",
            "The most memory held at once: by a bare load, on the heap (usable sizes of the blocks",
            "live at once); by a call, on the heap with the arena's chunks whole, and of that what the",
            "call put to use (the arena's pages it touched, with the C library's stream of the file).",
            "Once the call knows the file's size, the arena takes one chunk of twelve times that (about",
            "what the parse and the table of a file of short texts need on a 64-bit system) and then",
            "chunks of a quarter of all it holds; pages of a chunk that the call never reaches are never",
            "touched. One chunk holds the call, so that the C library keeps it for the next call instead",
            "of handing its pages back to the system (with a second chunk on top of it, glibc hands both",
            "back after every call of a few hundred labels).",
            "",
            "| labels | bare load, peak heap | call, held | call, touched | held / bare | touched / bare | allocations in a call |",
            "|---:|---:|---:|---:|---:|---:|---:|",
        ]
        for r in peaks:
            lines.append(f"| {r['labels']:,} | {size(r['bare_peak'])} | {size(r['call_peak'])} | "
                         f"{size(r['call_touched'])} | {r['call_peak'] / r['bare_peak']:.2f} | "
                         f"{r['call_touched'] / r['bare_peak']:.2f} | {r['allocations']:,} |")

    wine = pick(rows, "ratio", platform="win32")
    if wine:
        lines += [
            "",
            "## The DLL under Wine",
            "",
            "The same benchmark built for 32-bit Windows: the DLL against the program's own bare load",
            "(TinyXML from the same source, the C run time's heap), under Wine.",
            "",
        ]
        lines += ratio_table([r for r in wine if r["labels"] in sizes])
        goals = goal_lines([r for r in wine if r["labels"] in sizes], "win32")
        if goals:
            lines += ["", "The goals at 500, 5,000 and 50,000 labels, as measured here:", ""] + goals

    threads = pick(rows, "threads", platform="win32")
    if threads:
        libraries = []
        for r in threads:
            if r["library"] not in libraries:
                libraries.append(r["library"])
        names = {lib: context.get("libraries", {}).get(lib, Path(lib).name) for lib in libraries}
        counts = sorted({r["threads"] for r in threads})
        lines += [
            "",
            "### Threads under Wine",
            "",
            f"Calls per second of the whole process at {threads[0]['labels']:,} labels, with that many",
            "threads calling at once for a while, and the speed-up over one thread.",
            "",
            "| threads | " + " | ".join(f"{names[lib]}: calls/s | speed-up" for lib in libraries) + " |",
            "|---:|" + "---:|---:|" * len(libraries),
        ]
        base = {lib: next((r["calls_per_s"] for r in threads if r["library"] == lib and r["threads"] == 1), 0)
                for lib in libraries}
        for n in counts:
            cells = []
            for lib in libraries:
                r = next((r for r in threads if r["library"] == lib and r["threads"] == n), None)
                if r is None:
                    cells += ["", ""]
                else:
                    speedup = r["calls_per_s"] / base[lib] if base[lib] else 0
                    cells += [f"{r['calls_per_s']:.1f}", f"{speedup:.2f}x"]
            lines.append(f"| {n} | " + " | ".join(cells) + " |")

    writers = pick(rows, "writer", platform="win32")
    if writers:
        names = context.get("libraries", {})
        lines += [
            "",
            "### A writer under Wine",
            "",
            f"Four threads calling at {writers[0]['labels']:,} labels while a writer replaces the file by a",
            "rename (`MoveFileExW`), pausing 2 ms after each: Windows refuses the rename while a reader has",
            "the file open, and the writer tries again every 0.1 ms. The library closes the file as soon as",
            "its bytes are read.",
            "",
            "| library | replacements | refused at first | share | writer's wait per replacement |",
            "|---|---:|---:|---:|---:|",
        ]
        for r in writers:
            name = names.get(r["library"], Path(r["library"]).name)
            share = r["refused"] / r["replacements"] if r["replacements"] else 0
            wait = r["waited"] / r["replacements"] if r["replacements"] else 0
            lines.append(f"| {name} | {r['replacements']:,} | {r['refused']:,} | {share:.0%} | {seconds(wait)} |")

    labeltool = labeltool_section(rows)
    if labeltool:
        lines += [""] + labeltool
    lines += [
        "",
        "Machine: " + ", ".join(x for x in (
            f"{context.get('cpus', '?')} CPUs",
            f"load average {context.get('load', '?')} at the start",
            f"{context.get('wine', '')}",
            f"run {context.get('date', '?')}") if x) + ".",
        "",
    ]
    return "\n".join(lines)


def main():
    if sys.argv[1] == "--labeltool":
        # Only the labeltool section, replaced in the report as it stands.
        rows, _ = load(Path(sys.argv[2]))
        path = Path(sys.argv[3]) / "performance.md"
        replace_labeltool_section(path, rows)
        print(f"wrote the labeltool section of {path}")
        return
    results_path, docs = Path(sys.argv[1]), Path(sys.argv[2])
    rows, context = load(results_path)
    if not rows:
        sys.exit("no results in " + str(results_path))
    docs.mkdir(parents=True, exist_ok=True)
    png = docs / "performance.png"
    native = sorted((r for r in pick(rows, "ratio", platform="native") if build_of(r) == "default"),
                    key=lambda r: r["labels"])
    if native:
        plot(native, png)
    (docs / "performance.md").write_text(markdown(rows, context, png.name))
    print(f"wrote {docs / 'performance.md'}" + (f" and {png}" if native else ""))


if __name__ == "__main__":
    main()
