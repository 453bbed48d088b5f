// Paths and arguments on Windows: the wide command line converted to UTF-8
// once, and UTF-8 paths converted back for the wide file calls, so that no
// file name goes through the ANSI code page.
#include "system/paths.h"

#include "text/unicode.hpp"

#include <windows.h>
#include <shellapi.h>

namespace labeltool {

std::vector<std::string> commandLineArguments(int, char**) {
    std::vector<std::string> arguments;
    int nArguments = 0;
    LPWSTR* pwzArguments = CommandLineToArgvW(GetCommandLineW(), &nArguments);
    if (pwzArguments == nullptr) return arguments;
    for (int i = 0; i < nArguments; ++i) {
        const wchar_t* wz = pwzArguments[i];
        arguments.push_back(utf8Text(std::u16string(wz, wz + wcslen(wz))));
    }
    LocalFree(pwzArguments);
    return arguments;
}

std::u16string widePath(const std::string& path) {
    const std::u16string wide = utf16Text(path);
    if (wide.empty() || wide.rfind(u"\\\\?\\", 0) == 0) return wide;
    // A path whose absolute form (or a temporary name beside it) may exceed
    // MAX_PATH goes to the system absolute, in the long form (\\?\), which
    // takes no relative parts and no '/': GetFullPathNameW resolves both.
    constexpr DWORD kShortPath = 200;
    const wchar_t* wzPath = reinterpret_cast<const wchar_t*>(wide.c_str());
    const DWORD nUnits = GetFullPathNameW(wzPath, 0, nullptr, nullptr);
    if (nUnits < kShortPath) return wide;
    std::u16string full(nUnits, u'\0');
    const DWORD nWritten = GetFullPathNameW(wzPath, nUnits, reinterpret_cast<wchar_t*>(&full[0]), nullptr);
    if (nWritten == 0 || nWritten >= nUnits) return wide;
    full.resize(nWritten);
    if (full.rfind(u"\\\\", 0) == 0) return u"\\\\?\\UNC\\" + full.substr(2);
    return u"\\\\?\\" + full;
}

std::FILE* openFile(const std::string& path) {
    const std::u16string wide = widePath(path);
    constexpr int kTries = 20;
    for (int nTry = 1;; ++nTry) {
        std::FILE* pFile = _wfopen(reinterpret_cast<const wchar_t*>(wide.c_str()), L"rb");
        if (pFile != nullptr || nTry == kTries || GetLastError() != ERROR_SHARING_VIOLATION) return pFile;
        Sleep(1);
    }
}

}  // namespace labeltool
