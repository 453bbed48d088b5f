#include "text/placeholders.hpp"

#include "text/unicode.hpp"

#include <algorithm>
#include <cstring>

namespace labeltool {

namespace {

bool inSet(char16_t c, const char* szSet) {
    return c != 0 && c < 0x80 && std::strchr(szSet, static_cast<char>(c)) != nullptr;
}
bool isDigit(char16_t c) { return c >= '0' && c <= '9'; }
bool isNameStart(char16_t c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; }
bool isNamePart(char16_t c) { return isNameStart(c) || isDigit(c); }

std::size_t digits(const std::u16string& s, std::size_t i) {
    while (i < s.size() && isDigit(s[i])) ++i;
    return i;
}

std::string ascii(const std::u16string& s, std::size_t nBegin, std::size_t nEnd) {
    return std::string(s.begin() + static_cast<std::ptrdiff_t>(nBegin), s.begin() + static_cast<std::ptrdiff_t>(nEnd));
}

// An argument number "n$" at s[p]: its value and the place after the '$',
// or 0 and p when none is written. At most 9 digits: no text names more
// arguments.
int argumentNumber(const std::u16string& s, std::size_t* pP) {
    const std::size_t p = *pP;
    const std::size_t nDigits = digits(s, p);
    if (nDigits == p || nDigits - p > 9 || nDigits >= s.size() || s[nDigits] != '$' || s[p] == '0') return 0;
    *pP = nDigits + 1;
    return std::stoi(ascii(s, p, nDigits));
}

// The flags at s[p], sorted, so that "%-05d" and "%0-5d" compare equal; the
// place after them.
std::string flags(const std::u16string& s, std::size_t* pP, const char* szFlags) {
    std::string all;
    while (*pP < s.size() && inSet(s[*pP], szFlags)) all += static_cast<char>(s[(*pP)++]);
    std::sort(all.begin(), all.end());
    all.erase(std::unique(all.begin(), all.end()), all.end());
    return all;
}

// The conversion letter at s[p] as the rules compare it: %i is %d.
std::string conversion(char16_t c, const char* szEquivalentToD) {
    return inSet(c, szEquivalentToD) ? "d" : std::string(1, static_cast<char>(c));
}

// A printf conversion, or a Python one with a name, at s[i] == '%' and not
// "%%": its end, or i when none starts. *pNext: the argument an unnumbered
// one takes next.
std::size_t percentEnd(const std::u16string& s, std::size_t i, int* pNext, CPlaceholder* pPlaceholder) {
    std::size_t p = i + 1;
    CPlaceholder& r = *pPlaceholder;
    if (p < s.size() && s[p] == '(') {
        // %(name)s: flags, width and precision, no '*'.
        const std::size_t nName = p + 1;
        std::size_t q = nName;
        while (q < s.size() && (isNamePart(s[q]) || s[q] == '.' || s[q] == '-')) ++q;
        if (q == nName || q >= s.size() || s[q] != ')') return i;
        p = q + 1;
        std::string form = "%" + flags(s, &p, "-+#0");
        const std::size_t nWidth = p;
        p = digits(s, p);
        if (p < s.size() && s[p] == '.') p = digits(s, p + 1);
        form += ascii(s, nWidth, p);
        if (p < s.size() && inSet(s[p], "hlL")) ++p;   // Python ignores a length modifier
        if (p >= s.size() || !inSet(s[p], "diouxXeEfFgGcrsa")) return i;
        r.m_eKind = EPlaceholder::kPythonNamed;
        r.m_arguments = {ascii(s, nName, q)};
        r.m_form = form + conversion(s[p], "diu");
        return p + 1;
    }
    std::vector<std::string> arguments;
    const int nValue = argumentNumber(s, &p);
    r.m_bNumbered = nValue > 0;
    std::string form = "%" + flags(s, &p, "-+#0'");
    // A width or precision of '*' takes an argument of its own, before the
    // value: the next one, or the one its "m$" names.
    const auto widthOrPrecision = [&]() {
        if (p < s.size() && s[p] == '*') {
            ++p;
            const int nStar = argumentNumber(s, &p);
            arguments.push_back(std::to_string(nStar > 0 ? nStar : ++*pNext));
            form += "*";
        } else {
            const std::size_t nBegin = p;
            p = digits(s, p);
            form += ascii(s, nBegin, p);
        }
    };
    widthOrPrecision();
    if (p < s.size() && s[p] == '.') {
        ++p;
        form += ".";
        widthOrPrecision();
    }
    for (const char* szLength : {"hh", "ll", "I64", "I32", "h", "l", "L", "q", "j", "z", "t", "I"}) {
        const std::u16string length(szLength, szLength + std::strlen(szLength));
        if (s.compare(p, length.size(), length) == 0) {
            p += length.size();
            form += szLength;
            break;
        }
    }
    if (p >= s.size() || !inSet(s[p], "diouxXeEfFgGaAcspn")) return i;
    arguments.push_back(std::to_string(nValue > 0 ? nValue : ++*pNext));
    r.m_eKind = EPlaceholder::kPrintf;
    r.m_arguments = std::move(arguments);
    r.m_form = form + conversion(s[p], "di");
    return p + 1;
}

// A formatting item at s[i] == '{' and not "{{": its end, or i when none
// starts.
// *pNext: the argument an automatic field ("{}", "{:>5}") takes next.
std::size_t itemEnd(const std::u16string& s, std::size_t i, int* pNext, CPlaceholder* pPlaceholder) {
    std::size_t p = i + 1;
    const bool bAutomatic = p < s.size() && inSet(s[p], "}:!");
    const bool bIndex = bAutomatic || (p < s.size() && isDigit(s[p]));
    if (bAutomatic) {
        // Numbered as it stands: "{} of {}" is "{0} of {1}".
    } else if (bIndex) {
        p = digits(s, p);
    } else if (p < s.size() && isNameStart(s[p])) {
        while (p < s.size() && (isNamePart(s[p]) || s[p] == '.')) ++p;
    } else {
        return i;
    }
    const std::size_t nArgumentEnd = p;
    // Up to the next brace only, so that a text of many braces is read once.
    std::size_t nClose = p;
    while (nClose < s.size() && s[nClose] != '}' && s[nClose] != '{') ++nClose;
    if (nClose >= s.size() || s[nClose] != '}' || (p < nClose && !inSet(s[p], ",:!"))) return i;
    pPlaceholder->m_eKind = bIndex ? EPlaceholder::kFormatItem : EPlaceholder::kNamedItem;
    pPlaceholder->m_bNumbered = !bAutomatic;
    pPlaceholder->m_arguments = {bAutomatic ? std::to_string((*pNext)++) : ascii(s, i + 1, nArgumentEnd)};
    pPlaceholder->m_form = "{" + utf8Text(s.substr(nArgumentEnd, nClose - nArgumentEnd)) + "}";
    return nClose + 1;
}

// Where the text's placeholders are, and its lone '%' signs: a '%' that
// starts neither a conversion nor "%%".
struct CScan {
    std::vector<CPlaceholder> m_all;
    std::size_t m_nLonePercent = 0;
};

CScan scan(const std::u16string& text) {
    CScan result;
    int nNext = 0;
    int nNextField = 0;
    for (std::size_t i = 0; i < text.size();) {
        const char16_t c = text[i];
        if (c != '%' && c != '{' && c != '}') {
            ++i;   // starts nothing
            continue;
        }
        if (i + 1 < text.size() && text[i + 1] == c) {
            i += 2;   // "%%", "{{", "}}": the character itself
            continue;
        }
        CPlaceholder p;
        p.m_nBegin = i;
        const std::size_t nEnd = c == '%' ? percentEnd(text, i, &nNext, &p) : c == '{' ? itemEnd(text, i, &nNextField, &p) : i;
        if (nEnd == i) {
            if (c == '%') ++result.m_nLonePercent;
            ++i;
            continue;
        }
        p.m_nEnd = nEnd;
        p.m_text = text.substr(i, nEnd - i);
        const std::string kind = std::to_string(static_cast<int>(p.m_eKind));
        p.m_key = kind;
        for (const std::string& argument : p.m_arguments) p.m_key += "," + argument;
        p.m_key += "|" + p.m_form;
        const bool bNamed = p.m_eKind == EPlaceholder::kPythonNamed || p.m_eKind == EPlaceholder::kNamedItem;
        p.m_unnumbered = bNamed ? p.m_key : kind + "|" + p.m_form;
        result.m_all.push_back(std::move(p));
        i = nEnd;
    }
    return result;
}

bool byPercent(EPlaceholder e) { return e == EPlaceholder::kPrintf || e == EPlaceholder::kPythonNamed; }

const std::string& keyOf(const CPlaceholder& p) { return p.m_key; }

// The placeholder as a message names it: with the argument it takes when
// the other text writes one alike, so that "%d is missing" is never said of
// a text that has a %d.
std::string named(const CPlaceholder& p, const std::vector<CPlaceholder>& other) {
    const std::string text = utf8Text(p.m_text);
    const bool bAlike = std::any_of(other.begin(), other.end(), [&p](const CPlaceholder& o) { return o.m_text == p.m_text; });
    return bAlike ? text + " (argument " + p.m_arguments.back() + ")" : text;
}

}  // namespace

std::vector<CPlaceholder> placeholders(const std::u16string& text) { return scan(text).m_all; }

std::vector<std::string> formatFlags(const std::u16string& text) {
    bool bPrintf = false;
    bool bPython = false;
    bool bIndex = false;
    bool bName = false;
    for (const CPlaceholder& p : placeholders(text)) {
        bPrintf = bPrintf || p.m_eKind == EPlaceholder::kPrintf;
        bPython = bPython || p.m_eKind == EPlaceholder::kPythonNamed;
        bIndex = bIndex || p.m_eKind == EPlaceholder::kFormatItem;
        // An automatic field is Python's alone.
        bName = bName || p.m_eKind == EPlaceholder::kNamedItem || (p.m_eKind == EPlaceholder::kFormatItem && !p.m_bNumbered);
    }
    std::vector<std::string> result;
    // Python takes named or unnamed conversions, not both: a text with
    // names is Python's.
    if (bPython) {
        result.push_back("python-format");
    } else if (bPrintf) {
        result.push_back("c-format");
    }
    // Composite formatting knows no names.
    if (bName) {
        result.push_back("python-brace-format");
    } else if (bIndex) {
        result.push_back("csharp-format");
    }
    return result;
}

std::vector<std::string> placeholderProblems(const std::u16string& base, const std::u16string& translation) {
    const CScan baseScan = scan(base);
    const CScan translationScan = scan(translation);
    const std::vector<CPlaceholder>& all = baseScan.m_all;
    const std::vector<CPlaceholder>& allTranslated = translationScan.m_all;
    std::vector<std::string> problems;

    // Each placeholder of the translation that the base has, in any order
    // and as often as it likes: what is left of either is a problem.
    std::vector<bool> used(all.size(), false);
    std::vector<CPlaceholder> extra;
    for (const CPlaceholder& t : allTranslated) {
        const std::string key = keyOf(t);
        bool bFound = false;
        for (std::size_t i = 0; i < all.size(); ++i) {
            if (keyOf(all[i]) != key) continue;
            used[i] = true;
            bFound = true;
        }
        if (!bFound) extra.push_back(t);
    }
    std::vector<CPlaceholder> missing;
    for (std::size_t i = 0; i < all.size(); ++i) {
        if (used[i]) continue;
        const std::string key = keyOf(all[i]);
        const bool bTold = std::any_of(missing.begin(), missing.end(), [&key](const CPlaceholder& m) { return keyOf(m) == key; });
        if (!bTold) missing.push_back(all[i]);
    }
    const auto take = [&extra](std::vector<CPlaceholder>::iterator it) {
        CPlaceholder p = *it;
        extra.erase(it);
        return p;
    };

    std::vector<CPlaceholder> unpaired;
    for (const CPlaceholder& m : missing) {
        const bool bNumbers = m.m_eKind == EPlaceholder::kPrintf || m.m_eKind == EPlaceholder::kFormatItem;
        // Written alike, taking another argument.
        auto it = std::find_if(extra.begin(), extra.end(), [&m, bNumbers](const CPlaceholder& e) {
            return bNumbers && e.m_eKind == m.m_eKind && e.m_form == m.m_form;
        });
        if (it != extra.end()) {
            const CPlaceholder e = take(it);
            if (m.m_eKind == EPlaceholder::kPrintf && !m.m_bNumbered && !e.m_bNumbered) {
                // "%d of %s" as "%s de %d": unnumbered, they take their
                // arguments in order.
                problems.push_back(utf8Text(m.m_text) + " moved from argument " + m.m_arguments.back() + " to " +
                                   e.m_arguments.back());
            } else {
                problems.push_back(utf8Text(m.m_text) + " renumbered to " + utf8Text(e.m_text));
            }
            continue;
        }
        // The same argument, written otherwise.
        it = std::find_if(extra.begin(), extra.end(), [&m](const CPlaceholder& e) {
            return e.m_eKind == m.m_eKind && e.m_arguments.back() == m.m_arguments.back();
        });
        if (it != extra.end()) {
            problems.push_back(utf8Text(m.m_text) + " changed to " + utf8Text(take(it).m_text));
            continue;
        }
        unpaired.push_back(m);
    }
    for (const CPlaceholder& m : unpaired) {
        // Unnumbered conversions pair in order: "%*d" as "%d".
        const auto it = std::find_if(extra.begin(), extra.end(), [&m](const CPlaceholder& e) {
            return m.m_eKind == EPlaceholder::kPrintf && e.m_eKind == EPlaceholder::kPrintf;
        });
        if (it != extra.end()) {
            problems.push_back(utf8Text(m.m_text) + " changed to " + utf8Text(take(it).m_text));
        } else {
            problems.push_back(named(m, allTranslated) + " is missing");
        }
    }
    for (const CPlaceholder& e : extra) {
        const bool bAlike = std::any_of(all.begin(), all.end(), [&e](const CPlaceholder& b) { return b.m_text == e.m_text; });
        problems.push_back(bAlike ? "a further " + utf8Text(e.m_text) + " takes argument " + e.m_arguments.back() +
                                        ", which the base text does not pass"
                                  : utf8Text(e.m_text) + " is not in the base text");
    }

    // printf takes numbered or unnumbered conversions, never both.
    const auto mixes = [](const std::vector<CPlaceholder>& list) {
        const auto isPrintf = [](const CPlaceholder& p) { return p.m_eKind == EPlaceholder::kPrintf; };
        return std::any_of(list.begin(), list.end(), [&](const CPlaceholder& p) { return isPrintf(p) && p.m_bNumbered; }) &&
               std::any_of(list.begin(), list.end(), [&](const CPlaceholder& p) { return isPrintf(p) && !p.m_bNumbered; });
    };
    if (mixes(allTranslated) && !mixes(all)) {
        problems.push_back("numbered (%1$s) and unnumbered (%s) conversions mixed, which printf does not allow");
    }
    // A text that printf or Python formats reads every '%' as a conversion.
    const bool bFormatted =
        std::any_of(all.begin(), all.end(), [](const CPlaceholder& p) { return byPercent(p.m_eKind); });
    if (bFormatted && baseScan.m_nLonePercent == 0 && translationScan.m_nLonePercent > 0) {
        problems.push_back("a lone % is read as a conversion: write %% for a percent sign");
    }
    return problems;
}

std::string placeholderSummary(const std::u16string& base, const std::u16string& translation) {
    std::string summary;
    for (const std::string& problem : placeholderProblems(base, translation)) {
        summary += (summary.empty() ? "" : "; ") + problem;
    }
    return summary;
}

}  // namespace labeltool
