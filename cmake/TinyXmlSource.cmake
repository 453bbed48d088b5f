# TinyXML compiled here from Debian's source package (2.6.2 with Debian's
# patches), as a static library built with this build's own flags: under the
# fuzzing preset it is instrumented like the library's own code, so that the
# fuzzer sees coverage inside the parser and the sanitizers check its memory
# accesses. The source is fetched with apt-get source into the build folder
# (never into the source tree); it needs a deb-src entry and dpkg-dev, which
# scripts/setup.sh provides.
#
# Defines xmultilang::tinyxml.
set(_tinyxml_root ${CMAKE_BINARY_DIR}/_deps/tinyxml)
set(XMULTILANG_TINYXML_SOURCE ${_tinyxml_root}/src CACHE PATH
  "Unpacked and patched TinyXML source (fetched with apt-get source when missing)")
if(NOT EXISTS ${XMULTILANG_TINYXML_SOURCE}/tinyxml.h)
  # The same Debian version as the installed package, when there is one.
  execute_process(COMMAND dpkg-query -W -f=\${source:Version} libtinyxml-dev
    OUTPUT_VARIABLE _tinyxml_version ERROR_QUIET RESULT_VARIABLE _rc)
  set(_specs tinyxml)
  if(_rc EQUAL 0 AND _tinyxml_version)
    list(PREPEND _specs "tinyxml=${_tinyxml_version}")
  endif()
  set(_fetched FALSE)
  foreach(_spec IN LISTS _specs)
    file(REMOVE_RECURSE ${_tinyxml_root})
    file(MAKE_DIRECTORY ${_tinyxml_root})
    message(STATUS "Fetching Debian's source package ${_spec}")
    execute_process(COMMAND apt-get source -qq ${_spec}
      WORKING_DIRECTORY ${_tinyxml_root}
      OUTPUT_FILE ${_tinyxml_root}/apt-get-source.log
      ERROR_FILE ${_tinyxml_root}/apt-get-source.log
      RESULT_VARIABLE _rc)
    file(GLOB _unpacked LIST_DIRECTORIES true ${_tinyxml_root}/tinyxml-*)
    list(FILTER _unpacked EXCLUDE REGEX "\\.(gz|xz|dsc)$")
    if(_rc EQUAL 0 AND _unpacked)
      file(RENAME ${_unpacked} ${XMULTILANG_TINYXML_SOURCE})
      set(_fetched TRUE)
      break()
    endif()
  endforeach()
  if(NOT _fetched)
    message(FATAL_ERROR "apt-get source tinyxml failed (see ${_tinyxml_root}/apt-get-source.log); "
      "it needs a deb-src entry and dpkg-dev: run 'bash scripts/setup.sh'")
  endif()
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
