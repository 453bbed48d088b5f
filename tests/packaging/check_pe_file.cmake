# The PE reader that the Windows binaries' tests share (pe_file.cmake),
# against the linker's own account of each binary it linked: its map lists
# every slot of the import address table, in order, with the import library
# member that filled it and that member's _imp__ symbol. Fails unless
# pe_read finds, from each DLL, as many imports as the map has slots from
# its import library (libkernel32.a: KERNEL32.dll), in the same order and by
# the same names. A member that gives a function another name imports it by
# the DLL's own: close is msvcrt's _close, _time32 its time; the two names
# are then the same but for a leading underscore and a trailing 32.
#   cmake "-DBINARIES=xmultilang.dll|labeltool.exe"
#         "-DMAPS=link-maps/xmultilang.map|link-maps/labeltool.map" -P check_pe_file.cmake
include(${CMAKE_CURRENT_LIST_DIR}/pe_file.cmake)
string(REPLACE "|" ";" BINARIES "${BINARIES}")
string(REPLACE "|" ";" MAPS "${MAPS}")

function(alias_stem name out)
  string(REGEX REPLACE "^_" "" name "${name}")
  string(REGEX REPLACE "32$" "" name "${name}")
  set(${out} "${name}" PARENT_SCOPE)
endfunction()

set(failures "")
foreach(binary map IN ZIP_LISTS BINARIES MAPS)
  # The map's input sections, " .NAME  ADDRESS  SIZE  FILE"; a slot is one of
  # .idata$5 from an archive's member, "... libNAME.a(MEMBER)", its symbol on
  # the next line, "ADDRESS  _imp__FUNCTION[@BYTES]". (The run time's own
  # _imp__ pointers, in .data, are no slots.)
  file(STRINGS ${map} lines REGEX "^ \\.|^ +0x[0-9a-f]+ +_imp__")
  set(libraries "")
  set(library "")
  foreach(line IN LISTS lines)
    if(line MATCHES "^ \\.idata\\$5 +0x[0-9a-f]+ +0x0*[48] .*[/ ]lib([^/ ]+)\\.a\\([^)]+\\)$")
      string(TOLOWER "${CMAKE_MATCH_1}" library)
    elseif(line MATCHES "^ \\.")
      set(library "")
    elseif(library AND line MATCHES "^ +0x[0-9a-f]+ +_imp__([^@ ]+)(@[0-9]+)?$")
      list(APPEND libraries ${library})
      list(APPEND slots_${library} "${CMAKE_MATCH_1}")
      set(library "")
    endif()
  endforeach()
  if(NOT libraries)
    list(APPEND failures "${map}: no import address table slots")
  endif()

  pe_read(${binary} pe)
  foreach(import IN LISTS pe_imports)
    string(REGEX MATCH "^(.*)!(.*)$" _ "${import}")
    set(function "${CMAKE_MATCH_2}")
    string(TOLOWER "${CMAKE_MATCH_1}" library)
    string(REGEX REPLACE "\\.dll$" "" library "${library}")
    list(APPEND libraries ${library})
    list(APPEND found_${library} "${function}")
  endforeach()

  list(REMOVE_DUPLICATES libraries)
  foreach(library IN LISTS libraries)
    list(LENGTH slots_${library} slots)
    list(LENGTH found_${library} found)
    if(NOT found EQUAL slots)
      list(APPEND failures
        "${binary}: pe_read finds ${found} imports from ${library}, the link map has ${slots} slots:"
        "  found [${found_${library}}]" "  slots [${slots_${library}}]")
      continue()
    endif()
    foreach(function slot IN ZIP_LISTS found_${library} slots_${library})
      alias_stem("${function}" function_stem)
      alias_stem("${slot}" slot_stem)
      if(NOT function STREQUAL slot AND NOT function_stem STREQUAL slot_stem)
        list(APPEND failures "${binary}: pe_read finds ${library}!${function} where the link map has ${slot}")
      endif()
    endforeach()
    unset(slots_${library})
    unset(found_${library})
  endforeach()

  list(LENGTH pe_imports count)
  list(LENGTH pe_dlls dlls)
  message(STATUS "${binary}: ${count} imports from ${dlls} DLLs, the link map's slots")
endforeach()

if(failures)
  list(JOIN failures "\n  " text)
  message(FATAL_ERROR "${text}")
endif()
