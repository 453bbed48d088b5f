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
