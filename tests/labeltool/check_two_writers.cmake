# Two labeltool imports into one translation at once, each of another label,
# RUNS times: both have read the file before either writes it (the write
# path's test pause, LABELTOOL_TEST_WRITE_PAUSE, holds each until both are
# there), so that every run is a race. In each, one import writes its label
# and the other, finding the file changed since it read it, fails with the
# write path's message and leaves the winner's file; no run loses an update
# with both exiting 0. Then both one after the other: both labels taken.
#   cmake "-DEMULATOR=..." -DTOOL=labeltool -DBASE=Initial.xml -DDIR=scratch -DRUNS=50
#         -P check_two_writers.cmake
file(REMOVE_RECURSE ${DIR})
file(MAKE_DIRECTORY ${DIR})
file(COPY_FILE ${BASE} ${DIR}/base.xml)
execute_process(COMMAND ${EMULATOR} ${TOOL} init base.xml -o start.xml WORKING_DIRECTORY ${DIR}
                RESULT_VARIABLE rc OUTPUT_QUIET ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "init: exit ${rc}: ${err}")
endif()
set(header "msgid \"\"\nmsgstr \"\"\n\"Content-Type: text/plain; charset=UTF-8\\n\"\n\n")
file(WRITE ${DIR}/first.po "${header}msgctxt \"1\"\nmsgid \"I/O type\"\nmsgstr \"Type d'E/S\"\n")
file(WRITE ${DIR}/second.po "${header}msgctxt \"2\"\nmsgid \"Parallel I/O\"\nmsgstr \"E/S parallèle\"\n")
set(first_text ">Type d'E/S</Lang>")
set(second_text ">E/S parallèle</Lang>")
set(changed "tr.xml: changed since it was read")

function(import_both pause)
  file(REMOVE_RECURSE ${DIR}/pause)
  if(pause)
    set(ENV{LABELTOOL_TEST_WRITE_PAUSE} "pause:2")
  else()
    unset(ENV{LABELTOOL_TEST_WRITE_PAUSE})
  endif()
  # Two COMMANDs run at once. The first's output would go to the second,
  # which reads none and may end before the first writes its report: it
  # goes to a file of its own (the shell of the Linux host, as for Wine).
  execute_process(COMMAND sh -c "exec \"$@\" >first.out" sh ${EMULATOR} ${TOOL} import tr.xml first.po
                  COMMAND ${EMULATOR} ${TOOL} import tr.xml second.po
                  WORKING_DIRECTORY ${DIR} RESULTS_VARIABLE rcs OUTPUT_VARIABLE out ERROR_VARIABLE err)
  unset(ENV{LABELTOOL_TEST_WRITE_PAUSE})
  set(rcs "${rcs}" PARENT_SCOPE)
  set(err "${err}" PARENT_SCOPE)
endfunction()

foreach(run RANGE 1 ${RUNS})
  file(COPY_FILE ${DIR}/start.xml ${DIR}/tr.xml)
  import_both(ON)
  file(READ ${DIR}/tr.xml result)
  string(FIND "${result}" "${first_text}" first)
  string(FIND "${result}" "${second_text}" second)
  if(rcs STREQUAL "0;1")
    set(winner ${first})
    set(loser ${second})
  elseif(rcs STREQUAL "1;0")
    set(winner ${second})
    set(loser ${first})
  else()
    message(FATAL_ERROR "run ${run}: the imports exited ${rcs}, not one 0 and one 1: ${err}")
  endif()
  if(winner EQUAL -1 OR NOT loser EQUAL -1)
    message(FATAL_ERROR "run ${run}: exits ${rcs}, and the file is not the winner's:\n${result}")
  endif()
  string(FIND "${err}" "${changed}" said)
  if(said EQUAL -1)
    message(FATAL_ERROR "run ${run}: the import that failed did not say the file changed: ${err}")
  endif()
  file(GLOB left ${DIR}/.tr.xml.labeltool-*)
  if(left)
    message(FATAL_ERROR "run ${run}: temporary files left: ${left}")
  endif()
endforeach()

# Without the pause the imports may still overlap; whatever they do, an
# import that exits 0 has its label in the file, and after a second round
# of the one that failed, both are.
file(COPY_FILE ${DIR}/start.xml ${DIR}/tr.xml)
import_both(OFF)
foreach(po IN ITEMS first second)
  execute_process(COMMAND ${EMULATOR} ${TOOL} import tr.xml ${po}.po WORKING_DIRECTORY ${DIR}
                  RESULT_VARIABLE rc OUTPUT_QUIET ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "import tr.xml ${po}.po alone: exit ${rc}: ${err}")
  endif()
endforeach()
file(READ ${DIR}/tr.xml result)
foreach(text IN ITEMS "${first_text}" "${second_text}")
  string(FIND "${result}" "${text}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "one import after the other lost '${text}':\n${result}")
  endif()
endforeach()
