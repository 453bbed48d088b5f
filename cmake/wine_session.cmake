# The Wine session of a win32 build, run with cmake -P:
#   -DACTION=create -DSTAMP=file  create the prefix (quietly, once) and wait
#                                 until Wine has written it out
#   -DACTION=start                start one persistent wineserver for the run,
#                                 and Wine's services with it
#   -DACTION=stop                 stop it, and every Wine process of the prefix
# WINE_ENV holds the environment (WINEPREFIX=... and the rest) as a list.
cmake_minimum_required(VERSION 3.25)

set(_run ${CMAKE_COMMAND} -E env ${WINE_ENV})

# Output goes to a file, never a pipe: the wineserver and Wine's services
# outlive the command, and would hold a pipe open.
function(run_quietly)
  string(REGEX MATCH "WINEPREFIX=[^;]*" _prefix "${WINE_ENV}")
  string(REPLACE "WINEPREFIX=" "" _prefix "${_prefix}")
  set(_log ${_prefix}.log)
  execute_process(COMMAND ${_run} ${ARGN}
    INPUT_FILE /dev/null OUTPUT_FILE ${_log} ERROR_FILE ${_log} RESULT_VARIABLE _rc)
  file(READ ${_log} _out)
  set(rc ${_rc} PARENT_SCOPE)
  set(out "${_out}" PARENT_SCOPE)
endfunction()

if(ACTION STREQUAL "create")
  run_quietly(wineboot --init)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "wineboot failed (${rc}):\n${out}")
  endif()
  run_quietly(wineserver --wait)
  file(TOUCH ${STAMP})
elseif(ACTION STREQUAL "start")
  # 2: a server of this prefix is running already, which serves as well.
  run_quietly(wineserver --persistent)
  if(NOT rc EQUAL 0 AND NOT rc EQUAL 2)
    message(FATAL_ERROR "wineserver --persistent failed (${rc}):\n${out}")
  endif()
  # Wine's services start with the session here, their output in the log:
  # started by a test program instead, they would keep that program's output
  # pipe open for as long as the server lives.
  run_quietly(wineboot)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "wineboot failed (${rc}):\n${out}")
  endif()
elseif(ACTION STREQUAL "stop")
  run_quietly(wineserver --kill)
else()
  message(FATAL_ERROR "ACTION must be create, start or stop")
endif()
