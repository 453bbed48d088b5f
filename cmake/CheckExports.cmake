# Fails unless the shared library's dynamic symbol table defines exactly
# Initial_XML.  cmake -DNM=... -DLIBRARY=... -P CheckExports.cmake
execute_process(COMMAND ${NM} -D --defined-only ${LIBRARY}
                OUTPUT_VARIABLE out RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "${NM} failed on ${LIBRARY}")
endif()
string(REGEX MATCHALL "[^\n]+" lines "${out}")
set(symbols "")
foreach(line IN LISTS lines)
  string(REGEX REPLACE "^[0-9a-fA-F]* *[A-Za-z] " "" name "${line}")
  list(APPEND symbols "${name}")
endforeach()
if(NOT symbols STREQUAL "Initial_XML")
  message(FATAL_ERROR "expected exactly Initial_XML, found: ${symbols}")
endif()
message(STATUS "exports: ${symbols}")
