// The console on POSIX systems: isatty; standard input and output are bytes
// already.
#include "terminal.h"

#include <unistd.h>

namespace labeltool {

bool isColourTerminal(std::FILE* pStream) { return isatty(fileno(pStream)) == 1; }

void setBinaryInput() {}

void setBinaryOutput() {}

}  // namespace labeltool
