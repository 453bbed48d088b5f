# What xmultilang.dll requires and says, read by tests/pe_file.cmake:
#   - its PE header states Windows 7 SP1 (OS and subsystem version 6.1);
#   - every function it imports is in windows_imports.txt, from a Windows no
#     newer than that;
#   - its version information names the company and the copyright;
#   - it names its debug file by a GNU debug link, and that file holds the
#     DWARF information.
#   cmake -DDLL=xmultilang.dll -DTABLE=windows_imports.txt -P check_dll_requirements.cmake
include(${CMAKE_CURRENT_LIST_DIR}/windows_binary.cmake)
pe_read(${DLL} pe)
set(failures "")
set(minimum 6.1)

foreach(field IN ITEMS OS:os Subsystem:subsystem)
  string(REGEX MATCH "^(.*):(.*)$" _ "${field}")
  set(version "${pe_${CMAKE_MATCH_2}_version}")
  if(NOT version STREQUAL minimum)
    list(APPEND failures "${CMAKE_MATCH_1} version is ${version}, expected ${minimum}")
  endif()
endforeach()

# The table: "DLL function since" per line.
file(STRINGS ${TABLE} rows REGEX "^[^#]")
foreach(row IN LISTS rows)
  string(REGEX MATCH "^([^ ]+) +([^ ]+) +([0-9.]+)$" _ "${row}")
  string(TOLOWER "${CMAKE_MATCH_1}" dll)
  set(since_${dll}_${CMAKE_MATCH_2} ${CMAKE_MATCH_3})
endforeach()

# The imports, DLL!FUNCTION each (DLL!#ORDINAL for one imported by ordinal,
# which the table never lists).
list(LENGTH pe_imports count)
foreach(import IN LISTS pe_imports)
  string(REGEX MATCH "^(.*)!(.*)$" _ "${import}")
  string(TOLOWER "${CMAKE_MATCH_1}" dll)
  set(function "${CMAKE_MATCH_2}")
  set(since "${since_${dll}_${function}}")
  if(NOT since)
    list(APPEND failures "imports ${dll}!${function}, which windows_imports.txt does not list")
  elseif(since VERSION_GREATER minimum)
    list(APPEND failures "imports ${dll}!${function}, which needs Windows NT ${since}")
  endif()
endforeach()
if(count EQUAL 0)
  list(APPEND failures "no imports found")
endif()

version_strings_missing(pe missing
  "CompanyName=xmultilang" "LegalCopyright=Copyright (c) 2026 the xmultilang developers")
list(APPEND failures ${missing})

debug_link_missing(${DLL} pe missing)
list(APPEND failures ${missing})

if(failures)
  list(JOIN failures "\n  " text)
  message(FATAL_ERROR "${DLL}:\n  ${text}")
endif()
message(STATUS "${DLL}: Windows ${minimum}, ${count} imports all in the table, version information, debug link")
