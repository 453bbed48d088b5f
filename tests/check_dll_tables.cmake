# Reads the DLL's tables with objdump -p and fails unless it exports exactly
# Initial_XML, imports only KERNEL32.dll and msvcrt.dll, carries the PE flags
# DYNAMIC_BASE, NX_COMPAT and NO_SEH and a version resource.
#   cmake -DOBJDUMP=i686-w64-mingw32-objdump -DDLL=xmultilang.dll -P check_dll_tables.cmake
execute_process(COMMAND ${OBJDUMP} -p ${DLL} OUTPUT_VARIABLE dump RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "${OBJDUMP} -p ${DLL} failed")
endif()

set(failures "")

# Export names: the lines after "[Ordinal/Name Pointer] Table" up to the
# first blank line, each "[   0] Name".
string(FIND "${dump}" "[Ordinal/Name Pointer] Table" at)
if(at LESS 0)
  list(APPEND failures "no export table")
  set(exports "")
else()
  string(SUBSTRING "${dump}" ${at} -1 tail)
  string(REGEX MATCH "Table\n([^\n]+\n)+" block "${tail}")
  string(REGEX MATCHALL "\\[ *[0-9]+\\] [^\n]+" entries "${block}")
  set(exports "")
  foreach(entry IN LISTS entries)
    string(REGEX REPLACE "^\\[ *[0-9]+\\] " "" name "${entry}")
    list(APPEND exports "${name}")
  endforeach()
endif()
if(NOT exports STREQUAL "Initial_XML")
  list(APPEND failures "exports are [${exports}], expected exactly [Initial_XML]")
endif()

string(REGEX MATCHALL "DLL Name: [^\n]+" dlls "${dump}")
list(TRANSFORM dlls REPLACE "^DLL Name: " "")
list(SORT dlls CASE INSENSITIVE)
if(NOT dlls STREQUAL "KERNEL32.dll;msvcrt.dll")
  list(APPEND failures "imports are [${dlls}], expected exactly [KERNEL32.dll;msvcrt.dll]")
endif()

foreach(flag IN ITEMS DYNAMIC_BASE NX_COMPAT NO_SEH)
  if(NOT dump MATCHES "DllCharacteristics[^\n]*\n([ \t]+[A-Z_]+\n)*[ \t]+${flag}\n")
    list(APPEND failures "PE flag ${flag} missing")
  endif()
endforeach()

# RT_VERSION (16) in the resource directory's type table.
if(NOT dump MATCHES "Type Table:[^\n]*\n[^\n]*Entry: ID: 0x0*10,")
  list(APPEND failures "no version resource")
endif()

if(failures)
  list(JOIN failures "\n  " text)
  message(FATAL_ERROR "${DLL}:\n  ${text}")
endif()
message(STATUS "${DLL}: exports [${exports}], imports [${dlls}], DYNAMIC_BASE NX_COMPAT NO_SEH, VERSIONINFO")
