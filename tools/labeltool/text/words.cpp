#include "text/words.hpp"

#include "text/characters.hpp"

namespace labeltool {

namespace {

// The punctuation stripped from a word's ends: the common marks, quotation
// marks, inverted, Arabic, CJK, Indic, Ethiopic and other marks.
constexpr char16_t kPunctuation[] = u".,;:!?-@#$%^*_()[]{}/\\'`\"<>"
                                    u"\u2018\u2019\u201B\u201C\u201D\u201E\u201F\u2032\u2033\u2034\u2035\u2036"
                                    u"\u2037\u2039\u203A\u00AB\u00BB"
                                    u"\u00BF\u00A1"
                                    u"\u060C\u061F\u061B\u00F7"
                                    u"\u3002\u3001\uFF0C\uFF1B\uFF01\uFF1F\u300C\u300D\u300E\u300F\u3010\u3011"
                                    u"\u0964\u0965\u0970"
                                    u"\u1362\u1364\u1363"
                                    u"\u2026\u00B1\u00B0\u00B9\u00B2\u00B3\u00B7\u00A9\u00AE\u00D7\u00A3\u00A5\u20AC";

bool isPunctuation(char16_t c) {
    for (const char16_t p : kPunctuation) {
        if (p != 0 && p == c) return true;
    }
    return false;
}

// What parts words: Unicode's white space, as a split on it takes it.
bool partsWords(char16_t c) {
    return (c >= 0x09 && c <= 0x0D) || (c >= 0x1C && c <= 0x20) || c == 0x85 || c == 0xA0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

bool isWordCharacter(char16_t c) { return c == '_' || isLetter(c) || digitValue(c) >= 0; }
bool isNameCharacter(char16_t c) { return isWordCharacter(c) || c == '.' || c == ':'; }

// A markup tag at text[i] == '<': <name attr="value" ...>, <name/>, </name>;
// its end, or i when none is there.
std::size_t tagEnd(const std::u16string& s, std::size_t i) {
    std::size_t p = i + 1;
    const auto name = [&s, &p](bool bColon) {
        const std::size_t nBegin = p;
        while (p < s.size() && (bColon ? isNameCharacter(s[p]) : isWordCharacter(s[p]) || s[p] == '.')) ++p;
        return p > nBegin;
    };
    if (p < s.size() && s[p] == '/') {
        ++p;
        return name(false) && p < s.size() && s[p] == '>' ? p + 1 : i;
    }
    if (!name(true)) return i;
    // White space, each followed by an attribute or not.
    while (p < s.size() && partsWords(s[p])) {
        ++p;
        const std::size_t nAttribute = p;
        if (name(true) && p + 1 < s.size() && s[p] == '=' && (s[p + 1] == '"' || s[p + 1] == '\'')) {
            const std::size_t nClose = s.find(s[p + 1], p + 2);
            if (nClose != std::u16string::npos) {
                p = nClose + 1;
                continue;
            }
        }
        p = nAttribute;
    }
    if (p < s.size() && s[p] == '/') ++p;
    return p < s.size() && s[p] == '>' ? p + 1 : i;
}

// A line break tag at text[i] == '<': <br>, <br/>, <br />; its end, or i.
std::size_t lineBreakEnd(const std::u16string& s, std::size_t i) {
    if (s.compare(i, 3, u"<br") != 0) return i;
    std::size_t p = i + 3;
    while (p < s.size() && partsWords(s[p])) ++p;
    if (p < s.size() && s[p] == '/') ++p;
    return p < s.size() && s[p] == '>' ? p + 1 : i;
}

}  // namespace

std::size_t wordCount(const std::u16string& text) {
    // Line breaks, then the other tags, then the dots between words.
    std::u16string plain;
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t nEnd = text[i] == '<' ? lineBreakEnd(text, i) : i;
        plain += nEnd > i ? u"\n" : std::u16string(1, text[i]);
        i = nEnd > i ? nEnd : i + 1;
    }
    std::u16string untagged;
    for (std::size_t i = 0; i < plain.size();) {
        const std::size_t nEnd = plain[i] == '<' ? tagEnd(plain, i) : i;
        if (nEnd == i) untagged += plain[i];
        i = nEnd > i ? nEnd : i + 1;
    }
    std::u16string words;
    for (std::size_t i = 0; i < untagged.size();) {
        if (i + 2 < untagged.size() && untagged[i + 1] == '.' && digitValue(untagged[i]) < 0 &&
            digitValue(untagged[i + 2]) < 0) {
            words += u' ';
            i += 3;
        } else {
            words += untagged[i++];
        }
    }
    std::size_t nWords = 0;
    for (std::size_t i = 0; i < words.size();) {
        while (i < words.size() && partsWords(words[i])) ++i;
        std::size_t nEnd = i;
        while (nEnd < words.size() && !partsWords(words[nEnd])) ++nEnd;
        bool bWord = false;
        for (std::size_t n = i; n < nEnd && !bWord; ++n) bWord = !isPunctuation(words[n]);
        if (bWord) ++nWords;
        i = nEnd;
    }
    return nWords;
}

}  // namespace labeltool
