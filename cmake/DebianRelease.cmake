# The Debian release that the native build's packages are for, read from
# /etc/os-release when the build is configured, and the build's date. Sets:
#   XMULTILANG_DEB_RELEASE       the version's release suffix, as Debian's
#                                backports and third-party archives mark a build
#                                for one release: ~deb12u1 on Debian 12, ~deb13u1
#                                on Debian 13; empty where os-release names no
#                                numbered Debian release (testing, unstable)
#   XMULTILANG_DEB_CODENAME      the release's code name (bookworm), or unstable
#   XMULTILANG_DEB_VERSION       the packages' version: PROJECT_VERSION, the
#                                Debian revision (1) and the suffix: 1.0.0-1~deb12u1
#   XMULTILANG_SOURCE_DATE_EPOCH the build's date, seconds since the epoch:
#                                SOURCE_DATE_EPOCH from the environment, else the
#                                date of the newest entry of the Debian changelog,
#                                as dpkg-buildpackage sets it
#   XMULTILANG_RELEASE_DATE      that date as YYYY-MM-DD (the manual page's)
# A package built on one release depends on that release's libraries (ICU's
# soname changes with each), so the two builds must never share a version.
set(_debian_changelog ${CMAKE_CURRENT_LIST_DIR}/package/debian/changelog)
set(_release "")
set(_codename unstable)
if(EXISTS /etc/os-release)
  file(STRINGS /etc/os-release _os REGEX "^(ID|VERSION_ID|VERSION_CODENAME)=")
  foreach(_line IN LISTS _os)
    string(REGEX MATCH "^([A-Z_]+)=\"?([^\"]*)\"?$" _ "${_line}")
    set(_os_${CMAKE_MATCH_1} "${CMAKE_MATCH_2}")
  endforeach()
  if(_os_ID STREQUAL "debian" AND _os_VERSION_ID MATCHES "^[0-9]+$")
    set(_release "~deb${_os_VERSION_ID}u1")
    set(_codename "${_os_VERSION_CODENAME}")
  endif()
endif()
set(XMULTILANG_DEB_RELEASE "${_release}" CACHE STRING
  "Release suffix of the Debian packages' version (~deb12u1; from /etc/os-release)")
set(XMULTILANG_DEB_CODENAME "${_codename}" CACHE STRING
  "Debian release the packages are built for (bookworm; from /etc/os-release)")
set(XMULTILANG_DEB_REVISION 1)
set(XMULTILANG_DEB_VERSION "${PROJECT_VERSION}-${XMULTILANG_DEB_REVISION}${XMULTILANG_DEB_RELEASE}")

if(DEFINED ENV{SOURCE_DATE_EPOCH})
  set(XMULTILANG_SOURCE_DATE_EPOCH $ENV{SOURCE_DATE_EPOCH})
else()
  file(STRINGS ${_debian_changelog} _dates REGEX "^ -- .*>  ")
  list(GET _dates 0 _date)
  string(REGEX REPLACE "^ -- .*>  " "" _date "${_date}")
  execute_process(COMMAND date -u -d "${_date}" +%s OUTPUT_VARIABLE XMULTILANG_SOURCE_DATE_EPOCH
    OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
endif()
execute_process(COMMAND date -u -d @${XMULTILANG_SOURCE_DATE_EPOCH} +%Y-%m-%d
  OUTPUT_VARIABLE XMULTILANG_RELEASE_DATE OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${_debian_changelog})
