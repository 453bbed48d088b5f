// Console on Windows: colours need virtual terminal processing switched on;
// arguments arrive in the ANSI code page.
#include "console.h"

#include <io.h>
#include <windows.h>

#include <vector>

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

std::u16string widePath(const std::string& szArgument) {
    const int nUnits = MultiByteToWideChar(CP_ACP, 0, szArgument.c_str(), -1, nullptr, 0);
    if (nUnits <= 0) return std::u16string();
    std::vector<wchar_t> wzPath(static_cast<std::size_t>(nUnits));
    if (MultiByteToWideChar(CP_ACP, 0, szArgument.c_str(), -1, wzPath.data(), nUnits) != nUnits) {
        return std::u16string();
    }
    return std::u16string(wzPath.begin(), wzPath.end() - 1);
}

}  // namespace labeltool
