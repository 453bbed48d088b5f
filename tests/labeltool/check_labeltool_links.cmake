# The built labeltool writing through symbolic links (made by the Linux
# host, which Wine shows to labeltool.exe as the files they name): a
# translation edited in place through a link stays a link, and the file it
# names gets the new text; an output that is a link to nothing is an
# existing output, replaced only with --force.
#   cmake "-DEMULATOR=..." -DTOOL=labeltool -DBASE=Initial.xml -DDIR=scratch -P check_labeltool_links.cmake
file(REMOVE_RECURSE ${DIR})
file(MAKE_DIRECTORY ${DIR})
file(COPY_FILE ${BASE} ${DIR}/base.xml)
function(labeltool expected)
  execute_process(COMMAND ${EMULATOR} ${TOOL} ${ARGN} WORKING_DIRECTORY ${DIR}
                  RESULT_VARIABLE rc OUTPUT_QUIET ERROR_VARIABLE err)
  if(NOT rc EQUAL expected)
    message(FATAL_ERROR "labeltool ${ARGN}: exit ${rc}, not ${expected}: ${err}")
  endif()
  set(err "${err}" PARENT_SCOPE)
endfunction()

labeltool(0 init base.xml -o fr.xml)
file(CREATE_LINK fr.xml ${DIR}/link.xml SYMBOLIC)
file(WRITE ${DIR}/fr.po "msgid \"\"\nmsgstr \"\"\n\"Content-Type: text/plain; charset=UTF-8\\n\"\n\n"
                        "msgctxt \"1\"\nmsgid \"I/O type\"\nmsgstr \"Type d'E/S\"\n")
labeltool(0 import link.xml fr.po)
if(NOT IS_SYMLINK ${DIR}/link.xml)
  message(FATAL_ERROR "import through link.xml: the link is no longer a link")
endif()
file(READ ${DIR}/fr.xml translation)
if(NOT translation MATCHES ">Type d'E/S</Lang>")
  message(FATAL_ERROR "import through link.xml: fr.xml lacks the new text:\n${translation}")
endif()
file(GLOB entries RELATIVE ${DIR} ${DIR}/* ${DIR}/.*)
list(SORT entries)
if(NOT entries STREQUAL "base.xml;fr.po;fr.xml;link.xml")
  message(FATAL_ERROR "import through link.xml left: ${entries}")
endif()

file(CREATE_LINK nothing.xml ${DIR}/dangling.xml SYMBOLIC)
labeltool(1 pseudo base.xml -o dangling.xml)
if(NOT err MATCHES "dangling.xml: already exists; --force replaces it")
  message(FATAL_ERROR "pseudo -o dangling.xml: ${err}")
endif()
if(NOT IS_SYMLINK ${DIR}/dangling.xml OR EXISTS ${DIR}/nothing.xml)
  message(FATAL_ERROR "pseudo -o dangling.xml, refused, changed the link")
endif()
labeltool(0 pseudo base.xml -o dangling.xml --force)
file(READ ${DIR}/dangling.xml pseudo)
if(NOT pseudo MATCHES "<SingleLang")
  message(FATAL_ERROR "pseudo -o dangling.xml --force: no file written")
endif()
