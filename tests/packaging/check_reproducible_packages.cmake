# Two builds of the same tree, in folders of different names and lengths,
# give the same Debian packages, byte for byte: the release's date for every
# time stamp (SOURCE_DATE_EPOCH from the Debian changelog), the archives'
# members in order, no build folder in the binaries or their debug
# information. Each build gets the Debian sources that BUILD_DIR fetched,
# copied into its own _deps folder as a fetch would leave them, and builds
# the shipped binaries alone (no tests, no benchmarks). Where packages
# differ, says which of their files do.
#   cmake -DSOURCE_DIR=. -DBUILD_DIR=build/native -DWORK=scratch -P check_reproducible_packages.cmake
cmake_minimum_required(VERSION 3.25)
file(REMOVE_RECURSE ${WORK})
set(builds ${WORK}/a ${WORK}/second-build)
file(GLOB sources LIST_DIRECTORIES true RELATIVE ${BUILD_DIR}/_deps ${BUILD_DIR}/_deps/*/src)

function(step)
  execute_process(COMMAND ${CMAKE_COMMAND} -E env --unset=SOURCE_DATE_EPOCH ${ARGN}
    RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(NOT rc EQUAL 0)
    list(JOIN ARGN " " command)
    message(FATAL_ERROR "${command}: exit ${rc}\n${out}")
  endif()
endfunction()

foreach(build IN LISTS builds)
  foreach(source IN LISTS sources)
    file(COPY ${BUILD_DIR}/_deps/${source} DESTINATION ${build}/_deps/${source}/..)
  endforeach()
  step(${CMAKE_COMMAND} -S ${SOURCE_DIR} -B ${build} -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
       -DXMULTILANG_BUILD_TESTS=OFF -DXMULTILANG_BUILD_BENCH=OFF)
  step(${CMAKE_COMMAND} --build ${build})
  step(cpack --config ${build}/CPackConfig.cmake -G DEB -B ${build}/packages)
endforeach()

list(GET builds 0 first)
list(GET builds 1 second)
file(GLOB packages RELATIVE ${first}/packages ${first}/packages/*.deb)
file(GLOB again RELATIVE ${second}/packages ${second}/packages/*.deb)
set(failures "")
if(NOT packages STREQUAL again OR NOT packages)
  list(APPEND failures "the builds made other packages: [${packages}] and [${again}]")
endif()
foreach(package IN LISTS packages)
  file(SHA256 ${first}/packages/${package} one)
  file(SHA256 ${second}/packages/${package} two)
  if(one STREQUAL two)
    continue()
  endif()
  set(differing "")
  foreach(build IN LISTS builds)
    file(MAKE_DIRECTORY ${build}/unpacked/${package})
    step(dpkg-deb -R ${build}/packages/${package} ${build}/unpacked/${package})
  endforeach()
  file(GLOB_RECURSE files LIST_DIRECTORIES false RELATIVE ${first}/unpacked/${package} ${first}/unpacked/${package}/*)
  foreach(file IN LISTS files)
    execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files
      ${first}/unpacked/${package}/${file} ${second}/unpacked/${package}/${file} RESULT_VARIABLE rc)
    if(NOT rc EQUAL 0)
      list(APPEND differing ${file})
    endif()
  endforeach()
  if(NOT differing)
    set(differing "the archive itself (time stamps, order, owners)")
  endif()
  list(JOIN differing ", " differing)
  list(APPEND failures "${package} differs: ${differing}")
endforeach()

if(failures)
  list(JOIN failures "\n  " text)
  message(FATAL_ERROR "two builds of one tree:\n  ${text}")
endif()
list(LENGTH packages count)
message(STATUS "two builds of one tree: the same ${count} packages, byte for byte")
file(REMOVE_RECURSE ${WORK})
