# labeltool.exe on a console: run under Wine on a pseudo-terminal (script),
# so that its standard output is a console, list and check show a label's
# text and a file's name of characters outside every 8-bit code page as the
# characters they are (Wine passes the console's UTF-16 to the terminal as
# UTF-8); no byte of them is shown as a character of the console's code page.
#   cmake -DSCRIPT=script -DLABELTOOL=labeltool.exe -DEMULATOR="env|A=B|wine"
#         -DEXAMPLES=examples -DWORK=scratch -P check_labeltool_console.cmake
cmake_minimum_required(VERSION 3.25)
string(REPLACE "|" ";" EMULATOR "${EMULATOR}")
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY "${WORK}/Łódź 中文")
file(COPY_FILE ${EXAMPLES}/de/Initial.xml "${WORK}/Łódź 中文/Initial.xml")

set(failures "")
foreach(case IN ITEMS "list|10 +Geräteanschluss" "check|Łódź 中文/Initial.xml: 71 labels, 0 errors")
  string(REPLACE "|" ";" case "${case}")
  list(GET case 0 command)
  list(GET case 1 expected)
  list(JOIN EMULATOR " " emulator)
  execute_process(COMMAND ${SCRIPT} -qec "${emulator} '${LABELTOOL}' ${command} 'Łódź 中文/Initial.xml'" /dev/null
    WORKING_DIRECTORY ${WORK} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 120)
  if(NOT rc EQUAL 0 OR NOT out MATCHES "${expected}")
    list(APPEND failures "labeltool ${command} on a console: exit ${rc}, no '${expected}' in: ${out}${err}")
  endif()
endforeach()

if(failures)
  list(JOIN failures "\n  " text)
  message(FATAL_ERROR "labeltool.exe on a console:\n  ${text}")
endif()
file(REMOVE_RECURSE ${WORK})
