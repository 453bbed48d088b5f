# Installs the win32 build into a scratch prefix and fails unless it holds
# exactly the Windows distribution's files.
# The documents are docs/ as the source tree has it.
#   cmake -DBUILD_DIR=build/win32 -DSOURCE_DIR=. -DPREFIX=scratch -P check_distribution.cmake
file(REMOVE_RECURSE ${PREFIX})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${PREFIX}
  OUTPUT_QUIET RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "cmake --install ${BUILD_DIR} failed")
endif()
file(GLOB_RECURSE files RELATIVE ${PREFIX} ${PREFIX}/*)
list(SORT files)
file(GLOB docs RELATIVE ${SOURCE_DIR} ${SOURCE_DIR}/docs/*)
set(expected
  LICENSE
  NOTICES
  README.md
  bin/labeltool.exe
  bin/xmultilang.dll
  ${docs}
  examples/Initial.xml
  examples/de/Initial.xml
  include/xmultilang.h
  lib/libxmultilang.dll.a
  lib/xmultilang.def
  lib/xmultilang.lib)
list(SORT expected)
if(NOT files STREQUAL expected)
  message(FATAL_ERROR "installed [${files}],\nexpected [${expected}]")
endif()
file(REMOVE_RECURSE ${PREFIX})
