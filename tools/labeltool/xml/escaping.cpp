#include "xml/escaping.hpp"

#include "utf8_text.hpp"

#include <algorithm>

namespace labeltool {

namespace {

// The parser's white space (IsWhiteSpace in the C locale).
bool isParserSpace(char32_t c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

void appendReference(std::string& out, char32_t c) {
    out += "&#" + std::to_string(static_cast<unsigned>(c)) + ";";
}

}  // namespace

std::string labelContent(const std::u16string& text) {
    // White space is one UTF-16 unit, and no surrogate is white space: a
    // character's neighbours are told apart by their units.
    const auto spaceAt = [&text](std::size_t i) { return isParserSpace(text[i]); };
    // The parser drops a text of white space alone, but not a CDATA section.
    if (!text.empty() && std::all_of(text.begin(), text.end(), [](char16_t c) { return isParserSpace(c); })) {
        return "<![CDATA[" + xmultilang::utf8FromUtf16(text) + "]]>";
    }
    std::string out;
    out.reserve(text.size() + text.size() / 2);
    std::size_t i = 0;   // the unit of the character visited
    xmultilang::forEachCodePoint(text, [&](char32_t c, bool bUnpaired) {
        const std::size_t nAt = i;
        i += c > 0xFFFF ? 2 : 1;
        if (bUnpaired) c = 0xFFFD;
        if (c == '&') {
            out += "&amp;";
        } else if (c == '<') {
            out += "&lt;";
        } else if (c == '>') {
            out += "&gt;";
        } else if (isParserSpace(c)) {
            // One space between two characters that are not white space
            // survives the condensing as it is; any other white space is
            // written so that the parser does not see it as white space.
            const bool bLone = c == ' ' && nAt > 0 && nAt + 1 < text.size() && !spaceAt(nAt - 1) && !spaceAt(nAt + 1);
            if (bLone) {
                out += ' ';
            } else {
                appendReference(out, c);
            }
        } else if (c < 0x20 || c == 0x7F) {
            appendReference(out, c);
        } else {
            xmultilang::appendUtf8(out, c);
        }
    });
    return out;
}

std::string attributeValue(const std::u16string& text) {
    std::string out;
    xmultilang::forEachCodePoint(text, [&](char32_t c, bool bUnpaired) {
        if (bUnpaired) c = 0xFFFD;
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            case '\'': out += "&apos;"; break;
            default:
                if (c < 0x20 || c == 0x7F) {
                    appendReference(out, c);
                } else {
                    xmultilang::appendUtf8(out, c);
                }
        }
    });
    return out;
}

}  // namespace labeltool
