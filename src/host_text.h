// The text a host is handed: the one rule of how a stored label text is cut
// to the host's buffer. The lookup copies by it, and labeltool's check and
// pseudo measure by it, so that what they say the host gets is what it gets.
#ifndef XMULTILANG_HOST_TEXT_H
#define XMULTILANG_HOST_TEXT_H

#include <cstddef>

#include "label_format.h"

namespace xmultilang {

// Units of a text of nLength units that a buffer of nCapacity units (> 0)
// receives before its terminator: at most nCapacity - 1, one fewer where the
// cut would leave a high surrogate without its pair.
inline std::size_t handedLength(const char16_t* wzText, std::size_t nLength,
                                std::size_t nCapacity = kOutCapacity) {
    std::size_t nCopy = nLength < nCapacity - 1 ? nLength : nCapacity - 1;
    if (nCopy < nLength && nCopy > 0 && wzText[nCopy - 1] >= 0xD800 && wzText[nCopy - 1] <= 0xDBFF) --nCopy;
    return nCopy;
}

}  // namespace xmultilang

#endif
