// labeltool's Unicode: the one conversion of UTF-8 into UTF-16 (the
// library's, so that a text reads here as the loader reads it), UTF-16 back
// to UTF-8 as it is or escaped for display, the cut of a text to what the
// host is handed, and the parser's way of stepping over UTF-8.
#ifndef LABELTOOL_TEXT_UNICODE_HPP
#define LABELTOOL_TEXT_UNICODE_HPP

#include "label_format.h"

#include <cstddef>
#include <string>

namespace labeltool {

// UTF-8 as UTF-16, through the library's conversion: each ill-formed
// sequence becomes U+FFFD, and the text ends at its first zero byte.
std::u16string utf16Text(const std::string& text);
// The same into *pOut, whose room is used again.
void utf16Text(const char* szText, std::u16string* pOut);

// A UTF-16 text as UTF-8, unchanged (unpaired surrogates become U+FFFD).
std::string utf8Text(const std::u16string& text);

// Display form of a UTF-16 text as UTF-8: backslash, control characters
// and unpaired surrogates written as escapes (\t, \n, \r, \\, \xHH, \uHHHH).
std::string escapedText(const std::u16string& text);

// The number of UTF-16 units the host receives of a text at most.
inline constexpr std::size_t kHostUnits = xmultilang::kOutCapacity - 1;

// What the host is handed of a stored text: the library's cut, by
// xmultilang::handedLength.
std::u16string hostText(const std::u16string& stored);

// Bytes of one character by its lead byte, as the parser steps over UTF-8
// (whatever the bytes after it are).
constexpr std::size_t utf8Length(unsigned char u) {
    return u < 0xC2 ? 1 : u < 0xE0 ? 2 : u < 0xF0 ? 3 : u < 0xF5 ? 4 : 1;
}

}  // namespace labeltool

#endif
