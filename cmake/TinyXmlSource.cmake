# TinyXML compiled here from Debian's source package (2.6.2 with Debian's
# patches), as a static library, configured as Debian's build of libtinyxml
# configures it: the objects its debian/rules archives into libtinyxml.a
# (OBJ_FILES: not tinystr.cpp, which holds nothing under TIXML_USE_STL) and
# the macros it adds to the compiler flags (TIXML_USE_STL), public here as
# they change the classes' layout. Built with this build's own flags rather
# than Debian's: under the fuzzing preset it is instrumented like the
# library's own code, so that the fuzzer sees coverage inside the parser and
# the sanitizers check its memory accesses. The source is fetched with
# apt-get source into the build folder (cmake/DebianSource.cmake).
#
# Defines xmultilang::tinyxml.
include(${CMAKE_CURRENT_LIST_DIR}/DebianSource.cmake)

xmultilang_debian_source(tinyxml libtinyxml-dev tinyxml.h)
xmultilang_debian_source_require(tinyxml debian/rules)
file(STRINGS ${XMULTILANG_TINYXML_SOURCE}/debian/rules _tinyxml_objects REGEX "^OBJ_FILES[ \t]*:?=")
string(REGEX MATCHALL "[A-Za-z0-9_]+\\.o" _tinyxml_objects "${_tinyxml_objects}")
if(NOT _tinyxml_objects)
  xmultilang_debian_source_unusable(tinyxml "its debian/rules names no OBJ_FILES for libtinyxml.a")
endif()
list(TRANSFORM _tinyxml_objects REPLACE "\\.o$" ".cpp" OUTPUT_VARIABLE _tinyxml_sources)
xmultilang_debian_source_require(tinyxml ${_tinyxml_sources})
list(TRANSFORM _tinyxml_sources PREPEND ${XMULTILANG_TINYXML_SOURCE}/)
# CXXFLAGS += -DTIXML_USE_STL on Debian 12, DEB_CPPFLAGS_MAINT_APPEND on 13.
xmultilang_debian_rules_definitions(tinyxml _tinyxml_definitions
  CXXFLAGS CPPFLAGS DEB_CXXFLAGS_MAINT_APPEND DEB_CPPFLAGS_MAINT_APPEND)
list(TRANSFORM _tinyxml_definitions PREPEND "-D" OUTPUT_VARIABLE _tinyxml_shown)
list(JOIN _tinyxml_shown " " _tinyxml_shown)
list(JOIN _tinyxml_objects " " _tinyxml_objects)
message(STATUS "tinyxml: ${_tinyxml_objects} with ${_tinyxml_shown}")

# Fails the configure step, not the link, where the source does not build so.
set(_tinyxml_check ${CMAKE_BINARY_DIR}/_deps/tinyxml/check.cpp)
file(WRITE ${_tinyxml_check} [=[
#include "tinyxml.h"
int main() {
  TiXmlDocument doc;
  doc.Parse("<a b='1'>x</a>", nullptr, TIXML_ENCODING_UTF8);
  return !doc.Error() && doc.RootElement() && doc.RootElement()->Attribute("b") ? 0 : 1;
}
]=])
xmultilang_debian_source_check_link(tinyxml
  SOURCES ${_tinyxml_sources} ${_tinyxml_check}
  DEFINITIONS ${_tinyxml_definitions}
  INCLUDES ${XMULTILANG_TINYXML_SOURCE})

add_library(xmultilang_tinyxml STATIC ${_tinyxml_sources})
target_include_directories(xmultilang_tinyxml SYSTEM PUBLIC ${XMULTILANG_TINYXML_SOURCE})
target_compile_definitions(xmultilang_tinyxml PUBLIC ${_tinyxml_definitions})
# GCC's limit on what it inlines unasked raised, so that the parser's
# per-character helpers (StringEqual, SkipWhiteSpace, ...) are inlined into
# its loops (ReadText, ...): some 18% fewer instructions in a call. Code
# generation only: what is compiled, and how it is configured, stays Debian's.
target_compile_options(xmultilang_tinyxml PRIVATE $<$<CXX_COMPILER_ID:GNU>:--param=max-inline-insns-auto=80>)
add_library(xmultilang::tinyxml ALIAS xmultilang_tinyxml)
