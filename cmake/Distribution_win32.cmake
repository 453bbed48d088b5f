# The Windows distribution (cmake --install, or cpack --preset win32):
#   bin/xmultilang.dll, bin/labeltool.exe,
#   lib/xmultilang.lib, lib/libxmultilang.dll.a, lib/xmultilang.def,
#   include/xmultilang.h, LICENSE, NOTICES, README.md, docs/, examples/
# and beside the zip, not in it, the debug files xmultilang.dll.debug and
# labeltool.exe.debug (docs/windows.md).
include(${CMAKE_CURRENT_LIST_DIR}/LinkMaps.cmake)
install(TARGETS xmultilang
  RUNTIME DESTINATION bin COMPONENT library
  ARCHIVE DESTINATION lib COMPONENT library)
install(FILES ${XMULTILANG_MSVC_IMPORT_LIB} ${PROJECT_SOURCE_DIR}/src/xmultilang.def DESTINATION lib COMPONENT library)
install(FILES ${XMULTILANG_INCLUDE_DIR}/xmultilang.h DESTINATION include COMPONENT library)
install(FILES ${PROJECT_SOURCE_DIR}/README.md ${PROJECT_SOURCE_DIR}/LICENSE ${PROJECT_SOURCE_DIR}/NOTICES
  DESTINATION . COMPONENT library)
install(DIRECTORY ${PROJECT_SOURCE_DIR}/docs/ DESTINATION docs COMPONENT library)
install(DIRECTORY ${PROJECT_SOURCE_DIR}/examples/ DESTINATION examples COMPONENT library)
if(TARGET labeltool)
  install(TARGETS labeltool RUNTIME DESTINATION bin COMPONENT library)
endif()

set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_NAME xmultilang)
set(CPACK_PACKAGE_FILE_NAME xmultilang-${PROJECT_VERSION}-win32)
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
set(CPACK_ARCHIVE_COMPONENT_INSTALL OFF)
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_XMULTILANG_DEBUG_FILES ${XMULTILANG_DLL_DEBUG_FILE})
if(TARGET labeltool)
  list(APPEND CPACK_XMULTILANG_DEBUG_FILES ${PROJECT_BINARY_DIR}/labeltool.exe.debug)
endif()
set(CPACK_POST_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/package/win32/debug_file_beside.cmake)
include(CPack)
