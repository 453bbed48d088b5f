// One table of UTF-8 texts and the UTF-16 every platform must make of them:
// one U+FFFD for each maximal ill-formed subpart (Unicode's recommended
// practice), nothing else lost, within the capacity of the conversion.
// The platform layer runs it natively and under Wine; labeltool's tests run
// it through the loader, labeltool and Initial_XML.
#ifndef XMULTILANG_UTF8_CASES_H
#define XMULTILANG_UTF8_CASES_H

#include <cstddef>
#include <ostream>
#include <string>
#include <vector>

namespace xmltest {

struct CUtf8Case {
    const char* m_szName;
    std::string m_text;
    std::size_t m_nCapacity;
    std::size_t m_nResult;  // units written, terminator included; 0: failed
    std::u16string m_expected;
};

inline void PrintTo(const CUtf8Case& c, std::ostream* os) { *os << c.m_szName; }

// The capacity of a converted label text.
inline constexpr std::size_t kUtf8TextCapacity = 260;

inline const std::vector<CUtf8Case>& utf8Cases() {
    constexpr std::size_t C = kUtf8TextCapacity;
    const std::u16string R(1, u'\uFFFD');
    auto letters = [](std::size_t n) { return std::string(n, 'a'); };
    auto units = [](std::size_t n) { return std::u16string(n, u'a'); };
    static const std::vector<CUtf8Case> s_cases = {
        // Well-formed text, at the edges of each range.
        {"Ascii", "abc", C, 4, u"abc"},
        {"Empty", "", C, 1, u""},
        {"EmptyFillsCapacityOfOne", "", 1, 1, u""},
        {"TwoThreeAndFourBytes", "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80", C, 5, u"\u00E9\u20AC\U0001F600"},
        {"RangeEdges", "\xC2\x80\xDF\xBF\xE0\xA0\x80\xED\x9F\xBF\xEE\x80\x80\xEF\xBF\xBF", C, 7,
         u"\u0080\u07FF\u0800\uD7FF\uE000\uFFFF"},
        {"AstralEdges", "\xF0\x90\x80\x80\xF4\x8F\xBF\xBF", C, 5, u"\U00010000\U0010FFFF"},
        {"ReplacementCharacterItself", "\xEF\xBF\xBD", C, 2, R},
        // Ill-formed: one U+FFFD per maximal subpart.
        {"InvalidByte", "a\xFF" "b", C, 4, u"a\uFFFDb"},
        {"LoneContinuationBytes", "\x80\x80", C, 3, R + R},
        {"ContinuationAfterCharacter", "\xE2\x82\xAC\xAC", C, 3, u"\u20AC" + R},
        {"TruncatedSequence", "\xE2\x82" "x", C, 3, R + u"x"},
        {"TruncatedFourByteSequence", "\xF0\x9F\x98" "x", C, 3, R + u"x"},
        {"LeadByteBeforeLetter", "\xC3" "A", C, 3, R + u"A"},
        {"FourByteLeadBeforeLetter", "\xF1\x80" "A", C, 3, R + u"A"},
        {"LeadByteBeforeLeadByte", "\xE2\xE2\x82\xAC", C, 3, R + u"\u20AC"},
        {"Overlong", "\xC0\xAF", C, 3, R + R},
        {"OverlongTwoBytes", "\xC1\xBF", C, 3, R + R},
        {"OverlongThreeBytes", "\xE0\x80\x80", C, 4, R + R + R},
        {"OverlongThreeBytesHighest", "\xE0\x9F\xBF", C, 4, R + R + R},
        {"OverlongFourBytes", "\xF0\x80\x80\x80", C, 5, R + R + R + R},
        {"HighSurrogate", "\xED\xA0\x80", C, 4, R + R + R},
        {"LowSurrogate", "\xED\xBF\xBF", C, 4, R + R + R},
        {"BeyondU10FFFF", "\xF4\x90\x80\x80", C, 5, R + R + R + R},
        {"LeadByteF5", "\xF5\x80\x80\x80", C, 5, R + R + R + R},
        {"FiveByteForm", "\xF8\x88\x80\x80\x80", C, 6, R + R + R + R + R},
        {"IllFormedBetweenCharacters", "\xC3\xA9\xFF\xC3\xA9", C, 4, u"\u00E9\uFFFD\u00E9"},
        // Ill-formed at the end of the text, where a converter may take the
        // terminator into the sequence.
        {"LeadByteBeforeTerminator", "\xE9", C, 2, R},
        {"FourByteLeadBeforeTerminator", "a\xF0", C, 3, u"a\uFFFD"},
        {"FourByteLeadAndLetterBeforeTerminator", "\xF0" "A", C, 3, R + u"A"},
        {"TwoOfThreeBytesBeforeTerminator", "\xE2\x82", C, 2, R},
        {"TwoOfFourBytesBeforeTerminator", "x\xF4\x8F", C, 3, u"x\uFFFD"},
        {"ThreeOfFourBytesBeforeTerminator", "\xF0\x9F\x98", C, 2, R},
        // The capacity, terminator included.
        {"FillsCapacityExactly", letters(259), C, 260, units(259)},
        {"OneUnitTooMany", letters(260), C, 0, u""},
        {"PairFillsCapacity", letters(257) + "\xF0\x9F\x98\x80", C, 260, units(257) + u"\U0001F600"},
        {"PairCannotStraddleCapacity", letters(258) + "\xF0\x9F\x98\x80", C, 0, u""},
        {"LeadByteAtEndFillsCapacity", letters(258) + "\xE9", C, 260, units(258) + R},
        {"LeadByteAtEndOneUnitTooMany", letters(259) + "\xE9", C, 0, u""},
        {"ThreeSubpartsFillCapacity", letters(256) + "\xE0\x80\x80", C, 260, units(256) + R + R + R},
        {"ThreeSubpartsOneUnitTooMany", letters(257) + "\xE0\x80\x80", C, 0, u""},
        {"LeadAndLetterFillCapacity", letters(257) + "\xF0" "A", C, 260, units(257) + R + u"A"},
        {"LeadAndLetterOneUnitTooMany", letters(258) + "\xF0" "A", C, 0, u""},
        {"ReplacementDoesNotFitCapacityOfOne", "\xFF", 1, 0, u""},
    };
    return s_cases;
}

// Up to 11 random bytes, biased towards UTF-8 lead and continuation bytes and
// the edges of the well-formed ranges (rng: the generator's CRandom).
template <class CRng>
std::string randomUtf8Bytes(CRng& rng) {
    static const unsigned char kBytes[] = {'a', ' ', 0x7F, 0x80, 0x8F, 0x90, 0x9F, 0xA0, 0xBF, 0xC0, 0xC1,
                                           0xC2, 0xDF, 0xE0, 0xE1, 0xEC, 0xED, 0xEE, 0xEF, 0xF0, 0xF1,
                                           0xF3, 0xF4, 0xF5, 0xFF};
    std::string out;
    const std::size_t n = rng.below(12);
    for (std::size_t i = 0; i < n; ++i) {
        out += static_cast<char>(rng.percent(70) ? kBytes[rng.below(sizeof kBytes)]
                                                 : static_cast<unsigned char>(1 + rng.below(255)));
    }
    return out;
}

}  // namespace xmltest

#endif
