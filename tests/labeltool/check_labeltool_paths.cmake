# labeltool with file names of any characters, as the built program takes
# them on its command line (natively, or labeltool.exe under Wine): in the
# folders "中文 dir" and "Łódź" and at a path of 250 characters (beyond
# MAX_PATH once absolute), check, list, init -o, merge, export -o and
# import each read and write their files, and name them in their output in
# UTF-8, as the label texts are; check --font and preview read a font and a
# width file there (where the build measures); and a file given by its
# absolute path in each form the platform has.
#   cmake -DLABELTOOL=labeltool [-DEMULATOR="env|A=B|wine"] -DEXAMPLES=examples
#         -DWORK=scratch [-DFONT=DejaVuSans.ttf] -P check_labeltool_paths.cmake
cmake_minimum_required(VERSION 3.25)
string(REPLACE "|" ";" EMULATOR "${EMULATOR}")
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})

# 250 characters: nine folders of 18 (Polish, Chinese and Greek letters
# and spaces), one of 73, separators, and a name of 5. (CMake counts bytes, not
# characters.)
set(long "")
foreach(i RANGE 1 9)
  string(APPEND long "Łódź 中文 αβγ ${i} żółw/")
endforeach()
string(REPEAT "ż" 73 tail)
set(long "${long}${tail}/ñ.xml")

if(NOT FONT)
  set(FONT /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf)
endif()

set(failures "")
function(labeltool expected_exit)
  execute_process(COMMAND ${EMULATOR} ${LABELTOOL} ${ARGN} WORKING_DIRECTORY ${WORK}
    RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT rc STREQUAL "${expected_exit}")
    list(APPEND failures "labeltool ${ARGN}: exit ${rc} (expected ${expected_exit}): ${out}${err}")
  endif()
  set(failures "${failures}" PARENT_SCOPE)
  set(out "${out}" PARENT_SCOPE)
  set(err "${err}" PARENT_SCOPE)
endfunction()
function(expect_output text)
  string(FIND "${out}" "${text}" at)
  if(at LESS 0)
    list(APPEND failures "output lacks '${text}': ${out}")
  endif()
  set(failures "${failures}" PARENT_SCOPE)
endfunction()

# Whether the build measures texts in a font: one that cannot says so.
execute_process(COMMAND ${EMULATOR} ${LABELTOOL} check --font nowhere.ttf nowhere.xml
  RESULT_VARIABLE rc OUTPUT_QUIET ERROR_VARIABLE err)
string(FIND "${err}" "not available in this build" at)
if(at LESS 0)
  set(measures ON)
  if(NOT EXISTS ${FONT})
    message(FATAL_ERROR "${FONT} is missing: install Debian's package fonts-dejavu-core")
  endif()
endif()

foreach(base IN ITEMS "中文 dir/Initial.xml" "Łódź/Initial.xml" "${long}")
  get_filename_component(dir "${base}" DIRECTORY)
  file(MAKE_DIRECTORY "${WORK}/${dir}")
  file(COPY_FILE ${EXAMPLES}/de/Initial.xml "${WORK}/${base}")
  set(translation "${dir}/Übersetzung 中文.xml")

  labeltool(0 check "${base}")
  expect_output("${base}: 71 labels, 0 errors, 0 warnings")
  labeltool(0 list "${base}")
  expect_output("10\tGeräteanschluss\n")
  labeltool(0 init "${base}" -o "${translation}")
  expect_output("${translation}: ")
  if(NOT EXISTS "${WORK}/${translation}")
    list(APPEND failures "init -o did not write ${translation}")
  endif()
  labeltool(1 init "${base}" -o "${translation}")
  file(APPEND "${WORK}/${base}" " ")
  labeltool(0 merge "${base}" "${translation}")
  labeltool(0 export --format po "${base}" "${translation}" -o "${dir}/Übersetzung ä.po")
  labeltool(0 import "${translation}" "${dir}/Übersetzung ä.po")
  labeltool(0 check "${translation}")
  expect_output("${translation}: 71 labels, 0 errors")
  labeltool(3 check "${dir}/nicht da ä.xml")
  expect_output("${dir}/nicht da ä.xml")
  if(measures)
    # The translation's texts are the base's: measured against it, each
    # text fits its budget of 1000 px from the width file, and the label
    # without one grows by nothing.
    set(font "${dir}/Schrift 字体 ä.ttf")
    file(COPY_FILE ${FONT} "${WORK}/${font}")
    file(WRITE "${WORK}/${dir}/Breiten ä.txt" "10 1000\n")
    labeltool(0 check --font "${font}" --widths "${dir}/Breiten ä.txt" --base "${base}" "${translation}")
    expect_output("${translation}: 71 labels, 0 errors, 0 warnings")
    labeltool(0 preview "${base}" "${translation}" --font "${font}" --widths "${dir}/Breiten ä.txt"
      -o "${dir}/Vorschau ä.html")
    expect_output("${dir}/Vorschau ä.html: 71 labels, 0 too wide")
    if(NOT EXISTS "${WORK}/${dir}/Vorschau ä.html")
      list(APPEND failures "preview -o did not write ${dir}/Vorschau ä.html")
    endif()
    labeltool(3 check --font "${dir}/nicht da ä.ttf" "${base}")
    set(out "${err}")
    expect_output("labeltool: --font: ${dir}/nicht da ä.ttf: ")
  endif()
endforeach()

# An argument is a file whatever it begins with, but '-': an absolute path
# (on Windows also "/...", which CLI11 would take for an option there, and
# the long form "\\?\Z:\..."). Under Wine the folder's drive is Z:, the
# root of the Unix file system.
file(COPY_FILE ${EXAMPLES}/de/Initial.xml "${WORK}/Initial.xml")
set(forms "${WORK}/Initial.xml")
if(EMULATOR)
  string(REPLACE "/" "\\" backslashed "${WORK}/Initial.xml")
  list(APPEND forms "Z:${WORK}/Initial.xml" "Z:${backslashed}" "\\\\?\\Z:${backslashed}")
endif()
foreach(form IN LISTS forms)
  labeltool(0 check "${form}")
  expect_output("${form}: 71 labels, 0 errors, 0 warnings")
  labeltool(0 get "${form}" 10)
  expect_output("Geräteanschluss")
endforeach()
# A name like a Windows option is a file too, and one that is not there
# says so (exit 3), not "FILE is required" (exit 2).
labeltool(3 check /h)
expect_output("/h")

if(failures)
  list(JOIN failures "\n  " text)
  message(FATAL_ERROR "labeltool with these names:\n  ${text}")
endif()
file(REMOVE_RECURSE ${WORK})
