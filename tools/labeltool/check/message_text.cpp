/*
 * Builds the fragments that check's messages are made of; file text passes through escapedText,
 * narrow text being converted to UTF-16 first.
 */
#include "check/message_text.hpp"

#include "text/unicode.hpp"

#include <tinyxml.h>

#include <cstdio>

namespace labeltool {

namespace {

// Texts quoted in messages are cut to this many units.
constexpr std::size_t kShownUnits = 40;

}  // namespace

std::string quoted(const std::u16string& text) {
    if (text.size() <= kShownUnits) return "\"" + escapedText(text) + "\"";
    // The cut precedes escaping, so escapes can make the shown text longer than 40.
    return "\"" + escapedText(text.substr(0, kShownUnits)) + "...\"";
}

std::string quoted(const char* szText) { return quoted(utf16Text(szText)); }

std::string named(const char* szName) { return "'" + escapedText(utf16Text(szName)) + "'"; }

std::string elementName(const TiXmlElement& e) { return "<" + escapedText(utf16Text(e.Value())) + ">"; }

std::string hexCode(std::uint32_t nCode) {
    char sz[16];
    // Pads to four digits, so 0xA0 gives U+00A0; eight digits still fit the buffer.
    std::snprintf(sz, sizeof sz, "U+%04X", static_cast<unsigned>(nCode));
    return sz;
}

std::string lineText(int nLine) { return "line " + std::to_string(nLine); }

}  // namespace labeltool
