# What xmultilang.dll requires and says, read by tests/packaging/pe_file.cmake:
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
windows_requirements_missing(pe ${TABLE} ${minimum} failures)
list(LENGTH pe_imports count)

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
