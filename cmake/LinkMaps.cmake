# The linker's map of each shipped binary, link-maps/TARGET.map in the build
# folder: which archives (and which of their members) and which start-up
# objects went into it; the target's property XMULTILANG_LINK_MAP names the
# file. tests/packaging/check_licences.cmake reads them.
set(XMULTILANG_LINK_MAP_DIR ${PROJECT_BINARY_DIR}/link-maps)
file(MAKE_DIRECTORY ${XMULTILANG_LINK_MAP_DIR})
function(xmultilang_link_map target)
  set(_map ${XMULTILANG_LINK_MAP_DIR}/${target}.map)
  target_link_options(${target} PRIVATE "LINKER:-Map=${_map}")
  set_target_properties(${target} PROPERTIES XMULTILANG_LINK_MAP ${_map})
endfunction()
xmultilang_link_map(xmultilang)
if(TARGET labeltool)
  xmultilang_link_map(labeltool)
endif()
