# Deb-src entries derived from a machine's own apt entries (sourced by
# setup.sh; tests/apt_sources/ runs it on fixture apt folders).
#
#   apt_has_deb_src APT_DIR      true when APT_DIR (/etc/apt) has an enabled deb-src entry
#   apt_derive_deb_src APT_DIR   when it has none, writes one for each enabled deb entry:
#                                sources.list.d/xmultilang-src.sources from the deb822 stanzas
#                                (*.sources), sources.list.d/xmultilang-src.list from the
#                                one-line entries (sources.list, *.list), with the same archives,
#                                suites, components and options
# APT_WRITE, when set, is the command prefix that writes into APT_DIR (sudo).
#
# Apt reads only sources.list and the *.list and *.sources files of
# sources.list.d; so does this (a *.disabled file is not read). A deb822
# stanza counts unless it says Enabled: no (or false, off, 0, as apt reads
# it); a one-line entry unless it is commented out. Nothing is written when an entry exists already, so a
# second run writes nothing; a failed run leaves nothing behind.

apt_derived_name=xmultilang-src

# The enabled deb822 stanzas of FILES... whose Types hold TYPE (deb or
# deb-src); with RETYPE set, their Types become deb-src. Stanzas are separated
# by blank lines and by the end of a file; field names are case-insensitive.
_apt_stanzas() {
  local type=$1 retype=$2
  shift 2
  [[ $# -gt 0 ]] || return 0
  awk -v type="$type" -v retype="$retype" '
    function flush(  i) {
      if (n && enabled && matched) {
        if (printed) print ""
        for (i = 1; i <= n; i++) print lines[i]
        printed = 1
      }
      n = 0; enabled = 1; matched = 0
    }
    FNR == 1 { flush() }
    /^#/ { next }
    /^[ \t]*$/ { flush(); next }
    {
      line = $0
      if (match(line, /^[A-Za-z0-9-]+:/)) {
        name = tolower(substr(line, 1, RLENGTH - 1))
        value = " " substr(line, RLENGTH + 1) " "
        gsub(/[ \t]+/, " ", value)
        if (name == "types") {
          if (index(value, " " type " ")) matched = 1
          if (retype != "") line = "Types: deb-src"
        } else if (name == "enabled" && tolower(value) ~ /^ (no|false|off|0|disable|without) $/) {
          enabled = 0
        }
      }
      lines[++n] = line
    }
    END { flush() }' "$@"
}

# The one-line entries of FILES... of type TYPE (deb or deb-src), as deb-src lines.
_apt_lines() {
  local type=$1
  shift
  [[ $# -gt 0 ]] || return 0
  sed -nE "s/^[[:space:]]*${type}([[:space:]].*)/deb-src\\1/p" "$@"
}

# The files apt reads in APT_DIR with the extension EXT (sources or list),
# without the derived ones unless ALL is set.
_apt_files() {
  local dir=$1 ext=$2 all=${3:-} f
  if [[ $ext == list && -f $dir/sources.list ]]; then echo "$dir/sources.list"; fi
  for f in "$dir"/sources.list.d/*."$ext"; do
    [[ -f $f ]] || continue
    [[ -n $all || ${f##*/} != "$apt_derived_name.$ext" ]] || continue
    echo "$f"
  done
}

apt_has_deb_src() {
  local dir=${1:?apt folder} sources lists
  mapfile -t sources < <(_apt_files "$dir" sources all)
  mapfile -t lists < <(_apt_files "$dir" list all)
  [[ -n $(_apt_stanzas deb-src "" "${sources[@]}") || -n $(_apt_lines deb-src "${lists[@]}") ]]
}

apt_derive_deb_src() {
  local dir=${1:?apt folder}
  apt_has_deb_src "$dir" && return 0
  local parts=$dir/sources.list.d sources lists stanzas entries
  mapfile -t sources < <(_apt_files "$dir" sources)
  mapfile -t lists < <(_apt_files "$dir" list)
  stanzas=$(_apt_stanzas deb retype "${sources[@]}")
  entries=$(_apt_lines deb "${lists[@]}")
  if [[ -z $stanzas && -z $entries ]]; then
    echo "no enabled deb entry to derive a deb-src entry from: looked for deb822 stanzas" \
      "(Types: deb, not Enabled: no) in $parts/*.sources and one-line 'deb' lines in" \
      "$dir/sources.list and $parts/*.list; add the archive's entry there (or a deb-src entry)" >&2
    return 1
  fi
  # Each file is written next to its place and renamed into it; when any
  # step fails, whatever this call wrote is removed again.
  local written=() kind content target
  for kind in sources list; do
    if [[ $kind == sources ]]; then content=$stanzas; else content=$entries; fi
    [[ -n $content ]] || continue
    target=$parts/$apt_derived_name.$kind
    if ! { printf '%s\n' "$content" | ${APT_WRITE:-} tee "$target.new" >/dev/null &&
           ${APT_WRITE:-} chmod 0644 "$target.new" &&
           ${APT_WRITE:-} mv -f "$target.new" "$target"; }; then
      ${APT_WRITE:-} rm -f "$target.new" "${written[@]}"
      echo "could not write $target" >&2
      return 1
    fi
    written+=("$target")
  done
}
