# What one shipped binary holds and links, against licences.txt and NOTICES:
# its dynamic dependencies (readelf -d, or a PE file's imported DLLs as
# tests/pe_file.cmake reads them), the archives from which its link took
# members and the start-up objects it linked (its link map,
# cmake/LinkMaps.cmake), and the header-only libraries among the targets it
# was built with. Fails when one is not in the table,
# when the table refuses it, or when NOTICES lacks its notice or does not
# name it in the binary's entry.
#   cmake -DBINARY=labeltool -DENTRY="labeltool (Linux)" -DMAP=link-maps/labeltool.map
#         [-DREADELF=readelf] -DTARGETS=a,b -DTABLE=licences.txt
#         -DNOTICES=NOTICES -P check_licences.cmake
# READELF for an ELF file; without it, BINARY is a PE file.
set(files "")
if(READELF)
  execute_process(COMMAND ${READELF} -d ${BINARY} OUTPUT_VARIABLE dump RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "cannot read ${BINARY}")
  endif()
  string(REGEX MATCHALL "\\(NEEDED\\)[^[]*\\[[^]]+\\]" needed "${dump}")
  list(TRANSFORM needed REPLACE ".*\\[([^]]+)\\]" "\\1")
else()
  include(${CMAKE_CURRENT_LIST_DIR}/pe_file.cmake)
  pe_read(${BINARY} pe)
  set(needed ${pe_dlls})
endif()
list(APPEND files ${needed})

# The link map: archives of the members taken, at the start of a line
# ("/path/libx.a(member.o)"), and the start-up objects loaded from outside
# the build ("LOAD /path/crt1.o").
file(READ ${MAP} map)
string(REGEX MATCHALL "\n[^ \n(]+\\.a\\(" archives "\n${map}")
string(REGEX MATCHALL "\nLOAD /[^\n]+\\.o" objects "\n${map}")
foreach(path IN LISTS archives objects)
  string(REGEX REPLACE "^\n(LOAD )?" "" path "${path}")
  string(REGEX REPLACE "\\($" "" path "${path}")
  get_filename_component(name "${path}" NAME)
  list(APPEND files "${name}")
endforeach()
string(REPLACE "," ";" TARGETS "${TARGETS}")
foreach(target IN LISTS TARGETS)
  string(REGEX REPLACE "::.*" "" target "${target}")
  list(APPEND files "header:${target}")
endforeach()
list(REMOVE_DUPLICATES files)

# The table.
file(STRINGS ${TABLE} rows REGEX "^(allowed|refused) ")
function(quote_regex text var)
  string(REGEX REPLACE "([][+.*()^$?|\\])" "\\\\\\1" text "${text}")
  set(${var} "${text}" PARENT_SCOPE)
endfunction()
file(READ ${NOTICES} notices)
quote_regex("${ENTRY}" quoted)
string(REGEX MATCH "\n${quoted}\n([^\n]+\n)+" entry "${notices}")
if(NOT entry)
  message(FATAL_ERROR "NOTICES has no entry \"${ENTRY}\"")
endif()
string(REGEX REPLACE "[ \n]+" " " entry "${entry}")

set(failures "")
set(components "")
set(report "")
foreach(file IN LISTS files)
  set(found "")
  foreach(row IN LISTS rows)
    string(REGEX MATCH "^(allowed|refused) +([^ ]+) +(.+) -- (.+)$" _ "${row}")
    set(verdict ${CMAKE_MATCH_1})
    set(component "${CMAKE_MATCH_3}")
    set(licence "${CMAKE_MATCH_4}")
    if(file MATCHES "${CMAKE_MATCH_2}")
      set(found "${component}")
      break()
    endif()
  endforeach()
  if(file MATCHES "^header:" AND NOT found)
    continue()  # a target that is not a header-only library of the table
  endif()
  if(NOT found)
    list(APPEND failures "${file}: not in licences.txt")
    continue()
  endif()
  string(APPEND report "\n  ${file} -> ${found} (${licence})")
  if(verdict STREQUAL "refused")
    list(APPEND failures "${file}: ${found}, ${licence}: no shipped binary may link it")
    continue()
  endif()
  list(APPEND components "${found}")
endforeach()
list(REMOVE_DUPLICATES components)
foreach(component IN LISTS components)
  string(FIND "${entry}" "${component}" at)
  if(at LESS 0)
    list(APPEND failures "NOTICES' entry \"${ENTRY}\" does not name ${component}")
  endif()
  quote_regex("${component}" quoted)
  if(NOT notices MATCHES "\n=+\n${quoted}[ :\n][^\n]*\n?=*")
    list(APPEND failures "NOTICES has no notice for ${component}")
  endif()
endforeach()

message(STATUS "${ENTRY}:${report}")
if(failures)
  list(LENGTH failures n)
  list(JOIN failures "\n  " text)
  message(FATAL_ERROR "${ENTRY}: ${n} violation(s):\n  ${text}")
endif()
