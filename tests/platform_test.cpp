// The platform layer's conversions and their capacity rules, as every
// platform has them (platform_<platform>_test.cpp: what differs).
#include "platform.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace xmultilang::platform;

// Checks the platform layer's text and path conversions at the edges of their capacity. A table of
// cases drives one parameterised test of utf8ToUtf16, covering exact fits, overflows by one unit
// and malformed bytes; separate tests cover encoded surrogates, null text, narrow paths and the
// current directory. A result that does not fit must give 0 and an empty string, never a shortened
// one.
struct Utf8Case {
    const char* m_szName;
    std::string m_text;
    std::size_t m_nCapacity;
    std::size_t m_nResult;  // units written, terminator included; 0: failed
    std::u16string m_expected;
};

// Results count the terminator: 258 letters, a pair and the terminator need 261 units, so capacity
// 260 fails. "\xFF" "b" is split because the hex escape would otherwise take in the b.
const Utf8Case kUtf8Cases[] = {
    {"Ascii", "abc", 260, 4, u"abc"},
    {"Empty", "", 260, 1, u""},
    {"FillsCapacityExactly", std::string(259, 'a'), 260, 260, std::u16string(259, u'a')},
    {"OneUnitTooMany", std::string(260, 'a'), 260, 0, u""},
    {"PairCannotStraddleCapacity", std::string(258, 'a') + "\xF0\x9F\x98\x80", 260, 0, u""},
    {"InvalidByte", "a\xFF" "b", 260, 4, u"a\uFFFDb"},
    {"LoneContinuationBytes", "\x80\x80", 260, 3, u"\uFFFD\uFFFD"},
    {"TruncatedSequence", "\xE2\x82" "x", 260, 3, u"\uFFFDx"},
    {"Overlong", "\xC0\xAF", 260, 3, u"\uFFFD\uFFFD"},
    {"LeadByteBeforeTerminator", "\xE9", 260, 2, u"\uFFFD"},
    {"FourByteLeadBeforeTerminator", "a\xF0", 260, 3, u"a\uFFFD"},
    {"LeadByteAtEndFillsCapacity", std::string(258, 'a') + "\xE9", 260, 260,
     std::u16string(258, u'a') + u"\uFFFD"},
    {"LeadByteAtEndOneUnitTooMany", std::string(259, 'a') + "\xE9", 260, 0, u""},
};

// googletest finds this by argument-dependent lookup, so it must stay in the namespace of
// Utf8Case.
void PrintTo(const Utf8Case& c, std::ostream* os) { *os << c.m_szName; }

class Utf8ToUtf16 : public ::testing::TestWithParam<Utf8Case> {};

TEST_P(Utf8ToUtf16, ConvertsWithinCapacity) {
    const Utf8Case& c = GetParam();
    // The four units past the stated capacity must still be "#" afterwards, which exposes an
    // overrun.
    std::u16string buffer(c.m_nCapacity + 4, u'#');
    EXPECT_EQ(utf8ToUtf16(c.m_text.c_str(), buffer.data(), c.m_nCapacity), c.m_nResult);
    EXPECT_EQ(std::u16string(buffer.c_str()), c.m_expected);
    EXPECT_EQ(buffer.substr(c.m_nCapacity), u"####");
}

// The case name becomes part of the test name, so it must be unique and made of letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(Platform, Utf8ToUtf16, ::testing::ValuesIn(kUtf8Cases),
                         [](const auto& info) { return std::string(info.param.m_szName); });

// How many replacement characters an encoded surrogate gives is the
// platform's choice; none of its units may come through.
TEST(Utf8ToUtf16Invalid, EncodedSurrogateBecomesReplacementCharacters) {
    char16_t wzBuffer[8];
    const std::size_t nWritten = utf8ToUtf16("\xED\xA0\x80", wzBuffer, 8);
    // At least one replacement and the terminator. This has to stop the test, as a result of 0
    // would make nWritten - 1 wrap around below.
    ASSERT_GE(nWritten, 2u);
    EXPECT_EQ(std::u16string(wzBuffer), std::u16string(nWritten - 1, u'\uFFFD'));
}

TEST(Utf8ToUtf16Null, NoTextFails) {
    char16_t wzBuffer[4] = {u'x', u'x', u'x', u'x'};
    EXPECT_EQ(utf8ToUtf16(nullptr, wzBuffer, 4), 0u);
    EXPECT_EQ(wzBuffer[0], 0);
}

TEST(PathToNarrow, MustFitWithTerminator) {
    char szPath[8];
    EXPECT_EQ(pathToNarrow(u"/abcdef", szPath, sizeof szPath), 8u);
    EXPECT_STREQ(szPath, "/abcdef");
    // Eight characters and the terminator need 9 bytes; the one above needs exactly 8.
    EXPECT_EQ(pathToNarrow(u"/abcdefg", szPath, sizeof szPath), 0u);
    EXPECT_STREQ(szPath, "");
}

TEST(CurrentDirectory, IsAbsoluteAndFitsOrFails) {
    xmltest::CScratchDir dir;
    char16_t wzBuffer[260];
    const std::u16string expected = dir.path().u16string();
    // Unlike the two conversions, this returns the length without the terminator.
    EXPECT_EQ(currentDirectory(wzBuffer, 260), expected.size());
    EXPECT_EQ(std::u16string(wzBuffer), expected);
    // Too small by the terminator.
    EXPECT_EQ(currentDirectory(wzBuffer, expected.size()), 0u);
    EXPECT_EQ(wzBuffer[0], 0);
}

}  // namespace
