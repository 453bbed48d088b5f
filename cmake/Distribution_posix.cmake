# The Linux distribution (cmake --install, or cpack --preset native for the
# Debian packages), in the GNU layout, in three components that are the three
# Debian packages (docs/packaging.md):
#   library      libxmultilang1: LIBDIR/libxmultilang.so.1.0.0 and its SONAME
#                link libxmultilang.so.1
#   development  libxmultilang-dev: include/xmultilang.h, the development link
#                LIBDIR/libxmultilang.so, LIBDIR/pkgconfig/xmultilang.pc,
#                LIBDIR/cmake/xmultilang/ (find_package, giving
#                xmultilang::xmultilang)
#   labeltool    labeltool: bin/labeltool, share/man/man1/labeltool.1.gz,
#                share/bash-completion/completions/labeltool
# and for each, share/doc/PACKAGE/: copyright (machine-readable),
# changelog.Debian.gz; NOTICES where the package holds binaries; README.md, docs/
# and examples/ in the development package; share/lintian/overrides/PACKAGE where
# a tag is kept on purpose.
# Libraries in the multiarch folder (lib/x86_64-linux-gnu), as Debian has
# them, unless CMAKE_INSTALL_LIBDIR is given.
if(CMAKE_LIBRARY_ARCHITECTURE AND (NOT DEFINED CMAKE_INSTALL_LIBDIR OR CMAKE_INSTALL_LIBDIR STREQUAL "lib"))
  set(CMAKE_INSTALL_LIBDIR lib/${CMAKE_LIBRARY_ARCHITECTURE} CACHE PATH "Object code libraries (LIBDIR)" FORCE)
endif()
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)
include(${CMAKE_CURRENT_LIST_DIR}/LinkMaps.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/DebianRelease.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/DebianBuildFlags.cmake)

# The SONAME carries the major version: a host linked against 1.x runs with
# any later 1.y.
set_target_properties(xmultilang PROPERTIES
  VERSION ${PROJECT_VERSION} SOVERSION ${PROJECT_VERSION_MAJOR} EXPORT_NAME xmultilang)

set(XMULTILANG_DEB_LIBRARY libxmultilang${PROJECT_VERSION_MAJOR})
set(_debian ${CMAKE_CURRENT_LIST_DIR}/package/debian)
set(_doc ${CMAKE_INSTALL_DATAROOTDIR}/doc)

install(TARGETS xmultilang EXPORT xmultilang-targets
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT library NAMELINK_COMPONENT development
  INCLUDES DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
install(FILES ${XMULTILANG_INCLUDE_DIR}/xmultilang.h
  DESTINATION ${CMAKE_INSTALL_INCLUDEDIR} COMPONENT development)
set(_components library development)
if(TARGET labeltool)
  install(TARGETS labeltool RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT labeltool)
  # Its manual page and bash completion, as the build wrote them (tools/labeltool).
  install(FILES ${PROJECT_BINARY_DIR}/labeltool.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT labeltool)
  install(FILES ${PROJECT_BINARY_DIR}/labeltool.bash-completion RENAME labeltool
    DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/bash-completion/completions COMPONENT labeltool)
  list(APPEND _components labeltool)
endif()

# The changelog as Debian installs a package's with a Debian revision
# (changelog.Debian.gz): gzip -9n, so that the bytes do not depend on the
# time of the build. Its newest entry carries the version and the release
# that this build is for (1.0.0-1~deb12u1 bookworm).
set(_changelog_text ${PROJECT_BINARY_DIR}/package/changelog.Debian)
file(READ ${_debian}/changelog _entries)
string(REGEX REPLACE "^xmultilang \\([^)]*\\) [a-z-]+;"
  "xmultilang (${XMULTILANG_DEB_VERSION}) ${XMULTILANG_DEB_CODENAME};" _entries "${_entries}")
file(WRITE ${_changelog_text}.new "${_entries}")
file(COPY_FILE ${_changelog_text}.new ${_changelog_text} ONLY_IF_DIFFERENT)
file(REMOVE ${_changelog_text}.new)
set(_changelog ${PROJECT_BINARY_DIR}/package/changelog.Debian.gz)
add_custom_command(OUTPUT ${_changelog}
  COMMAND gzip -9nc ${_changelog_text} > ${_changelog}
  DEPENDS ${_changelog_text}
  COMMENT "Debian changelog"
  VERBATIM)
add_custom_target(xmultilang_debian_changelog ALL DEPENDS ${_changelog})

# A package's copyright file: the paragraphs of copyright.in whose
# "@packages:" line names the package, without that line (the file's own
# comment lines go into none). Their "Format: @format@" lines name the
# format as Debian's own copyright files do: as the first line of TinyXML's
# debian/copyright, from the source package the build has already fetched.
file(STRINGS ${XMULTILANG_TINYXML_SOURCE}/debian/copyright _xmultilang_dep5_format REGEX "^Format: " LIMIT_COUNT 1)
if(NOT _xmultilang_dep5_format)
  message(FATAL_ERROR "${XMULTILANG_TINYXML_SOURCE}/debian/copyright names no Format: the packages' copyright "
                      "files take theirs from it")
endif()
string(REGEX REPLACE "^Format: *" "" _xmultilang_dep5_format "${_xmultilang_dep5_format}")
function(xmultilang_debian_copyright package out)
  file(READ ${_debian}/copyright.in _text)
  string(REPLACE "@format@" "${_xmultilang_dep5_format}" _text "${_text}")
  string(REGEX REPLACE "(^|\n)#[^\n]*" "" _text "${_text}")
  string(REGEX REPLACE "^\n+" "" _text "${_text}")
  # Semicolons (in the licences' texts) kept apart from the list's.
  string(ASCII 1 _semicolon)
  string(REPLACE ";" "${_semicolon}" _text "${_text}")
  string(REPLACE "\n\n" ";" _paragraphs "${_text}")
  set(_kept "")
  foreach(_paragraph IN LISTS _paragraphs)
    if(NOT _paragraph MATCHES "^@packages: ([^\n]*)\n(.*)$")
      message(FATAL_ERROR "copyright.in: a paragraph without its @packages line:\n${_paragraph}")
    endif()
    set(_body "${CMAKE_MATCH_2}")
    string(REPLACE " " ";" _for "${CMAKE_MATCH_1}")
    if(package IN_LIST _for)
      string(REGEX REPLACE "\n+$" "" _body "${_body}")
      list(APPEND _kept "${_body}")
    endif()
  endforeach()
  list(JOIN _kept "\n\n" _kept)
  string(REPLACE "${_semicolon}" ";" _kept "${_kept}")
  file(WRITE ${out}.new "${_kept}\n")
  file(COPY_FILE ${out}.new ${out} ONLY_IF_DIFFERENT)
  file(REMOVE ${out}.new)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${_debian}/copyright.in)
endfunction()

# Per package: its name, the component, and its documentation.
set(_package_library ${XMULTILANG_DEB_LIBRARY})
set(_package_development libxmultilang-dev)
set(_package_labeltool labeltool)
foreach(_component IN LISTS _components)
  set(_dir ${_doc}/${_package_${_component}})
  set(_copyright ${PROJECT_BINARY_DIR}/package/${_package_${_component}}/copyright)
  xmultilang_debian_copyright(${_package_${_component}} ${_copyright})
  install(FILES ${_copyright} ${_changelog} DESTINATION ${_dir} COMPONENT ${_component})
  if(EXISTS ${_debian}/overrides/${_package_${_component}})
    install(FILES ${_debian}/overrides/${_package_${_component}}
      DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/lintian/overrides COMPONENT ${_component})
  endif()
endforeach()
install(FILES ${PROJECT_SOURCE_DIR}/NOTICES DESTINATION ${_doc}/${_package_library} COMPONENT library)
if(TARGET labeltool)
  install(FILES ${PROJECT_SOURCE_DIR}/NOTICES DESTINATION ${_doc}/labeltool COMPONENT labeltool)
endif()
install(FILES ${PROJECT_SOURCE_DIR}/README.md DESTINATION ${_doc}/${_package_development}
  COMPONENT development)
install(DIRECTORY ${PROJECT_SOURCE_DIR}/docs/ DESTINATION ${_doc}/${_package_development}/docs
  COMPONENT development)
install(DIRECTORY ${PROJECT_SOURCE_DIR}/examples/
  DESTINATION ${_doc}/${_package_development}/examples COMPONENT development)

# CMake package: find_package(xmultilang) gives xmultilang::xmultilang.
set(_cmake_dir ${CMAKE_INSTALL_LIBDIR}/cmake/xmultilang)
install(EXPORT xmultilang-targets NAMESPACE xmultilang::
  DESTINATION ${_cmake_dir} COMPONENT development)
configure_package_config_file(${CMAKE_CURRENT_LIST_DIR}/package/xmultilang-config.cmake.in
  ${PROJECT_BINARY_DIR}/package/xmultilang-config.cmake INSTALL_DESTINATION ${_cmake_dir})
write_basic_package_version_file(${PROJECT_BINARY_DIR}/package/xmultilang-config-version.cmake
  COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/package/xmultilang-config.cmake
              ${PROJECT_BINARY_DIR}/package/xmultilang-config-version.cmake
  DESTINATION ${_cmake_dir} COMPONENT development)

# pkg-config: paths relative to the .pc file, so that the tree can move.
set(_pc_dir ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
file(RELATIVE_PATH XMULTILANG_PC_PREFIX /${_pc_dir} /)
string(REGEX REPLACE "/$" "" XMULTILANG_PC_PREFIX "\${pcfiledir}/${XMULTILANG_PC_PREFIX}")
configure_file(${CMAKE_CURRENT_LIST_DIR}/package/xmultilang.pc.in
  ${PROJECT_BINARY_DIR}/package/xmultilang.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/package/xmultilang.pc DESTINATION ${_pc_dir} COMPONENT development)

# The Debian packages, one per component, under /usr. Their dependencies on
# the system's libraries (libc, ICU, ...) are found by dpkg-shlibdeps.
set(XMULTILANG_DEB_MAINTAINER "xmultilang developers <maintainers@xmultilang.invalid>" CACHE STRING
  "Maintainer field of the Debian packages (name <address>)")
# The first version with the library's present ABI: what a host linked
# against this package needs at least. Raised when an export is added.
set(XMULTILANG_ABI_SINCE ${PROJECT_VERSION_MAJOR}.0.0)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME xmultilang)
set(CPACK_PACKAGE_VENDOR "the xmultilang developers")
set(CPACK_PACKAGE_CONTACT "${XMULTILANG_DEB_MAINTAINER}")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_COMPONENTS_ALL ${_components})
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# The version carries the release it is built for (DebianRelease.cmake):
# 1.0.0-1~deb12u1, 1.0.0-1~deb13u1.
set(CPACK_DEBIAN_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_DEBIAN_PACKAGE_RELEASE ${XMULTILANG_DEB_REVISION}${XMULTILANG_DEB_RELEASE})
set(CPACK_DEBIAN_PACKAGE_SOURCE xmultilang)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${XMULTILANG_DEB_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# The binaries are stripped, their debug symbols going to PACKAGE-dbgsym, by
# finish_packages.cmake, as dh_strip does (CPack's own debug packages are
# Ubuntu's .ddeb).
set(CPACK_PROJECT_CONFIG_FILE ${_debian}/cpack_options.cmake)
set(CPACK_POST_BUILD_SCRIPTS ${_debian}/finish_packages.cmake)
# For finish_packages.cmake: the date every file and archive member gets, and
# each package's Multi-Arch field (a debug package has its package's when
# that is "same", as Debian's have).
set(CPACK_XMULTILANG_SOURCE_DATE_EPOCH ${XMULTILANG_SOURCE_DATE_EPOCH})
set(CPACK_XMULTILANG_MULTIARCH ${XMULTILANG_DEB_LIBRARY}=same libxmultilang-dev=same labeltool=foreign)

set(CPACK_DEBIAN_LIBRARY_PACKAGE_NAME ${XMULTILANG_DEB_LIBRARY})
set(CPACK_DEBIAN_LIBRARY_PACKAGE_SECTION libs)
set(CPACK_DEBIAN_LIBRARY_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_LIBRARY_DESCRIPTION "label texts for a host application, by numeric label ID
xmultilang serves the texts of a host application's user interface by numeric
label ID from the label file Initial.xml in the process's current directory.
Its one export, Initial_XML, reads the file at each call, copies the label's
UTF-16 text into the caller's buffer and keeps no state between calls, so an
edited file is seen by the next call.

This package holds the shared library.")
# shlibs: a host linked against this package needs at least the version that
# brought the present ABI, not this very version. ldconfig runs through
# dpkg's trigger (the triggers file); finish_packages.cmake removes the
# maintainer scripts that CPack writes to call it.
file(WRITE ${PROJECT_BINARY_DIR}/package/shlibs
  "libxmultilang ${PROJECT_VERSION_MAJOR} ${XMULTILANG_DEB_LIBRARY} (>= ${XMULTILANG_ABI_SINCE})\n")
set(CPACK_DEBIAN_LIBRARY_PACKAGE_CONTROL_EXTRA ${PROJECT_BINARY_DIR}/package/shlibs ${_debian}/triggers)

set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_NAME libxmultilang-dev)
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_SECTION libdevel)
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_DEPENDS "${XMULTILANG_DEB_LIBRARY} (= ${XMULTILANG_DEB_VERSION})")
set(CPACK_DEBIAN_DEVELOPMENT_DESCRIPTION "label texts by numeric label ID - development files
xmultilang serves the texts of a host application's user interface by numeric
label ID from the label file Initial.xml in the process's current directory.

This package holds what a host is built with: the C and C++ header
xmultilang.h, the development link libxmultilang.so, the pkg-config file and
the CMake package (find_package(xmultilang) gives xmultilang::xmultilang),
with the README and example label files.")

set(CPACK_DEBIAN_LABELTOOL_PACKAGE_NAME labeltool)
set(CPACK_DEBIAN_LABELTOOL_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_LABELTOOL_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_LABELTOOL_DESCRIPTION "check, edit and translate xmultilang label files
labeltool makes the label file Initial.xml safe to edit: it checks a file
with the library's own loader and reports what the library would serve,
lists, looks up and compares labels, and carries a translation through
init, merge, stats, export and import (PO and XLIFF), editing files in place
at the bytes of the elements it changes.")

# The shipped binaries and everything linked into them: Debian's hardening
# flags, and no build path in their debug information.
xmultilang_debian_build_flags(xmultilang)
if(TARGET labeltool)
  xmultilang_debian_build_flags(labeltool)
endif()

include(CPack)
