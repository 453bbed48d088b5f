// labeltool pseudo: a pseudo-translated text stays within what the host
// shows, and a pseudo-translated file loads cleanly with every label.
#include "check/label_check.hpp"
#include "labeltool_run.h"
#include "test_support.h"
#include "text/pseudo_text.hpp"
#include "text/unicode.hpp"
#include "workflow.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace {

using xmltest::repeat;
using xmltest::CRun;
using xmltest::runTool;
using wftest::kSmile;
using wftest::loaded;
using wftest::kExchangeBase;

// ---- pseudo -----------------------------------------------------------------------------

struct PseudoCase {
    // Becomes part of the test's name, so it has to be unique in the table and made of letters,
    // digits or underscores, as GoogleTest requires.
    const char* m_szName;
    std::string m_text;
    // A percentage of the text's length: 130 asks for 1.3 times as long.
    unsigned m_nRatio;
    std::string m_expected;
};

// Two bytes in UTF-8 but one UTF-16 unit. It has to stand above kPseudoCases, whose initializer
// uses it: objects of one source file are initialized in the order they are defined.
const std::string kA = "\xC3\xA0";   // à
const PseudoCase kPseudoCases[] = {
    {"Short", "Open", 130, "[\xC3\x93\xC3\xBE\xC3\xA9\xC3\xB1]"},
    {"Grows", "Open drawer", 130, "[\xC3\x93\xC3\xBE\xC3\xA9\xC3\xB1 \xC4\x91\xC5\x95\xC3\xA0\xC5\xB5\xC3\xA9\xC5\x95~~]"},
    {"KeepsPlaceholders", "%d of {count}", 100, "[%d \xC3\xB3\xC6\x92 {count}]"},
    {"MarkupCharacters", "A & <b>", 130, "[\xC3\x80 & <\xC6\x80>~]"},
    {"AtTheLimit", repeat("a", 99), 130, "[" + repeat(kA, 97) + "]"},
    {"NeverSplitsAPair", repeat("a", 96) + kSmile + "a", 100, "[" + repeat(kA, 96) + "~]"},
    {"Astral", kSmile, 300, "[" + kSmile + "~~]"},
    {"PrintfKeptAtTheLimit", repeat("a", 97) + "%d", 100, "[" + repeat(kA, 95) + "%d]"},
    {"FormatItemKeptAtTheLimit", repeat("a", 96) + "{0}", 130, "[" + repeat(kA, 94) + "{0}]"},
    {"PlaceholdersAmidLettersKept", "%5.2f " + repeat("a", 90) + " {0:N2} b", 130,
     "[%5.2f " + repeat(kA, 85) + "{0:N2}]"},
    {"BracesAndPercentSigns", "{{a}} 5%% %", 100, "[{{" + kA + "}} 5%% %]"},
    // Every family's placeholders as written: names, flags, '*', alignment.
    {"EveryFamilyKept", "%(name)s %-*.*f %2$s {0,-5:N2} {user!r}", 100, "[%(name)s %-*.*f %2$s {0,-5:N2} {user!r}]"},
    {"PercentSignBeforeALetter", "100%%done", 100, "[100%%\xC4\x91\xC3\xB3\xC3\xB1\xC3\xA9]"},
    {"Empty", "", 200, ""},
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// PseudoCase; without it a failure would print the parameter as raw bytes.
void PrintTo(const PseudoCase& c, std::ostream* os) { *os << c.m_szName; }

class Pseudo : public ::testing::TestWithParam<PseudoCase> {};

TEST_P(Pseudo, TextStaysWithinTheHostsLimit) {
    const std::u16string text = labeltool::pseudoText(labeltool::utf16Text(GetParam().m_text), GetParam().m_nRatio);
    EXPECT_EQ(xmltest::utf8(text), GetParam().m_expected);
    // size() counts UTF-16 units, not the bytes of the UTF-8 text compared above. This also
    // catches a row whose expected text is itself too long.
    EXPECT_LE(text.size(), 99u);
}

INSTANTIATE_TEST_SUITE_P(Labeltool, Pseudo, ::testing::ValuesIn(kPseudoCases),
                         [](const auto& info) { return std::string(info.param.m_szName); });

TEST(PseudoFile, LoadsCleanlyWithEveryLabel) {
    xmltest::CScratchDir dir;
    dir.write("en.xml", kExchangeBase);
    const CRun pseudo = runTool({"pseudo", "en.xml", "-o", "qps.xml", "--ratio=1.5"});
    // ASSERT, since everything below reads the file this run writes.
    ASSERT_EQ(pseudo.m_nCode, 0) << pseudo.m_err;
    const std::map<int, std::u16string> base = loaded(dir, "en.xml");
    const std::map<int, std::u16string> texts = loaded(dir, "qps.xml");
    // With equal sizes, and base.at() throwing for an ID the base lacks, the loop below proves
    // that both files hold the same IDs.
    ASSERT_EQ(texts.size(), base.size());
    for (const auto& [nID, text] : texts) {
        // 150 is the percentage that --ratio=1.5 stands for.
        EXPECT_EQ(text, labeltool::pseudoText(base.at(nID), 150)) << nID;
        EXPECT_LE(text.size(), 99u);
    }
    const labeltool::CCheckResult check = labeltool::checkLabelFile("qps.xml");
    // The message is evaluated only when the expectation fails, that is when there is a finding,
    // so front() is never called on an empty list.
    EXPECT_TRUE(check.m_findings.empty()) << check.m_findings.front().m_message;
    // The loaded texts cannot show this: the comment between labels has to come through with its
    // indentation and its CRLF line end.
    EXPECT_NE(xmltest::readFile(dir.path() / "qps.xml").find("  <!-- between -->\r\n"), std::string::npos);
}

}  // namespace
