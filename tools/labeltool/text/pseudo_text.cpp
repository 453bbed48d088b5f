#include "text/pseudo_text.hpp"

#include "text/placeholders.hpp"
#include "text/unicode.hpp"

#include "host_text.h"

#include <algorithm>
#include <vector>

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

}  // namespace

// Accents every letter outside placeholders (placeholders.hpp), pads with
// '~' to nRatioPercent of the original length and brackets the result. At
// the host's 99 units, letters go from the end, never a placeholder or half
// a surrogate pair: the host's formatting still finds every argument.
std::u16string pseudoText(const std::u16string& text, unsigned nRatioPercent) {
    if (text.empty()) return text;
    std::u16string inner;
    std::vector<bool> kept;   // per unit of inner: part of a placeholder
    std::size_t i = 0;
    for (const CPlaceholder& p : placeholders(text)) {
        for (; i < p.m_nBegin; ++i) {
            const char16_t c = text[i];
            inner += c >= 'a' && c <= 'z' ? kAccentedLower[c - 'a'] : c >= 'A' && c <= 'Z' ? kAccentedUpper[c - 'A'] : c;
            kept.push_back(false);
        }
        inner += p.m_text;
        kept.insert(kept.end(), p.m_text.size(), true);
        i = p.m_nEnd;
    }
    for (; i < text.size(); ++i) {
        const char16_t c = text[i];
        inner += c >= 'a' && c <= 'z' ? kAccentedLower[c - 'a'] : c >= 'A' && c <= 'Z' ? kAccentedUpper[c - 'A'] : c;
        kept.push_back(false);
    }
    const std::size_t nWanted = (text.size() * nRatioPercent + 99) / 100;
    const std::size_t nTarget = std::min(kHostUnits, std::max(nWanted, inner.size() + 2));
    // Room for the brackets: letters go from the end, a pair at a time.
    for (std::size_t n = inner.size(); inner.size() > nTarget - 2 && n > 0;) {
        --n;
        if (kept[n]) continue;
        const bool bPair = n > 0 && inner[n] >= 0xDC00 && inner[n] <= 0xDFFF && inner[n - 1] >= 0xD800 &&
                           inner[n - 1] <= 0xDBFF;
        const std::size_t nBegin = bPair ? n - 1 : n;
        inner.erase(nBegin, n - nBegin + 1);
        kept.erase(kept.begin() + static_cast<std::ptrdiff_t>(nBegin), kept.begin() + static_cast<std::ptrdiff_t>(n + 1));
        n = nBegin;
    }
    // Placeholders alone beyond the limit: cut as the host's buffer cuts.
    inner.resize(xmultilang::handedLength(inner.data(), inner.size(), nTarget - 1));
    inner.append(nTarget - 2 - inner.size(), u'~');
    return u"[" + inner + u"]";
}

}  // namespace labeltool
