# A Windows program as it ships, read by tests/pe_file.cmake: a version
# resource (RT_VERSION in the resource directory) holding each KEY=VALUE
# string given; stripped, its debug information in PROGRAM.debug beside it,
# named by a GNU debug link.
#   cmake -DBINARY=labeltool.exe
#         "-DSTRINGS=CompanyName=xmultilang|FileVersion=1.0.0" -P check_windows_program.cmake
include(${CMAKE_CURRENT_LIST_DIR}/windows_binary.cmake)
pe_read(${BINARY} pe)
set(failures "")
list(FIND pe_resource_types 16 at)
if(at LESS 0)
  list(APPEND failures "no version resource")
endif()

string(REPLACE "|" ";" STRINGS "${STRINGS}")
version_strings_missing(pe missing ${STRINGS})
list(APPEND failures ${missing})
debug_link_missing(${BINARY} pe missing)
list(APPEND failures ${missing})

if(failures)
  list(JOIN failures "\n  " text)
  message(FATAL_ERROR "${BINARY}:\n  ${text}")
endif()
message(STATUS "${BINARY}: version information with ${STRINGS}; stripped, with a debug link")
