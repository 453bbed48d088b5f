// UTF-16 text as UTF-8, for the tools and tests that print label texts (the
// library itself hands out UTF-16 only).
#ifndef XMULTILANG_UTF8_TEXT_HPP
#define XMULTILANG_UTF8_TEXT_HPP

#include <string>

namespace xmultilang {

// Calls visit(code point, unpaired) for each code point of text; an unpaired
// surrogate comes as itself with unpaired true.
template <class F>
void forEachCodePoint(const std::u16string& text, F visit) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char32_t c = text[i];
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
            text[i + 1] <= 0xDFFF) {
            visit(0x10000 + ((c - 0xD800) << 10) + (text[++i] - 0xDC00u), false);
        } else {
            visit(c, c >= 0xD800 && c <= 0xDFFF);
        }
    }
}

inline void appendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// The text as UTF-8; an unpaired surrogate becomes U+FFFD.
inline std::string utf8FromUtf16(const std::u16string& text) {
    std::string out;
    forEachCodePoint(text, [&](char32_t c, bool bUnpaired) { appendUtf8(out, bUnpaired ? 0xFFFD : c); });
    return out;
}

}  // namespace xmultilang

#endif
