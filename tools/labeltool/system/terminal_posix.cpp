// The console on POSIX systems: isatty; standard input and output are bytes
// already, and terminals show UTF-8 as it is.
#include "system/terminal.h"

#include <unistd.h>

namespace labeltool {

bool isTerminal(std::FILE* pStream) { return isatty(fileno(pStream)) == 1; }

bool isColourTerminal(std::FILE* pStream) { return isTerminal(pStream); }

void setBinaryInput() {}

void setBinaryOutput() {}

void showUtf8(std::ostream&, std::ostream&) {}

}  // namespace labeltool
