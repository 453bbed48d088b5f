# Read by cpack after CPackConfig.cmake. Each package's description begins
# with its own summary line: the project's summary, which CPack would put
# before each of them, is left out.
unset(CPACK_PACKAGE_DESCRIPTION_SUMMARY)
