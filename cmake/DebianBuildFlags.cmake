# Debian's build flags for the binaries the Debian packages ship:
# xmultilang_debian_build_flags(TARGET) gives TARGET and every static or
# object library of this build that it links (TinyXML, HarfBuzz, labeltool's
# parts) what a Debian package's build gets:
#   - the hardening flags of the release's dpkg-buildflags, with
#     hardening=+all (Debian 12: stack protector, _FORTIFY_SOURCE=2, format
#     checks, RELRO and immediate binding, PIE by the compiler's default;
#     Debian 13 adds stack clash and control-flow protection), leaving -O
#     and -g to the build type;
#   - no build path in the debug information or in __FILE__: the source
#     folder is recorded as ".", the build folder as "build"
#     (-ffile-prefix-map, which dpkg-buildflags gives for the folder it runs
#     in), so that two builds of one commit in different folders give the same
#     bytes.
# Not under the sanitizers, whose builds ship nothing; the hardening flags
# only where dpkg-buildflags is found (Debian and its derivatives).
function(_xmultilang_debian_flags out_compile out_link)
  get_property(_done GLOBAL PROPERTY _xmultilang_debian_flags_done)
  if(NOT _done)
    set(_compile "")
    set(_link "")
    find_program(XMULTILANG_DPKG_BUILDFLAGS dpkg-buildflags)
    if(XMULTILANG_DPKG_BUILDFLAGS)
      foreach(_kind IN ITEMS CFLAGS CXXFLAGS CPPFLAGS LDFLAGS)
        execute_process(COMMAND ${CMAKE_COMMAND} -E env DEB_BUILD_MAINT_OPTIONS=hardening=+all
                                ${XMULTILANG_DPKG_BUILDFLAGS} --get ${_kind}
          OUTPUT_VARIABLE _flags OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
        separate_arguments(_flags UNIX_COMMAND "${_flags}")
        list(FILTER _flags EXCLUDE REGEX "^-(O.*|g.*|f(file|debug|macro)-prefix-map=.*)$")
        if(_kind STREQUAL "CFLAGS")
          list(TRANSFORM _flags REPLACE "(.+)" "$<$<COMPILE_LANGUAGE:C>:\\1>")
        elseif(_kind STREQUAL "CXXFLAGS")
          list(TRANSFORM _flags REPLACE "(.+)" "$<$<COMPILE_LANGUAGE:CXX>:\\1>")
        endif()
        if(_kind STREQUAL "LDFLAGS")
          list(APPEND _link ${_flags})
        else()
          list(APPEND _compile ${_flags})
        endif()
      endforeach()
      message(STATUS "xmultilang: Debian's build flags for the packaged binaries (dpkg-buildflags)")
    endif()
    # The build folder after the source folder: the one given last is tried
    # first, and the build folder may lie inside the source folder.
    # The link too: with link-time optimisation the compiler runs again there.
    # And the assembler's, which names the folder it runs in as the line
    # table's first directory where the compiler gives none.
    set(_maps "-ffile-prefix-map=${PROJECT_SOURCE_DIR}=." "-ffile-prefix-map=${PROJECT_BINARY_DIR}=build"
              "-Wa,--debug-prefix-map=${PROJECT_SOURCE_DIR}=." "-Wa,--debug-prefix-map=${PROJECT_BINARY_DIR}=build")
    list(APPEND _compile ${_maps})
    list(APPEND _link ${_maps})
    set_property(GLOBAL PROPERTY _xmultilang_debian_compile "${_compile}")
    set_property(GLOBAL PROPERTY _xmultilang_debian_link "${_link}")
    set_property(GLOBAL PROPERTY _xmultilang_debian_flags_done TRUE)
  endif()
  get_property(_compile GLOBAL PROPERTY _xmultilang_debian_compile)
  get_property(_link GLOBAL PROPERTY _xmultilang_debian_link)
  set(${out_compile} "${_compile}" PARENT_SCOPE)
  set(${out_link} "${_link}" PARENT_SCOPE)
endfunction()

# TARGET's own objects get FLAGS, and so do those of every static or object
# library of this build that it links, directly or through an interface
# library (labeltool's fonts).
function(_xmultilang_debian_compile_flags target flags)
  get_property(_seen GLOBAL PROPERTY _xmultilang_debian_seen)
  if(target IN_LIST _seen)
    return()
  endif()
  set_property(GLOBAL APPEND PROPERTY _xmultilang_debian_seen ${target})
  get_target_property(_type ${target} TYPE)
  set(_libraries "")
  if(NOT _type STREQUAL "INTERFACE_LIBRARY")
    target_compile_options(${target} PRIVATE ${flags})
    get_target_property(_libraries ${target} LINK_LIBRARIES)
  endif()
  get_target_property(_interface ${target} INTERFACE_LINK_LIBRARIES)
  foreach(_library IN LISTS _libraries _interface)
    string(REGEX REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1" _library "${_library}")
    if(NOT TARGET ${_library})
      continue()
    endif()
    get_target_property(_aliased ${_library} ALIASED_TARGET)
    if(_aliased)
      set(_library ${_aliased})
    endif()
    get_target_property(_imported ${_library} IMPORTED)
    get_target_property(_type ${_library} TYPE)
    if(NOT _imported AND _type MATCHES "^(STATIC|OBJECT|INTERFACE)_LIBRARY$")
      _xmultilang_debian_compile_flags(${_library} "${flags}")
    endif()
  endforeach()
endfunction()

function(xmultilang_debian_build_flags target)
  if(CMAKE_CXX_FLAGS MATCHES "-fsanitize" OR NOT CMAKE_CXX_COMPILER_ID MATCHES "^(GNU|Clang)$")
    return()
  endif()
  _xmultilang_debian_flags(_compile _link)
  _xmultilang_debian_compile_flags(${target} "${_compile}")
  target_link_options(${target} PRIVATE ${_link})
endfunction()
