// labeltool's measure of label texts in a font: check --font reports the
// texts that do not fit (budgets from x-width or a width file, growth over the
// base, the widest base text, missing glyphs) at their lines, as warnings in
// every format; merge carries the budgets; preview draws each label at its
// budget and marks what check reports.
#include "label_file.hpp"
#include "labeltool_run.h"
#include "test_support.h"
#include "text_measure.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

using xmltest::CRun;
using xmltest::runTool;

// A macro set by the build is joined to the path at compile time. The tool and widthOf() both open
// this file, so the expected pixel widths follow the font found there instead of being fixed
// numbers.
const std::string kFont = LABELTOOL_FONTS_DIR "/dejavu/DejaVuSans.ttf";

std::string labels(const std::vector<std::string>& lines) {
    std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<SingleLang>\n";
    for (const std::string& line : lines) out += line + "\n";
    return out + "</SingleLang>\n";
}

// Line 3 on: a budget on label 1, none on 2 and 3; label 3 is the widest.
const std::string kBase = labels({
    "<Lang IO_Type=\"1\" x-width=\"60\">Save</Lang>",
    "<Lang IO_Type=\"2\">OK</Lang>",
    "<Lang IO_Type=\"3\">Cancel the order</Lang>",
    "<Lang IO_Type=\"4\">Total</Lang>",
});
// Each label breaks one rule: ID 1 its budget of 60, ID 2 the growth limit, ID 3 the widest base
// text, and ID 4 needs U+4E2D, the character its three bytes encode.
const std::string kTranslation = labels({
    "<Lang IO_Type=\"1\">Speichern und schliessen</Lang>",
    "<Lang IO_Type=\"2\">Okay okay</Lang>",
    "<Lang IO_Type=\"3\">Die Bestellung stornieren, bitte jetzt</Lang>",
    "<Lang IO_Type=\"4\">\xE4\xB8\xAD</Lang>",
});

// Measures with labeltool's own CTextMeasure, so the tests hold the report to the measure and not
// to known widths. The 16.0 must stay equal to the --pixels 16 that check() passes.
int widthOf(const std::string& text) {
    labeltool::CTextMeasure measure;
    std::string error;
    // EXPECT, not ASSERT, because ASSERT needs a function that returns void. A font that does not
    // open is reported as a failure and the measuring still goes on.
    EXPECT_TRUE(measure.open(kFont, 16.0, &error)) << error;
    return measure.measureUtf8(text).m_nPixels;
}

// Google Test builds a new fixture for each test, so each one has its own directory and its own
// copies of the base and the translation, and the merge test can rewrite files without touching
// another test's.
class CFitTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A fatal failure in SetUp keeps the test body from running, so a machine without the font
        // gives this one message instead of a row of wrong widths.
        ASSERT_TRUE(std::filesystem::exists(kFont)) << kFont << " is missing: install Debian's package fonts-dejavu-core";
        m_base = m_dir.write("base.xml", kBase).string();
        m_translation = m_dir.write("de.xml", kTranslation).string();
    }
    // Font and size come first and the caller's options and files after them. Every width in the
    // expected messages assumes this size.
    CRun check(std::vector<std::string> extra) {
        std::vector<std::string> args = {"check", "--font", kFont, "--pixels", "16"};
        args.insert(args.end(), extra.begin(), extra.end());
        return runTool(args);
    }
    xmltest::CScratchDir m_dir;
    std::string m_base;
    std::string m_translation;
};

// Each rule at its line, with the measure's own figures.
TEST_F(CFitTest, CheckReportsEachTextThatDoesNotFitAtItsLine) {
    const int n1 = widthOf("Speichern und schliessen");
    const int n2 = widthOf("Okay okay");
    const int nOk = widthOf("OK");
    const int n3 = widthOf("Die Bestellung stornieren, bitte jetzt");
    const int nWidest = widthOf("Cancel the order");
    // std::to_string would print six decimals, while the message has two, hence snprintf with
    // %.2f. The cast keeps the ratio from being cut to a whole number by integer division.
    char szGrowth[128];
    std::snprintf(szGrowth, sizeof szGrowth, "%.2f times its base text's %d px (at most 1.50)",
                  static_cast<double>(n2) / nOk, nOk);
    const CRun run = check({"--base", m_base, m_translation});
    // Four findings and still exit code 0: warnings alone do not fail a check without --werror.
    EXPECT_EQ(run.m_nCode, 0) << run.m_err;
    const std::string expected =
        m_translation + ":3: warning: the text of label ID 1 is " + std::to_string(n1) + " px wide, " +
        std::to_string(n1 - 60) + " px wider than its budget of 60 px\n" +
        m_translation + ":4: warning: the text of label ID 2 is " + std::to_string(n2) + " px wide, " + szGrowth + "\n" +
        m_translation + ":5: warning: the text of label ID 3 is " + std::to_string(n3) + " px wide, " +
        std::to_string(n3 - nWidest) + " px wider than the widest base text (" + std::to_string(nWidest) + " px)\n" +
        m_translation + ":6: warning: the text of label ID 4 needs U+4E2D \xE4\xB8\xAD, which the font has no glyph for\n" +
        m_translation + ": 4 labels, 0 errors, 4 warnings\n";
    // The whole output is compared, so a second finding on a label would fail as well. ID 2 has no
    // budget in the base and so is judged by growth, while ID 1 is judged by its budget alone.
    EXPECT_EQ(run.m_out, expected);
}

// Checked as a base of its own, a file has only its budgets and glyphs; a
// width file's budget comes before the base's x-width.
TEST_F(CFitTest, BudgetsComeFromTheWidthFileThenTheBase) {
    const CRun alone = check({m_translation});
    EXPECT_NE(alone.m_out.find(":6: warning: the text of label ID 4 needs U+4E2D"), std::string::npos) << alone.m_out;
    EXPECT_NE(alone.m_out.find("4 labels, 0 errors, 1 warning"), std::string::npos) << alone.m_out;

    // A # starts a comment on a line of its own or after an entry, and a space or a tab may
    // separate the ID from the width.
    const std::string widths = m_dir.write("widths.txt", "# the drawer\n1 500\n2\t10  # the OK key\n").string();
    const CRun run = check({"--base", m_base, "--widths", widths, m_translation});
    EXPECT_EQ(run.m_out.find(":3: warning"), std::string::npos) << run.m_out;
    // ID 2 now has a budget of 10 px, so it is reported against that and no longer for its growth
    // over the base text.
    EXPECT_NE(run.m_out.find(":4: warning: the text of label ID 2 is " + std::to_string(widthOf("Okay okay")) +
                             " px wide, " + std::to_string(widthOf("Okay okay") - 10) +
                             " px wider than its budget of 10 px"),
              std::string::npos)
        << run.m_out;
}

TEST_F(CFitTest, JsonAndSarifCarryTheRuleNames) {
    const CRun json = check({"--base", m_base, "--format", "json", m_translation});
    const CRun sarif = check({"--base", m_base, "--format", "sarif", m_translation});
    // The four names belong to IDs 1 to 4 of the translation in this order. JSON writes the name
    // under "rule", SARIF under "ruleId".
    for (const char* szRule : {"text-too-wide", "grew-too-much", "wider-than-any-base", "missing-glyph"}) {
        EXPECT_NE(json.m_out.find(std::string("\"rule\": \"") + szRule + "\""), std::string::npos) << szRule;
        EXPECT_NE(sarif.m_out.find(std::string("\"ruleId\": \"") + szRule + "\""), std::string::npos) << szRule;
    }
    EXPECT_NE(json.m_out.find("\"hostText\": \"Okay okay\""), std::string::npos) << json.m_out;
    EXPECT_NE(sarif.m_out.find("\"level\": \"warning\""), std::string::npos);
}

// One command line with its expected outcome. The arguments are placeholders because the real
// paths exist only once the fixture has run SetUp.
struct CExitCase {
    const char* m_szName;
    std::vector<std::string> m_args;   // FONT, BASE, TRANSLATION, WIDTHS stand for the fixture's paths
    int m_nCode;
    const char* m_szErr;               // the start of standard error; null: empty
};

// The codes are 0 for a pass, warnings included, 1 for warnings under --werror, 2 for a command
// line that is refused, and 3 for a font or width file that cannot be used.
const CExitCase kExitCases[] = {
    {"WarningsPass", {"check", "--font", "FONT", "--base", "BASE", "TRANSLATION"}, 0, nullptr},
    {"WerrorFails", {"check", "--werror", "--font", "FONT", "--base", "BASE", "TRANSLATION"}, 1, nullptr},
    {"FitsUnderWerror", {"check", "--werror", "--font", "FONT", "BASE"}, 0, nullptr},
    {"NoFont", {"check", "--font", "/no/such/font.ttf", "BASE"}, 3, "labeltool: --font: /no/such/font.ttf: "},
    {"NotAFont", {"check", "--font", "BASE", "BASE"}, 3, "labeltool: --font: "},
    {"WidthFileError", {"check", "--font", "FONT", "--widths", "WIDTHS", "BASE"}, 3, "WIDTHS:3: error: "},
    {"NoWidthFile", {"check", "--font", "FONT", "--widths", "/no/such/widths", "BASE"}, 3,
     "labeltool: --widths: /no/such/widths: cannot be read: "},
    {"BaseWithoutFont", {"check", "--base", "BASE", "TRANSLATION"}, 2, "labeltool: --base and --widths are for --font"},
    {"SizeTwice", {"check", "--font", "FONT", "--size", "9", "--pixels", "12", "BASE"}, 2, nullptr},
};

// CFitTest already derives from testing::Test, so the parameter comes in through
// WithParamInterface. TestWithParam would bring a second Test base.
class CFitExitTest : public CFitTest, public ::testing::WithParamInterface<CExitCase> {};

TEST_P(CFitExitTest, ExitCodeAndMessage) {
    const std::string widths = m_dir.write("widths.txt", "1 100\n2 90\n3 wide\n").string();
    std::vector<std::string> args = GetParam().m_args;
    for (std::string& arg : args) {
        // Only an argument that equals the placeholder as a whole is replaced, so options and
        // literal paths pass through unchanged.
        if (arg == "FONT") arg = kFont;
        if (arg == "BASE") arg = m_base;
        if (arg == "TRANSLATION") arg = m_translation;
        if (arg == "WIDTHS") arg = widths;
    }
    const CRun run = runTool(args);
    EXPECT_EQ(run.m_nCode, GetParam().m_nCode) << run.m_out << run.m_err;
    std::string start = GetParam().m_szErr != nullptr ? GetParam().m_szErr : "";
    // The expected start can open with the placeholder too. The 6 is the length of "WIDTHS", so
    // "WIDTHS:3: error: " becomes the real path followed by ":3: error: ".
    if (start.rfind("WIDTHS", 0) == 0) start = widths + start.substr(6);
    // With no expected text, standard error must be empty unless the code is 2. For SizeTwice the
    // start is empty and so is the compared part, which leaves the exit code as the check on that
    // row.
    if (GetParam().m_szErr == nullptr && GetParam().m_nCode != 2) {
        EXPECT_EQ(run.m_err, "");
    } else {
        EXPECT_EQ(run.m_err.substr(0, start.size()), start) << run.m_err;
    }
    // When the font or the width file is refused, nothing may reach standard output, not even a
    // partial report.
    if (GetParam().m_nCode == 3) EXPECT_EQ(run.m_out, "");
}

// The names become parts of the test names, so each must be unique and hold only letters and
// digits.
INSTANTIATE_TEST_SUITE_P(Fit, CFitExitTest, ::testing::ValuesIn(kExitCases),
                         [](const auto& info) { return std::string(info.param.m_szName); });

// merge gives the translation the base's budgets, for labels it has and new
// ones; the library reads the same texts.
TEST_F(CFitTest, MergeCarriesTheBudgets) {
    const std::string base = m_dir.write("base2.xml", labels({
        "<Lang IO_Type=\"1\" x-width=\"80\">Save</Lang>",
        "<Lang IO_Type=\"2\" x-width=\"40\">OK</Lang>",
        "<Lang IO_Type=\"5\" x-width=\"120\">Print</Lang>",
    })).string();
    const std::string translation = m_dir.write("de2.xml", labels({
        "<Lang IO_Type=\"1\" x-source=\"Save\" x-state=\"translated\" x-width=\"60\">Sichern</Lang>",
        "<Lang IO_Type=\"2\" x-source=\"OK\" x-state=\"translated\">OK</Lang>",
    })).string();
    // merge writes its result back into the translation file, which is read again below.
    const CRun run = runTool({"merge", base, translation});
    ASSERT_EQ(run.m_nCode, 0) << run.m_err;
    // Two are counted: ID 1 changes from 60 to 80 and ID 2 gains 40. ID 5 is a new label that
    // arrives with its 120 and is not in the count.
    EXPECT_NE(run.m_out.find("2 budgets taken from the base"), std::string::npos) << run.m_out;
    EXPECT_EQ(xmltest::readFile(translation), labels({
        "<Lang IO_Type=\"1\" x-source=\"Save\" x-state=\"translated\" x-width=\"80\">Sichern</Lang>",
        "<Lang IO_Type=\"2\" x-source=\"OK\" x-state=\"translated\" x-width=\"40\">OK</Lang>",
        "<Lang IO_Type=\"5\" x-source=\"Print\" x-state=\"new\" x-width=\"120\">Print</Lang>",
    }));
    // A second merge finds the budgets already equal to the base's, so its output does not mention
    // them at all.
    const CRun again = runTool({"merge", base, translation});
    EXPECT_EQ(again.m_out.find("budget"), std::string::npos) << again.m_out;
    // The library ignores x-width as it ignores the other records.
    const CRun checked = runTool({"check", "--werror", translation});
    // No --font is given here, so the texts are not measured, and --werror would turn a warning
    // about x-width into exit code 1.
    EXPECT_EQ(checked.m_nCode, 0) << checked.m_out;
}

}  // namespace
