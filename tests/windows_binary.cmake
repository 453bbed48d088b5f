# What a Windows binary of the build says about itself, for the tests that
# read it (check_dll_requirements.cmake, check_windows_program.cmake). PREFIX
# names the variables that pe_read (tests/pe_file.cmake) set for the binary.
include(${CMAKE_CURRENT_LIST_DIR}/pe_file.cmake)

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
