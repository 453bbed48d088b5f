// The console as labeltool's entry needs it, which differs by platform: one
// implementation file per platform (terminal_posix.cpp, terminal_win32.cpp),
// chosen by the build.
#ifndef LABELTOOL_SYSTEM_TERMINAL_H
#define LABELTOOL_SYSTEM_TERMINAL_H

#include <cstdio>
#include <iosfwd>

namespace labeltool {

// True when the stream is a terminal that shows ANSI colour sequences
// (switching them on where the console needs that).
bool isColourTerminal(std::FILE* pStream);

// True when the stream is a terminal (a console on Windows), for output
// meant for a person watching, such as progress.
bool isTerminal(std::FILE* pStream);

// Makes standard input deliver its bytes unchanged.
void setBinaryInput();

// Makes standard output take bytes unchanged (line ends included), for a
// file written to it.
void setBinaryOutput();

// Makes out and err, the streams of standard output and standard error,
// show their UTF-8 as the characters it encodes: on a console (Windows)
// through the console's UTF-16 output; piped or redirected they stay
// UTF-8 bytes.
void showUtf8(std::ostream& out, std::ostream& err);

}  // namespace labeltool

#endif
