# Third-party libraries, as Debian packages them.
#   xmultilang::tinyxml        TinyXML 2.6.2 (TIXML_USE_STL, as Debian's header sets it): Debian's
#                              shared library through pkg-config, or compiled here from Debian's
#                              source package (cmake/TinyXmlSource.cmake) for the win32 DLL and,
#                              with XMULTILANG_TINYXML_FROM_SOURCE, for an instrumented build
#   xmultilang::platform_deps  what the platform layer links: ICU on POSIX; nothing extra on win32,
#                              where KERNEL32 and the C run time are linked by default
if(XMULTILANG_PLATFORM STREQUAL "posix")
  option(XMULTILANG_TINYXML_FROM_SOURCE "Compile TinyXML from Debian's source package with this build's flags" OFF)
endif()

if(XMULTILANG_PLATFORM STREQUAL "win32" OR XMULTILANG_TINYXML_FROM_SOURCE)
  include(${CMAKE_CURRENT_LIST_DIR}/TinyXmlSource.cmake)
else()
  find_package(PkgConfig REQUIRED)
  pkg_check_modules(TINYXML REQUIRED IMPORTED_TARGET tinyxml)
  add_library(xmultilang::tinyxml ALIAS PkgConfig::TINYXML)
endif()

add_library(xmultilang_platform_deps INTERFACE)
if(XMULTILANG_PLATFORM STREQUAL "posix")
  find_package(ICU REQUIRED COMPONENTS uc)
  target_link_libraries(xmultilang_platform_deps INTERFACE ICU::uc)
endif()
add_library(xmultilang::platform_deps ALIAS xmultilang_platform_deps)
