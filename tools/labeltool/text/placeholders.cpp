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

std::size_t digits(const std::u16string& s, std::size_t i) {
    while (i < s.size() && isDigit(s[i])) ++i;
    return i;
}

std::string ascii(const std::u16string& s, std::size_t nBegin, std::size_t nEnd) {
    return std::string(s.begin() + static_cast<std::ptrdiff_t>(nBegin), s.begin() + static_cast<std::ptrdiff_t>(nEnd));
}

// A printf conversion at text[i] == '%': its end, or i when none starts.
// *pnArgument: its explicit argument number (0 when none), *pType the length
// modifier and conversion.
std::size_t printfEnd(const std::u16string& s, std::size_t i, int* pnArgument, std::string* pType) {
    std::size_t p = i + 1;
    *pnArgument = 0;
    if (p < s.size() && s[p] == '%') {
        *pType = "%";
        return p + 1;
    }
    const std::size_t nDigits = digits(s, p);
    // An argument number of at most 9 digits: no text names more arguments.
    if (nDigits > p && nDigits - p <= 9 && nDigits < s.size() && s[nDigits] == '$' && s[p] != '0') {
        *pnArgument = std::stoi(ascii(s, p, nDigits));
        p = nDigits + 1;
    }
    while (p < s.size() && inSet(s[p], "-+#0'")) ++p;
    p = p < s.size() && s[p] == '*' ? p + 1 : digits(s, p);
    if (p < s.size() && s[p] == '.') {
        ++p;
        p = p < s.size() && s[p] == '*' ? p + 1 : digits(s, p);
    }
    const std::size_t nType = p;
    for (const char* szLength : {"hh", "ll", "I64", "I32", "h", "l", "L", "q", "j", "z", "t", "I"}) {
        const std::u16string length(szLength, szLength + std::strlen(szLength));
        if (s.compare(p, length.size(), length) == 0) {
            p += length.size();
            break;
        }
    }
    if (p >= s.size() || !inSet(s[p], "diouxXeEfFgGaAcspn")) return i;
    *pType = ascii(s, nType, p + 1);
    return p + 1;
}

// A formatting item at text[i] == '{': its end, or i when none starts.
// *pArgument: its index or name; *pFormat: what follows it.
std::size_t itemEnd(const std::u16string& s, std::size_t i, std::string* pArgument, std::string* pFormat) {
    std::size_t p = i + 1;
    if (p < s.size() && isDigit(s[p])) {
        p = digits(s, p);
    } else if (p < s.size() && isNameStart(s[p])) {
        while (p < s.size() && (isNameStart(s[p]) || isDigit(s[p]) || s[p] == '.')) ++p;
    } else {
        return i;
    }
    *pArgument = ascii(s, i + 1, p);
    // Up to the next brace only, so that a text of many braces is read once.
    std::size_t nClose = p;
    while (nClose < s.size() && s[nClose] != '}' && s[nClose] != '{') ++nClose;
    if (nClose >= s.size() || s[nClose] != '}' || (p < nClose && s[p] != ',' && s[p] != ':')) return i;
    *pFormat = utf8Text(s.substr(p, nClose - p));
    return nClose + 1;
}

// A printf conversion's argument number, as its key holds it ("%2$d": 2).
std::string argumentOf(const CPlaceholder& p) { return p.m_key.substr(1, p.m_key.find('$') - 1); }

}  // namespace

std::vector<CPlaceholder> placeholders(const std::u16string& text) {
    std::vector<CPlaceholder> all;
    int nNext = 0;   // the argument an unnumbered printf conversion takes
    for (std::size_t i = 0; i < text.size();) {
        const char16_t c = text[i];
        if (c != '%' && c != '{' && c != '}') {
            ++i;   // starts nothing
            continue;
        }
        std::size_t nEnd = i;
        CPlaceholder p{EPlaceholder::kPrintf, i, i, {}, {}, {}};
        if (c == '%') {
            int nArgument = 0;
            std::string type;
            nEnd = printfEnd(text, i, &nArgument, &type);
            if (nEnd > i) {
                if (type == "%") {
                    p.m_key = p.m_unnumbered = "%%";
                } else {
                    const int n = nArgument > 0 ? nArgument : ++nNext;
                    p.m_key = "%" + std::to_string(n) + "$" + type;
                    p.m_unnumbered = "%" + type;
                }
            }
        } else if (c == '{' || c == '}') {
            if (i + 1 < text.size() && text[i + 1] == c) {
                i += 2;   // a brace, written twice
                continue;
            }
            std::string argument;
            std::string format;
            if (c == '{') nEnd = itemEnd(text, i, &argument, &format);
            if (nEnd > i) {
                p.m_eKind = EPlaceholder::kFormatItem;
                p.m_key = "{" + argument + format + "}";
                p.m_unnumbered = isDigit(static_cast<char16_t>(argument[0])) ? "{#" + format + "}" : p.m_key;
            }
        }
        if (nEnd == i) {
            ++i;
            continue;
        }
        p.m_nEnd = nEnd;
        p.m_text = text.substr(i, nEnd - i);
        all.push_back(p);
        i = nEnd;
    }
    return all;
}

bool hasPrintfConversion(const std::u16string& text) {
    const std::vector<CPlaceholder> all = placeholders(text);
    return std::any_of(all.begin(), all.end(),
                       [](const CPlaceholder& p) { return p.m_eKind == EPlaceholder::kPrintf && p.m_key != "%%"; });
}

std::vector<std::string> placeholderProblems(const std::u16string& base, const std::u16string& translation) {
    std::vector<CPlaceholder> missing = placeholders(base);
    std::vector<CPlaceholder> extra;
    for (const CPlaceholder& p : placeholders(translation)) {
        const auto it = std::find_if(missing.begin(), missing.end(), [&p](const CPlaceholder& m) { return m.m_key == p.m_key; });
        if (it != missing.end()) {
            missing.erase(it);
        } else {
            extra.push_back(p);
        }
    }
    std::vector<std::string> problems;
    for (const CPlaceholder& m : missing) {
        const auto it = std::find_if(extra.begin(), extra.end(),
                                     [&m](const CPlaceholder& e) { return e.m_unnumbered == m.m_unnumbered; });
        if (it != extra.end() && it->m_text == m.m_text) {
            // Written alike, taken in another order: "%d of %s" as "%s de %d".
            problems.push_back(utf8Text(m.m_text) + " moved from argument " + argumentOf(m) + " to " + argumentOf(*it));
            extra.erase(it);
        } else if (it != extra.end()) {
            problems.push_back(utf8Text(m.m_text) + " renumbered to " + utf8Text(it->m_text));
            extra.erase(it);
        } else {
            problems.push_back(utf8Text(m.m_text) + " is missing");
        }
    }
    for (const CPlaceholder& e : extra) problems.push_back(utf8Text(e.m_text) + " is not in the base text");
    return problems;
}

}  // namespace labeltool
