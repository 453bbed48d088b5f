# The Linux distribution (cmake --install, or cpack --preset native for a
# Debian package), in the GNU layout:
#   lib/libxmultilang.so.1.0.0, its SONAME link libxmultilang.so.1 and the
#   development link libxmultilang.so; include/xmultilang.h;
#   lib/pkgconfig/xmultilang.pc; lib/cmake/xmultilang/ (find_package, giving
#   xmultilang::xmultilang); bin/labeltool;
#   share/doc/xmultilang/: LICENSE, NOTICES, README.md, docs/, examples/
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

# The SONAME carries the major version: a host linked against 1.x runs with
# any later 1.y.
set_target_properties(xmultilang PROPERTIES
  VERSION ${PROJECT_VERSION} SOVERSION ${PROJECT_VERSION_MAJOR} EXPORT_NAME xmultilang)

install(TARGETS xmultilang EXPORT xmultilang-targets
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT library NAMELINK_COMPONENT library
  INCLUDES DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
install(FILES ${XMULTILANG_INCLUDE_DIR}/xmultilang.h
  DESTINATION ${CMAKE_INSTALL_INCLUDEDIR} COMPONENT library)
if(TARGET labeltool)
  install(TARGETS labeltool RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT library)
endif()
install(FILES ${PROJECT_SOURCE_DIR}/README.md ${PROJECT_SOURCE_DIR}/LICENSE ${PROJECT_SOURCE_DIR}/NOTICES
  DESTINATION ${CMAKE_INSTALL_DOCDIR} COMPONENT library)
install(DIRECTORY ${PROJECT_SOURCE_DIR}/docs/
  DESTINATION ${CMAKE_INSTALL_DOCDIR}/docs COMPONENT library)
install(DIRECTORY ${PROJECT_SOURCE_DIR}/examples/
  DESTINATION ${CMAKE_INSTALL_DOCDIR}/examples COMPONENT library)

# CMake package: find_package(xmultilang) gives xmultilang::xmultilang.
set(_cmake_dir ${CMAKE_INSTALL_LIBDIR}/cmake/xmultilang)
install(EXPORT xmultilang-targets NAMESPACE xmultilang::
  DESTINATION ${_cmake_dir} COMPONENT library)
configure_package_config_file(${CMAKE_CURRENT_LIST_DIR}/package/xmultilang-config.cmake.in
  ${PROJECT_BINARY_DIR}/package/xmultilang-config.cmake INSTALL_DESTINATION ${_cmake_dir})
write_basic_package_version_file(${PROJECT_BINARY_DIR}/package/xmultilang-config-version.cmake
  COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/package/xmultilang-config.cmake
              ${PROJECT_BINARY_DIR}/package/xmultilang-config-version.cmake
  DESTINATION ${_cmake_dir} COMPONENT library)

# pkg-config: paths relative to the .pc file, so that the tree can move.
set(_pc_dir ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
file(RELATIVE_PATH XMULTILANG_PC_PREFIX /${_pc_dir} /)
string(REGEX REPLACE "/$" "" XMULTILANG_PC_PREFIX "\${pcfiledir}/${XMULTILANG_PC_PREFIX}")
configure_file(${CMAKE_CURRENT_LIST_DIR}/package/xmultilang.pc.in
  ${PROJECT_BINARY_DIR}/package/xmultilang.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/package/xmultilang.pc DESTINATION ${_pc_dir} COMPONENT library)

# The Debian package: everything above under /usr; its dependencies (libc,
# ICU and whatever else the library links dynamically) found by
# dpkg-shlibdeps.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME xmultilang)
set(CPACK_PACKAGE_VENDOR "the xmultilang developers")
set(CPACK_PACKAGE_CONTACT "the xmultilang developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_PACKAGE_NAME libxmultilang1)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION libs)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS ON)
include(CPack)
