// Console on Windows: colours need virtual terminal processing switched on;
// arguments arrive in the ANSI code page, which is also the encoding that an
// 8-bit label file was most likely saved in.
#include "console.h"

#include <fcntl.h>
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

std::string likelyEncoding(const std::string&, const std::string& declared) {
    if (!declared.empty()) return declared;
    return "windows-" + std::to_string(GetACP());
}

void setBinaryInput() { _setmode(_fileno(stdin), _O_BINARY); }

}  // namespace labeltool
