#!/usr/bin/env bash
# Installs, from Debian's packages, everything the builds and tests need.
# Idempotent and quiet: packages already present are not touched, and apt's
# index is refreshed only when something is missing.
#
#   scripts/setup.sh            native build, tools, tests, benchmarks, sanitizers, fuzzing
#                               (with a deb-src entry: every build compiles TinyXML from
#                               Debian's source package into the library), and the README's
#                               C# and Pascal clients (Mono, Free Pascal)
#   scripts/setup.sh all        the above plus the win32 cross build and Wine, and the
#                               MSVC-style link (clang, lld-link, llvm-dlltool)
set -euo pipefail

want_win32=0
[[ "${1:-}" == "all" || "${1:-}" == "win32" ]] && want_win32=1

SUDO=""
if [[ $(id -u) -ne 0 ]]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive

native_pkgs=(
  build-essential cmake ninja-build pkg-config
  libtinyxml-dev libicu-dev libcli11-dev nlohmann-json3-dev libexpat1-dev gettext
  googletest libgtest-dev libgmock-dev
  clang libclang-rt-14-dev llvm dpkg-dev lintian
  python3 python3-matplotlib
  mono-mcs mono-runtime fp-compiler
  libfreetype-dev fonts-dejavu-core fonts-noto-core fonts-droid-fallback fonts-noto-color-emoji chromium
)
win32_pkgs=(
  g++-mingw-w64-i686 g++-mingw-w64-i686-posix gcc-mingw-w64-i686-posix
  binutils-mingw-w64-i686 mingw-w64-i686-dev
  wine wine32:i386 dpkg-dev xz-utils
  llvm clang lld
)

missing() {
  local p out=()
  for p in "$@"; do
    dpkg-query -W -f='${Status}\n' "$p" 2>/dev/null | grep -q '^install ok installed$' || out+=("$p")
  done
  printf '%s\n' "${out[@]}"
}

updated=0
apt_update() {
  if [[ $updated -eq 0 ]]; then
    $SUDO apt-get update -qq >/dev/null
    updated=1
  fi
}

if [[ $want_win32 -eq 1 ]]; then
  if ! dpkg --print-foreign-architectures | grep -qx i386; then
    $SUDO dpkg --add-architecture i386
    updated=0
  fi
fi
# Source packages: TinyXML for the DLL and for fuzzing is compiled from Debian's
# source. When the machine has no deb-src entry, one is made for each of its
# own deb entries (deb822 .sources stanzas or one-line entries), with the same
# archives, suites, components and options.
src_dir=/etc/apt/sources.list.d
has_deb_src() {
  grep -Eqs '^[[:space:]]*Types:.*deb-src' "$src_dir"/*.sources ||
    grep -Eqs '^[[:space:]]*deb-src[[:space:]]' /etc/apt/sources.list "$src_dir"/*.list
}
if ! has_deb_src; then
  for f in "$src_dir"/*.sources; do
    [[ -f $f && $f != "$src_dir/xmultilang-src.sources" ]] || continue
    sed -E 's/^([[:space:]]*Types:).*/\1 deb-src/' "$f"
    echo
  done | $SUDO tee "$src_dir/xmultilang-src.sources" >/dev/null
  { cat /etc/apt/sources.list "$src_dir"/*.list 2>/dev/null || true; } \
    | sed -nE 's/^[[:space:]]*deb([[:space:]].*)/deb-src\1/p' \
    | $SUDO tee "$src_dir/xmultilang-src.list" >/dev/null
  [[ -s "$src_dir/xmultilang-src.sources" ]] || $SUDO rm -f "$src_dir/xmultilang-src.sources"
  [[ -s "$src_dir/xmultilang-src.list" ]] || $SUDO rm -f "$src_dir/xmultilang-src.list"
  if ! has_deb_src; then
    echo "setup: the machine's apt configuration has no deb entry to derive a deb-src entry from" >&2
    exit 1
  fi
  updated=0
fi

pkgs=("${native_pkgs[@]}")
[[ $want_win32 -eq 1 ]] && pkgs+=("${win32_pkgs[@]}")
mapfile -t todo < <(missing "${pkgs[@]}")
if [[ ${#todo[@]} -gt 0 && -n "${todo[0]}" ]]; then
  apt_update
  $SUDO apt-get install -y -qq --no-install-recommends "${todo[@]}" >/dev/null
fi
# apt-get source needs a fresh index of the deb-src entries.
if ! apt-cache showsrc tinyxml >/dev/null 2>&1 || [[ -z "$(apt-cache showsrc tinyxml 2>/dev/null)" ]]; then
  apt_update
fi
