#!/usr/bin/env bash
# One fixture apt folder through scripts/apt_sources.sh, as setup.sh runs it:
#   check_apt_sources.sh SCRIPT CASE [write-failure]
# CASE/apt is copied to a scratch folder (with the sources.list.d that every
# apt folder has) and apt_derive_deb_src runs on it, twice. CASE/expected
# holds the files the first run adds to sources.list.d (none when there is no
# expected folder); CASE/error.txt, when present, the start of the error it
# must give instead (APT standing for the folder), leaving the folder as it
# was. The second run must change nothing. With write-failure, the rename of
# the second derived file fails: the run must fail and leave the folder as it was.
set -euo pipefail
script=$1 case_dir=$2 mode=${3:-}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

fail() { echo "FAIL ($(basename "$case_dir")${mode:+, $mode}): $*" >&2; exit 1; }
tree() { mkdir -p "$1" && cp -R "$case_dir/apt/." "$1" && mkdir -p "$1/sources.list.d"; }
same() { diff -r "$1" "$2" >&2 || fail "$3"; }
derive() {   # derive WRITER: the derivation in a shell of its own, strict as setup.sh is
  (set -euo pipefail; APT_WRITE=$1; source "$script"; apt_derive_deb_src "$work/apt") 2>"$work/stderr"
}

tree "$work/apt"
tree "$work/before"

if [[ $mode == write-failure ]]; then
  # Writes as asked, but the rename of the one-line file fails.
  failing_mv() {
    if [[ $1 == mv && ${*: -1} == *.list ]]; then echo "mv: refused" >&2; return 1; fi
    "$@"
  }
  export -f failing_mv
  if derive failing_mv; then fail "the derivation succeeded although a write failed"; fi
  grep -q "could not write $work/apt/sources.list.d/xmultilang-src.list" "$work/stderr" ||
    fail "no error naming the file: $(cat "$work/stderr")"
  same "$work/before" "$work/apt" "a failed derivation left files behind"
  exit 0
fi

if [[ -f $case_dir/error.txt ]]; then
  if derive ""; then fail "the derivation succeeded with nothing to derive from"; fi
  want=$(sed "s|APT|$work/apt|g" "$case_dir/error.txt")
  grep -qF -- "$want" "$work/stderr" || fail "the error is not the expected one:
$(cat "$work/stderr")
expected it to start with:
$want"
  same "$work/before" "$work/apt" "a failed derivation changed the apt folder"
  exit 0
fi

derive "" || fail "the derivation failed: $(cat "$work/stderr")"
[[ ! -s $work/stderr ]] || fail "the derivation was not quiet: $(cat "$work/stderr")"
tree "$work/want"
if [[ -d $case_dir/expected ]]; then cp "$case_dir/expected/"* "$work/want/sources.list.d/"; fi
same "$work/want" "$work/apt" "the derived entries differ from $case_dir/expected"
for f in "$work/apt/sources.list.d"/xmultilang-src.*; do
  [[ -e $f ]] || continue
  [[ $(stat -c %a "$f") == 644 ]] || fail "$f has mode $(stat -c %a "$f"), not 644"
done
(source "$script"; apt_has_deb_src "$work/apt") || fail "no deb-src entry after the derivation"

derive "" || fail "the second run failed: $(cat "$work/stderr")"
same "$work/want" "$work/apt" "the second run changed the apt folder"
