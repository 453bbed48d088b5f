# What a Windows binary of the build says about itself, for the tests that
# read it (check_dll_requirements.cmake, check_windows_program.cmake). BYTES_VAR
# names a variable holding the file's bytes, read as HEX.

# version_strings_missing(BYTES_VAR OUT_VAR KEY=VALUE...) sets OUT_VAR to a
# failure for each pair that the version resource lacks: its strings as the
# resource compiler writes them, UTF-16LE, each key followed by its value.
function(version_strings_missing bytes_var out_var)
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
    if(NOT ${bytes_var} MATCHES "${key_hex}0000(0000)*${value_hex}0000")
      list(APPEND missing "version information lacks ${key} \"${value}\"")
    endif()
  endforeach()
  set(${out_var} "${missing}" PARENT_SCOPE)
endfunction()

# debug_link_missing(OBJDUMP BINARY BYTES_VAR OUT_VAR) sets OUT_VAR to a
# failure unless the binary is stripped of its DWARF sections and names
# BINARY.debug beside it by a GNU debug link, and that file holds them.
function(debug_link_missing objdump binary bytes_var out_var)
  get_filename_component(name ${binary} NAME)
  get_filename_component(dir ${binary} DIRECTORY)
  execute_process(COMMAND ${objdump} -h ${binary} OUTPUT_VARIABLE sections)
  string(HEX "${name}.debug" link)
  set(missing "")
  if(NOT sections MATCHES " \\.gnu_debuglink " OR NOT ${bytes_var} MATCHES "${link}00")
    list(APPEND missing "no GNU debug link to ${name}.debug")
  elseif(sections MATCHES "\\.debug_info")
    list(APPEND missing "${name} is not stripped: it holds .debug_info")
  else()
    execute_process(COMMAND ${objdump} -h ${dir}/${name}.debug OUTPUT_VARIABLE sections)
    if(NOT sections MATCHES "\\.debug_info")
      list(APPEND missing "${dir}/${name}.debug holds no .debug_info")
    endif()
  endif()
  set(${out_var} "${missing}" PARENT_SCOPE)
endfunction()
