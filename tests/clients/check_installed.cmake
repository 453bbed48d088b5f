# Installs the native build (into a folder, or as its Debian packages unpacked
# with dpkg -x), then builds the consumer in tests/clients/consumer against that tree
# alone, both ways a host project would (find_package, and pkg-config with
# the C compiler), and runs each in the examples folder.
#   cmake -DBUILD_DIR=build/native -DWORK=scratch -DFROM=install|deb
#         -DSOURCE_DIR=. -DCC=cc -DVERSION=1.0.0 -DDEB_VERSION=1.0.0-1~deb12u1 -P check_installed.cmake
cmake_minimum_required(VERSION 3.25)
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})

include(${CMAKE_CURRENT_LIST_DIR}/run_step.cmake)
require(objdump binutils pkg-config pkg-config)
if(FROM STREQUAL "deb")
  # CPack's Debian package: dpkg-shlibdeps finds the dependencies, file tells it the binaries.
  require(cpack cmake dpkg-deb dpkg dpkg-shlibdeps dpkg-dev file file)
endif()

if(FROM STREQUAL "install")
  set(prefix ${WORK}/prefix)
  run(${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${prefix})
elseif(FROM STREQUAL "deb")
  # The three packages, each unpacked into the root, as dpkg -i would.
  # Their version: VERSION, the Debian revision and the release they are
  # for (DEB_VERSION, 1.0.0-1~deb12u1); Multi-Arch as Debian has it.
  run(cpack --config ${BUILD_DIR}/CPackConfig.cmake -G DEB -B ${WORK}/package)
  if(NOT DEB_VERSION MATCHES "^${VERSION}-[0-9]+(~deb[0-9]+u[0-9]+)?$")
    message(FATAL_ERROR "the packages' version ${DEB_VERSION} is not ${VERSION}-REVISION[~debNNuN]")
  endif()
  set(fields_libxmultilang1 "Package: libxmultilang1\nVersion: ${DEB_VERSION}\nMulti-Arch: same\nDepends: libc6 \\([^)]+\\)\n")
  set(fields_libxmultilang-dev "Package: libxmultilang-dev\nVersion: ${DEB_VERSION}\nMulti-Arch: same\nDepends: libxmultilang1 \\(= ${DEB_VERSION}\\)\n")
  set(fields_labeltool "Package: labeltool\nVersion: ${DEB_VERSION}\nMulti-Arch: foreign\nDepends: [^\n]+\n")
  foreach(package libxmultilang1 libxmultilang-dev labeltool)
    file(GLOB deb ${WORK}/package/${package}_${DEB_VERSION}_*.deb)
    if(NOT deb)
      message(FATAL_ERROR "no Debian package ${package}_${DEB_VERSION} in ${WORK}/package")
    endif()
    run(dpkg-deb --field ${deb} Package Version Multi-Arch Depends)
    if(NOT out MATCHES "^${fields_${package}}$")
      message(FATAL_ERROR "unexpected control fields of ${package}:\n${out}")
    endif()
    run(dpkg-deb -x ${deb} ${WORK}/root)
  endforeach()
  # The library's package: hosts need any 1.x from the first; ldconfig by
  # trigger, no maintainer scripts.
  file(GLOB deb ${WORK}/package/libxmultilang1_${DEB_VERSION}_*.deb)
  run(dpkg-deb -e ${deb} ${WORK}/control)
  file(READ ${WORK}/control/shlibs shlibs)
  file(READ ${WORK}/control/triggers triggers)
  file(GLOB scripts ${WORK}/control/*inst ${WORK}/control/*rm)
  if(NOT shlibs STREQUAL "libxmultilang 1 libxmultilang1 (>= 1.0.0)\n"
     OR NOT triggers STREQUAL "activate-noawait ldconfig\n" OR scripts)
    message(FATAL_ERROR "libxmultilang1's control: shlibs [${shlibs}], triggers [${triggers}], scripts [${scripts}]")
  endif()
  set(prefix ${WORK}/root/usr)
else()
  message(FATAL_ERROR "FROM must be install or deb")
endif()

# The library as installed: the SONAME, and its links.
file(GLOB_RECURSE libs ${prefix}/lib*/libxmultilang.so.1.*)
list(LENGTH libs n)
if(NOT n EQUAL 1)
  message(FATAL_ERROR "expected one libxmultilang.so.1.*, found [${libs}]")
endif()
get_filename_component(libdir ${libs} DIRECTORY)
run(objdump -p ${libs})
if(NOT out MATCHES "SONAME +libxmultilang\\.so\\.1\n")
  message(FATAL_ERROR "the library's SONAME is not libxmultilang.so.1")
endif()
foreach(link libxmultilang.so.1 libxmultilang.so)
  if(NOT IS_SYMLINK ${libdir}/${link})
    message(FATAL_ERROR "${libdir}/${link} is missing")
  endif()
endforeach()

function(check_consumer program)
  execute_process(COMMAND ${CMAKE_COMMAND} -E env LD_LIBRARY_PATH=${libdir} ${program}
    WORKING_DIRECTORY ${SOURCE_DIR}/examples RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT rc EQUAL 0 OR NOT out MATCHES "^xmultilang ${VERSION} \\([0-9]+\\): ok\n")
    message(FATAL_ERROR "${program} (${rc}):\n${out}${err}")
  endif()
  message(STATUS "${program}: ${out}")
endfunction()

# find_package, with nothing but the tree on the prefix path.
run(${CMAKE_COMMAND} -S ${SOURCE_DIR}/tests/clients/consumer -B ${WORK}/cmake-consumer -G Ninja
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_PREFIX_PATH=${prefix} -DCMAKE_FIND_USE_PACKAGE_REGISTRY=OFF)
run(${CMAKE_COMMAND} --build ${WORK}/cmake-consumer)
check_consumer(${WORK}/cmake-consumer/consumer)

# pkg-config, with the tree's .pc file alone.
execute_process(COMMAND ${CMAKE_COMMAND} -E env PKG_CONFIG_LIBDIR=${libdir}/pkgconfig
                        pkg-config --cflags --libs xmultilang
  RESULT_VARIABLE rc OUTPUT_VARIABLE flags OUTPUT_STRIP_TRAILING_WHITESPACE)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "pkg-config finds no xmultilang in ${libdir}/pkgconfig")
endif()
separate_arguments(flags UNIX_COMMAND "${flags}")
run(${CC} -std=c99 -Wall -Werror ${SOURCE_DIR}/tests/clients/consumer/consumer.c ${flags}
    -o ${WORK}/pkg-config-consumer)
check_consumer(${WORK}/pkg-config-consumer)
file(REMOVE_RECURSE ${WORK})
