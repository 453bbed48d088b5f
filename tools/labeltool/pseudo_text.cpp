#include "pseudo_text.hpp"

#include "unicode.hpp"

#include "host_text.h"

#include <algorithm>

namespace labeltool {

namespace {

// Accented forms of the ASCII letters, one UTF-16 unit each.
constexpr char16_t kAccentedLower[] = u"\u00E0\u0180\u00E7\u0111\u00E9\u0192\u011D\u0125\u00ED\u0135\u0137"
                                      u"\u013A\u0271\u00F1\u00F3\u00FE\u01EB\u0155\u0161\u0163\u00FA\u1E7D"
                                      u"\u0175\u1E8B\u00FD\u017E";
constexpr char16_t kAccentedUpper[] = u"\u00C0\u0181\u00C7\u0110\u00C9\u0191\u011C\u0124\u00CD\u0134\u0136"
                                      u"\u0139\u1E40\u00D1\u00D3\u00DE\u01EA\u0154\u0160\u0162\u00DA\u1E7C"
                                      u"\u0174\u1E8A\u00DD\u017D";
static_assert(sizeof kAccentedLower / sizeof(char16_t) == 27 && sizeof kAccentedUpper / sizeof(char16_t) == 27);

bool isAsciiLetter(char16_t c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

}  // namespace

// Accents every letter outside printf conversions (%d, %-5s) and {...}
// placeholders, pads with '~' to nRatioPercent of the original length and
// brackets the result; never more than the host's 99 units, and an empty
// text stays empty.
std::u16string pseudoText(const std::u16string& text, unsigned nRatioPercent) {
    if (text.empty()) return text;
    std::u16string inner;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char16_t c = text[i];
        if (c == '%' || c == '{') {
            const std::size_t nBegin = i;
            if (c == '%') {
                while (++i < text.size() && !isAsciiLetter(text[i]) && text[i] != '%') {}
            } else {
                while (++i < text.size() && text[i] != '}') {}
            }
            if (i >= text.size()) i = text.size() - 1;
            inner.append(text, nBegin, i - nBegin + 1);
        } else if (c >= 'a' && c <= 'z') {
            inner += kAccentedLower[c - 'a'];
        } else if (c >= 'A' && c <= 'Z') {
            inner += kAccentedUpper[c - 'A'];
        } else {
            inner += c;
        }
    }
    const std::size_t nWanted = (text.size() * nRatioPercent + 99) / 100;
    const std::size_t nTarget = std::min(kHostUnits, std::max(nWanted, inner.size() + 2));
    // Cut as the host's buffer cuts, to leave room for the brackets.
    inner.resize(xmultilang::handedLength(inner.data(), inner.size(), nTarget - 1));
    inner.append(nTarget - 2 - inner.size(), u'~');
    return u"[" + inner + u"]";
}

}  // namespace labeltool
