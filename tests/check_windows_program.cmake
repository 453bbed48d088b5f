# A Windows program as it ships: a version resource (RT_VERSION in the
# resource directory, as objdump -p shows it) holding each KEY=VALUE string
# given; stripped, its debug information in PROGRAM.debug beside it, named
# by a GNU debug link.
#   cmake -DOBJDUMP=i686-w64-mingw32-objdump -DBINARY=labeltool.exe
#         "-DSTRINGS=CompanyName=xmultilang|FileVersion=1.0.0" -P check_windows_program.cmake
execute_process(COMMAND ${OBJDUMP} -p ${BINARY} OUTPUT_VARIABLE dump RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "${OBJDUMP} -p ${BINARY} failed")
endif()
set(failures "")
if(NOT dump MATCHES "Type Table:[^\n]*\n[^\n]*Entry: ID: 0x0*10,")
  list(APPEND failures "no version resource")
endif()

file(READ ${BINARY} bytes HEX)
include(${CMAKE_CURRENT_LIST_DIR}/windows_binary.cmake)
string(REPLACE "|" ";" STRINGS "${STRINGS}")
version_strings_missing(bytes missing ${STRINGS})
list(APPEND failures ${missing})
debug_link_missing(${OBJDUMP} ${BINARY} bytes missing)
list(APPEND failures ${missing})

if(failures)
  list(JOIN failures "\n  " text)
  message(FATAL_ERROR "${BINARY}:\n  ${text}")
endif()
message(STATUS "${BINARY}: version information with ${STRINGS}; stripped, with a debug link")
