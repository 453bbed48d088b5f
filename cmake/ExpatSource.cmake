# Expat compiled here from Debian's source package (cmake/DebianSource.cmake),
# as a static library, for builds that have no Expat package of their own:
# the win32 cross build. Configured as Debian's build of libexpat1 configures
# it: debian/rules runs Expat's autotools configure with its defaults (no
# option that touches the library) and adds macros to CFLAGS; configure
# writes expat_config.h and sets the compiler flags of lib/Makefile.am, which
# lists the files. Here the same: the macros of Debian's CFLAGS, a header
# written as configure writes it (the fixed settings read from configure.ac,
# the host's functions checked with configure's own test programs), the
# files that lib/Makefile.am takes on this host, and configure's flags.
# Debian's hardening and optimisation flags are left to this build's own.
#
# Defines xmultilang::expat.
include(${CMAKE_CURRENT_LIST_DIR}/DebianSource.cmake)
include(CheckCSourceCompiles)
include(CheckIncludeFile)
include(CheckFunctionExists)

xmultilang_debian_source(expat libexpat1-dev expat/lib/expat.h)
xmultilang_debian_source_require(expat debian/rules expat/configure.ac expat/lib/Makefile.am)
set(_expat_dir ${XMULTILANG_EXPAT_SOURCE}/expat)
file(READ ${_expat_dir}/configure.ac _expat_ac)

# Debian's configure options: none that this file does not mirror.
# --with-libbsd is for kFreeBSD and the Hurd only; --without-docbook leaves
# out the manual page.
xmultilang_debian_rules_options(expat _expat_options)
list(REMOVE_ITEM _expat_options --with-libbsd --without-docbook)
if(_expat_options)
  xmultilang_debian_source_unusable(expat "its debian/rules passes ${_expat_options} to configure")
endif()
# The macros of Debian's CFLAGS and CPPFLAGS (-DXML_GE=1 on Debian 12). The
# UTF-16 build, libexpatw, adds -DXML_UNICODE in its configure line alone;
# this is libexpat1's.
xmultilang_debian_rules_definitions(expat _expat_definitions CFLAGS CPPFLAGS)

# expat_config.h: NAME VALUE pairs in _expat_config, written in order.
set(_expat_config)
macro(_expat_define NAME VALUE)
  list(APPEND _expat_config "${NAME}" "${VALUE}")
endmacro()

if(CMAKE_C_BYTE_ORDER STREQUAL "BIG_ENDIAN")
  _expat_define(BYTEORDER 4321)
  _expat_define(WORDS_BIGENDIAN 1)
else()
  _expat_define(BYTEORDER 1234)
endif()

# The host's entropy sources, with configure's tests (each a link test).
set(_expat_prologue "#if ! defined(_DEFAULT_SOURCE)\n#define _DEFAULT_SOURCE 1\n#endif\n#include <stdlib.h>\n")
set(_expat_check_HAVE_ARC4RANDOM_BUF
  "${_expat_prologue}int main(void) { char dummy[123]; arc4random_buf(dummy, 0U); return 0; }")
set(_expat_check_HAVE_ARC4RANDOM "${_expat_prologue}int main(void) { arc4random(); return 0; }")
set(_expat_check_HAVE_GETENTROPY
  "#if defined(__APPLE__)\n#include <sys/random.h>\n#else\n#if defined(__GLIBC__) && ! defined(_DEFAULT_SOURCE)\n#define _DEFAULT_SOURCE 1\n#endif\n#if ! defined(_GNU_SOURCE)\n#define _GNU_SOURCE 1\n#endif\n#include <unistd.h>\n#endif\nint main(void) { return getentropy(NULL, 0U); }")
set(_expat_check_HAVE_GETRANDOM
  "#include <stdlib.h>\n#include <sys/random.h>\nint main(void) { return getrandom(NULL, 0U, 0U); }")
set(_expat_check_HAVE_SYSCALL_GETRANDOM
  "#define _GNU_SOURCE\n#include <stdlib.h>\n#include <unistd.h>\n#include <sys/syscall.h>\nint main(void) { syscall(SYS_getrandom, NULL, 0, 0); return 0; }")
foreach(_expat_have IN ITEMS HAVE_ARC4RANDOM_BUF HAVE_ARC4RANDOM HAVE_GETENTROPY HAVE_GETRANDOM HAVE_SYSCALL_GETRANDOM)
  set(_expat_${_expat_have} OFF)
  # Only what this version's configure looks for.
  if(_expat_ac MATCHES "AC_DEFINE\\(\\[${_expat_have}\\]")
    check_c_source_compiles("${_expat_check_${_expat_have}}" XMULTILANG_EXPAT_${_expat_have})
    if(XMULTILANG_EXPAT_${_expat_have})
      _expat_define(${_expat_have} 1)
      set(_expat_${_expat_have} ON)
    endif()
  endif()
endforeach()
# The headers that configure and libtool check (the library itself reads
# none of these).
foreach(_expat_header IN ITEMS dlfcn.h fcntl.h inttypes.h stdint.h stdio.h stdlib.h strings.h string.h
                               sys/param.h sys/stat.h sys/types.h unistd.h)
  string(TOUPPER "HAVE_${_expat_header}" _expat_have)
  string(REGEX REPLACE "[/.]" "_" _expat_have ${_expat_have})
  check_include_file(${_expat_header} XMULTILANG_EXPAT_${_expat_have})
  if(XMULTILANG_EXPAT_${_expat_have})
    _expat_define(${_expat_have} 1)
  endif()
endforeach()
check_function_exists(getpagesize XMULTILANG_EXPAT_HAVE_GETPAGESIZE)
if(XMULTILANG_EXPAT_HAVE_GETPAGESIZE)
  _expat_define(HAVE_GETPAGESIZE 1)
endif()
# configure's mmap check runs a program, and says no when cross-compiling.
if(NOT CMAKE_CROSSCOMPILING AND XMULTILANG_EXPAT_HAVE_GETPAGESIZE)
  _expat_define(HAVE_MMAP 1)
endif()

file(STRINGS ${_expat_dir}/lib/expat.h _expat_version_lines REGEX "^# *define XML_(MAJOR|MINOR|MICRO)_VERSION ")
string(REGEX REPLACE "[^;]*_VERSION ([0-9]+)" "\\1" _expat_version "${_expat_version_lines}")
list(JOIN _expat_version "." _expat_version)
if(NOT _expat_version MATCHES "^[0-9]+\\.[0-9]+\\.[0-9]+$")
  xmultilang_debian_source_unusable(expat "its lib/expat.h's version is not read here")
endif()
if(NOT _expat_ac MATCHES "AC_INIT\\(\\[expat\\],[^,]+, *\\[([^]]+)\\]")
  xmultilang_debian_source_unusable(expat "its configure.ac's AC_INIT is not read here")
endif()
set(_expat_bugs ${CMAKE_MATCH_1})
_expat_define(PACKAGE "\"expat\"")
_expat_define(PACKAGE_BUGREPORT "\"${_expat_bugs}\"")
_expat_define(PACKAGE_NAME "\"expat\"")
_expat_define(PACKAGE_STRING "\"expat ${_expat_version}\"")
_expat_define(PACKAGE_TARNAME "\"expat\"")
_expat_define(PACKAGE_URL "\"\"")
_expat_define(PACKAGE_VERSION "\"${_expat_version}\"")
_expat_define(STDC_HEADERS 1)
_expat_define(VERSION "\"${_expat_version}\"")

# The library's settings, as configure sets them with none of its options:
# the features it defines to 1 (XML_NS, XML_DTD, and XML_GE where this
# version's configure defines it), /dev/urandom where it is not an option
# (it became one, off by default), the default context size; no attribute
# offsets. A setting this file does not know stops the configure step: it
# could change what the library is.
foreach(_expat_feature IN ITEMS XML_NS XML_DTD XML_GE)
  if(_expat_ac MATCHES "AC_DEFINE\\(\\[${_expat_feature}\\], *1,")
    _expat_define(${_expat_feature} 1)
  endif()
endforeach()
if(NOT _expat_ac MATCHES "AC_ARG_WITH\\(\\[dev-urandom\\]" AND _expat_ac MATCHES "AC_DEFINE\\(\\[XML_DEV_URANDOM\\], *1,")
  _expat_define(XML_DEV_URANDOM 1)
endif()
if(NOT _expat_ac MATCHES "AS_VAR_SET\\(enable_xml_context, *([0-9]+)\\)")
  xmultilang_debian_source_unusable(expat "its configure.ac gives no default XML_CONTEXT_BYTES that is read here")
endif()
_expat_define(XML_CONTEXT_BYTES ${CMAKE_MATCH_1})
string(REGEX MATCHALL "AC_DEFINE(_UNQUOTED)?\\(\\[XML_[A-Z_]+\\]" _expat_settings "${_expat_ac}")
list(TRANSFORM _expat_settings REPLACE ".*\\[(XML_[A-Z_]+)\\]" "\\1")
list(REMOVE_DUPLICATES _expat_settings)
list(REMOVE_ITEM _expat_settings XML_NS XML_DTD XML_GE XML_DEV_URANDOM XML_CONTEXT_BYTES XML_ATTR_INFO)
if(_expat_settings)
  xmultilang_debian_source_unusable(expat "its configure.ac defines ${_expat_settings}, which is not mirrored here")
endif()

set(_expat_header "/* expat_config.h, as Debian's configure of Expat ${_expat_version} writes it for this host. */\n")
string(APPEND _expat_header "#ifndef EXPAT_CONFIG_H\n#define EXPAT_CONFIG_H 1\n")
list(LENGTH _expat_config _expat_count)
math(EXPR _expat_last "${_expat_count} - 1")
foreach(_expat_index RANGE 0 ${_expat_last} 2)
  math(EXPR _expat_value_index "${_expat_index} + 1")
  list(GET _expat_config ${_expat_index} _expat_name)
  list(GET _expat_config ${_expat_value_index} _expat_value)
  string(APPEND _expat_header "#define ${_expat_name} ${_expat_value}\n")
endforeach()
string(APPEND _expat_header "#endif // ndef EXPAT_CONFIG_H\n")
set(_expat_generated ${CMAKE_BINARY_DIR}/_deps/expat/config)
file(WRITE ${_expat_generated}/expat_config.h.new "${_expat_header}")
configure_file(${_expat_generated}/expat_config.h.new ${_expat_generated}/expat_config.h COPYONLY)

# The files of libexpat.la (and of the convenience libraries it adds) that
# lib/Makefile.am takes under this host's automake conditionals.
if(MINGW)
  set(_expat_mingw ON)
else()
  set(_expat_mingw OFF)
endif()
set(_expat_conditions MINGW=${_expat_mingw} WITH_ARC4RANDOM=${_expat_HAVE_ARC4RANDOM}
  WITH_ARC4RANDOM_BUF=${_expat_HAVE_ARC4RANDOM_BUF} WITH_GETENTROPY=${_expat_HAVE_GETENTROPY}
  WITH_TESTS=ON HAVE_VSCRIPT=OFF UNICODE=OFF _INTERNAL_UNICODE_WCHAR_T=OFF _INTERNAL_MIN_SIZE=OFF
  _INTERNAL_LARGE_SIZE=OFF)
if(_expat_HAVE_GETRANDOM OR _expat_HAVE_SYSCALL_GETRANDOM)
  list(APPEND _expat_conditions WITH_EITHER_GETRANDOM=ON)
else()
  list(APPEND _expat_conditions WITH_EITHER_GETRANDOM=OFF)
endif()
file(READ ${_expat_dir}/lib/Makefile.am _expat_am)
string(REPLACE ";" "," _expat_am "${_expat_am}")
string(REPLACE "[" "(" _expat_am "${_expat_am}")   # brackets would group list items
string(REPLACE "]" ")" _expat_am "${_expat_am}")
string(REGEX REPLACE "\\\\\n" " " _expat_am "${_expat_am}")
string(REPLACE "\n" ";" _expat_am "${_expat_am}")
set(_expat_active)   # one ON or OFF for each open conditional
foreach(_expat_line IN LISTS _expat_am)
  string(STRIP "${_expat_line}" _expat_line)
  if(_expat_line MATCHES "^if +(! *)?([A-Za-z0-9_]+)$")
    set(_expat_negate "${CMAKE_MATCH_1}")
    set(_expat_condition ${CMAKE_MATCH_2})
    set(_expat_value "")
    foreach(_expat_known IN LISTS _expat_conditions)
      if(_expat_known MATCHES "^${_expat_condition}=(.*)$")
        set(_expat_value ${CMAKE_MATCH_1})
      endif()
    endforeach()
    if(_expat_value STREQUAL "")
      set(_expat_value UNKNOWN-${_expat_condition})
    elseif(_expat_value)
      set(_expat_value ON)
    else()
      set(_expat_value OFF)
    endif()
    if(_expat_negate AND _expat_value STREQUAL "ON")
      set(_expat_value OFF)
    elseif(_expat_negate AND _expat_value STREQUAL "OFF")
      set(_expat_value ON)
    endif()
    list(APPEND _expat_active ${_expat_value})
  elseif(_expat_line MATCHES "^else")
    list(POP_BACK _expat_active _expat_value)
    if(_expat_value STREQUAL "ON")
      list(APPEND _expat_active OFF)
    elseif(_expat_value STREQUAL "OFF")
      list(APPEND _expat_active ON)
    else()
      list(APPEND _expat_active ${_expat_value})
    endif()
  elseif(_expat_line MATCHES "^endif")
    list(POP_BACK _expat_active)
  elseif(_expat_line MATCHES "^([A-Za-z0-9_]+_(SOURCES|LIBADD)) *(\\+?=)(.*)$")
    set(_expat_variable _expat_am_${CMAKE_MATCH_1})
    set(_expat_operator "${CMAKE_MATCH_3}")
    string(REGEX MATCHALL "[^ \t]+" _expat_words "${CMAKE_MATCH_4}")
    set(_expat_unknown ${_expat_active})
    list(FILTER _expat_unknown INCLUDE REGEX "^UNKNOWN-")
    if(_expat_unknown AND _expat_variable MATCHES "^_expat_am_libexpat")
      list(TRANSFORM _expat_unknown REPLACE "^UNKNOWN-" "")
      xmultilang_debian_source_unusable(expat
        "its lib/Makefile.am takes files under the automake conditional ${_expat_unknown}, which is not mirrored here")
    endif()
    if(NOT "OFF" IN_LIST _expat_active)
      if(_expat_operator STREQUAL "=")
        set(${_expat_variable} ${_expat_words})
      else()
        list(APPEND ${_expat_variable} ${_expat_words})
      endif()
    endif()
  endif()
endforeach()
set(_expat_sources ${_expat_am_libexpat_la_SOURCES})
foreach(_expat_added IN LISTS _expat_am_libexpat_la_LIBADD)
  if(_expat_added MATCHES "^(.+)\\.la$")
    list(APPEND _expat_sources ${_expat_am_${CMAKE_MATCH_1}_la_SOURCES})
  endif()
endforeach()
list(FILTER _expat_sources INCLUDE REGEX "\\.c$")
if(NOT _expat_sources)
  xmultilang_debian_source_unusable(expat "its lib/Makefile.am lists no C files for libexpat.la")
endif()
set(_expat_shown ${_expat_sources})
list(TRANSFORM _expat_sources PREPEND expat/lib/)
xmultilang_debian_source_require(expat ${_expat_sources})
list(TRANSFORM _expat_sources PREPEND ${XMULTILANG_EXPAT_SOURCE}/)

# configure's compiler flags for GCC: those of its AM_CFLAGS that change the
# code (-fexceptions, and -fno-strict-aliasing where this version has it),
# not its warnings; -fvisibility=hidden where the compiler takes the
# visibility attribute (not for a PE target), with XML_ENABLE_VISIBILITY as
# for the shared library, whose objects Debian's static one shares.
set(_expat_options)
if(CMAKE_C_COMPILER_ID MATCHES "GNU|Clang")
  string(REGEX MATCHALL "AX_APPEND_COMPILE_FLAGS\\(\\[[^]]*\\], *\\[AM_CFLAGS\\]\\)" _expat_flag_calls "${_expat_ac}")
  foreach(_expat_call IN LISTS _expat_flag_calls)
    string(REGEX MATCHALL "[[ \t]-f[^] \t]+" _expat_flags "${_expat_call}")
    list(TRANSFORM _expat_flags REPLACE "^[[ \t]" "")
    list(APPEND _expat_options ${_expat_flags})
  endforeach()
  set(CMAKE_REQUIRED_FLAGS "-fvisibility=hidden -Wall -Werror -Wno-unknown-warning-option")
  check_c_source_compiles("void __attribute__((visibility(\"default\"))) foo(void);\nvoid foo(void) {}\nint main(void) { foo(); return 0; }"
    XMULTILANG_EXPAT_VISIBILITY)
  unset(CMAKE_REQUIRED_FLAGS)
  if(XMULTILANG_EXPAT_VISIBILITY)
    list(APPEND _expat_options -fvisibility=hidden)
    list(APPEND _expat_definitions XML_ENABLE_VISIBILITY=1)
  endif()
endif()
list(JOIN _expat_shown " " _expat_shown)
list(TRANSFORM _expat_definitions PREPEND "-D" OUTPUT_VARIABLE _expat_flags_shown)
list(APPEND _expat_flags_shown ${_expat_options})
list(JOIN _expat_flags_shown " " _expat_flags_shown)
message(STATUS "expat: ${_expat_shown} with ${_expat_flags_shown} and ${_expat_generated}/expat_config.h")

# Fails the configure step, not the link, where these patches do not build
# in this configuration.
set(_expat_check ${CMAKE_BINARY_DIR}/_deps/expat/check.c)
file(WRITE ${_expat_check} [=[
#include <string.h>
#include <expat.h>
int main(void) {
  static const char doc[] = "<!DOCTYPE a [<!ENTITY e 'x'>]><a xmlns='urn:a'>&e;</a>";
  XML_Parser parser = XML_ParserCreateNS(NULL, ' ');
  int ok;
  if (! parser) return 1;
  XML_SetParamEntityParsing(parser, XML_PARAM_ENTITY_PARSING_UNLESS_STANDALONE);
  ok = XML_Parse(parser, doc, (int)strlen(doc), 1) == XML_STATUS_OK;
  XML_ParserFree(parser);
  return ok ? 0 : 1;
}
]=])
xmultilang_debian_source_check_link(expat
  SOURCES ${_expat_sources} ${_expat_check}
  DEFINITIONS ${_expat_definitions} XML_STATIC
  INCLUDES ${_expat_generated} ${_expat_dir}/lib
  OPTIONS ${_expat_options})

add_library(xmultilang_expat STATIC EXCLUDE_FROM_ALL ${_expat_sources})
set_target_properties(xmultilang_expat PROPERTIES OUTPUT_NAME expat C_STANDARD 99)
target_include_directories(xmultilang_expat PRIVATE ${_expat_generated})
target_include_directories(xmultilang_expat SYSTEM PUBLIC ${_expat_dir}/lib)
target_compile_definitions(xmultilang_expat PRIVATE ${_expat_definitions})
# A static library: no user of it declares its functions imported.
target_compile_definitions(xmultilang_expat PUBLIC XML_STATIC)
target_compile_options(xmultilang_expat PRIVATE ${_expat_options})
add_library(xmultilang::expat ALIAS xmultilang_expat)
