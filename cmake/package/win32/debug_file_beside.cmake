# Run by cpack after it has written the zip (CPACK_POST_BUILD_SCRIPTS): puts
# the debug files, xmultilang.dll.debug and labeltool.exe.debug, beside the
# zip, in the folder that receives the packages. Copied next to its binary,
# each is what gdb reads through the binary's GNU debug link.
file(COPY ${CPACK_XMULTILANG_DEBUG_FILES} DESTINATION ${CPACK_PACKAGE_DIRECTORY})
