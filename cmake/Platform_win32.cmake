# The DLL for 32-bit Windows hosts: xmultilang.dll exporting Initial_XML
# alone (undecorated, cdecl, by the .def file), its entry routine, version
# information, the PE flags DYNAMIC_BASE, NX_COMPAT and NO_SEH, Windows 7 SP1
# as its minimum, its debug information in a file of its own, and two import
# libraries: libxmultilang.dll.a from the GNU linker (for -lxmultilang), and
# xmultilang.lib made from the .def by llvm-dlltool, in the short import
# format that MSVC-style linkers accept under /SAFESEH (the GNU linker's
# import library is refused there) and that the GNU linker reads as well.
enable_language(RC)

set(_def ${PROJECT_SOURCE_DIR}/src/xmultilang.def)
configure_file(${PROJECT_SOURCE_DIR}/src/xmultilang.rc.in ${PROJECT_BINARY_DIR}/xmultilang.rc @ONLY)
target_sources(xmultilang PRIVATE
  ${PROJECT_SOURCE_DIR}/src/dllmain_win32.cpp
  ${_def}
  ${PROJECT_BINARY_DIR}/xmultilang.rc)
set_target_properties(xmultilang PROPERTIES
  PREFIX "" IMPORT_PREFIX "lib" IMPORT_SUFFIX ".dll.a"
  LINK_DEPENDS ${_def})
target_link_options(xmultilang PRIVATE
  "LINKER:--exclude-all-symbols" "LINKER:--dynamicbase" "LINKER:--nxcompat" "LINKER:--no-undefined")
find_program(XMULTILANG_DLLTOOL NAMES llvm-dlltool llvm-dlltool-14 REQUIRED)
set(XMULTILANG_MSVC_IMPORT_LIB ${PROJECT_BINARY_DIR}/xmultilang.lib)
add_custom_command(OUTPUT ${XMULTILANG_MSVC_IMPORT_LIB}
  COMMAND ${XMULTILANG_DLLTOOL} -m i386 -d ${_def} -l ${XMULTILANG_MSVC_IMPORT_LIB}
  DEPENDS ${_def}
  COMMENT "Import library xmultilang.lib for MSVC-style linkers"
  VERBATIM)
add_custom_target(xmultilang_msvc_import_lib ALL DEPENDS ${XMULTILANG_MSVC_IMPORT_LIB})

# The Windows a shipped binary (the DLL, labeltool.exe) needs, in its PE
# header: Windows 7 SP1 (NT 6.1) and later, the oldest that the imports allow
# (GetTickCount64 and SRW locks need Vista; tests/packaging/windows_imports.txt lists
# each import with the version that brought it).
function(xmultilang_windows_minimum target)
  target_link_options(${target} PRIVATE
    "LINKER:--major-os-version=6" "LINKER:--minor-os-version=1"
    "LINKER:--major-subsystem-version=6" "LINKER:--minor-subsystem-version=1")
endfunction()
xmultilang_windows_minimum(xmultilang)
# No structured exception handling in the image: C++ exceptions unwind by
# DWARF tables, the code registers no SEH frame, and the run time's fault
# handling is a vectored handler. The header says so (NO_SEH), which is what
# SafeSEH-aware loaders and linkers check.
target_link_options(xmultilang PRIVATE "LINKER:--no-seh")

# Debug information: the library's code and TinyXML compiled with -g (the
# code is the same), kept in xmultilang.dll.debug, which the stripped DLL
# names by a GNU debug link (gdb finds it next to the DLL); frame pointers
# kept, so that a debugger without symbols (Visual Studio, WinDbg) walks the
# stack through the DLL's frames.
target_compile_options(xmultilang_objects PRIVATE -g -fno-omit-frame-pointer)
target_compile_options(xmultilang_allocator PRIVATE -g -fno-omit-frame-pointer)
target_compile_options(xmultilang_tinyxml PRIVATE -g -fno-omit-frame-pointer)
# A shipped binary (the DLL, labeltool.exe) stripped after its link, its
# debug information in DEBUG_FILE, which it names by a GNU debug link.
function(xmultilang_split_debug_information target debug_file)
  get_filename_component(_name ${debug_file} NAME)
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${CMAKE_OBJCOPY} --only-keep-debug $<TARGET_FILE:${target}> ${debug_file}
    COMMAND ${CMAKE_STRIP} --strip-all $<TARGET_FILE:${target}>
    COMMAND ${CMAKE_OBJCOPY} --add-gnu-debuglink=${debug_file} $<TARGET_FILE:${target}>
    COMMENT "Debug information of $<TARGET_FILE_NAME:${target}> into ${_name}"
    VERBATIM)
endfunction()
set(XMULTILANG_DLL_DEBUG_FILE ${PROJECT_BINARY_DIR}/xmultilang.dll.debug)
xmultilang_split_debug_information(xmultilang ${XMULTILANG_DLL_DEBUG_FILE})

# Programs next to the DLL, as a Windows host would have it: the loader finds
# xmultilang.dll in the program's own folder.
set(CMAKE_RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR})

# The Wine prefix in which the build's programs run (the toolchain's
# emulator), created once by the build, quietly.
if(CMAKE_CROSSCOMPILING AND DEFINED XMULTILANG_WINEPREFIX)
  find_program(XMULTILANG_WINE wine REQUIRED)
  set(_stamp ${XMULTILANG_WINEPREFIX}/.xmultilang-ready)
  add_custom_command(OUTPUT ${_stamp}
    COMMAND ${CMAKE_COMMAND} "-DWINE_ENV=${XMULTILANG_WINE_ENV}" -DACTION=create
            -DSTAMP=${_stamp} -P ${PROJECT_SOURCE_DIR}/cmake/wine_session.cmake
    COMMENT "Creating the Wine prefix ${XMULTILANG_WINEPREFIX}"
    VERBATIM)
  add_custom_target(xmultilang_wineprefix ALL DEPENDS ${_stamp})

  # build/win32/wine-run PROGRAM ARGS...: runs a program of this build under
  # Wine as CTest does (scripts/main.sh uses it).
  set(_env "")
  foreach(_item IN LISTS XMULTILANG_WINE_ENV)
    string(APPEND _env " '${_item}'")
  endforeach()
  file(CONFIGURE OUTPUT ${PROJECT_BINARY_DIR}/wine-run @ONLY CONTENT
"#!/bin/sh
# Runs a program of this build under Wine, in the build's own prefix.
exec env@_env@ wine \"$@\"
")
  file(CHMOD ${PROJECT_BINARY_DIR}/wine-run
    PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
endif()

# The tests of one directory run in the build's Wine session: one persistent
# wineserver for the whole run (tests/CMakeLists.txt defines the fixture).
# Call at the end of every CMakeLists.txt that adds tests run under Wine.
function(xmultilang_use_wine_session)
  get_property(_tests DIRECTORY PROPERTY TESTS)
  list(REMOVE_ITEM _tests wine_session_start wine_session_stop)
  if(_tests)
    set_tests_properties(${_tests} PROPERTIES FIXTURES_REQUIRED wine_session)
  endif()
endfunction()
