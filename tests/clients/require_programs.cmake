# Fails unless each program is on the PATH, naming those missing:
#   cmake "-DPROGRAMS=PROGRAM;PACKAGE;..." -P require_programs.cmake
include(${CMAKE_CURRENT_LIST_DIR}/run_step.cmake)
require(${PROGRAMS})
