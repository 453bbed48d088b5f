# Run by cpack after it has written the Debian packages (CPACK_POST_BUILD_SCRIPTS),
# for what CPack does not do as Debian does:
#   - the library's package gets no maintainer scripts: CPack writes postinst
#     and postrm calling ldconfig, where the package's triggers file
#     (activate-noawait ldconfig) already has dpkg run it;
#   - each binary is stripped as dh_strip strips it (the .comment and .note
#     sections too; a library's unneeded symbols), its debug information,
#     compressed, kept in /usr/lib/debug/.build-id/xx/yyyy.debug of the
#     package's debug package, PACKAGE-dbgsym, which the stripped binary names
#     by a GNU debug link; the debug package is a .deb, as Debian's are (not
#     CPack's .ddeb), written beside the others, with the fields that
#     Debian's debug packages have (Auto-Built-Package, Build-Ids, Section
#     debug, an exact dependency on its package, that package's Multi-Arch
#     when it is "same"), its documentation the link
#     usr/share/doc/PACKAGE-dbgsym -> PACKAGE;
#   - each package has its Multi-Arch field (CPACK_XMULTILANG_MULTIARCH:
#     PACKAGE=VALUE), an Installed-Size and an md5sums file of what it holds
#     once stripped;
#   - the archives are reproducible: dpkg-deb builds them with the members
#     in order and, under SOURCE_DATE_EPOCH (CPACK_XMULTILANG_SOURCE_DATE_EPOCH),
#     every time stamp at most that date.
# Each package is unpacked with dpkg-deb -R, mended and built again.
foreach(pair IN LISTS CPACK_XMULTILANG_MULTIARCH)
  string(REGEX MATCH "^(.+)=(.+)$" _ "${pair}")
  set(multiarch_${CMAKE_MATCH_1} ${CMAKE_MATCH_2})
endforeach()
set(finish ${CPACK_TOPLEVEL_DIRECTORY}/finish)
file(MAKE_DIRECTORY ${finish})

# The md5sums and Installed-Size of TREE's files (dpkg-gencontrol's size: a
# KiB, rounded up, per file; one per directory and link).
function(finish_contents tree control_var)
  file(GLOB_RECURSE entries LIST_DIRECTORIES true RELATIVE ${tree} ${tree}/*)
  list(FILTER entries EXCLUDE REGEX "^DEBIAN(/|$)")
  list(SORT entries)
  set(md5sums "")
  set(size 0)
  foreach(entry IN LISTS entries)
    if(IS_SYMLINK ${tree}/${entry} OR IS_DIRECTORY ${tree}/${entry})
      math(EXPR size "${size} + 1")
    else()
      file(SIZE ${tree}/${entry} bytes)
      math(EXPR size "${size} + (${bytes} + 1023) / 1024")
      file(MD5 ${tree}/${entry} sum)
      string(APPEND md5sums "${sum}  ${entry}\n")
    endif()
  endforeach()
  file(WRITE ${tree}/DEBIAN/md5sums "${md5sums}")
  file(CHMOD ${tree}/DEBIAN/md5sums PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
  set(control "${${control_var}}")
  string(REGEX REPLACE "(^|\n)Installed-Size: [0-9]+" "\\1Installed-Size: ${size}" control "${control}")
  set(${control_var} "${control}" PARENT_SCOPE)
endfunction()

function(finish_build tree control output)
  file(WRITE ${tree}/DEBIAN/control "${control}")
  file(CHMOD ${tree}/DEBIAN/control PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
  execute_process(COMMAND ${CMAKE_COMMAND} -E env SOURCE_DATE_EPOCH=${CPACK_XMULTILANG_SOURCE_DATE_EPOCH}
                          dpkg-deb --root-owner-group -Zgzip -b ${tree} ${output}
    OUTPUT_QUIET COMMAND_ERROR_IS_FATAL ANY)
  file(REMOVE_RECURSE ${tree})
endfunction()

foreach(package IN LISTS CPACK_PACKAGE_FILES)
  get_filename_component(name ${package} NAME)
  string(REGEX MATCH "^[^_]+" debian_name "${name}")
  set(tree ${finish}/${debian_name})
  file(REMOVE_RECURSE ${tree})
  execute_process(COMMAND dpkg-deb -R ${package} ${tree} COMMAND_ERROR_IS_FATAL ANY)
  if(EXISTS ${tree}/DEBIAN/triggers)
    file(REMOVE ${tree}/DEBIAN/postinst ${tree}/DEBIAN/postrm)
  endif()
  file(READ ${tree}/DEBIAN/control control)
  string(REGEX REPLACE "(^|\n)Multi-Arch: [^\n]*" "" control "${control}")
  set(multiarch "${multiarch_${debian_name}}")
  if(multiarch)
    string(REGEX REPLACE "(^|\n)(Architecture: [^\n]*)" "\\1\\2\nMulti-Arch: ${multiarch}" control "${control}")
  endif()

  # The ELF files among the package's regular files, stripped, their debug
  # information into the debug package's tree.
  set(debug_tree ${finish}/${debian_name}-dbgsym)
  file(REMOVE_RECURSE ${debug_tree})
  set(build_ids "")
  file(GLOB_RECURSE files LIST_DIRECTORIES false ${tree}/usr/*)
  list(SORT files)
  foreach(file IN LISTS files)
    if(IS_SYMLINK ${file})
      continue()
    endif()
    file(READ ${file} magic LIMIT 4 HEX)
    if(NOT magic STREQUAL "7f454c46")
      continue()
    endif()
    execute_process(COMMAND readelf -n ${file} OUTPUT_VARIABLE notes COMMAND_ERROR_IS_FATAL ANY)
    if(NOT notes MATCHES "Build ID: ([0-9a-f][0-9a-f])([0-9a-f]+)")
      message(FATAL_ERROR "${file} has no build ID")
    endif()
    list(APPEND build_ids "${CMAKE_MATCH_1}${CMAKE_MATCH_2}")
    set(debug_file ${debug_tree}/usr/lib/debug/.build-id/${CMAKE_MATCH_1}/${CMAKE_MATCH_2}.debug)
    get_filename_component(debug_dir ${debug_file} DIRECTORY)
    file(MAKE_DIRECTORY ${debug_dir})
    set(unneeded "")
    if(file MATCHES "\\.so(\\.[0-9]+)*$")
      set(unneeded --strip-unneeded)
    endif()
    execute_process(
      COMMAND objcopy --only-keep-debug --compress-debug-sections ${file} ${debug_file}
      COMMAND_ERROR_IS_FATAL ANY)
    execute_process(
      COMMAND strip --remove-section=.comment --remove-section=.note ${unneeded} ${file}
      COMMAND_ERROR_IS_FATAL ANY)
    execute_process(COMMAND objcopy --add-gnu-debuglink=${debug_file} ${file} COMMAND_ERROR_IS_FATAL ANY)
    file(CHMOD ${debug_file} PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
  endforeach()

  finish_contents(${tree} control)
  finish_build(${tree} "${control}" ${package})

  # The debug package, beside the packages that CPack copies there.
  if(build_ids)
    foreach(field IN ITEMS Version Architecture Maintainer Source)
      string(REGEX MATCH "(^|\n)${field}: ([^\n]*)" _ "${control}")
      set(${field} "${CMAKE_MATCH_2}")
    endforeach()
    list(JOIN build_ids " " build_ids)
    set(debug_control "Package: ${debian_name}-dbgsym\nSource: ${Source}\nVersion: ${Version}\n")
    string(APPEND debug_control "Auto-Built-Package: debug-symbols\nArchitecture: ${Architecture}\n")
    if(multiarch STREQUAL "same")
      string(APPEND debug_control "Multi-Arch: same\n")
    endif()
    string(APPEND debug_control "Maintainer: ${Maintainer}\nInstalled-Size: 0\n"
      "Depends: ${debian_name} (= ${Version})\nSection: debug\nPriority: optional\n"
      "Description: debug symbols for ${debian_name}\nBuild-Ids: ${build_ids}\n")
    file(MAKE_DIRECTORY ${debug_tree}/DEBIAN ${debug_tree}/usr/share/doc)
    file(CREATE_LINK ${debian_name} ${debug_tree}/usr/share/doc/${debian_name}-dbgsym SYMBOLIC)
    finish_contents(${debug_tree} debug_control)
    string(REGEX REPLACE "^[^_]+" "${debian_name}-dbgsym" debug_name "${name}")
    finish_build(${debug_tree} "${debug_control}" ${CPACK_PACKAGE_DIRECTORY}/${debug_name})
  endif()
endforeach()
