# Debian's source packages, fetched at configure time into the build folder
# (never into the source tree) with apt-get source, which unpacks them with
# Debian's patches applied. Needs a deb-src entry and dpkg-dev, which
# scripts/setup.sh provides.
#
# xmultilang_debian_source(NAME DEV_PACKAGE DIR): the source package NAME
# unpacked into DIR, unless DIR already exists. Tried in turn: the version of
# the installed DEV_PACKAGE, every version the package index lists (a mirror
# may lack one), then whatever apt-get picks.
function(xmultilang_debian_source NAME DEV_PACKAGE DIR)
  if(EXISTS ${DIR})
    return()
  endif()
  set(_root ${CMAKE_BINARY_DIR}/_deps/${NAME})
  set(_specs)
  execute_process(COMMAND dpkg-query -W -f=\${source:Version} ${DEV_PACKAGE}
    OUTPUT_VARIABLE _version ERROR_QUIET RESULT_VARIABLE _rc)
  if(_rc EQUAL 0 AND _version)
    list(APPEND _specs "${NAME}=${_version}")
  endif()
  execute_process(COMMAND apt-cache showsrc ${NAME} OUTPUT_VARIABLE _index ERROR_QUIET)
  string(REGEX MATCHALL "\nVersion: [^\n]+" _listed "\n${_index}")
  foreach(_line IN LISTS _listed)
    string(REGEX REPLACE "^\nVersion: " "" _listed_version "${_line}")
    list(APPEND _specs "${NAME}=${_listed_version}")
  endforeach()
  list(APPEND _specs ${NAME})
  list(REMOVE_DUPLICATES _specs)
  foreach(_spec IN LISTS _specs)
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
  message(FATAL_ERROR "apt-get source ${NAME} failed (see ${_root}/apt-get-source.log); "
    "it needs a deb-src entry and dpkg-dev: run 'bash scripts/setup.sh'")
endfunction()
