# Third-party libraries, as Debian packages them.
#   xmultilang::tinyxml        TinyXML 2.6.2 (TIXML_USE_STL, as Debian's header sets it): the
#                              shared library, or compiled from Debian's source
#                              (XMULTILANG_TINYXML_FROM_SOURCE, cmake/TinyXmlSource.cmake)
#   xmultilang::platform_deps  what the platform layer links (ICU on POSIX)
if(XMULTILANG_PLATFORM STREQUAL "posix")
  option(XMULTILANG_TINYXML_FROM_SOURCE "Compile TinyXML from Debian's source package with this build's flags" OFF)
  if(XMULTILANG_TINYXML_FROM_SOURCE)
    include(${CMAKE_CURRENT_LIST_DIR}/TinyXmlSource.cmake)
  else()
    find_package(PkgConfig REQUIRED)
    pkg_check_modules(TINYXML REQUIRED IMPORTED_TARGET tinyxml)
    add_library(xmultilang::tinyxml ALIAS PkgConfig::TINYXML)
  endif()
  find_package(ICU REQUIRED COMPONENTS uc)
  add_library(xmultilang_platform_deps INTERFACE)
  target_link_libraries(xmultilang_platform_deps INTERFACE ICU::uc)
  add_library(xmultilang::platform_deps ALIAS xmultilang_platform_deps)
endif()
