# Third-party libraries, as Debian packages them.
#   xmultilang::tinyxml        TinyXML 2.6.2 (TIXML_USE_STL, as Debian's header sets it), compiled
#                              here from Debian's source package (cmake/TinyXmlSource.cmake) with
#                              this build's flags: linked into the library, so that its allocations
#                              are the library's own (and instrumented like the library's code in
#                              the sanitizer and fuzzing builds)
#   xmultilang::platform_deps  what the platform layer links beyond the C library: nothing on
#                              POSIX, whose conversions are the library's own (so that a host of
#                              the library links no ICU, whose soname changes with each Debian
#                              release), nor on win32, where KERNEL32 and the C run time are
#                              linked by default
include(${CMAKE_CURRENT_LIST_DIR}/TinyXmlSource.cmake)

add_library(xmultilang_platform_deps INTERFACE)
add_library(xmultilang::platform_deps ALIAS xmultilang_platform_deps)
