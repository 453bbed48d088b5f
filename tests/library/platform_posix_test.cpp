// What the POSIX platform layer does its own way: directory names that are
// not UTF-8; narrow paths in UTF-8, so that a path's narrow form can outgrow
// its UTF-16 form; the conversion from UTF-8, which decodes well-formed runs
// itself and replaces ill-formed subparts by the shared walk, whose results
// must be ICU's own for the whole text; and the debug output channel in
// UTF-8.
#include "label_generator.h"
#include "platform.h"
#include "test_support.h"
#include "utf8_cases.h"
#include "xmultilang.hpp"

#include <gtest/gtest.h>
#include <unicode/ustring.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;

TEST(PosixCurrentDirectory, NameThatIsNotUtf8CannotBeDelivered) {
    xmltest::CScratchDir dir;
    const fs::path latin1 = dir.path() / std::string("\xC4rger");  // Latin-1, not UTF-8
    fs::create_directory(latin1);
    std::ofstream(latin1 / "Initial.xml") << xmltest::labelDocument(R"(<Lang id="1">t</Lang>)");
    fs::current_path(latin1);

    char16_t wzBuffer[260] = {u'x'};
    EXPECT_EQ(xmultilang::platform::currentDirectory(wzBuffer, 260), 0u);
    EXPECT_EQ(wzBuffer[0], 0);

    // No label file is read: the lookup misses as for a missing file.
    xmultilang_unit wzOut[XMULTILANG_TEXT_CAPACITY] = {u'x'};
    xmltest::CDebugCapture capture;
    EXPECT_FALSE(xmltest::libraryEntry()(wzOut, 0, 1));
    EXPECT_EQ(wzOut[0], 0);
    EXPECT_NE(capture.text().find("CXMultiLang::getText - ID:1 not found.\n"), std::string::npos);
}

// ICU alone, with the capacity rule of utf8ToUtf16.
std::u16string icuConversion(const std::string& text, std::size_t nCapacity, std::size_t* pnResult) {
    std::u16string buffer(nCapacity, u'#');
    UErrorCode err = U_ZERO_ERROR;
    int32_t nLength = 0;
    u_strFromUTF8WithSub(buffer.data(), static_cast<int32_t>(nCapacity), &nLength, text.c_str(), -1, 0xFFFD, nullptr,
                         &err);
    const bool bFits = U_SUCCESS(err) && err != U_STRING_NOT_TERMINATED_WARNING &&
                       static_cast<std::size_t>(nLength) < nCapacity;
    *pnResult = bFits ? static_cast<std::size_t>(nLength) + 1 : 0;
    return bFits ? buffer.substr(0, static_cast<std::size_t>(nLength)) : u"";
}

TEST(Utf8ToUtf16Posix, EqualsIcuForRandomBytes) {
    xmltest::CRandom rng(11);
    for (int i = 0; i < 200000; ++i) {
        const std::string text = xmltest::randomUtf8Bytes(rng);
        const std::size_t nCapacity = 1 + rng.below(14);
        std::size_t nExpected = 0;
        const std::u16string expected = icuConversion(text, nCapacity, &nExpected);
        std::u16string buffer(nCapacity + 2, u'#');
        ASSERT_EQ(xmultilang::platform::utf8ToUtf16(text.c_str(), buffer.data(), nCapacity), nExpected)
            << "case " << i << ", capacity " << nCapacity;
        ASSERT_EQ(std::u16string(buffer.c_str()), expected) << "case " << i;
        ASSERT_EQ(buffer.substr(nCapacity), u"##") << "case " << i;
    }
}

TEST(Utf8ToUtf16Posix, EqualsIcuAtTheTextLimit) {
    // Well-formed and ill-formed text after a long prefix, about the 260 units.
    for (std::size_t nPrefix = 250; nPrefix <= 262; ++nPrefix) {
        for (const char* szTail : {"", "\xC3\xA9", "\xE2\x82\xAC", "\xF0\x9F\x98\x80", "\xFF", "\xE2\x82", "a\xFF"}) {
            const std::string text = std::string(nPrefix, 'x') + szTail;
            std::size_t nExpected = 0;
            const std::u16string expected = icuConversion(text, 260, &nExpected);
            char16_t wzBuffer[260];
            EXPECT_EQ(xmultilang::platform::utf8ToUtf16(text.c_str(), wzBuffer, 260), nExpected) << nPrefix;
            EXPECT_EQ(std::u16string(wzBuffer), expected) << nPrefix;
        }
    }
}

using namespace xmultilang::platform;
using xmltest::labelDocument;
using xmultilang::CXMultiLang;

TEST(PathToNarrow, TwoByteCharactersCountTwice) {
    char szPath[8];
    EXPECT_EQ(pathToNarrow(u"/\u00E9\u00E9\u00E9", szPath, sizeof szPath), 8u);
    EXPECT_STREQ(szPath, "/\xC3\xA9\xC3\xA9\xC3\xA9");
    EXPECT_EQ(pathToNarrow(u"/\u00E9\u00E9\u00E9\u00E9", szPath, sizeof szPath), 0u);
    EXPECT_STREQ(szPath, "");
}

TEST(PathToNarrow, UnpairedSurrogateDoesNotConvert) {
    char szPath[16];
    const char16_t wzPath[] = {u'/', 0xD800, u'x', 0};
    EXPECT_EQ(pathToNarrow(wzPath, szPath, sizeof szPath), 0u);
    EXPECT_STREQ(szPath, "");
}

TEST(LoaderPath, NarrowPathMustFit260BytesWithTerminator) {
    // A directory name of two-byte characters makes the narrow path longer
    // than the UTF-16 one: 259 bytes and the terminator fit, 260 do not.
    xmltest::CScratchDir dir;
    const std::size_t nBase = dir.path().u8string().size() + std::string("//Initial.xml").size();
    for (std::size_t nBytes : {259u, 260u}) {
        std::string name(nBytes == 259u ? "a" : "b");
        if ((nBytes - nBase - name.size()) % 2) name += "d";
        while (nBase + name.size() < nBytes) name += "\xC3\xA9";
        const std::filesystem::path file = dir.write(std::filesystem::u8path(name) / "Initial.xml",
                                                     labelDocument(R"(<Lang id="1">t</Lang>)"));
        ASSERT_EQ(file.u8string().size(), nBytes);
        ASSERT_LT(file.u16string().size(), 259u);
        CXMultiLang table;
        xmltest::CDebugCapture capture;
        table.loadXml(file.u16string().c_str());
        EXPECT_EQ(table.texts().size(), nBytes == 259u ? 1u : 0u) << nBytes << " bytes";
    }
}

TEST(DebugOutput, LineArrivesAsUtf8) {
    xmltest::CDebugCapture capture;
    debugOutput(u"Gr\u00FC\u00DF \U0001F600\n");
    EXPECT_EQ(capture.text(), "Gr\xC3\xBC\xC3\x9F \xF0\x9F\x98\x80\n");
}

TEST(DebugOutput, UnpairedSurrogatesBecomeReplacementCharacters) {
    xmltest::CDebugCapture capture;
    const char16_t wzLine[] = {u'a', 0xD800, u'b', 0xDC00, 0xD83D, 0xDE00, 0xDBFF, 0};
    debugOutput(wzLine);
    EXPECT_EQ(capture.text(), "a\xEF\xBF\xBD" "b\xEF\xBF\xBD\xF0\x9F\x98\x80\xEF\xBF\xBD");
}

TEST(DebugOutput, LongLineIsCutAfterItsLastWholeCharacter) {
    // 1023 bytes of ASCII leave one byte: the next two-byte character does
    // not fit, and nothing of it is written.
    std::u16string line(1023, u'x');
    line += u"\u00E9tail";
    xmltest::CDebugCapture capture;
    debugOutput(line.c_str());
    EXPECT_EQ(capture.text(), std::string(1023, 'x'));
}

}  // namespace
