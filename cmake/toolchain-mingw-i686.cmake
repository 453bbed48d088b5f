# Cross build for 32-bit Windows with Debian's mingw-w64 (i686), tested under
# Wine.
#
# The posix thread model compiler, so that std::thread and std::mutex work in
# tests; libgcc, libstdc++ and winpthread are linked statically, so the DLL
# and the programs import nothing beyond KERNEL32.dll and msvcrt.dll.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86)

set(XMULTILANG_MINGW_TRIPLE i686-w64-mingw32)
set(CMAKE_C_COMPILER ${XMULTILANG_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${XMULTILANG_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${XMULTILANG_MINGW_TRIPLE}-windres)
set(CMAKE_OBJDUMP ${XMULTILANG_MINGW_TRIPLE}-objdump)

set(CMAKE_FIND_ROOT_PATH /usr/${XMULTILANG_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static")

# Programs built here run under Wine, in a prefix of this build's own
# (created by the build, see Platform_win32.cmake), with Wine's own messages
# silenced and the ANSI code page fixed (C.UTF-8 gives Windows-1252), so that
# results do not depend on the machine's locale.
set(XMULTILANG_WINEPREFIX ${CMAKE_BINARY_DIR}/wineprefix)
set(XMULTILANG_WINE_ENV
  WINEPREFIX=${XMULTILANG_WINEPREFIX} WINEARCH=win32 WINEDEBUG=-all
  "WINEDLLOVERRIDES=mscoree,mshtml=" LC_ALL=C.UTF-8 DISPLAY=)
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_COMMAND} -E env ${XMULTILANG_WINE_ENV} wine)
