# Reads the DLL's tables (tests/packaging/pe_file.cmake) and fails unless it exports
# exactly Initial_XML, imports only KERNEL32.dll and msvcrt.dll, carries the PE
# flags DYNAMIC_BASE, NX_COMPAT and NO_SEH and a version resource.
#   cmake -DDLL=xmultilang.dll -P check_dll_tables.cmake
include(${CMAKE_CURRENT_LIST_DIR}/pe_file.cmake)
pe_read(${DLL} pe)

set(failures "")
if(NOT pe_exports STREQUAL "Initial_XML")
  list(APPEND failures "exports are [${pe_exports}], expected exactly [Initial_XML]")
endif()

set(dlls ${pe_dlls})
list(SORT dlls CASE INSENSITIVE)
if(NOT dlls STREQUAL "KERNEL32.dll;msvcrt.dll")
  list(APPEND failures "imports are [${dlls}], expected exactly [KERNEL32.dll;msvcrt.dll]")
endif()

foreach(flag IN ITEMS DYNAMIC_BASE NX_COMPAT NO_SEH)
  list(FIND pe_dll_flags ${flag} at)
  if(at LESS 0)
    list(APPEND failures "PE flag ${flag} missing")
  endif()
endforeach()

# RT_VERSION (16) in the resource directory's type table.
list(FIND pe_resource_types 16 at)
if(at LESS 0)
  list(APPEND failures "no version resource")
endif()

if(failures)
  list(JOIN failures "\n  " text)
  message(FATAL_ERROR "${DLL}:\n  ${text}")
endif()
message(STATUS "${DLL}: exports [${pe_exports}], imports [${dlls}], DYNAMIC_BASE NX_COMPAT NO_SEH, VERSIONINFO")
