# Run by cpack after it has written the Debian packages (CPACK_POST_BUILD_SCRIPTS),
# for what CPack does not do as Debian does:
#   - the library's package gets no maintainer scripts: CPack writes postinst
#     and postrm calling ldconfig, where the package's triggers file
#     (activate-noawait ldconfig) already has dpkg run it;
#   - a debug package (PACKAGE-dbgsym) gets its documentation as Debian's
#     debug packages have it, the link usr/share/doc/PACKAGE-dbgsym -> PACKAGE
#     (copyright and changelog of the package it belongs to, on which it
#     depends at the exact version), and an md5sums file of relative paths.
# Each package is unpacked with dpkg-deb -R, mended and built again.
foreach(package IN LISTS CPACK_PACKAGE_FILES)
  get_filename_component(name ${package} NAME)
  string(REGEX MATCH "^[^_]+" debian_name "${name}")
  set(tree ${CPACK_TOPLEVEL_DIRECTORY}/finish/${debian_name})
  file(REMOVE_RECURSE ${tree})
  file(MAKE_DIRECTORY ${CPACK_TOPLEVEL_DIRECTORY}/finish)
  execute_process(COMMAND dpkg-deb -R ${package} ${tree} COMMAND_ERROR_IS_FATAL ANY)

  if(EXISTS ${tree}/DEBIAN/triggers)
    file(REMOVE ${tree}/DEBIAN/postinst ${tree}/DEBIAN/postrm)
  endif()

  if(debian_name MATCHES "^(.+)-dbgsym$")
    file(MAKE_DIRECTORY ${tree}/usr/share/doc)
    file(CREATE_LINK ${CMAKE_MATCH_1} ${tree}/usr/share/doc/${debian_name} SYMBOLIC)
    file(GLOB_RECURSE files LIST_DIRECTORIES false RELATIVE ${tree} ${tree}/usr/*)
    list(SORT files)
    set(md5sums "")
    foreach(file IN LISTS files)
      if(NOT IS_SYMLINK ${tree}/${file})
        file(MD5 ${tree}/${file} sum)
        string(APPEND md5sums "${sum}  ${file}\n")
      endif()
    endforeach()
    file(WRITE ${tree}/DEBIAN/md5sums "${md5sums}")
    file(CHMOD ${tree}/DEBIAN/md5sums PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
    # The debug files are data, not programs.
    foreach(file IN LISTS files)
      if(file MATCHES "\\.debug$")
        file(CHMOD ${tree}/${file} PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
      endif()
    endforeach()
  endif()

  execute_process(COMMAND dpkg-deb --root-owner-group -Zgzip -b ${tree} ${package}
    OUTPUT_QUIET COMMAND_ERROR_IS_FATAL ANY)
  file(REMOVE_RECURSE ${tree})
endforeach()
