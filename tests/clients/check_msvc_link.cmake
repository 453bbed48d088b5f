# Installs the Windows distribution into a scratch folder, builds
# msvc_host.c against its header and lib/xmultilang.lib alone with clang in
# MSVC mode and lld-link under /SAFESEH, and runs it under Wine next to the
# distribution's DLL, in the examples folder.
#   cmake -DBUILD_DIR=build/win32 -DWORK=scratch -DSOURCE_DIR=. -DCLANG=clang
#         -DLLD_LINK=lld-link -DDLLTOOL=llvm-dlltool "-DWINE_ENV=..." -P check_msvc_link.cmake
cmake_minimum_required(VERSION 3.25)
file(REMOVE_RECURSE ${WORK})
set(dist ${WORK}/dist)

include(${CMAKE_CURRENT_LIST_DIR}/run_step.cmake)

run(${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${dist})
set(clients ${SOURCE_DIR}/tests/clients)
run(${DLLTOOL} -m i386 -k -d ${clients}/kernel32.def -l ${WORK}/kernel32.lib)
run(${CLANG} --target=i686-pc-windows-msvc -ffreestanding -O2 -Wall -Wextra -Werror
    -I${dist}/include -c ${clients}/msvc_host.c -o ${WORK}/msvc_host.obj)
run(${LLD_LINK} /nologo /safeseh /entry:hostMain /subsystem:console /nodefaultlib
    /out:${dist}/bin/msvc_host.exe ${WORK}/msvc_host.obj ${dist}/lib/xmultilang.lib ${WORK}/kernel32.lib)

execute_process(COMMAND ${CMAKE_COMMAND} -E env ${WINE_ENV} wine ${dist}/bin/msvc_host.exe
  WORKING_DIRECTORY ${SOURCE_DIR}/examples INPUT_FILE /dev/null
  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0 OR NOT out MATCHES "msvc host: ok")
  message(FATAL_ERROR "msvc_host.exe (${rc}):\n${out}${err}")
endif()
message(STATUS "${out}")
file(REMOVE_RECURSE ${WORK})
