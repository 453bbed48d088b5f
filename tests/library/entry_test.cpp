// Initial_XML as a host calls it: the built shared library, loaded at run
// time, with the label file in the current directory.
#include "entry.hpp"
#include "platform.h"
#include "test_support.h"
#include "xmultilang.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;

// The value has to be non-zero, so that a written terminator differs from it, and must not occur
// in any label text used here. A unit still holding it then counts as untouched.
constexpr xmultilang_unit kSentinel = 0x5A5A;

// Each test starts with the library's entry function in m_pfn and a buffer full of sentinels.
// After a call, out() shows the text and touched() shows how much of the buffer the call wrote.
class EntryPoint : public ::testing::Test {
protected:
    void SetUp() override {
        m_pfn = xmltest::libraryEntry();
        reset();
    }
    void reset() { std::fill(std::begin(m_wzOut), std::end(m_wzOut), kSentinel); }
    // Reads up to the first zero unit, so it may only be used after a call that has written a
    // terminator.
    std::u16string out() const { return std::u16string(reinterpret_cast<const char16_t*>(m_wzOut)); }
    // Counts over the whole buffer and not just up to the terminator, so a stray write behind the
    // text shows too. For "OK" the count is 3: two letters and the terminator.
    std::size_t touched() const {
        return static_cast<std::size_t>(std::count_if(std::begin(m_wzOut), std::end(m_wzOut),
                                                      [](xmultilang_unit c) { return c != kSentinel; }));
    }
    void writeLabels(const std::string& body) { m_dir.write("Initial.xml", xmltest::labelDocument(body)); }

    xmltest::CScratchDir m_dir;
    XMultiLangInitialXmlFn m_pfn = nullptr;
    // The 20 units past the capacity catch an overrun inside the array, where touched() counts it.
    xmultilang_unit m_wzOut[XMULTILANG_TEXT_CAPACITY + 20];
};

TEST_F(EntryPoint, HitCopiesTextAndReturnsTrue) {
    writeLabels(R"(<Lang IO_Type="1">OK</Lang>)");
    xmltest::CDebugCapture capture;
    EXPECT_TRUE(m_pfn(m_wzOut, 0, 1));
    EXPECT_EQ(out(), u"OK");
    EXPECT_EQ(touched(), 3u);
    EXPECT_EQ(capture.text(), "");
}

TEST_F(EntryPoint, UnknownIdGivesEmptyTextFalseAndOneLine) {
    writeLabels(R"(<Lang IO_Type="1">OK</Lang>)");
    xmltest::CDebugCapture capture;
    EXPECT_FALSE(m_pfn(m_wzOut, 0, 42));
    EXPECT_EQ(m_wzOut[0], 0);
    EXPECT_EQ(touched(), 1u);
    EXPECT_EQ(capture.text(), "CXMultiLang::getText - ID:42 not found.\n");
}

TEST_F(EntryPoint, EmptyTextGivesFalseWithoutLine) {
    writeLabels(R"(<Lang IO_Type="1"></Lang>)");
    xmltest::CDebugCapture capture;
    // The result is the same as for an unknown ID. Only the missing debug line tells a stored
    // empty text from an absent one.
    EXPECT_FALSE(m_pfn(m_wzOut, 0, 1));
    EXPECT_EQ(m_wzOut[0], 0);
    EXPECT_EQ(touched(), 1u);
    EXPECT_EQ(capture.text(), "");
}

TEST_F(EntryPoint, ReservedArgumentIsNotRead) {
    writeLabels(R"(<Lang IO_Type="1">OK</Lang>)");
    for (int32_t nReserved : {0, -1, XMULTILANG_TEXT_CAPACITY, INT_MIN}) {
        // Without this, the text of the previous pass could satisfy the check.
        reset();
        EXPECT_TRUE(m_pfn(m_wzOut, nReserved, 1));
        EXPECT_EQ(out(), u"OK");
    }
}

TEST_F(EntryPoint, LongTextsAreCutTo99UnitsWithoutSplittingPairs) {
    // 99 units fit exactly and 100 is the first length cut. U+1F600 takes two units: after 97
    // letters it ends at unit 99 and stays, after 98 it would end at 100. Cutting there would
    // leave half a pair, so the whole character goes and 98 units remain.
    struct {
        std::string m_text;
        std::u16string m_expected;
    } const cases[] = {
        {std::string(99, 'a'), std::u16string(99, u'a')},
        {std::string(100, 'a'), std::u16string(99, u'a')},
        {std::string(259, 'a'), std::u16string(99, u'a')},
        {std::string(97, 'a') + "&#x1F600;", std::u16string(97, u'a') + u"\U0001F600"},
        {std::string(98, 'a') + "&#x1F600;", std::u16string(98, u'a')},
    };
    for (const auto& c : cases) {
        writeLabels("<Lang id=\"3\">" + c.m_text + "</Lang>");
        reset();
        EXPECT_TRUE(m_pfn(m_wzOut, 0, 3));
        EXPECT_EQ(out(), c.m_expected);
        EXPECT_EQ(touched(), c.m_expected.size() + 1);
    }
}

TEST_F(EntryPoint, NullBufferReadsAndWritesNothing) {
    writeLabels(R"(<Lang IO_Type="1">OK</Lang>)");
    xmltest::CDebugCapture capture;
    EXPECT_FALSE(m_pfn(nullptr, 0, 1));
    // ID 2 is not in the file, yet no "not found" line may appear: with a null buffer the lookup
    // is not even reported.
    EXPECT_FALSE(m_pfn(nullptr, 0, 2));
    EXPECT_EQ(capture.text(), "");
}

TEST_F(EntryPoint, MissingFileMissesAfterTheReport) {
    xmltest::CDebugCapture capture;
    EXPECT_FALSE(m_pfn(m_wzOut, 0, 1));
    EXPECT_EQ(m_wzOut[0], 0);
    const std::string debug = capture.text();
    // rfind with position 0 can only match at the start, so this is a "begins with" check. The
    // line number that follows is left open.
    EXPECT_EQ(debug.rfind("Assertion failed: node, file xmultilang.cpp, line ", 0), 0u) << debug;
    // The leading line break proves that the miss comes after the complete report, not before it.
    EXPECT_NE(debug.find("\nCXMultiLang::getText - ID:1 not found.\n"), std::string::npos) << debug;
}

TEST_F(EntryPoint, EditBetweenCallsIsSeen) {
    writeLabels(R"(<Lang id="1">before</Lang>)");
    EXPECT_TRUE(m_pfn(m_wzOut, 0, 1));
    EXPECT_EQ(out(), u"before");
    // Same ID and same path with new content: a table kept from the first call would still give
    // "before".
    writeLabels(R"(<Lang id="1">after</Lang>)");
    EXPECT_TRUE(m_pfn(m_wzOut, 0, 1));
    EXPECT_EQ(out(), u"after");
}

TEST_F(EntryPoint, FileIsReadFromCurrentDirectoryOfTheCall) {
    m_dir.write("en/Initial.xml", xmltest::labelDocument(R"(<Lang id="1">Port</Lang>)"));
    m_dir.write("de/Initial.xml", xmltest::labelDocument(R"(<Lang id="1">Anschluss</Lang>)"));
    fs::current_path(m_dir.path() / "en");
    EXPECT_TRUE(m_pfn(m_wzOut, 0, 1));
    EXPECT_EQ(out(), u"Port");
    fs::current_path(m_dir.path() / "de");
    EXPECT_TRUE(m_pfn(m_wzOut, 0, 1));
    EXPECT_EQ(out(), u"Anschluss");
}

// A directory whose absolute path is nLength units, made current.
fs::path enterDirectoryOfLength(const fs::path& base, std::size_t nLength) {
    // Lengths are in UTF-16 units. Each step adds a separator and a name of at most 100 units,
    // well below what file systems commonly allow for one name. From a base of 50 towards 247: 196
    // are left, so 100 are added, giving 151, then 95, giving 247. A base that is already longer
    // is returned as it is, which the callers' ASSERT_EQ catches.
    fs::path dir = base;
    while (dir.u16string().size() < nLength) {
        const std::size_t nLeft = nLength - dir.u16string().size() - 1;
        dir /= std::string(std::min<std::size_t>(nLeft, 100), 'd');
    }
    fs::create_directories(dir);
    fs::current_path(dir);
    return dir;
}

TEST_F(EntryPoint, DirectoryOf247UnitsFillsThePathExactly) {
    const fs::path dir = enterDirectoryOfLength(m_dir.path(), xmultilang::kMaxDirectoryLength);
    // 247 units, a separator, the 11 of "Initial.xml" and a terminator make 260.
    ASSERT_EQ(dir.u16string().size(), 247u);
    std::ofstream(dir / "Initial.xml") << xmltest::labelDocument(R"(<Lang id="1">deep</Lang>)");
    EXPECT_TRUE(m_pfn(m_wzOut, 0, 1));
    EXPECT_EQ(out(), u"deep");
}

TEST_F(EntryPoint, LongerDirectoryReadsNoFile) {
    const fs::path dir = enterDirectoryOfLength(m_dir.path(), xmultilang::kMaxDirectoryLength + 1);
    ASSERT_EQ(dir.u16string().size(), 248u);
    // The file does exist, so the miss below comes from the length of the path and not from an
    // absent file.
    std::ofstream(dir / "Initial.xml") << xmltest::labelDocument(R"(<Lang id="1">deep</Lang>)");
    xmltest::CDebugCapture capture;
    EXPECT_FALSE(m_pfn(m_wzOut, 0, 1));
    EXPECT_EQ(m_wzOut[0], 0);
    EXPECT_EQ(touched(), 1u);
    EXPECT_NE(capture.text().find("ID:1 not found."), std::string::npos);
}

TEST(LabelFilePath, SeparatorIsAppendedEvenAfterARoot) {
    const fs::path previous = fs::current_path();
    // A root path already ends in a separator, so on Linux the expected result is "//Initial.xml".
    fs::current_path(fs::current_path().root_path());
    char16_t buffer[xmultilang::kPathCapacity];
    xmultilang::labelFilePath(buffer);
    // The current directory belongs to the whole process, so it is put back before anything is
    // checked.
    fs::current_path(previous);
    const std::u16string root = previous.root_path().u16string();
    EXPECT_EQ(std::u16string(buffer), root + char16_t(xmultilang::platform::kPathSeparator) + u"Initial.xml");
}

}  // namespace
