# TinyXML compiled here from Debian's source package (2.6.2 with Debian's
# patches), as a static library built with this build's own flags: under the
# fuzzing preset it is instrumented like the library's own code, so that the
# fuzzer sees coverage inside the parser and the sanitizers check its memory
# accesses. The source is fetched with apt-get source into the build folder
# (cmake/DebianSource.cmake).
#
# Defines xmultilang::tinyxml.
set(_tinyxml_root ${CMAKE_BINARY_DIR}/_deps/tinyxml)
set(XMULTILANG_TINYXML_SOURCE ${_tinyxml_root}/src CACHE PATH
  "Unpacked and patched TinyXML source (fetched with apt-get source when missing)")
if(NOT EXISTS ${XMULTILANG_TINYXML_SOURCE}/tinyxml.h)
  include(${CMAKE_CURRENT_LIST_DIR}/DebianSource.cmake)
  file(REMOVE_RECURSE ${XMULTILANG_TINYXML_SOURCE})
  xmultilang_debian_source(tinyxml libtinyxml-dev ${XMULTILANG_TINYXML_SOURCE})
endif()
file(STRINGS ${XMULTILANG_TINYXML_SOURCE}/tinyxml.h _stl REGEX "^[ \t]*#define TIXML_USE_STL")
if(NOT _stl)
  message(FATAL_ERROR "${XMULTILANG_TINYXML_SOURCE}/tinyxml.h does not define TIXML_USE_STL: "
    "not Debian's patched source")
endif()
add_library(xmultilang_tinyxml STATIC
  ${XMULTILANG_TINYXML_SOURCE}/tinyxml.cpp
  ${XMULTILANG_TINYXML_SOURCE}/tinyxmlparser.cpp
  ${XMULTILANG_TINYXML_SOURCE}/tinyxmlerror.cpp
  ${XMULTILANG_TINYXML_SOURCE}/tinystr.cpp)
target_include_directories(xmultilang_tinyxml SYSTEM PUBLIC ${XMULTILANG_TINYXML_SOURCE})
target_compile_definitions(xmultilang_tinyxml PUBLIC TIXML_USE_STL)
add_library(xmultilang::tinyxml ALIAS xmultilang_tinyxml)
