# Run by cpack after it has written the zip (CPACK_POST_BUILD_SCRIPTS): puts
# the DLL's debug file, xmultilang.dll.debug, beside the zip, in the folder
# that receives the packages. Copied next to xmultilang.dll, it is what gdb
# reads through the DLL's GNU debug link.
file(COPY ${CPACK_XMULTILANG_DLL_DEBUG_FILE} DESTINATION ${CPACK_PACKAGE_DIRECTORY})
