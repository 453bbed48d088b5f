# The shared library on POSIX: libxmultilang.so, exporting Initial_XML alone.
set(_map ${CMAKE_CURRENT_SOURCE_DIR}/src/xmultilang.map)
target_link_options(xmultilang PRIVATE
  "LINKER:--version-script=${_map}" "LINKER:--no-undefined" "LINKER:-z,defs")
set_target_properties(xmultilang PROPERTIES LINK_DEPENDS ${_map})
