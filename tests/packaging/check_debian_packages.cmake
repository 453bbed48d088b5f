# Builds the Debian packages of the native build and runs lintian on each
# (the debug packages too): fails on any error or warning, and on a
# hardening tag (hardening-no-relro, -no-bindnow, -no-fortify-functions, ...:
# information level), which says a binary lacks one of Debian's hardening
# flags (cmake/DebianBuildFlags.cmake). Tags kept on
# purpose are overridden inside the packages, with their reasons
# (cmake/package/debian/overrides/). A package whose copyright file points
# to NOTICES beside it must ship that file there.
#   cmake -DBUILD_DIR=build/native -DWORK=scratch -P check_debian_packages.cmake
cmake_minimum_required(VERSION 3.25)
file(REMOVE_RECURSE ${WORK})
find_program(LINTIAN lintian)
if(NOT LINTIAN)
  message(FATAL_ERROR "lintian is missing: run 'bash scripts/setup.sh'")
endif()
execute_process(COMMAND cpack --config ${BUILD_DIR}/CPackConfig.cmake -G DEB -B ${WORK}
  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "cpack failed:\n${out}")
endif()
file(GLOB packages ${WORK}/*.deb)
list(SORT packages)

set(failures "")
foreach(package IN LISTS packages)
  get_filename_component(name ${package} NAME)
  execute_process(COMMAND ${LINTIAN} --no-cfg -I --tag-display-limit 0 ${package}
    RESULT_VARIABLE rc OUTPUT_VARIABLE report ERROR_VARIABLE errors)
  string(REGEX MATCHALL "(^|\n)([EW]: |I: [^ ]+ hardening-)[^\n]+" tags "${report}")
  list(TRANSFORM tags STRIP)
  if(NOT rc EQUAL 0 AND NOT tags)
    list(APPEND failures "${name}: lintian failed (${rc}): ${errors}")
  endif()
  foreach(tag IN LISTS tags)
    list(APPEND failures "${name}: ${tag}")
  endforeach()
  message(STATUS "${name}: ${report}")

  # A copyright file that points to NOTICES beside it has it there.
  string(REGEX MATCH "^[^_]+" debian_name "${name}")
  set(tree ${WORK}/tree/${debian_name})
  file(MAKE_DIRECTORY ${tree})
  execute_process(COMMAND dpkg-deb -x ${package} ${tree} COMMAND_ERROR_IS_FATAL ANY)
  set(copyright ${tree}/usr/share/doc/${debian_name}/copyright)
  if(EXISTS ${copyright} AND NOT IS_SYMLINK ${tree}/usr/share/doc/${debian_name})
    file(READ ${copyright} text)
    string(REGEX REPLACE "[ \n]+" " " text "${text}")
    if(text MATCHES "NOTICES, next to this file" AND NOT EXISTS ${tree}/usr/share/doc/${debian_name}/NOTICES)
      list(APPEND failures "${name}: its copyright file points to NOTICES, which the package lacks")
    endif()
  endif()
endforeach()
list(LENGTH packages n)
if(n LESS 5)
  list(APPEND failures "expected five packages (three and two debug packages), found [${packages}]")
endif()
if(failures)
  list(JOIN failures "\n  " text)
  message(FATAL_ERROR "lintian:\n  ${text}")
endif()
file(REMOVE_RECURSE ${WORK})
