# The built labeltool writes a file to standard output byte for byte (line
# ends included, which a Windows console stream would otherwise translate),
# the same bytes it writes to a named file, with its report on standard
# error only. The files are named relative to DIR, where it runs.
#   cmake "-DEMULATOR=..." -DTOOL=labeltool -DBASE=Initial.xml -DDIR=scratch
#         -P check_standard_output.cmake
file(REMOVE_RECURSE ${DIR})
file(MAKE_DIRECTORY ${DIR})
file(COPY_FILE ${BASE} ${DIR}/base.xml)
foreach(command IN ITEMS pseudo init)
  execute_process(COMMAND ${EMULATOR} ${TOOL} ${command} base.xml -o ${command}.xml WORKING_DIRECTORY ${DIR}
                  RESULT_VARIABLE rc OUTPUT_QUIET ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${command} -o ${command}.xml: exit ${rc}: ${err}")
  endif()
  execute_process(COMMAND ${EMULATOR} ${TOOL} ${command} base.xml -o - WORKING_DIRECTORY ${DIR}
                  RESULT_VARIABLE rc OUTPUT_FILE ${DIR}/${command}-stdout.xml ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${command} -o -: exit ${rc}: ${err}")
  endif()
  file(SHA256 ${DIR}/${command}.xml written)
  file(SHA256 ${DIR}/${command}-stdout.xml piped)
  if(NOT written STREQUAL piped)
    message(FATAL_ERROR "${command} -o - differs from ${command} -o ${command}.xml")
  endif()
  if(NOT err MATCHES "^-: ")
    message(FATAL_ERROR "${command} -o -: the report is not on standard error: ${err}")
  endif()
  if(EXISTS ${DIR}/-)
    message(FATAL_ERROR "${command} -o - made a file named -")
  endif()
endforeach()

# Every command fails when its report cannot be written: standard output a
# device that takes no byte (/dev/full, on Wine's host as well).
if(EXISTS /dev/full)
  file(COPY_FILE ${DIR}/init.xml ${DIR}/fr.xml)
  foreach(command IN ITEMS "list;base.xml" "check;base.xml" "stats;base.xml;fr.xml" "diff;base.xml;fr.xml;--fail-on=empty"
                           "get;base.xml;1")
    execute_process(COMMAND ${EMULATOR} ${TOOL} ${command} WORKING_DIRECTORY ${DIR}
                    RESULT_VARIABLE rc OUTPUT_FILE /dev/full ERROR_VARIABLE err)
    if(NOT rc EQUAL 1 OR NOT err MATCHES "standard output: cannot be written")
      message(FATAL_ERROR "${command} >/dev/full: exit ${rc}, not 1 saying so: ${err}")
    endif()
  endforeach()
endif()

# A link to the process's own standard output, as a shell gives it appended
# to a log: the log keeps what it held and gets the file after it, then the
# report, which a named output has on standard output (POSIX, where
# /dev/stdout is such a link).
if(NOT EMULATOR AND EXISTS /dev/stdout)
  file(WRITE ${DIR}/log "earlier\n")
  execute_process(COMMAND sh -c "exec \"$@\" -o /dev/stdout --force >>log" sh ${TOOL} pseudo base.xml
                  WORKING_DIRECTORY ${DIR} RESULT_VARIABLE rc ERROR_VARIABLE err)
  file(READ ${DIR}/pseudo.xml pseudo)
  file(READ ${DIR}/log log)
  string(FIND "${log}" "earlier\n${pseudo}/dev/stdout: " at)
  if(NOT rc EQUAL 0 OR NOT at EQUAL 0)
    message(FATAL_ERROR "pseudo -o /dev/stdout --force >>log: exit ${rc} (${err}), and the log is not what it held "
                        "followed by the file:\n${log}")
  endif()
endif()
