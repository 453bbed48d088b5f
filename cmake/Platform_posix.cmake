# The shared library on POSIX: libxmultilang.so, exporting Initial_XML alone.
set(_map ${CMAKE_CURRENT_SOURCE_DIR}/src/xmultilang.map)
target_link_options(xmultilang PRIVATE
  "LINKER:--version-script=${_map}" "LINKER:--no-undefined" "LINKER:-z,defs")
set_target_properties(xmultilang PROPERTIES LINK_DEPENDS ${_map})

# TinyXML and the C++ run time are linked in privately (the version script
# makes every symbol but the export local, --exclude-libs those of the static
# run time too), so that the library's allocation functions
# (src/arena_new.cpp) are its own, bound inside it: they neither replace the
# process's nor are replaced by a host's.
function(xmultilang_link_privately target)
  target_link_options(${target} PRIVATE -static-libstdc++ -static-libgcc "LINKER:--exclude-libs,ALL")
endfunction()
xmultilang_link_privately(xmultilang)
