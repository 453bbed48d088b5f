// The console on Windows: colours need virtual terminal processing switched
// on; standard input is switched to binary, and standard output when a file
// is written to it.
#include "terminal.h"

#include <fcntl.h>
#include <io.h>
#include <windows.h>

namespace labeltool {

bool isColourTerminal(std::FILE* pStream) {
    if (!_isatty(_fileno(pStream))) return false;
    HANDLE hConsole = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(pStream)));
    DWORD nMode = 0;
    if (hConsole == INVALID_HANDLE_VALUE || !GetConsoleMode(hConsole, &nMode)) return false;
#ifndef ENABLE_VIRTUAL_TERMINAL_PROCESSING
#define ENABLE_VIRTUAL_TERMINAL_PROCESSING 0x0004
#endif
    return SetConsoleMode(hConsole, nMode | ENABLE_VIRTUAL_TERMINAL_PROCESSING) != 0;
}

void setBinaryInput() { _setmode(_fileno(stdin), _O_BINARY); }

void setBinaryOutput() { _setmode(_fileno(stdout), _O_BINARY); }

}  // namespace labeltool
