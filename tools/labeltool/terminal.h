// The console as labeltool's entry needs it, which differs by platform: one
// implementation file per platform (terminal_posix.cpp, terminal_win32.cpp),
// chosen by the build.
#ifndef LABELTOOL_TERMINAL_H
#define LABELTOOL_TERMINAL_H

#include <cstdio>

namespace labeltool {

// True when the stream is a terminal that shows ANSI colour sequences
// (switching them on where the console needs that).
bool isColourTerminal(std::FILE* pStream);

// Makes standard input deliver its bytes unchanged.
void setBinaryInput();

// Makes standard output take bytes unchanged (line ends included), for a
// file written to it.
void setBinaryOutput();

}  // namespace labeltool

#endif
