# HarfBuzz, and for the win32 cross build FreeType too, compiled here from
# Debian's source packages (cmake/DebianSource.cmake) as static libraries,
# each configured as Debian's build configures it. Deliberately not: the
# optional libraries that Debian's builds link (HarfBuzz's GLib, Graphite2,
# ICU, Cairo and FreeType glue; FreeType's system zlib, libpng and Brotli),
# so that no other library comes along; and Debian's hardening and
# optimisation flags, left to this build's own (NDEBUG in the release
# builds included).
#
# Defines xmultilang::harfbuzz and xmultilang::harfbuzz_subset, and in a cross
# build xmultilang::freetype.
include_guard(GLOBAL)
include(${CMAKE_CURRENT_LIST_DIR}/DebianSource.cmake)
include(CheckCSourceCompiles)
include(CheckIncludeFile)
include(CheckIncludeFileCXX)
include(CheckFunctionExists)

# The unpacked source of NAME, its directory in VAR.
function(_xmultilang_font_source NAME DEV_PACKAGE MARKER VAR)
  xmultilang_debian_source(${NAME} ${DEV_PACKAGE} ${MARKER})
  string(TOUPPER ${NAME} _upper)
  set(XMULTILANG_${_upper}_DEBIAN_VERSION ${XMULTILANG_${_upper}_DEBIAN_VERSION} PARENT_SCOPE)
  set(${VAR} ${XMULTILANG_${_upper}_SOURCE} PARENT_SCOPE)
endfunction()

# Writes CONTENT to FILE when it differs, so that an unchanged configuration
# rebuilds nothing.
function(_xmultilang_font_write FILE CONTENT)
  file(WRITE ${FILE}.new "${CONTENT}")
  configure_file(${FILE}.new ${FILE} COPYONLY)
endfunction()

# HarfBuzz, as its one-file build (harfbuzz.cc), on every platform: Debian's
# shared libharfbuzz brings GLib and Graphite with it. Debian builds it with
# meson, every feature that is "auto" enabled (debian/rules); harfbuzz.cc is
# what meson's src/harfbuzz.cc holds, compiled as meson compiles HarfBuzz's
# files: config.h (HAVE_CONFIG_H) with meson.build's checks of the host's
# headers and functions and its threads, its C++ standard and flags.
_xmultilang_font_source(harfbuzz libharfbuzz-dev src/harfbuzz.cc _hb_dir)
xmultilang_debian_source_require(harfbuzz debian/rules meson.build src/hb.h)
file(READ ${_hb_dir}/meson.build _hb_meson)

# Debian's meson options for its main build: the features it enables are
# optional libraries or platform APIs (none used here), or do not touch
# libharfbuzz; experimental_api would.
file(STRINGS ${_hb_dir}/debian/rules _hb_configure REGEX "dh_auto_configure")
list(FILTER _hb_configure EXCLUDE REGEX "build-udeb")
string(REGEX MATCHALL "-D[A-Za-z0-9_]+=[^ \t]+" _hb_options "${_hb_configure}")
set(_hb_experimental OFF)
foreach(_hb_option IN LISTS _hb_options)
  if(_hb_option MATCHES "^-Dexperimental_api=true$")
    set(_hb_experimental ON)
  elseif(NOT _hb_option MATCHES "^-D(auto_features|glib|gobject|cairo|chafa|icu|graphite|graphite2|freetype|gdi|directwrite|coretext|wasm|tests|introspection|docs|doc_tests|utilities|benchmark|icu_builtin|with_libstdcxx|experimental_api)=")
    xmultilang_debian_source_unusable(harfbuzz "its debian/rules configures it with ${_hb_option}")
  endif()
endforeach()

if(NOT _hb_meson MATCHES "project\\('harfbuzz'[^)]*version: *'([0-9.]+)'")
  xmultilang_debian_source_unusable(harfbuzz "its meson.build's project() is not read here")
endif()
set(_hb_version ${CMAKE_MATCH_1})
set(_hb_config "#define PACKAGE_NAME \"HarfBuzz\"\n#define PACKAGE_VERSION \"${_hb_version}\"\n")
if(_hb_experimental)
  string(APPEND _hb_config "#define HB_EXPERIMENTAL_API 1\n")
endif()
if(NOT WIN32)
  find_package(Threads)
  if(CMAKE_USE_PTHREADS_INIT)
    string(APPEND _hb_config "#define HAVE_PTHREAD 1\n")
  endif()
endif()
# The entries of meson.build's list NAME = [ ... ], one a line.
function(_xmultilang_meson_list NAME VAR)
  set(_entries)
  string(FIND "${_hb_meson}" "\n${NAME} = [\n" _at)
  if(_at GREATER_EQUAL 0)
    string(SUBSTRING "${_hb_meson}" ${_at} -1 _entries)
    string(FIND "${_entries}" "\n]\n" _end)
    string(SUBSTRING "${_entries}" 0 ${_end} _entries)
    # Brackets would group a CMake list's items.
    string(REPLACE "[" "(" _entries "${_entries}")
    string(REPLACE "]" ")" _entries "${_entries}")
    string(REPLACE ";" "," _entries "${_entries}")
    string(REPLACE "\n" ";" _entries "${_entries}")
    list(FILTER _entries INCLUDE REGEX "^ *\\('")
  endif()
  set(${VAR} "${_entries}" PARENT_SCOPE)
endfunction()
# check_headers = [['unistd.h'], ...], check_funcs = [['atexit', {'prefix': ...}], ...], each
# entry here with parentheses for brackets.
_xmultilang_meson_list(check_headers _hb_headers)
_xmultilang_meson_list(check_funcs _hb_funcs)
foreach(_hb_header IN LISTS _hb_headers)
  string(REGEX REPLACE "^ *\\('([^']+)'.*$" "\\1" _hb_header "${_hb_header}")
  string(TOUPPER "HAVE_${_hb_header}" _hb_have)
  string(REGEX REPLACE "[/.]" "_" _hb_have ${_hb_have})
  check_include_file_cxx(${_hb_header} XMULTILANG_HB_${_hb_have})
  if(XMULTILANG_HB_${_hb_have})
    string(APPEND _hb_config "#define ${_hb_have} 1\n")
  endif()
endforeach()
if(NOT _hb_headers OR NOT _hb_funcs)
  xmultilang_debian_source_unusable(harfbuzz "its meson.build's check_headers or check_funcs is not read here")
endif()
foreach(_hb_func IN LISTS _hb_funcs)
  string(REGEX REPLACE "^ *\\('([A-Za-z0-9_]+)'.*$" "\\1" _hb_name "${_hb_func}")
  string(TOUPPER "HAVE_${_hb_name}" _hb_have)
  if(_hb_func MATCHES "'prefix': '([^']*)'")
    # meson's test of a function declared by a prefix.
    string(REPLACE "\\n" "\n" _hb_prefix "${CMAKE_MATCH_1}")
    check_c_source_compiles("${_hb_prefix}\nint main(void) { void *a = (void *) &${_hb_name}; long long b = (long long) a; return (int) b; }"
      XMULTILANG_HB_${_hb_have})
  else()
    check_function_exists(${_hb_name} XMULTILANG_HB_${_hb_have})
  endif()
  if(XMULTILANG_HB_${_hb_have})
    string(APPEND _hb_config "#define ${_hb_have} 1\n")
  endif()
endforeach()
set(_hb_generated ${CMAKE_BINARY_DIR}/_deps/harfbuzz/config)
_xmultilang_font_write(${_hb_generated}/config.h
  "/* config.h, as meson writes it for Debian's HarfBuzz ${_hb_version} on this host, without its optional libraries. */\n${_hb_config}")

# meson's C++ standard (cpp_std), which this version raises to C++17 where it
# finds ICU from a version on, as Debian's build (with ICU) of that release
# does; and its project arguments.
if(NOT _hb_meson MATCHES "'cpp_std=c\\+\\+([0-9]+)'")
  xmultilang_debian_source_unusable(harfbuzz "its meson.build's cpp_std is not read here")
endif()
set(_hb_standard ${CMAKE_MATCH_1})
if(_hb_meson MATCHES "icu_dep.version\\(\\).version_compare\\('>=([0-9.]+)'\\)[^\n]*cpp_std")
  set(_hb_icu_from ${CMAKE_MATCH_1})
  execute_process(COMMAND dpkg-query -W -f=\${Version} libicu-dev OUTPUT_VARIABLE _hb_icu ERROR_QUIET)
  string(REGEX MATCH "^[0-9.]+" _hb_icu "${_hb_icu}")
  if(_hb_icu AND _hb_icu VERSION_GREATER_EQUAL _hb_icu_from AND _hb_standard LESS 17)
    set(_hb_standard 17)
  endif()
endif()
set(_hb_flags -fno-exceptions -fno-rtti -fno-threadsafe-statics -fvisibility-inlines-hidden)
if(WIN32)
  list(APPEND _hb_flags -Wa,-mbig-obj)
endif()
foreach(_hb_flag IN LISTS _hb_flags)
  string(FIND "${_hb_meson}" "'${_hb_flag}'" _hb_at)
  if(_hb_at LESS 0)
    list(REMOVE_ITEM _hb_flags ${_hb_flag})
  endif()
endforeach()
list(JOIN _hb_flags " " _hb_shown)
message(STATUS "harfbuzz: harfbuzz.cc as C++${_hb_standard} with ${_hb_shown} and ${_hb_generated}/config.h")

add_library(xmultilang_harfbuzz STATIC EXCLUDE_FROM_ALL ${_hb_dir}/src/harfbuzz.cc)
set_target_properties(xmultilang_harfbuzz PROPERTIES CXX_STANDARD ${_hb_standard})
target_include_directories(xmultilang_harfbuzz PRIVATE ${_hb_generated})
target_include_directories(xmultilang_harfbuzz SYSTEM PUBLIC ${_hb_dir}/src)
target_compile_definitions(xmultilang_harfbuzz PRIVATE HAVE_CONFIG_H)
target_compile_options(xmultilang_harfbuzz PRIVATE ${_hb_flags} -w)
add_library(xmultilang::harfbuzz ALIAS xmultilang_harfbuzz)

# HarfBuzz's subsetter, as Debian builds libharfbuzz-subset (Debian's
# libharfbuzz-subset0): the C++ files of src/meson.build's
# hb_subset_sources, with the same config.h and flags, beside the one-file
# library; the files of that list that harfbuzz.cc compiles already (its
# number parser, CFF tables, static data) are taken from there, once, as
# meson's one-file harfbuzz-subset.cc takes them.
file(READ ${_hb_dir}/src/meson.build _hb_src_meson)
file(READ ${_hb_dir}/src/harfbuzz.cc _hb_unity)
if(NOT _hb_src_meson MATCHES "\nhb_subset_sources = files\(([^)]*)\)")
  xmultilang_debian_source_unusable(harfbuzz "its src/meson.build's hb_subset_sources is not read here")
endif()
string(REGEX MATCHALL "'[^']+[.]cc'" _hb_subset_files "${CMAKE_MATCH_1}")
set(_hb_subset_sources)
foreach(_hb_file IN LISTS _hb_subset_files)
  string(REPLACE "'" "" _hb_file "${_hb_file}")
  string(FIND "${_hb_unity}" "#include \"${_hb_file}\"" _hb_at)
  if(_hb_at LESS 0)
    list(APPEND _hb_subset_sources ${_hb_dir}/src/${_hb_file})
  endif()
endforeach()
if(NOT _hb_subset_sources)
  xmultilang_debian_source_unusable(harfbuzz "its hb_subset_sources names no file of its own")
endif()
add_library(xmultilang_harfbuzz_subset STATIC EXCLUDE_FROM_ALL ${_hb_subset_sources})
set_target_properties(xmultilang_harfbuzz_subset PROPERTIES CXX_STANDARD ${_hb_standard})
target_include_directories(xmultilang_harfbuzz_subset PRIVATE ${_hb_generated})
target_compile_definitions(xmultilang_harfbuzz_subset PRIVATE HAVE_CONFIG_H)
target_compile_options(xmultilang_harfbuzz_subset PRIVATE ${_hb_flags} -w)
target_link_libraries(xmultilang_harfbuzz_subset PUBLIC xmultilang_harfbuzz)
add_library(xmultilang::harfbuzz_subset ALIAS xmultilang_harfbuzz_subset)

if(NOT CMAKE_CROSSCOMPILING)
  return()
endif()

# FreeType, for a build that has no package of its own. Debian builds it
# with its autotools build (builds/unix): configure writes ftconfig.h from
# builds/unix/ftconfig.h.in and ftoption.h from Debian's patched
# include/freetype/config/ftoption.h, switching the optional libraries on or
# off (Debian turns off bzip2 and HarfBuzz); modules.cfg, which Debian's
# patches extend, names the modules, whose rules.mk name the file of each,
# and ftmodule.h lists their classes. The same here, with every optional
# library off: FreeType then inflates with its own copy of zlib, as before.
# Not compiled: ftver.rc, a version resource that no program's link takes
# from a static library.
_xmultilang_font_source(freetype libfreetype-dev include/ft2build.h _ft_dir)
xmultilang_debian_source_require(freetype debian/rules modules.cfg builds/unix/ftconfig.h.in
  include/freetype/config/ftoption.h src/base/rules.mk src/base/ftinit.c src/base/ftdebug.c)

xmultilang_debian_rules_options(freetype _ft_options)
list(FILTER _ft_options EXCLUDE REGEX "^--with(out)?-(zlib|bzip2|png|harfbuzz|brotli|librsvg)(=.*)?$")
if(_ft_options)
  xmultilang_debian_source_unusable(freetype "its debian/rules passes ${_ft_options} to configure")
endif()

set(_ft_generated ${CMAKE_BINARY_DIR}/_deps/freetype/config/include/freetype/config)
# ftoption.h, with configure's sed: the line of each optional library's
# macro becomes its #define or a commented #undef.
file(READ ${_ft_dir}/include/freetype/config/ftoption.h _ft_option)
foreach(_ft_macro IN ITEMS FT_CONFIG_OPTION_SYSTEM_ZLIB FT_CONFIG_OPTION_USE_BZIP2 FT_CONFIG_OPTION_USE_PNG
                           FT_CONFIG_OPTION_USE_HARFBUZZ FT_CONFIG_OPTION_USE_BROTLI)
  string(REGEX REPLACE "[^\n]*#[^\n]*def[^\n]*${_ft_macro}[^\n]*" "/* #undef ${_ft_macro} */" _ft_option "${_ft_option}")
endforeach()
_xmultilang_font_write(${_ft_generated}/ftoption.h "${_ft_option}")

# ftconfig.h: each #undef of the template as config.status writes it.
check_include_file(unistd.h XMULTILANG_FT_HAVE_UNISTD_H)
check_include_file(fcntl.h XMULTILANG_FT_HAVE_FCNTL_H)
file(READ ${_ft_dir}/builds/unix/ftconfig.h.in _ft_config)
string(REGEX MATCHALL "\n#undef [A-Za-z0-9_]+" _ft_undefs "${_ft_config}")
foreach(_ft_undef IN LISTS _ft_undefs)
  string(REGEX REPLACE "^\n#undef " "" _ft_macro "${_ft_undef}")
  if(NOT _ft_macro MATCHES "^HAVE_(UNISTD|FCNTL)_H$")
    xmultilang_debian_source_unusable(freetype "its builds/unix/ftconfig.h.in has #undef ${_ft_macro}, which is not mirrored here")
  endif()
  if(XMULTILANG_FT_${_ft_macro})
    string(REPLACE "\n#undef ${_ft_macro}\n" "\n#define ${_ft_macro} 1\n" _ft_config "${_ft_config}")
  else()
    string(REPLACE "\n#undef ${_ft_macro}\n" "\n/* #undef ${_ft_macro} */\n" _ft_config "${_ft_config}")
  endif()
endforeach()
_xmultilang_font_write(${_ft_generated}/ftconfig.h "${_ft_config}")

# The modules of modules.cfg, in the order of builds/toplevel.mk's MODULES.
file(STRINGS ${_ft_dir}/modules.cfg _ft_cfg REGEX "^[A-Z_]+ *\\+= *[^ ]+")
set(_ft_modules)
foreach(_ft_kind IN ITEMS FONT_MODULES HINTING_MODULES RASTER_MODULES AUX_MODULES BASE_EXTENSIONS)
  set(_ft_${_ft_kind})
  foreach(_ft_line IN LISTS _ft_cfg)
    if(_ft_line MATCHES "^${_ft_kind} *\\+= *([^ ]+)")
      list(APPEND _ft_${_ft_kind} ${CMAKE_MATCH_1})
    endif()
  endforeach()
endforeach()
set(_ft_modules ${_ft_FONT_MODULES} ${_ft_HINTING_MODULES} ${_ft_RASTER_MODULES} ${_ft_AUX_MODULES})
if(NOT _ft_modules)
  xmultilang_debian_source_unusable(freetype "its modules.cfg names no modules")
endif()

# Single-object build, as Debian's make: the file of each directory's
# *_SRC_S, or its one *_DRV_SRC where that is all (gzip). A directory that
# rules.mk compiles with its own include path ($I...$(X_DIR)) gets it.
function(_xmultilang_freetype_single DIR VAR)
  set(_file "")
  if(EXISTS ${_ft_dir}/src/${DIR}/rules.mk)
    file(STRINGS ${_ft_dir}/src/${DIR}/rules.mk _lines REGEX "^[A-Z0-9_]+_SRC_S *:= *\\$\\([A-Z0-9_]+_DIR\\)/[A-Za-z0-9_]+\\.c")
    if(NOT _lines)
      file(STRINGS ${_ft_dir}/src/${DIR}/rules.mk _lines REGEX "^[A-Z0-9_]+_DRV_SRC *:= *\\$\\([A-Z0-9_]+_DIR\\)/[A-Za-z0-9_]+\\.c *$")
    endif()
    if(_lines MATCHES "/([A-Za-z0-9_]+\\.c)")
      set(_file src/${DIR}/${CMAKE_MATCH_1})
    endif()
    file(STRINGS ${_ft_dir}/src/${DIR}/rules.mk _own REGEX "\\$I\\$\\(subst /,\\$\\(COMPILER_SEP\\),\\$\\([A-Z0-9_]+_DIR\\)\\)")
    if(_own)
      set_source_files_properties(${_ft_dir}/${_file} PROPERTIES INCLUDE_DIRECTORIES ${_ft_dir}/src/${DIR})
    endif()
  endif()
  if(NOT _file)
    xmultilang_debian_source_unusable(freetype "src/${DIR}/rules.mk names no single-object file")
  endif()
  set(${VAR} ${_file} PARENT_SCOPE)
endfunction()

if(MINGW)
  set(_ft_system builds/windows/ftsystem.c)    # configure's choice for a MinGW host
else()
  set(_ft_system src/base/ftsystem.c)          # configure's mmap check runs a program: no when cross-compiling
endif()
_xmultilang_freetype_single(base _ft_base)
set(_ft_sources ${_ft_system} src/base/ftdebug.c ${_ft_base} src/base/ftinit.c)
foreach(_ft_extension IN LISTS _ft_BASE_EXTENSIONS)
  list(APPEND _ft_sources src/base/${_ft_extension})
endforeach()
set(_ft_module_h "/* This is a generated file. */\n")
foreach(_ft_module IN LISTS _ft_modules)
  _xmultilang_freetype_single(${_ft_module} _ft_file)
  list(APPEND _ft_sources ${_ft_file})
  if(EXISTS ${_ft_dir}/src/${_ft_module}/module.mk)
    file(STRINGS ${_ft_dir}/src/${_ft_module}/module.mk _ft_drivers REGEX "^\\$\\(OPEN_DRIVER\\)")
    foreach(_ft_driver IN LISTS _ft_drivers)
      if(_ft_driver MATCHES "^\\$\\(OPEN_DRIVER\\) *([A-Za-z0-9_]+), *([A-Za-z0-9_]+) *\\$\\(CLOSE_DRIVER\\)")
        string(APPEND _ft_module_h "FT_USE_MODULE( ${CMAKE_MATCH_1}, ${CMAKE_MATCH_2} )\n")
      endif()
    endforeach()
  endif()
endforeach()
string(APPEND _ft_module_h "/* EOF */\n")
_xmultilang_font_write(${_ft_generated}/ftmodule.h "${_ft_module_h}")
# builds/freetype.mk always adds the dlg logging wrapper (empty unless
# FT_DEBUG_LOGGING).
if(EXISTS ${_ft_dir}/src/dlg/rules.mk)
  _xmultilang_freetype_single(dlg _ft_file)
  list(APPEND _ft_sources ${_ft_file})
endif()
xmultilang_debian_source_require(freetype ${_ft_sources})
set(_ft_shown ${_ft_modules})
list(JOIN _ft_shown " " _ft_shown)
message(STATUS "freetype: modules ${_ft_shown}, with ftconfig.h, ftoption.h and ftmodule.h in ${_ft_generated}")
list(TRANSFORM _ft_sources PREPEND ${_ft_dir}/)

# builds/unix/unix-cc.in and builds/freetype.mk: the generated headers first,
# then builds/unix, then include; the headers named by macros.
set(_ft_definitions FT2_BUILD_LIBRARY "FT_CONFIG_CONFIG_H=<ftconfig.h>" "FT_CONFIG_MODULES_H=<ftmodule.h>"
  "FT_CONFIG_OPTIONS_H=<ftoption.h>")
set(_ft_public_include ${CMAKE_BINARY_DIR}/_deps/freetype/config/include)

set(_ft_check ${CMAKE_BINARY_DIR}/_deps/freetype/check.c)
file(WRITE ${_ft_check} [=[
#include <ft2build.h>
#include FT_FREETYPE_H
int main(void) {
  FT_Library library;
  if (FT_Init_FreeType(&library)) return 1;
  return FT_Done_FreeType(library) ? 1 : 0;
}
]=])
xmultilang_debian_source_check_link(freetype
  SOURCES ${_ft_sources} ${_ft_check}
  DEFINITIONS ${_ft_definitions}
  INCLUDES ${_ft_generated} ${_ft_dir}/builds/unix ${_ft_public_include} ${_ft_dir}/include)

add_library(xmultilang_freetype STATIC EXCLUDE_FROM_ALL ${_ft_sources})
set_target_properties(xmultilang_freetype PROPERTIES OUTPUT_NAME freetype)
target_include_directories(xmultilang_freetype PRIVATE ${_ft_generated} ${_ft_dir}/builds/unix)
# The headers as Debian installs them, its ftconfig.h and ftoption.h too.
target_include_directories(xmultilang_freetype SYSTEM PUBLIC ${_ft_public_include} ${_ft_dir}/include)
target_compile_definitions(xmultilang_freetype PRIVATE ${_ft_definitions})
target_compile_options(xmultilang_freetype PRIVATE -w)
add_library(xmultilang::freetype ALIAS xmultilang_freetype)
