# Debian's source packages, fetched at configure time into the build folder
# (never into the source tree) with apt-get source, which unpacks them with
# Debian's patches applied. Needs a deb-src entry and dpkg-dev, which
# scripts/setup.sh provides.
#
# Each package is compiled as Debian's own build configures it (its
# debian/rules, and the header or flags its configure step makes), since
# Debian tests the patches of each update with that configuration alone.
include_guard(GLOBAL)

# The versions of the source package NAME that the package index lists.
function(_xmultilang_debian_listed NAME OUT)
  execute_process(COMMAND apt-cache showsrc ${NAME} OUTPUT_VARIABLE _index ERROR_QUIET)
  string(REGEX MATCHALL "\nVersion: [^\n]+" _listed "\n${_index}")
  list(TRANSFORM _listed REPLACE "^\nVersion: " "")
  list(REMOVE_DUPLICATES _listed)
  set(${OUT} "${_listed}" PARENT_SCOPE)
endfunction()

# The Debian version of the unpacked source in DIR (its debian/changelog's
# first entry), or empty.
function(_xmultilang_debian_unpacked_version DIR OUT)
  set(_version "")
  if(EXISTS ${DIR}/debian/changelog)
    file(STRINGS ${DIR}/debian/changelog _head LIMIT_COUNT 1)
    if(_head MATCHES "^[^ ]+ \\(([^)]+)\\)")
      set(_version ${CMAKE_MATCH_1})
    endif()
  endif()
  set(${OUT} "${_version}" PARENT_SCOPE)
endfunction()

# apt-get source of the first of SPECS (NAME or NAME=VERSION) that the
# archive serves, unpacked into DIR.
function(_xmultilang_debian_fetch NAME DIR)
  set(_root ${CMAKE_BINARY_DIR}/_deps/${NAME})
  foreach(_spec IN LISTS ARGN)
    file(REMOVE_RECURSE ${_root})
    file(MAKE_DIRECTORY ${_root})
    message(STATUS "Fetching Debian's source package ${_spec}")
    execute_process(COMMAND apt-get source -qq ${_spec}
      WORKING_DIRECTORY ${_root}
      OUTPUT_FILE ${_root}/apt-get-source.log
      ERROR_FILE ${_root}/apt-get-source.log
      RESULT_VARIABLE _rc)
    file(GLOB _unpacked LIST_DIRECTORIES true ${_root}/${NAME}-*)
    list(FILTER _unpacked EXCLUDE REGEX "\\.(gz|xz|bz2|dsc)$")
    if(_rc EQUAL 0 AND _unpacked)
      file(RENAME ${_unpacked} ${DIR})
      return()
    endif()
  endforeach()
  message(FATAL_ERROR "apt-get source ${ARGN} failed (see ${_root}/apt-get-source.log); "
    "it needs a deb-src entry and dpkg-dev: run 'bash scripts/setup.sh'")
endfunction()

# xmultilang_debian_source(NAME DEV_PACKAGE MARKER): the source package NAME,
# unpacked in XMULTILANG_<NAME>_SOURCE (a cache path; by default in the build
# folder, where it is fetched when the file MARKER is missing there).
# XMULTILANG_<NAME>_VERSION pins the version to fetch; unset, the versions
# tried in turn are the installed DEV_PACKAGE's, every one the package index
# lists (a mirror may lack one), then whatever apt-get picks. Sets
# XMULTILANG_<NAME>_DEBIAN_VERSION to the version unpacked, and says it.
function(xmultilang_debian_source NAME DEV_PACKAGE MARKER)
  string(TOUPPER ${NAME} _upper)
  set(_default ${CMAKE_BINARY_DIR}/_deps/${NAME}/src)
  set(XMULTILANG_${_upper}_SOURCE ${_default} CACHE PATH
    "Unpacked and patched ${NAME} source (fetched with apt-get source when missing)")
  set(XMULTILANG_${_upper}_VERSION "" CACHE STRING
    "Version of Debian's source package ${NAME} to fetch (empty: the installed ${DEV_PACKAGE}'s, else the newest that the archive serves)")
  set(_dir ${XMULTILANG_${_upper}_SOURCE})
  set(_pin ${XMULTILANG_${_upper}_VERSION})
  _xmultilang_debian_unpacked_version(${_dir} _have)
  if(NOT _dir STREQUAL _default)
    if(NOT EXISTS ${_dir}/${MARKER})
      message(FATAL_ERROR "XMULTILANG_${_upper}_SOURCE=${_dir} holds no ${MARKER}: "
        "not an unpacked source of ${NAME} (apt-get source ${NAME})")
    endif()
    if(_pin AND NOT _pin STREQUAL _have)
      message(WARNING "XMULTILANG_${_upper}_VERSION=${_pin} is not used: "
        "XMULTILANG_${_upper}_SOURCE=${_dir} holds ${NAME} ${_have}")
    endif()
  elseif(NOT EXISTS ${_dir}/${MARKER} OR NOT "${_pin}" STREQUAL "${_XMULTILANG_${_upper}_FETCHED_FOR}")
    if(_pin)
      set(_specs "${NAME}=${_pin}")
    else()
      set(_specs)
      execute_process(COMMAND dpkg-query -W -f=\${source:Version} ${DEV_PACKAGE}
        OUTPUT_VARIABLE _installed ERROR_QUIET RESULT_VARIABLE _rc)
      if(_rc EQUAL 0 AND _installed)
        list(APPEND _specs "${NAME}=${_installed}")
      endif()
      _xmultilang_debian_listed(${NAME} _listed)
      list(TRANSFORM _listed PREPEND "${NAME}=")
      list(APPEND _specs ${_listed} ${NAME})
      list(REMOVE_DUPLICATES _specs)
    endif()
    file(REMOVE_RECURSE ${_dir})
    _xmultilang_debian_fetch(${NAME} ${_dir} ${_specs})
    _xmultilang_debian_unpacked_version(${_dir} _have)
    set(_XMULTILANG_${_upper}_FETCHED_FOR "${_pin}" CACHE INTERNAL "")
  endif()
  message(STATUS "${NAME}: Debian's source package ${NAME} ${_have} (${_dir})")
  set(XMULTILANG_${_upper}_DEBIAN_VERSION "${_have}" PARENT_SCOPE)
endfunction()

# Stops the configure step: the unpacked source of NAME cannot be built as
# Debian configures it, for REASON; says which version, and how to use
# another.
function(xmultilang_debian_source_unusable NAME REASON)
  string(TOUPPER ${NAME} _upper)
  _xmultilang_debian_listed(${NAME} _listed)
  list(JOIN _listed ", " _listed)
  message(FATAL_ERROR "Debian's source package ${NAME} ${XMULTILANG_${_upper}_DEBIAN_VERSION} "
    "(${XMULTILANG_${_upper}_SOURCE}) cannot be built as Debian builds it: ${REASON}\n"
    "Pin a version that builds with -DXMULTILANG_${_upper}_VERSION=VERSION (the archive lists: "
    "${_listed}), or point -DXMULTILANG_${_upper}_SOURCE at another unpacked source of ${NAME}.")
endfunction()

# Each of the files FILES (relative to the source of NAME) is there, or the
# configure step stops.
function(xmultilang_debian_source_require NAME)
  string(TOUPPER ${NAME} _upper)
  foreach(_file IN LISTS ARGN)
    if(NOT EXISTS ${XMULTILANG_${_upper}_SOURCE}/${_file})
      xmultilang_debian_source_unusable(${NAME} "it has no ${_file}")
    endif()
  endforeach()
endfunction()

# The macros that the debian/rules of NAME defines (-DNAME or -DNAME=VALUE)
# in the assignments of the make variables VARIABLES, as NAME or NAME=VALUE.
function(xmultilang_debian_rules_definitions NAME OUT)
  string(TOUPPER ${NAME} _upper)
  file(STRINGS ${XMULTILANG_${_upper}_SOURCE}/debian/rules _rules)
  list(JOIN ARGN "|" _variables)
  set(_definitions)
  foreach(_line IN LISTS _rules)
    if(_line MATCHES "^(export[ \t]+)?(${_variables})[ \t]*[+:?]?=(.*)$")
      string(REGEX MATCHALL "(^|[ \t])-D[A-Za-z_][A-Za-z0-9_]*(=[^ \t]*)?" _found "${CMAKE_MATCH_3}")
      list(TRANSFORM _found REPLACE "^[ \t]*-D" "")
      list(APPEND _definitions ${_found})
    endif()
  endforeach()
  set(${OUT} "${_definitions}" PARENT_SCOPE)
endfunction()

# The configure options (--with-X, --without-X, --enable-X, --disable-X,
# with any =VALUE) that the debian/rules of NAME passes anywhere.
function(xmultilang_debian_rules_options NAME OUT)
  string(TOUPPER ${NAME} _upper)
  file(READ ${XMULTILANG_${_upper}_SOURCE}/debian/rules _rules)
  string(REGEX MATCHALL "--(with|without|enable|disable)-[A-Za-z0-9_-]+(=[^ \t\n)]*)?" _options "${_rules}")
  list(REMOVE_DUPLICATES _options)
  set(${OUT} "${_options}" PARENT_SCOPE)
endfunction()

# A program made of SOURCES (compiled with the definitions DEFINITIONS, as
# NAME or NAME=VALUE, the include directories INCLUDES and the options
# OPTIONS) links, or the configure step stops: the source of NAME cannot be
# built with the configuration this build gives it. Checked once for each
# version and configuration.
function(xmultilang_debian_source_check_link NAME)
  cmake_parse_arguments(PARSE_ARGV 1 _arg "" "" "SOURCES;DEFINITIONS;INCLUDES;OPTIONS")
  string(TOUPPER ${NAME} _upper)
  set(_signature "${XMULTILANG_${_upper}_SOURCE}|${XMULTILANG_${_upper}_DEBIAN_VERSION}|${_arg_SOURCES}|${_arg_DEFINITIONS}|${_arg_INCLUDES}|${_arg_OPTIONS}|${CMAKE_C_FLAGS}|${CMAKE_CXX_FLAGS}")
  string(SHA256 _signature "${_signature}")
  if(_XMULTILANG_${_upper}_LINKS STREQUAL _signature)
    return()
  endif()
  message(STATUS "${NAME}: checking that it compiles and links as configured")
  list(TRANSFORM _arg_DEFINITIONS PREPEND "-D")
  set(_bindir ${CMAKE_BINARY_DIR}/_deps/${NAME}/check)
  file(REMOVE_RECURSE ${_bindir})
  try_compile(_links ${_bindir}
    SOURCES ${_arg_SOURCES}
    CMAKE_FLAGS "-DINCLUDE_DIRECTORIES=${_arg_INCLUDES}"
    COMPILE_DEFINITIONS ${_arg_DEFINITIONS} ${_arg_OPTIONS}
    OUTPUT_VARIABLE _output)
  if(NOT _links)
    file(WRITE ${CMAKE_BINARY_DIR}/_deps/${NAME}/check.log "${_output}")
    string(REGEX MATCHALL "[^\n]*(error|undefined reference)[^\n]*" _errors "${_output}")
    list(SUBLIST _errors 0 5 _errors)
    list(JOIN _errors "\n  " _errors)
    xmultilang_debian_source_unusable(${NAME}
      "a test program with it does not compile or link (${CMAKE_BINARY_DIR}/_deps/${NAME}/check.log):\n  ${_errors}")
  endif()
  set(_XMULTILANG_${_upper}_LINKS "${_signature}" CACHE INTERNAL "")
endfunction()
