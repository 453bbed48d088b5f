# run(COMMAND...): runs one step of a check script, and stops the script
# with the step's output when it fails; out holds that output afterwards.
function(run)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(NOT rc EQUAL 0)
    string(REPLACE ";" " " command "${ARGN}")
    message(FATAL_ERROR "${command} failed (${rc}):\n${out}")
  endif()
  set(out "${out}" PARENT_SCOPE)
endfunction()

# require(PROGRAM PACKAGE...): stops the script unless each PROGRAM is on the
# PATH, naming those missing and the Debian packages that have them.
function(require)
  set(missing "")
  while(ARGN)
    list(POP_FRONT ARGN program package)
    find_program(_found_${program} ${program} NO_CACHE)
    if(NOT _found_${program})
      string(APPEND missing " ${program} (${package})")
    endif()
  endwhile()
  if(missing)
    message(FATAL_ERROR "missing programs:${missing}; run 'bash scripts/setup.sh'")
  endif()
endfunction()
