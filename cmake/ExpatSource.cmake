# Expat compiled here from Debian's source package (cmake/DebianSource.cmake),
# as a static library, for builds that have no Expat package of their own:
# the win32 cross build. Its own CMake build, with the library alone.
#
# Defines xmultilang::expat.
set(XMULTILANG_EXPAT_SOURCE ${CMAKE_BINARY_DIR}/_deps/expat/src CACHE PATH
  "Unpacked and patched Expat source (fetched with apt-get source when missing)")
if(NOT EXISTS ${XMULTILANG_EXPAT_SOURCE}/expat/lib/expat.h)
  include(${CMAKE_CURRENT_LIST_DIR}/DebianSource.cmake)
  file(REMOVE_RECURSE ${XMULTILANG_EXPAT_SOURCE})
  xmultilang_debian_source(expat libexpat1-dev ${XMULTILANG_EXPAT_SOURCE})
endif()
foreach(_option IN ITEMS BUILD_TOOLS BUILD_EXAMPLES BUILD_TESTS SHARED_LIBS BUILD_DOCS BUILD_PKGCONFIG
                         ENABLE_INSTALL)
  set(EXPAT_${_option} OFF CACHE BOOL "" FORCE)
endforeach()
# Parameter entities are not needed to tell well-formedness, and Debian's
# patches test XML_DTD for a value that Expat's own CMake build does not give
# it.
set(EXPAT_DTD OFF CACHE BOOL "" FORCE)
add_subdirectory(${XMULTILANG_EXPAT_SOURCE}/expat ${CMAKE_BINARY_DIR}/_deps/expat/build EXCLUDE_FROM_ALL SYSTEM)
add_library(xmultilang::expat ALIAS expat)
