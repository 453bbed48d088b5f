// One line of the library's own diagnostics, formatted in ASCII, sent to the
// debug output channel as the UTF-16 text the platform takes: the lookup's
// not-found line and the loader's assertion reports.
#ifndef XMULTILANG_DEBUG_LINE_H
#define XMULTILANG_DEBUG_LINE_H

#include "label_format.h"
#include "platform.h"

#include <cstddef>

namespace xmultilang {

// Widens the zero-terminated ASCII line szLine and sends it.
inline void sendDebugLine(const char (&szLine)[kMessageCapacity]) {
    char16_t wzLine[kMessageCapacity];
    std::size_t i = 0;
    for (; i + 1 < kMessageCapacity && szLine[i]; ++i) wzLine[i] = static_cast<unsigned char>(szLine[i]);
    wzLine[i] = 0;
    platform::debugOutput(wzLine);
}

}  // namespace xmultilang

#endif
