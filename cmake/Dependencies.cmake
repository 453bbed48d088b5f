# Third-party libraries, as Debian packages them.
#   xmultilang::tinyxml        TinyXML 2.6.2 (TIXML_USE_STL, as Debian's header sets it)
#                              (pkg-config on POSIX; compiled from Debian's source on win32)
#   xmultilang::platform_deps  what the platform layer links (ICU on POSIX); nothing extra on win32
if(XMULTILANG_PLATFORM STREQUAL "posix")
  find_package(PkgConfig REQUIRED)
  pkg_check_modules(TINYXML REQUIRED IMPORTED_TARGET tinyxml)
  add_library(xmultilang::tinyxml ALIAS PkgConfig::TINYXML)
  find_package(ICU REQUIRED COMPONENTS uc)
  add_library(xmultilang_platform_deps INTERFACE)
  target_link_libraries(xmultilang_platform_deps INTERFACE ICU::uc)
  add_library(xmultilang::platform_deps ALIAS xmultilang_platform_deps)
endif()

if(XMULTILANG_PLATFORM STREQUAL "win32")
  # TinyXML for Windows: Debian's source package (2.6.2 and Debian's patches,
  # which also make the header define TIXML_USE_STL), fetched with
  # apt-get source into the build folder and compiled here as a static
  # library. The same Debian version as the Linux package when that one is
  # installed.
  set(_tinyxml_root ${CMAKE_BINARY_DIR}/_deps/tinyxml)
  set(XMULTILANG_TINYXML_SOURCE ${_tinyxml_root}/src CACHE PATH
    "Unpacked and patched TinyXML source (fetched with apt-get source when missing)")
  if(NOT EXISTS ${XMULTILANG_TINYXML_SOURCE}/tinyxml.h)
    execute_process(COMMAND dpkg-query -W -f=\${source:Version} libtinyxml-dev
      OUTPUT_VARIABLE _tinyxml_version ERROR_QUIET RESULT_VARIABLE _rc)
    if(NOT _rc EQUAL 0)
      set(_tinyxml_version "")
    endif()
    set(_fetched FALSE)
    foreach(_spec IN ITEMS "tinyxml=${_tinyxml_version}" "tinyxml")
      if(_spec STREQUAL "tinyxml=")
        continue()
      endif()
      file(REMOVE_RECURSE ${_tinyxml_root})
      file(MAKE_DIRECTORY ${_tinyxml_root})
      message(STATUS "Fetching Debian's source package ${_spec}")
      execute_process(COMMAND apt-get source -qq ${_spec}
        WORKING_DIRECTORY ${_tinyxml_root}
        OUTPUT_FILE ${_tinyxml_root}/apt-get-source.log
        ERROR_FILE ${_tinyxml_root}/apt-get-source.log
        RESULT_VARIABLE _rc)
      file(GLOB _unpacked LIST_DIRECTORIES true ${_tinyxml_root}/tinyxml-*)
      if(_rc EQUAL 0 AND _unpacked)
        file(RENAME ${_unpacked} ${XMULTILANG_TINYXML_SOURCE})
        set(_fetched TRUE)
        break()
      endif()
    endforeach()
    if(NOT _fetched)
      message(FATAL_ERROR "apt-get source tinyxml failed (see ${_tinyxml_root}/apt-get-source.log); "
        "it needs a deb-src entry and dpkg-dev: run 'bash scripts/setup.sh all'")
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

  # KERNEL32 and the C run time are linked by default.
  add_library(xmultilang_platform_deps INTERFACE)
  add_library(xmultilang::platform_deps ALIAS xmultilang_platform_deps)
endif()
