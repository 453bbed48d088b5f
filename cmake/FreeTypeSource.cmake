# FreeType and HarfBuzz compiled here from Debian's source packages
# (cmake/DebianSource.cmake), as static libraries, for builds that have no
# packages of their own: the win32 cross build. FreeType with its own CMake
# build and none of its optional libraries (zlib, bzip2, libpng, Brotli,
# HarfBuzz); HarfBuzz as its one-file build (harfbuzz.cc), with its own
# OpenType functions and no other library.
#
# Defines xmultilang::freetype and xmultilang::harfbuzz.
include(${CMAKE_CURRENT_LIST_DIR}/DebianSource.cmake)

set(XMULTILANG_FREETYPE_SOURCE ${CMAKE_BINARY_DIR}/_deps/freetype/src CACHE PATH
  "Unpacked and patched FreeType source (fetched with apt-get source when missing)")
if(NOT EXISTS ${XMULTILANG_FREETYPE_SOURCE}/include/ft2build.h)
  file(REMOVE_RECURSE ${XMULTILANG_FREETYPE_SOURCE})
  xmultilang_debian_source(freetype libfreetype-dev ${XMULTILANG_FREETYPE_SOURCE})
endif()
foreach(_option IN ITEMS ZLIB BZIP2 PNG HARFBUZZ BROTLI)
  set(FT_DISABLE_${_option} ON CACHE BOOL "" FORCE)
endforeach()
set(SKIP_INSTALL_ALL ON CACHE BOOL "" FORCE)
add_subdirectory(${XMULTILANG_FREETYPE_SOURCE} ${CMAKE_BINARY_DIR}/_deps/freetype/build EXCLUDE_FROM_ALL SYSTEM)
add_library(xmultilang::freetype ALIAS freetype)

set(XMULTILANG_HARFBUZZ_SOURCE ${CMAKE_BINARY_DIR}/_deps/harfbuzz/src CACHE PATH
  "Unpacked and patched HarfBuzz source (fetched with apt-get source when missing)")
if(NOT EXISTS ${XMULTILANG_HARFBUZZ_SOURCE}/src/harfbuzz.cc)
  file(REMOVE_RECURSE ${XMULTILANG_HARFBUZZ_SOURCE})
  xmultilang_debian_source(harfbuzz libharfbuzz-dev ${XMULTILANG_HARFBUZZ_SOURCE})
endif()
add_library(xmultilang_harfbuzz STATIC EXCLUDE_FROM_ALL ${XMULTILANG_HARFBUZZ_SOURCE}/src/harfbuzz.cc)
target_include_directories(xmultilang_harfbuzz SYSTEM PUBLIC ${XMULTILANG_HARFBUZZ_SOURCE}/src)
# As HarfBuzz's own build compiles it.
target_compile_options(xmultilang_harfbuzz PRIVATE -fno-exceptions -fno-rtti -fno-threadsafe-statics -w)
add_library(xmultilang::harfbuzz ALIAS xmultilang_harfbuzz)
