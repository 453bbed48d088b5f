// The platform layer's conversions and their capacity rules, as every
// platform has them (platform_<platform>_test.cpp: what differs).
#include "label_generator.h"
#include "platform.h"
#include "test_support.h"
#include "utf8_cases.h"
#include "utf8_sequence.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using namespace xmultilang::platform;
namespace utf8 = xmultilang::utf8;

using xmltest::CUtf8Case;

class Utf8ToUtf16 : public ::testing::TestWithParam<CUtf8Case> {};

// The same texts, units and failures on every platform, with whatever
// converter it has.
TEST_P(Utf8ToUtf16, ConvertsAlikeEverywhereWithinCapacity) {
    const CUtf8Case& c = GetParam();
    std::u16string buffer(c.m_nCapacity + 4, u'#');
    EXPECT_EQ(utf8ToUtf16(c.m_text.c_str(), buffer.data(), c.m_nCapacity), c.m_nResult);
    EXPECT_EQ(std::u16string(buffer.c_str()), c.m_expected);
    EXPECT_EQ(buffer.substr(c.m_nCapacity), u"####");
}

INSTANTIATE_TEST_SUITE_P(Platform, Utf8ToUtf16, ::testing::ValuesIn(xmltest::utf8Cases()),
                         [](const auto& info) { return std::string(info.param.m_szName); });

// The walk both platforms share hands the platform's converter nothing but
// well-formed runs that hold more than ASCII (ASCII alone it widens itself),
// and a converter that fails fails the whole conversion.
TEST(Utf8Walk, HandsTheConverterOnlyWellFormedRuns) {
    std::vector<std::string> runs;
    auto record = [&](const unsigned char* pRun, std::size_t nBytes, char16_t* wzOut, std::size_t nUnits) {
        runs.emplace_back(reinterpret_cast<const char*>(pRun), nBytes);
        std::fill(wzOut, wzOut + nUnits, u'r');
        return true;
    };
    char16_t wzBuffer[16];
    EXPECT_EQ(utf8::convertToUtf16("ab\xFF" "c\xE0\x80\x80\xC3\xA9\xF0\x9F\x98\x80z\xF0" "de", wzBuffer, 16, record), 15u);
    EXPECT_EQ(std::u16string(wzBuffer), u"ab\uFFFDc\uFFFD\uFFFD\uFFFDrrrr\uFFFDde");
    EXPECT_EQ(runs, (std::vector<std::string>{"\xC3\xA9\xF0\x9F\x98\x80z"}));

    auto refuse = [](const unsigned char*, std::size_t, char16_t*, std::size_t) { return false; };
    EXPECT_EQ(utf8::convertToUtf16("a\xC3\xA9", wzBuffer, 16, refuse), 0u);
    EXPECT_EQ(wzBuffer[0], 0);
    EXPECT_EQ(utf8::convertToUtf16("a\xFF", wzBuffer, 16, refuse), 3u);
    EXPECT_EQ(std::u16string(wzBuffer), u"a\uFFFD");
}

// Well-formed UTF-8 decoded the plain way: the code point's bits gathered,
// then written as one unit or as a surrogate pair.
bool plainDecode(const unsigned char* p, std::size_t nBytes, char16_t* wzOut, std::size_t /*nUnits*/) {
    for (const unsigned char* pEnd = p + nBytes; p < pEnd;) {
        const std::size_t nLength = utf8::sequenceAt(p).m_nBytes;
        char32_t c = nLength == 1 ? p[0] : p[0] & (0x7Fu >> nLength);
        for (std::size_t i = 1; i < nLength; ++i) c = (c << 6) | (p[i] & 0x3Fu);
        if (c < 0x10000) {
            *wzOut++ = static_cast<char16_t>(c);
        } else {
            *wzOut++ = static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10));
            *wzOut++ = static_cast<char16_t>(0xDC00 + (c & 0x3FF));
        }
        p += nLength;
    }
    return true;
}

// The platform's converter, given the well-formed runs of random bytes at
// every capacity, decodes each as Unicode defines it, so that the platform's
// result is the shared walk's with the plain decoder. (Natively, the walk
// itself is held against ICU.)
TEST(Utf8ToUtf16Random, PlatformDecodesEachRunAsUnicodeDefinesIt) {
    xmltest::CRandom rng(12);
    for (int i = 0; i < 50000; ++i) {
        const std::string text = xmltest::randomUtf8Bytes(rng) + xmltest::randomUtf8Bytes(rng);
        const std::size_t nCapacity = 1 + rng.below(24);
        std::u16string expected(nCapacity, u'#');
        const std::size_t nExpected = utf8::convertToUtf16(text.c_str(), expected.data(), nCapacity, plainDecode);
        std::u16string buffer(nCapacity + 2, u'#');
        ASSERT_EQ(utf8ToUtf16(text.c_str(), buffer.data(), nCapacity), nExpected) << "case " << i;
        ASSERT_EQ(std::u16string(buffer.c_str()), std::u16string(expected.c_str())) << "case " << i;
        ASSERT_EQ(buffer.substr(nCapacity), u"##") << "case " << i;
    }
}

TEST(Utf8ToUtf16Null, NoTextFails) {
    char16_t wzBuffer[4] = {u'x', u'x', u'x', u'x'};
    EXPECT_EQ(utf8ToUtf16(nullptr, wzBuffer, 4), 0u);
    EXPECT_EQ(wzBuffer[0], 0);
}

// The byte search finds the first byte sought at every place, within the
// bytes it is given and never beyond them, for any byte value.
TEST(FindByte, FirstWithinTheBytesGivenAlone) {
    for (const char c : {'\r', '\0', static_cast<char>(0x80), static_cast<char>(0xFF)}) {
        for (std::size_t nSize = 0; nSize <= 20; ++nSize) {
            for (std::size_t nAt = 0; nAt <= nSize; ++nAt) {
                // c at nAt (or nowhere, at nAt == nSize), and again past the bytes given.
                std::string bytes(nSize + 9, 'x');
                if (nAt < nSize) bytes[nAt] = c;
                bytes[nSize] = c;
                if (nAt + 1 < nSize) bytes[nSize - 1] = c;
                const char* const pFound = findByte(bytes.data(), nSize, c);
                if (nAt < nSize) {
                    EXPECT_EQ(pFound, bytes.data() + nAt) << nSize << " bytes, at " << nAt;
                } else {
                    EXPECT_EQ(pFound, nullptr) << nSize << " bytes";
                }
            }
        }
    }
}

TEST(PathToNarrow, MustFitWithTerminator) {
    char szPath[8];
    EXPECT_EQ(pathToNarrow(u"/abcdef", szPath, sizeof szPath), 8u);
    EXPECT_STREQ(szPath, "/abcdef");
    EXPECT_EQ(pathToNarrow(u"/abcdefg", szPath, sizeof szPath), 0u);
    EXPECT_STREQ(szPath, "");
}

TEST(CurrentDirectory, IsAbsoluteAndFitsOrFails) {
    xmltest::CScratchDir dir;
    char16_t wzBuffer[260];
    const std::u16string expected = dir.path().u16string();
    EXPECT_EQ(currentDirectory(wzBuffer, 260), expected.size());
    EXPECT_EQ(std::u16string(wzBuffer), expected);
    // Too small by the terminator.
    EXPECT_EQ(currentDirectory(wzBuffer, expected.size()), 0u);
    EXPECT_EQ(wzBuffer[0], 0);
}

}  // namespace
