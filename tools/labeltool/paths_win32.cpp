// Paths on Windows: arguments arrive in the ANSI code page.
#include "paths.h"

#include <windows.h>

#include <vector>

namespace labeltool {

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
