# Installs the win32 build into a scratch prefix and fails unless it holds
# exactly the Windows distribution's files, and every file that its README
# and documents link to.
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
  examples/kiosk/Initial.xml
  include/xmultilang.h
  lib/libxmultilang.dll.a
  lib/xmultilang.def
  lib/xmultilang.lib)
list(SORT expected)
if(NOT files STREQUAL expected)
  message(FATAL_ERROR "installed [${files}],\nexpected [${expected}]")
endif()

# Every file that the README and the documents link to ("](path)", relative)
# is in the distribution.
set(broken "")
file(GLOB documents RELATIVE ${PREFIX} ${PREFIX}/README.md ${PREFIX}/docs/*.md)
foreach(document IN LISTS documents)
  file(READ ${PREFIX}/${document} text)
  # Brackets would hold list items together: the link's opening marked
  # otherwise, the brackets dropped.
  string(REPLACE "](" "<link>" text "${text}")
  string(REGEX REPLACE "[][;]" "" text "${text}")
  string(REGEX MATCHALL "<link>[^)# ]+" links "${text}")
  get_filename_component(dir ${PREFIX}/${document} DIRECTORY)
  foreach(link IN LISTS links)
    string(SUBSTRING "${link}" 6 -1 target)
    if(target MATCHES "^[a-z]+:")
      continue()
    endif()
    get_filename_component(path "${dir}/${target}" ABSOLUTE)
    if(NOT EXISTS "${path}")
      list(APPEND broken "${document} links ${target}")
    endif()
  endforeach()
endforeach()
if(broken)
  list(JOIN broken "\n  " text)
  message(FATAL_ERROR "links to files the distribution does not ship:\n  ${text}")
endif()
file(REMOVE_RECURSE ${PREFIX})
