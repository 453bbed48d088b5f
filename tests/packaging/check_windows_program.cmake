# A Windows program as it ships, read by tests/packaging/pe_file.cmake: a version
# resource (RT_VERSION in the resource directory) holding each KEY=VALUE
# string given; stripped, its debug information in PROGRAM.debug beside it,
# named by a GNU debug link; the Windows it needs, Windows 7 SP1, in its PE
# header and by its imports (windows_imports.txt, as for the DLL); and an
# application manifest (RT_MANIFEST, resource 1) naming Windows 7 to 11 as
# supported, long paths allowed, run as the invoking user. Under Wine
# (EMULATOR), the program runs with its manifest, which Wine's loader reads
# (its activation context trace names the manifest's assembly) without an
# error.
#   cmake -DBINARY=labeltool.exe -DTABLE=windows_imports.txt [-DEMULATOR="env|A=B|wine"]
#         "-DSTRINGS=CompanyName=xmultilang|FileVersion=1.0.0" -P check_windows_program.cmake
include(${CMAKE_CURRENT_LIST_DIR}/windows_binary.cmake)
pe_read(${BINARY} pe)
set(failures "")
set(minimum 6.1)
list(FIND pe_resource_types 16 at)
if(at LESS 0)
  list(APPEND failures "no version resource")
endif()

string(REPLACE "|" ";" STRINGS "${STRINGS}")
version_strings_missing(pe missing ${STRINGS})
list(APPEND failures ${missing})
debug_link_missing(${BINARY} pe missing)
list(APPEND failures ${missing})
windows_requirements_missing(pe ${TABLE} ${minimum} missing)
list(APPEND failures ${missing})
list(LENGTH pe_imports count)

# The manifest: its elements as the loader matches them (the supportedOS
# IDs are Windows' own, one per version).
if(NOT pe_manifest)
  list(APPEND failures "no application manifest (RT_MANIFEST)")
else()
  pe_hex_text("${pe_manifest}" manifest)
  foreach(element IN ITEMS
      "<assemblyIdentity type=\"win32\" name=\"xmultilang.labeltool\""
      "<requestedExecutionLevel level=\"asInvoker\" uiAccess=\"false\"/>"
      "<supportedOS Id=\"{35138b9a-5d96-4fbd-8e2d-a2440225f93a}\"/>"
      "<supportedOS Id=\"{4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38}\"/>"
      "<supportedOS Id=\"{1f676c76-80e1-4239-95bb-83d0f6d0da78}\"/>"
      "<supportedOS Id=\"{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}\"/>"
      "<longPathAware xmlns=\"http://schemas.microsoft.com/SMI/2016/WindowsSettings\">true</longPathAware>")
    string(FIND "${manifest}" "${element}" at)
    if(at LESS 0)
      list(APPEND failures "the manifest lacks ${element}")
    endif()
  endforeach()
endif()

if(EMULATOR)
  string(REPLACE "|" ";" EMULATOR "${EMULATOR}")
  # The emulator is an environment's settings, then wine: its debug
  # channels set before wine.
  list(FILTER EMULATOR EXCLUDE REGEX "^WINEDEBUG=")
  list(LENGTH EMULATOR last)
  math(EXPR last "${last} - 1")
  list(INSERT EMULATOR ${last} "WINEDEBUG=err+all,trace+actctx")
  execute_process(COMMAND ${EMULATOR} ${BINARY} --version
    RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE trace)
  if(NOT rc EQUAL 0 OR NOT out MATCHES "^labeltool ")
    list(APPEND failures "--version under Wine: exit ${rc}: ${out}")
  endif()
  if(NOT trace MATCHES "name=L\"xmultilang\\.labeltool\"")
    list(APPEND failures "Wine's loader did not read the manifest (no activation context for xmultilang.labeltool)")
  endif()
  string(REGEX MATCHALL "[^\n]*err:actctx[^\n]*" errors "${trace}")
  if(errors)
    list(APPEND failures "Wine's loader: ${errors}")
  endif()
endif()

if(failures)
  list(JOIN failures "\n  " text)
  message(FATAL_ERROR "${BINARY}:\n  ${text}")
endif()
message(STATUS "${BINARY}: version information with ${STRINGS}; stripped, with a debug link; "
               "Windows ${minimum}, ${count} imports all in the table; its manifest")
