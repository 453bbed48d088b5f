// Console on POSIX systems: isatty; arguments are UTF-8.
#include "console.h"

#include "platform.h"

#include <unistd.h>

#include <vector>

namespace labeltool {

bool isColourTerminal(std::FILE* pStream) { return isatty(fileno(pStream)) == 1; }

std::u16string widePath(const std::string& szArgument) {
    // UTF-16 never needs more units than UTF-8 has bytes.
    std::vector<char16_t> wzPath(szArgument.size() + 1);
    const std::size_t nWritten =
        xmultilang::platform::utf8ToUtf16(szArgument.c_str(), wzPath.data(), wzPath.size());
    return nWritten == 0 ? std::u16string() : std::u16string(wzPath.data(), nWritten - 1);
}

}  // namespace labeltool
