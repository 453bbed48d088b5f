# The licence test's rules (check_licences.cmake) on small link maps of its
# own, against the real licences.txt and NOTICES: an archive member is held
# to the rows that name it, so a FreeType member nobody has looked at fails,
# and so does one whose component NOTICES lacks or the binary's entry does
# not name; a refused archive fails by any member.
#   cmake -DTABLE=licences.txt -DNOTICES=NOTICES -DWORK=scratch -P check_licence_rules.cmake
cmake_minimum_required(VERSION 3.25)
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
file(READ ${NOTICES} notices)
set(entry "labeltool.exe (32-bit Windows)")
set(lib /usr/lib/gcc/i686-w64-mingw32/12)
set(ft /build/_deps/freetype/libfreetype.a)

# NAME|MEMBERS (comma-separated, as the map's member lines)|NOTICES change (FROM>TO, or -)|
# the failure expected (its words), or - for none
set(cases
  "allowed members|${ft}(ftbase.c.obj),${ft}(ftgzip.c.obj),${ft}(pcf.c.obj),${lib}/libstdc++.a(eh_alloc.o)|-|-"
  "FreeType member not in the table|${ft}(ftbase.c.obj),${ft}(ftbzip2.c.obj)|-|libfreetype.a(ftbzip2.c.obj): not in licences.txt"
  "zlib not named in the entry|${ft}(ftgzip.c.obj)|copy of zlib it carries>inflate code it carries|does not name zlib"
  "zlib's notice missing|${ft}(ftgzip.c.obj)|\n=+\nzlib >\n=+\nZ-lib |NOTICES has no notice for zlib"
  "PCF driver's notice missing|${ft}(pcf.c.obj)|\n=+\nFreeType's PCF driver >\n=+\nPCF |NOTICES has no notice for FreeType's PCF driver"
  "refused archive by one member|/usr/lib/libgettextpo.a(write-po.o)|-|gettext's PO library, GPL-3+: no shipped binary may link it")

set(failures "")
foreach(case IN LISTS cases)
  string(REPLACE "|" ";" fields "${case}")
  list(GET fields 0 name)
  list(GET fields 1 members)
  list(GET fields 2 change)
  list(GET fields 3 expected)
  string(REPLACE "," "\n    reference.o (symbol)\n" map "${members}")
  set(map "Archive member included to satisfy reference by file (symbol)\n\n${map}\n    reference.o (symbol)\n")
  string(MAKE_C_IDENTIFIER "${name}" id)
  file(WRITE ${WORK}/${id}.map "${map}")
  set(text "${notices}")
  if(NOT change STREQUAL "-")
    string(REGEX MATCH "^(.*)>(.*)$" _ "${change}")
    string(REGEX REPLACE "${CMAKE_MATCH_1}" "${CMAKE_MATCH_2}" text "${text}")
  endif()
  file(WRITE ${WORK}/${id}.notices "${text}")
  execute_process(COMMAND ${CMAKE_COMMAND} "-DENTRY=${entry}" -DMAP=${WORK}/${id}.map
                          -DTABLE=${TABLE} -DNOTICES=${WORK}/${id}.notices
                          -P ${CMAKE_CURRENT_LIST_DIR}/check_licences.cmake
    RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  string(REGEX REPLACE "[ \n]+" " " said "${out}${err}")
  if(expected STREQUAL "-")
    if(NOT rc EQUAL 0)
      list(APPEND failures "${name}: failed: ${said}")
    endif()
    continue()
  endif()
  string(REGEX REPLACE "([][+.*()^$?|\\])" "\\\\\\1" words "${expected}")
  if(rc EQUAL 0)
    list(APPEND failures "${name}: passed, expected \"${expected}\"")
  elseif(NOT said MATCHES "${words}")
    list(APPEND failures "${name}: failed otherwise than \"${expected}\": ${said}")
  endif()
endforeach()

if(failures)
  list(JOIN failures "\n  " text)
  message(FATAL_ERROR "the licence test's rules:\n  ${text}")
endif()
list(LENGTH cases count)
message(STATUS "the licence test's rules: ${count} cases as expected")
file(REMOVE_RECURSE ${WORK})
