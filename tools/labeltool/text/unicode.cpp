/*
 * Converts texts between UTF-8 and UTF-16, cuts them to what the host is handed and escapes them
 * for display, with the conversions and the cut left to the library.
 */
#include "text/unicode.hpp"

#include "host_text.h"
#include "platform.h"
#include "utf8_text.hpp"

#include <cstdio>
#include <cstring>
#include <vector>

namespace labeltool {

namespace {

std::string hexEscape(const char* szFormat, unsigned nValue) {
    char szEscape[16];
    std::snprintf(szEscape, sizeof szEscape, szFormat, nValue);
    return szEscape;
}

}  // namespace

void utf16Text(const char* szText, std::u16string* pOut) {
    // UTF-16 never needs more units than UTF-8 has bytes.
    pOut->resize(std::strlen(szText) + 1);
    const std::size_t n = xmultilang::platform::utf8ToUtf16(szText, pOut->data(), pOut->size());
    // The count includes the terminating zero, which the string must not keep; 0 means nothing was
    // converted.
    pOut->resize(n == 0 ? 0 : n - 1);
}

std::u16string utf16Text(const std::string& text) {
    // UTF-16 never needs more units than UTF-8 has bytes.
    std::vector<char16_t> buffer(std::strlen(text.c_str()) + 1);
    const std::size_t n = xmultilang::platform::utf8ToUtf16(text.c_str(), buffer.data(), buffer.size());
    return n == 0 ? std::u16string() : std::u16string(buffer.data(), n - 1);
}

std::string utf8Text(const std::u16string& text) { return xmultilang::utf8FromUtf16(text); }

std::u16string hostText(const std::u16string& stored) {
    return stored.substr(0, xmultilang::handedLength(stored.data(), stored.size()));
}

std::string escapedText(const std::u16string& text) {
    using xmultilang::appendUtf8;
    std::string out;
    xmultilang::forEachCodePoint(text, [&](char32_t c, bool bUnpaired) {
        if (bUnpaired) {
            out += hexEscape("\\u%04X", static_cast<unsigned>(c));
        } else if (c == '\\') {
            // Doubled so that a backslash followed by t in the text cannot be mistaken for an
            // escaped tab.
            out += "\\\\";
        } else if (c == '\t') {
            out += "\\t";
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == '\r') {
            out += "\\r";
        } else if (c < 0x20 || c == 0x7F) {
            out += hexEscape("\\x%02X", static_cast<unsigned>(c));
        } else if (c >= 0x80 && c < 0xA0) {
            out += hexEscape("\\u%04X", static_cast<unsigned>(c));
        } else {
            appendUtf8(out, c);
        }
    });
    return out;
}

}  // namespace labeltool
