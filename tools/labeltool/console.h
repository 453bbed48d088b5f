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

// The 8-bit encoding that a file's bytes (which are not UTF-8) most likely
// are in, by name as iconv takes it; declared is what the file's XML
// declaration names, if anything.
std::string likelyEncoding(const std::string& bytes, const std::string& declared);

// Makes standard input deliver its bytes unchanged.
void setBinaryInput();

}  // namespace labeltool

#endif
