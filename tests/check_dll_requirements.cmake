# What xmultilang.dll requires and says, read with objdump -p:
#   - its PE header states Windows 7 SP1 (OS and subsystem version 6.1);
#   - every function it imports is in windows_imports.txt, from a Windows no
#     newer than that;
#   - its version information names the company and the copyright;
#   - it names its debug file by a GNU debug link, and that file holds the
#     DWARF information.
#   cmake -DOBJDUMP=i686-w64-mingw32-objdump -DDLL=xmultilang.dll
#         -DTABLE=windows_imports.txt -P check_dll_requirements.cmake
execute_process(COMMAND ${OBJDUMP} -p ${DLL} OUTPUT_VARIABLE dump RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "${OBJDUMP} -p ${DLL} failed")
endif()
set(failures "")
set(minimum 6.1)

foreach(field IN ITEMS OSystem Subsystem)
  string(REGEX MATCH "Major${field}Version\t+([0-9]+)" _ "${dump}")
  set(major ${CMAKE_MATCH_1})
  string(REGEX MATCH "Minor${field}Version\t+([0-9]+)" _ "${dump}")
  if(NOT "${major}.${CMAKE_MATCH_1}" STREQUAL minimum)
    list(APPEND failures "${field} version is ${major}.${CMAKE_MATCH_1}, expected ${minimum}")
  endif()
endforeach()

# The table: "DLL function since" per line.
file(STRINGS ${TABLE} rows REGEX "^[^#]")
foreach(row IN LISTS rows)
  string(REGEX MATCH "^([^ ]+) +([^ ]+) +([0-9.]+)$" _ "${row}")
  string(TOLOWER "${CMAKE_MATCH_1}" dll)
  set(since_${dll}_${CMAKE_MATCH_2} ${CMAKE_MATCH_3})
endforeach()

# The imports: "DLL Name: X" then one line per function, "\tVMA\t HINT  NAME".
string(REGEX MATCHALL "\tDLL Name: [^\n]+\n[^\n]*\n(\t[0-9a-f]+\t +[0-9]+  [^\n]+\n)*" blocks "${dump}")
set(count 0)
foreach(block IN LISTS blocks)
  string(REGEX MATCH "DLL Name: ([^\n]+)" _ "${block}")
  string(TOLOWER "${CMAKE_MATCH_1}" dll)
  string(REGEX MATCHALL "\t[0-9a-f]+\t +[0-9]+  [^\n]+" entries "${block}")
  foreach(entry IN LISTS entries)
    string(REGEX REPLACE "^\t[0-9a-f]+\t +[0-9]+  " "" function "${entry}")
    math(EXPR count "${count} + 1")
    set(since "${since_${dll}_${function}}")
    if(NOT since)
      list(APPEND failures "imports ${dll}!${function}, which windows_imports.txt does not list")
    elseif(since VERSION_GREATER minimum)
      list(APPEND failures "imports ${dll}!${function}, which needs Windows NT ${since}")
    endif()
  endforeach()
endforeach()
if(count EQUAL 0)
  list(APPEND failures "no imports found")
endif()

# The version strings, UTF-16LE in the resource section.
file(READ ${DLL} bytes HEX)
include(${CMAKE_CURRENT_LIST_DIR}/windows_binary.cmake)
version_strings_missing(bytes missing
  "CompanyName=xmultilang" "LegalCopyright=Copyright (c) 2026 the xmultilang developers")
list(APPEND failures ${missing})

debug_link_missing(${OBJDUMP} ${DLL} bytes missing)
list(APPEND failures ${missing})

if(failures)
  list(JOIN failures "\n  " text)
  message(FATAL_ERROR "${DLL}:\n  ${text}")
endif()
message(STATUS "${DLL}: Windows ${minimum}, ${count} imports all in the table, version information, debug link")
