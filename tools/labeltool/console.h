// What labeltool needs of the console and the command line that differs by
// platform. One implementation file per platform (console_posix.cpp,
// console_win32.cpp), chosen by the build.
#ifndef LABELTOOL_CONSOLE_H
#define LABELTOOL_CONSOLE_H

#include <cstdio>
#include <string>

namespace labeltool {

// True when the stream is a terminal that shows ANSI colour sequences
// (switching them on where the console needs that).
bool isColourTerminal(std::FILE* pStream);

// A file argument, narrow as the command line delivers it, as the UTF-16
// path that the library's loader takes (and converts back to the narrow
// form by which the parser opens files).
std::u16string widePath(const std::string& szArgument);

}  // namespace labeltool

#endif
