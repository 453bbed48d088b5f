// UTF-16 label texts as UTF-8 for the terminal: as they are, or escaped for
// display.
#include "labeltool.hpp"

#include "utf8_text.hpp"

#include <cstdio>

namespace labeltool {

namespace {

// The format must take exactly one unsigned value. Output beyond 15 characters would be cut off;
// the escapes used here need at most 6 for the values passed.
std::string hexEscape(const char* szFormat, unsigned nValue) {
    char szEscape[16];
    std::snprintf(szEscape, sizeof szEscape, szFormat, nValue);
    return szEscape;
}

}  // namespace

std::string utf8Text(const std::u16string& text) { return xmultilang::utf8FromUtf16(text); }

std::string escapedText(const std::u16string& text) {
    using xmultilang::appendUtf8;
    std::string out;
    xmultilang::forEachCodePoint(text, [&](char32_t c, bool bUnpaired) {
        if (bUnpaired) {
            out += hexEscape("\\u%04X", static_cast<unsigned>(c));
        } else if (c == '\\') {
            // Doubled so that a backslash followed by n in the text stays distinct from an escaped
            // line feed.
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
            // C1 controls are valid UTF-8 but can steer a terminal: U+009B opens a control
            // sequence.
            out += hexEscape("\\u%04X", static_cast<unsigned>(c));
        } else {
            appendUtf8(out, c);
        }
    });
    return out;
}

}  // namespace labeltool
