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
here=$(cd "$(dirname "$0")" && pwd)
source "$here/steps.sh"
source "$here/apt_sources.sh"

want_win32=0
[[ "${1:-}" == "all" || "${1:-}" == "win32" ]] && want_win32=1

step "root or sudo" "run it as root, or as a user who may use sudo (install sudo as root first)"
SUDO=""
if [[ $(id -u) -ne 0 ]]; then
  SUDO="sudo"
  command -v sudo >/dev/null
fi
export DEBIAN_FRONTEND=noninteractive
step "apt configuration" "apt-config could not tell apt's configuration folder: is this a Debian system?"
eval "$(apt-config shell apt_dir Dir::Etc/d)"
apt_dir=${apt_dir:-/etc/apt/}
apt_dir=${apt_dir%/}

# One group per line. Besides the compilers and libraries, every program that
# a build, test or packaging step runs: cmake, cpack and ctest (cmake), ninja,
# pkg-config, nm and objdump (binutils), apt-get source with dpkg-source,
# patch and xz (dpkg-dev, patch, xz-utils), dpkg-shlibdeps (dpkg-dev) with
# file for CPack's Debian package, lintian for its test, msgfmt, msgconv and
# msgfilter (gettext) as the PO tests' oracle, lconvert (qttools5-dev-tools),
# xliff2po and po2xliff (translate-toolkit) for the round trips through
# translators' tools, bash for the script tests,
# mcs, mono and fpc for the integration guide's clients, FreeType, fonts and
# chromium for the text measure's tests, python3 for the benchmark's report.
native_pkgs=(
  build-essential cmake ninja-build pkg-config binutils
  dpkg-dev patch xz-utils file lintian
  libtinyxml-dev libicu-dev libcli11-dev nlohmann-json3-dev libexpat1-dev gettext
  googletest libgtest-dev libgmock-dev
  clang libclang-rt-dev llvm
  python3 python3-matplotlib
  mono-mcs mono-runtime fp-compiler
  libfreetype-dev fonts-dejavu-core fonts-noto-core fonts-droid-fallback fonts-noto-color-emoji fonts-noto-cjk chromium
  qttools5-dev-tools translate-toolkit
)
# wine, wineboot and wineserver (wine, wine32), the mingw-w64 compilers,
# objdump and windres, llvm-dlltool (llvm), clang and lld-link (lld).
win32_pkgs=(
  g++-mingw-w64-i686 g++-mingw-w64-i686-posix gcc-mingw-w64-i686-posix
  binutils-mingw-w64-i686 mingw-w64-i686-dev
  wine wine32:i386
  llvm clang lld
)

missing() {
  local p out=()
  for p in "$@"; do
    dpkg-query -W -f='${Status}\n' "$p" 2>/dev/null | grep -q '^install ok installed$' || out+=("$p")
  done
  if [[ ${#out[@]} -gt 0 ]]; then printf '%s\n' "${out[@]}"; fi
}

# apt-get quietly: its output is kept and shown only when it fails. A fresh
# machine often runs its own apt (unattended upgrades) at first boot, so the
# dpkg lock is waited for rather than failed on.
apt_log=$(mktemp "${TMPDIR:-/tmp}/xmultilang-apt.XXXXXX")
trap 'rm -f "$apt_log"' EXIT
apt_get() {
  local rc=0
  $SUDO apt-get -o DPkg::Lock::Timeout=600 "$@" >"$apt_log" 2>&1 || rc=$?
  if [[ $rc -ne 0 ]]; then
    echo "apt-get $1 failed (exit $rc); its last lines:" >&2
    tail -n 40 "$apt_log" >&2
  fi
  return $rc
}

updated=0
apt_update() {
  if [[ $updated -eq 0 ]]; then
    step "apt-get update" "apt-get could not read the archive's index: check the network (and a proxy)" \
      "and the entries in $apt_dir/sources.list and $apt_dir/sources.list.d, then run it again"
    apt_get update -qq
    updated=1
  fi
}

if [[ $want_win32 -eq 1 ]]; then
  step "i386 architecture" "dpkg could not add the i386 architecture that Wine's 32-bit part needs"
  if ! dpkg --print-foreign-architectures | grep -qx i386; then
    $SUDO dpkg --add-architecture i386
    updated=0
  fi
fi

# Source packages: TinyXML for the DLL and for fuzzing is compiled from Debian's
# source. When the machine has no deb-src entry, one is made for each of its
# own deb entries (scripts/apt_sources.sh).
step "deb-src entry" "give apt a deb-src entry (or the deb entry it is made from), then run it again"
if ! apt_has_deb_src "$apt_dir"; then
  APT_WRITE=$SUDO apt_derive_deb_src "$apt_dir"
  updated=0
fi

step "package list" "dpkg-query could not tell which packages are installed"
pkgs=("${native_pkgs[@]}")
[[ $want_win32 -eq 1 ]] && pkgs+=("${win32_pkgs[@]}")
mapfile -t todo < <(missing "${pkgs[@]}")
if [[ ${#todo[@]} -gt 0 ]]; then
  apt_update
  step "apt-get install" "apt-get could not install ${todo[*]}: its message is above (the archive" \
    "unreachable, a package unknown to it, or dpkg interrupted: then run 'dpkg --configure -a' as root)"
  apt_get install -y -qq --no-install-recommends "${todo[@]}"
fi
# apt-get source needs a fresh index of the deb-src entries.
if [[ -z "$(apt-cache showsrc tinyxml 2>/dev/null)" ]]; then
  apt_update
  step "deb-src index" "the archive's deb-src index has no tinyxml: check the deb-src entries in" \
    "$apt_dir (and that the archive carries source packages)"
  [[ -n "$(apt-cache showsrc tinyxml 2>/dev/null)" ]]
fi
