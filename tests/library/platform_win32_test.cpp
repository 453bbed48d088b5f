// What the Windows platform layer does its own way: narrow paths are in the
// ANSI code page (one byte per character in Windows-1252, which the Wine runs
// use), characters the code page lacks become its substitute, and the debug
// output channel is OutputDebugStringW as a debugger sees it.
#include "label_format.h"
#include "platform.h"
#include "test_support.h"
#include "xmultilang.hpp"

#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;
using namespace xmultilang::platform;

class AnsiCodePage : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(GetACP(), 1252u) << "these cases are written for the Windows-1252 ANSI code page";
    }
};

TEST_F(AnsiCodePage, AccentedLettersTakeOneByteEach) {
    char szPath[8];
    EXPECT_EQ(pathToNarrow(u"\\\u00E9\u00E8\u00EA\u00EB\u00C5\u00D6", szPath, sizeof szPath), 8u);
    EXPECT_STREQ(szPath, "\\\xE9\xE8\xEA\xEB\xC5\xD6");
    EXPECT_EQ(pathToNarrow(u"\\\u00E9\u00E8\u00EA\u00EB\u00C5\u00D6\u00FC", szPath, sizeof szPath), 0u);
    EXPECT_STREQ(szPath, "");
}

TEST_F(AnsiCodePage, CharacterOutsideTheCodePageIsSubstituted) {
    char szPath[16];
    EXPECT_EQ(pathToNarrow(u"\\\u4E2D.xml", szPath, sizeof szPath), 7u);
    EXPECT_STREQ(szPath, "\\?.xml");
}

class AnsiDirectory : public AnsiCodePage {
protected:
    // Makes dir current, with a label file in it, and calls the export.
    bool lookUp(const fs::path& dir, int nLabelID) {
        fs::create_directories(dir);
        m_scratch.write(dir / "Initial.xml", xmltest::labelDocument(R"(<Lang id="1">gefunden</Lang>)"));
        fs::current_path(dir);
        std::fill(std::begin(m_wzOut), std::end(m_wzOut), xmultilang_unit(0x5A5A));
        return xmltest::libraryEntry()(m_wzOut, 0, nLabelID);
    }
    std::u16string out() const { return std::u16string(reinterpret_cast<const char16_t*>(m_wzOut)); }

    xmltest::CScratchDir m_scratch;
    xmultilang_unit m_wzOut[XMULTILANG_TEXT_CAPACITY];
};

TEST_F(AnsiDirectory, AccentedLatinLettersAreFound) {
    EXPECT_TRUE(lookUp(m_scratch.path() / u"Caf\u00E9 Zo\u00EB \u00C5ngstr\u00F6m", 1));
    EXPECT_EQ(out(), u"gefunden");
}

TEST_F(AnsiDirectory, AccentedDirectoryOfFullLengthIsFound) {
    // 247 units: the directory, "\Initial.xml" and the terminator fill the
    // 260 units of the path and, one byte per character, its narrow form.
    fs::path dir = m_scratch.path();
    while (dir.u16string().size() < xmultilang::kMaxDirectoryLength) {
        const std::size_t nLeft = xmultilang::kMaxDirectoryLength - dir.u16string().size() - 1;
        dir /= std::u16string(std::min<std::size_t>(nLeft, 100), u'\u00E9');
    }
    ASSERT_EQ(dir.u16string().size(), 247u);
    EXPECT_TRUE(lookUp(dir, 1));
    EXPECT_EQ(out(), u"gefunden");
}

TEST_F(AnsiDirectory, DirectoryTheCodePageCannotHoldIsNotFound) {
    xmltest::CDebugCapture capture;
    EXPECT_FALSE(lookUp(m_scratch.path() / u"\u4E2D\u6587", 1));
    EXPECT_EQ(m_wzOut[0], 0);
    EXPECT_EQ(m_wzOut[1], 0x5A5A);
    EXPECT_NE(capture.text().find("CXMultiLang::getText - ID:1 not found.\n"), std::string::npos);
}

TEST_F(AnsiDirectory, DirectoryOutsideTheCodePageIsReadAsItsBestFit) {
    // L with stroke and z with acute are not in Windows-1252: the conversion
    // gives their best fit, L and z, so the label file of "\u0141\u00F3d\u017A"
    // is looked for in "L\u00F3dz", another directory, if there is one.
    m_scratch.write(m_scratch.path() / u"L\u00F3dz" / "Initial.xml",
                    xmltest::labelDocument(R"(<Lang id="1">best fit</Lang>)"));
    EXPECT_TRUE(lookUp(m_scratch.path() / u"\u0141\u00F3d\u017A", 1));
    EXPECT_EQ(out(), u"best fit");
}

TEST(DebugOutput, LineArrivesOnceAsADebuggerSeesIt) {
    xmltest::CDebugCapture capture;
    debugOutput(u"Gr\u00FC\u00DF\n");
    EXPECT_EQ(capture.text(), "Gr\xC3\xBC\xC3\x9F\n");
}

}  // namespace
