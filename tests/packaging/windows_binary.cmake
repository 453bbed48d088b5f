# What a Windows binary of the build says about itself, for the tests that
# read it (check_dll_requirements.cmake, check_windows_program.cmake). PREFIX
# names the variables that pe_read (tests/packaging/pe_file.cmake) set for the binary.
include(${CMAKE_CURRENT_LIST_DIR}/pe_file.cmake)

# windows_requirements_missing(PREFIX TABLE MINIMUM OUT_VAR) sets OUT_VAR to a
# failure for each way the binary asks for another Windows than MINIMUM
# ("6.1"): its PE header's OS or subsystem version is not MINIMUM, or it
# imports a function that TABLE (windows_imports.txt: "DLL function since"
# per line) does not list or gives a newer version.
function(windows_requirements_missing prefix table minimum out_var)
  set(failures "")
  foreach(field IN ITEMS OS:os Subsystem:subsystem)
    string(REGEX MATCH "^(.*):(.*)$" _ "${field}")
    set(version "${${prefix}_${CMAKE_MATCH_2}_version}")
    if(NOT version STREQUAL minimum)
      list(APPEND failures "${CMAKE_MATCH_1} version is ${version}, expected ${minimum}")
    endif()
  endforeach()

  file(STRINGS ${table} rows REGEX "^[^#]")
  foreach(row IN LISTS rows)
    string(REGEX MATCH "^([^ ]+) +([^ ]+) +([0-9.]+)$" _ "${row}")
    string(TOLOWER "${CMAKE_MATCH_1}" dll)
    set(since_${dll}_${CMAKE_MATCH_2} ${CMAKE_MATCH_3})
  endforeach()

  # The imports, DLL!FUNCTION each (DLL!#ORDINAL for one imported by
  # ordinal, which the table never lists).
  foreach(import IN LISTS ${prefix}_imports)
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
  if(NOT ${prefix}_imports)
    list(APPEND failures "no imports found")
  endif()
  list(REMOVE_DUPLICATES failures)
  set(${out_var} "${failures}" PARENT_SCOPE)
endfunction()

# version_strings_missing(PREFIX OUT_VAR KEY=VALUE...) sets OUT_VAR to a
# failure for each pair that the version resource lacks: its strings as the
# resource compiler writes them, UTF-16LE, each key followed by its value.
function(version_strings_missing prefix out_var)
  set(missing "")
  foreach(pair IN LISTS ARGN)
    string(FIND "${pair}" "=" at)
    string(SUBSTRING "${pair}" 0 ${at} key)
    math(EXPR at "${at} + 1")
    string(SUBSTRING "${pair}" ${at} -1 value)
    set(hex "")
    foreach(text IN ITEMS "${key}" "${value}")
      string(HEX "${text}" ascii)
      string(REGEX REPLACE "(..)" "\\100" wide "${ascii}")
      list(APPEND hex "${wide}")
    endforeach()
    list(GET hex 0 key_hex)
    list(GET hex 1 value_hex)
    if(NOT ${prefix}_version_info MATCHES "${key_hex}0000(0000)*${value_hex}0000")
      list(APPEND missing "version information lacks ${key} \"${value}\"")
    endif()
  endforeach()
  set(${out_var} "${missing}" PARENT_SCOPE)
endfunction()

# debug_link_missing(BINARY PREFIX OUT_VAR) sets OUT_VAR to a failure unless
# the binary is stripped of its DWARF sections and names BINARY.debug beside
# it by a GNU debug link, and that file holds them.
function(debug_link_missing binary prefix out_var)
  get_filename_component(name ${binary} NAME)
  get_filename_component(dir ${binary} DIRECTORY)
  set(debug_file ${dir}/${name}.debug)
  set(missing "")
  list(FIND ${prefix}_sections .debug_info in_binary)
  if(NOT ${prefix}_debug_link STREQUAL "${name}.debug")
    set(names "")
    if(${prefix}_debug_link)
      set(names " (it names ${${prefix}_debug_link})")
    endif()
    list(APPEND missing "no GNU debug link to ${name}.debug${names}")
  elseif(in_binary GREATER_EQUAL 0)
    list(APPEND missing "${name} is not stripped: it holds .debug_info")
  elseif(NOT EXISTS ${debug_file})
    list(APPEND missing "${debug_file} is missing")
  else()
    pe_read(${debug_file} debug HEADERS_ONLY)
    list(FIND debug_sections .debug_info in_debug_file)
    if(in_debug_file LESS 0)
      list(APPEND missing "${debug_file} holds no .debug_info")
    endif()
  endif()
  set(${out_var} "${missing}" PARENT_SCOPE)
endfunction()

# pe_hex_text(HEX OUT_VAR) sets OUT_VAR to the text of HEX, the bytes of an
# ASCII resource (a manifest): line ends and tabs as spaces; a byte beyond
# printable ASCII fails.
function(pe_hex_text hex out_var)
  string(REGEX MATCHALL ".." bytes "${hex}")
  set(text "")
  foreach(byte IN LISTS bytes)
    if(byte MATCHES "^0[9ad]$")
      string(APPEND text " ")
    elseif(byte STREQUAL "3b")
      string(APPEND text ";")
    elseif(DEFINED _pe_char_${byte})
      string(APPEND text "${_pe_char_${byte}}")
    else()
      message(FATAL_ERROR "the resource holds the byte 0x${byte}")
    endif()
  endforeach()
  set(${out_var} "${text}" PARENT_SCOPE)
endfunction()
