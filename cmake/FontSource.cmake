# HarfBuzz, and for the win32 cross build FreeType too, compiled here from
# Debian's source packages (cmake/DebianSource.cmake) as static libraries.
# HarfBuzz as its one-file build (harfbuzz.cc) with its own OpenType
# functions and no other library, on every platform: Debian's shared
# libharfbuzz brings GLib and Graphite with it. FreeType, where a build has no
# package of its own, with its own CMake build and none of its optional
# libraries (zlib, bzip2, libpng, Brotli, HarfBuzz).
#
# Defines xmultilang::harfbuzz, and in a cross build xmultilang::freetype.
include(${CMAKE_CURRENT_LIST_DIR}/DebianSource.cmake)

# The source package NAME unpacked in XMULTILANG_<NAME>_SOURCE, fetched
# unless the file MARKER is already there.
function(xmultilang_font_source NAME DEV_PACKAGE MARKER)
  string(TOUPPER ${NAME} _upper)
  set(XMULTILANG_${_upper}_SOURCE ${CMAKE_BINARY_DIR}/_deps/${NAME}/src CACHE PATH
    "Unpacked and patched ${NAME} source (fetched with apt-get source when missing)")
  if(NOT EXISTS ${XMULTILANG_${_upper}_SOURCE}/${MARKER})
    file(REMOVE_RECURSE ${XMULTILANG_${_upper}_SOURCE})
    xmultilang_debian_source(${NAME} ${DEV_PACKAGE} ${XMULTILANG_${_upper}_SOURCE})
  endif()
endfunction()

xmultilang_font_source(harfbuzz libharfbuzz-dev src/harfbuzz.cc)
add_library(xmultilang_harfbuzz STATIC EXCLUDE_FROM_ALL ${XMULTILANG_HARFBUZZ_SOURCE}/src/harfbuzz.cc)
target_include_directories(xmultilang_harfbuzz SYSTEM PUBLIC ${XMULTILANG_HARFBUZZ_SOURCE}/src)
# As HarfBuzz's own build compiles it.
target_compile_options(xmultilang_harfbuzz PRIVATE -fno-exceptions -fno-rtti -fno-threadsafe-statics -w)
add_library(xmultilang::harfbuzz ALIAS xmultilang_harfbuzz)

if(CMAKE_CROSSCOMPILING)
  xmultilang_font_source(freetype libfreetype-dev include/ft2build.h)
  foreach(_option IN ITEMS ZLIB BZIP2 PNG HARFBUZZ BROTLI)
    set(FT_DISABLE_${_option} ON CACHE BOOL "" FORCE)
  endforeach()
  set(SKIP_INSTALL_ALL ON CACHE BOOL "" FORCE)
  add_subdirectory(${XMULTILANG_FREETYPE_SOURCE} ${CMAKE_BINARY_DIR}/_deps/freetype/build EXCLUDE_FROM_ALL SYSTEM)
  add_library(xmultilang::freetype ALIAS freetype)
endif()
