// labeltool's measure of label texts in a font: check --font reports the
// texts that do not fit (budgets from x-width or a width file, growth over the
// base, the widest base text, missing glyphs) at their lines, as warnings in
// every format; merge carries the budgets; preview draws each label at its
// budget and marks what check reports.
#include "xml/well_formed.h"
#include "label_file/label_file.hpp"
#include "labeltool_run.h"
#include "test_support.h"
#include "measure/text_measure.hpp"
#include "utf8_text.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <tinyxml.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

using xmltest::CRun;
using xmltest::runTool;

// LABELTOOL_FONTS_DIR has to be a string literal, since the path is made by joining adjacent
// literals. The same path goes to the tool as --font and to CTextMeasure, so expected and reported
// widths come from one font.
const std::string kFont = LABELTOOL_FONTS_DIR "/dejavu/DejaVuSans.ttf";

// The header takes two lines, so lines[i] stands on line i + 3 of the file; the ":3:" to ":6:" in
// the expected findings rest on this. The lines go in unescaped, so a caller writes &amp; and &lt;
// itself, and one entry must hold one line for the count to stay right.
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
    "<Lang IO_Type=\"4\">Total due</Lang>",
});
// Each label here breaks a different rule when checked against kBase: 1 is wider than its 60 px, 2
// has grown to more than 1.5 times "OK", 3 is wider than the widest base text, 4 has a character
// without a glyph. Several tests count on exactly one finding per label, so a changed text can
// upset more than one of them.
const std::string kTranslation = labels({
    "<Lang IO_Type=\"1\">Speichern und schliessen</Lang>",
    "<Lang IO_Type=\"2\">Okay okay</Lang>",
    "<Lang IO_Type=\"3\">Die Bestellung stornieren, bitte jetzt</Lang>",
    "<Lang IO_Type=\"4\">\xE4\xB8\xAD</Lang>",
});

// Opens kFont at 16 px, as check --font reads it.
bool openFont(labeltool::CTextMeasure& measure, std::string* pError) {
    // The 16.0 has to agree with the "--pixels 16" that check() passes, or the expected figures
    // are for another size than the reported ones. CTextMeasure takes the font's bytes as a shared
    // string, with the path beside them.
    return measure.open(std::make_shared<const std::string>(xmltest::readFile(kFont)), kFont, 16.0, pError);
}

// Gives the width in whole pixels, the figure that the messages, the JSON and the page's
// attributes carry. The expected numbers are measured here and not written into the tests, so they
// follow the installed font.
int widthOf(const std::string& text) {
    labeltool::CTextMeasure measure;
    std::string error;
    // An EXPECT does not return, so a font that fails to open marks the test as failed and the
    // measuring goes on.
    EXPECT_TRUE(openFont(measure, &error)) << error;
    return measure.measureUtf8(text).m_nPixels;
}

// Each test gets a new fixture object, with its own scratch folder and its own copies of the base
// and the translation. A test can therefore rewrite a file, as merge does, without changing what
// another test reads.
class CFitTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The glyph and width expectations need this font, so its absence fails the test with the
        // package to install. A fatal failure in SetUp also keeps GoogleTest from running the test
        // body.
        ASSERT_TRUE(std::filesystem::exists(kFont)) << kFont << " is missing: install Debian's package fonts-dejavu-core";
        m_base = m_dir.write("base.xml", kBase).string();
        m_translation = m_dir.write("de.xml", kTranslation).string();
    }
    // Puts the font and the 16 px size before the caller's arguments. Tests that need another
    // font, the default size or no font at all call runTool directly.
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
    // The ratio is made from whole pixels and printed to two decimals, as the tool prints it. With
    // a base text of 20 px and a translation of 50 px it would read "2.50 times its base text's 20
    // px".
    char szGrowth[128];
    std::snprintf(szGrowth, sizeof szGrowth, "%.2f times its base text's %d px (at most 1.50)",
                  static_cast<double>(n2) / nOk, nOk);
    const CRun run = check({"--base", m_base, m_translation});
    // Warnings alone leave the exit code at 0; --werror is what turns them into a failure.
    EXPECT_EQ(run.m_nCode, 0) << run.m_err;
    const std::string expected =
        m_translation + ":3: warning: the text of label ID 1 is " + std::to_string(n1) + " px wide, " +
        std::to_string(n1 - 60) + " px wider than its budget of 60 px\n" +
        m_translation + ":4: warning: the text of label ID 2 is " + std::to_string(n2) + " px wide, " + szGrowth + "\n" +
        m_translation + ":5: warning: the text of label ID 3 is " + std::to_string(n3) + " px wide, " +
        std::to_string(n3 - nWidest) + " px wider than the widest base text (" + std::to_string(nWidest) + " px)\n" +
        m_translation + ":6: warning: the text of label ID 4 needs U+4E2D \xE4\xB8\xAD, which the font has no glyph for\n" +
        m_translation + ": 4 labels, 0 errors, 4 warnings\n";
    // The whole output is compared, so a second finding for a label would fail here. Label 1 is
    // also far past 1.5 times "Save", and label 3 past 1.5 times its own base text, yet each has
    // one line: a budget comes before the other width rules, and the widest base text before
    // growth.
    EXPECT_EQ(run.m_out, expected);
}

// Checked as a base of its own, a file has only its budgets and glyphs; a
// width file's budget comes before the base's x-width.
TEST_F(CFitTest, BudgetsComeFromTheWidthFileThenTheBase) {
    // The 60 px budget of label 1 stands in the base file and kTranslation has no x-width, so
    // without --base no width rule applies and the missing glyph is left as the one warning.
    const CRun alone = check({m_translation});
    EXPECT_NE(alone.m_out.find(":6: warning: the text of label ID 4 needs U+4E2D"), std::string::npos) << alone.m_out;
    EXPECT_NE(alone.m_out.find("4 labels, 0 errors, 1 warning"), std::string::npos) << alone.m_out;

    // A line of the width file is an ID and a width, parted by a space or a tab, and # starts a
    // comment, on a line of its own or after the width. Both forms are in this text so that each
    // is parsed.
    const std::string widths = m_dir.write("widths.txt", "# the drawer\n1 500\n2\t10  # the OK key\n").string();
    const CRun run = check({"--base", m_base, "--widths", widths, m_translation});
    // Label 1 would be reported against the base's 60 px. The 500 px of the width file takes that
    // budget's place, and the text fits.
    EXPECT_EQ(run.m_out.find(":3: warning"), std::string::npos) << run.m_out;
    // Label 2 has no x-width in the base and was reported for growth before. With 10 px from the
    // width file it is held to that budget, and the message changes to the budget's.
    EXPECT_NE(run.m_out.find(":4: warning: the text of label ID 2 is " + std::to_string(widthOf("Okay okay")) +
                             " px wide, " + std::to_string(widthOf("Okay okay") - 10) +
                             " px wider than its budget of 10 px"),
              std::string::npos)
        << run.m_out;
}

TEST_F(CFitTest, JsonAndSarifCarryTheRuleNames) {
    const CRun json = check({"--base", m_base, "--format", "json", m_translation});
    const CRun sarif = check({"--base", m_base, "--format", "sarif", m_translation});
    // The same four names have to appear in both formats, under "rule" in JSON and "ruleId" in
    // SARIF. The search includes the space after the colon, so it also depends on how the output
    // is laid out.
    for (const char* szRule : {"text-too-wide", "grew-too-much", "wider-than-any-base", "missing-glyph"}) {
        EXPECT_NE(json.m_out.find(std::string("\"rule\": \"") + szRule + "\""), std::string::npos) << szRule;
        EXPECT_NE(sarif.m_out.find(std::string("\"ruleId\": \"") + szRule + "\""), std::string::npos) << szRule;
    }
    EXPECT_NE(json.m_out.find("\"hostText\": \"Okay okay\""), std::string::npos) << json.m_out;
    EXPECT_NE(sarif.m_out.find("\"level\": \"warning\""), std::string::npos);
}

// JSON and SARIF give each width finding's figures as numbers: the width,
// what it is held to, and what it must lose to fit.
TEST_F(CFitTest, JsonAndSarifCarryTheFiguresAsNumbers) {
    const int n1 = widthOf("Speichern und schliessen");
    const int n2 = widthOf("Okay okay");
    const int nOk = widthOf("OK");
    const int n3 = widthOf("Die Bestellung stornieren, bitte jetzt");
    const int nWidest = widthOf("Cancel the order");
    // The growth limit is cut down to whole pixels: a base text of 23 px allows 34.5, which
    // becomes 34, and a translation of 40 px then has an overflow of 6.
    const int nGrowthLimit = static_cast<int>(1.5 * nOk);
    using nlohmann::json;
    // The rule name can be the key because kTranslation breaks each rule once. The missing-glyph
    // entry has a width but no budget or overflow, since nothing about its width is at fault, and
    // its "missing" is an array even for one character.
    const std::map<std::string, json> expected = {
        {"text-too-wide", {{"width", n1}, {"budget", 60}, {"overflow", n1 - 60}}},
        {"grew-too-much",
         {{"width", n2}, {"budget", nGrowthLimit}, {"overflow", n2 - nGrowthLimit}, {"baseWidth", nOk}}},
        {"wider-than-any-base", {{"width", n3}, {"budget", nWidest}, {"overflow", n3 - nWidest}}},
        {"missing-glyph", {{"width", widthOf("\xE4\xB8\xAD")}, {"missing", {"U+4E2D"}}}},
    };
    // Reduces a finding to its figures, so that message, line and other keys stay out of the
    // comparison. "margin" is in the list although no expected entry has it: a margin reported
    // without --margin would make the objects differ.
    const auto figuresOf = [](const json& finding) {
        json out = json::object();
        for (const char* szKey : {"width", "budget", "overflow", "margin", "baseWidth", "missing"}) {
            if (finding.contains(szKey)) out[szKey] = finding[szKey];
        }
        return out;
    };
    const json report = json::parse(check({"--base", m_base, "--format", "json", m_translation}).m_out);
    const json& findings = report["files"][0]["findings"];
    // The count is checked before the loop, because a finding that is absent would otherwise go
    // unnoticed. A rule that is not in the map makes at() throw, which GoogleTest reports as a
    // failure.
    ASSERT_EQ(findings.size(), expected.size());
    for (const json& finding : findings) {
        EXPECT_EQ(figuresOf(finding), expected.at(finding["rule"].get<std::string>())) << finding.dump();
    }
    // SARIF holds the same figures one level down, in each result's "properties".
    const json sarif = json::parse(check({"--base", m_base, "--format", "sarif", m_translation}).m_out);
    const json& results = sarif["runs"][0]["results"];
    ASSERT_EQ(results.size(), expected.size());
    for (const json& result : results) {
        EXPECT_EQ(figuresOf(result["properties"]), expected.at(result["ruleId"].get<std::string>())) << result.dump();
    }
}

// --margin keeps pixels free of each budget: a text as wide as its budget
// less the margin fits, a pixel more does not; the JSON says the margin.
TEST_F(CFitTest, TheMarginIsKeptFreeOfTheBudget) {
    // The budget is made from the measured width W as W + 3. A margin of 3 leaves W, and the text
    // just fits; a margin of 4 leaves W - 1, and it is 1 px too wide.
    const int nWidth = widthOf("Speichern");
    const std::string file = m_dir.write("margin.xml", labels({
        "<Lang IO_Type=\"1\" x-width=\"" + std::to_string(nWidth + 3) + "\">Speichern</Lang>",
    })).string();
    for (const auto& [margin, bFits] : std::vector<std::pair<std::string, bool>>{{"0", true}, {"3", true}, {"4", false}}) {
        SCOPED_TRACE(margin);
        const CRun run = check({"--margin", margin, "--werror", file});
        // With --werror the exit code alone tells whether the text fits, so the two fitting
        // margins need no look at the output.
        EXPECT_EQ(run.m_nCode, bFits ? 0 : 1) << run.m_out;
        if (!bFits) {
            EXPECT_NE(run.m_out.find(":3: warning: the text of label ID 1 is " + std::to_string(nWidth) +
                                     " px wide, 1 px wider than its budget of " + std::to_string(nWidth + 3) +
                                     " px less a margin of 4 px\n"),
                      std::string::npos)
                << run.m_out;
        }
    }
    // The budget is reported in full, with the margin beside it and not taken off it. The overflow
    // does count it: W - (W + 3 - 4) = 1.
    const nlohmann::json json = nlohmann::json::parse(check({"--margin", "4", "--format", "json", file}).m_out);
    const nlohmann::json& finding = json["files"][0]["findings"][0];
    EXPECT_EQ(finding["overflow"], 1);
    EXPECT_EQ(finding["margin"], 4);
    EXPECT_EQ(finding["budget"], nWidth + 3);
    // A negative margin is refused as a wrong command line, with exit code 2, before any verdict
    // on the text.
    EXPECT_EQ(check({"--margin", "-1", file}).m_nCode, 2);
}

// Without --base, a translation grows against the base text each label
// records (x-source); a label without one, or the base itself, does not.
TEST_F(CFitTest, WithoutTheBaseGrowthIsMeasuredAgainstTheRecordedBaseText) {
    // Label 1 has grown far past its recorded "OK", label 2 is shorter than its recorded text, and
    // label 3 has no x-source to be measured against. One warning is expected, from label 1.
    const std::string file = m_dir.write("recorded-de.xml", labels({
        "<Lang IO_Type=\"1\" x-source=\"OK\" x-state=\"translated\">Okay okay</Lang>",
        "<Lang IO_Type=\"2\" x-source=\"Cancel the order\" x-state=\"translated\">Abbrechen</Lang>",
        "<Lang IO_Type=\"3\" x-state=\"translated\">Okay okay okay okay</Lang>",
    })).string();
    const int n1 = widthOf("Okay okay");
    const int nOk = widthOf("OK");
    char szGrowth[128];
    std::snprintf(szGrowth, sizeof szGrowth, "%.2f times its base text's %d px (at most 1.50)",
                  static_cast<double>(n1) / nOk, nOk);
    const CRun run = check({file});
    // The full comparison also shows that labels 2 and 3 add nothing to the output.
    EXPECT_EQ(run.m_out, file + ":3: warning: the text of label ID 1 is " + std::to_string(n1) + " px wide, " +
                             szGrowth + "\n" + file + ": 3 labels, 0 errors, 1 warning\n");
    // --base is the base as it is now, and comes first.
    const std::string base = m_dir.write("now.xml", labels({
        "<Lang IO_Type=\"1\">OK, save and close the drawer</Lang>",
        "<Lang IO_Type=\"2\">Cancel the order</Lang>",
        "<Lang IO_Type=\"3\">Okay okay okay okay okay</Lang>",
    })).string();
    // Label 1 still records "OK" but is now held to the longer text in the base file, which it is
    // narrower than. If the recorded text were used, its growth warning would come back.
    const CRun withBase = check({"--base", base, file});
    EXPECT_NE(withBase.m_out.find(": 3 labels, 0 errors, 0 warnings"), std::string::npos) << withBase.m_out;
}

// A malformed x-width is an error at its line, with or without the font;
// --werror or not, the check fails.
TEST_F(CFitTest, AMalformedWidthIsAnErrorAtItsLine) {
    // Label 1 has a valid budget that its text fits, so what is reported comes from label 2 alone.
    const std::string file = m_dir.write("bad-width.xml", labels({
        "<Lang IO_Type=\"1\" x-width=\"60\">Save</Lang>",
        "<Lang IO_Type=\"2\" x-width=\"20px\">Speichern und schliessen</Lang>",
    })).string();
    const std::string expected = file + ":4:19: error: value \"20px\" of 'x-width' is not a width (a whole number of "
                                        "pixels from 1 to 100000): the text of label ID 2 is measured against no budget\n";
    const CRun measured = check({file});
    EXPECT_EQ(measured.m_nCode, 1);
    // There is no warning beside the error. The text of label 2 is long, but with a budget that
    // cannot be read, and no base, it is held to no width.
    EXPECT_EQ(measured.m_out, expected + file + ": 2 labels, 1 error, 0 warnings\n");
    const CRun plain = runTool({"check", file});
    EXPECT_EQ(plain.m_nCode, 1);
    // Without --font the output is the same to the byte, so the attribute is validated even when
    // nothing is measured.
    EXPECT_EQ(plain.m_out, measured.m_out);
}

// One finding names all the characters a label lacks, each once, in the
// order of the text: a two-word Thai label in a font without Thai.
TEST_F(CFitTest, OneMissingGlyphFindingPerLabel) {
    // The label has 12 Thai characters, but U+0E19 comes in both words, so the finding counts 11.
    // The space between the words has a glyph and is not listed.
    const std::string thai = "\xE0\xB8\xA2\xE0\xB8\xB4\xE0\xB8\x99\xE0\xB8\x94\xE0\xB8\xB5 "
                             "\xE0\xB8\x95\xE0\xB9\x89\xE0\xB8\xAD\xE0\xB8\x99\xE0\xB8\xA3\xE0\xB8\xB1\xE0\xB8\x9A";
    const std::string file = m_dir.write("thai.xml", labels({"<Lang IO_Type=\"1\">" + thai + "</Lang>"})).string();
    const CRun run = check({"--format", "json", file});
    // First and last match at the same place mean that the rule is not there twice. The two would
    // also be equal if it were not there at all, which the message check that follows rules out.
    EXPECT_EQ(run.m_out.find("\"rule\": \"missing-glyph\""), run.m_out.rfind("\"rule\": \"missing-glyph\""));
    // Vowel signs and tone marks that combine with a letter are shown on a dotted circle (U+25CC),
    // so that the message has something to draw them on. The letters stand alone. The last two
    // names are joined by "and", the others by commas.
    EXPECT_NE(run.m_out.find("\"message\": \"the text of label ID 1 needs 11 characters the font has no glyph for: "
                             "U+0E22 \xE0\xB8\xA2, U+0E34 \xE2\x97\x8C\xE0\xB8\xB4, U+0E19 \xE0\xB8\x99, "
                             "U+0E14 \xE0\xB8\x94, U+0E35 \xE2\x97\x8C\xE0\xB8\xB5, U+0E15 \xE0\xB8\x95, "
                             "U+0E49 \xE2\x97\x8C\xE0\xB9\x89, U+0E2D \xE0\xB8\xAD, U+0E23 \xE0\xB8\xA3, "
                             "U+0E31 \xE2\x97\x8C\xE0\xB8\xB1 and U+0E1A \xE0\xB8\x9A\""),
              std::string::npos)
        << run.m_out;
    EXPECT_NE(run.m_out.find("\"warnings\": 1"), std::string::npos) << run.m_out;
}

struct CExitCase {
    // Also the name of the test in the suite, so it has to be unique in the table and made of
    // letters, digits or underscores.
    const char* m_szName;
    std::vector<std::string> m_args;   // FONT, BASE, TRANSLATION, WIDTHS, DIR stand for the fixture's paths
    // In this table 0 is a check that passes, 1 findings under --werror, 2 a command line that is
    // refused, and 3 a font, size or width file that cannot be used.
    int m_nCode;
    const char* m_szErr;               // the start of standard error; null: empty
};

// The table is built before any fixture exists, so it cannot hold scratch paths; the words in
// capitals are replaced when a case runs. SizeBeforeAnAbsentFont fixes an order: both the size and
// the font are bad, and the size is what gets reported. The standard input cases cover pairs of
// inputs because it can be read once.
const CExitCase kExitCases[] = {
    {"WarningsPass", {"check", "--font", "FONT", "--base", "BASE", "TRANSLATION"}, 0, nullptr},
    {"WerrorFails", {"check", "--werror", "--font", "FONT", "--base", "BASE", "TRANSLATION"}, 1, nullptr},
    {"FitsUnderWerror", {"check", "--werror", "--font", "FONT", "BASE"}, 0, nullptr},
    {"NoFont", {"check", "--font", "/no/such/font.ttf", "BASE"}, 3, "labeltool: --font: /no/such/font.ttf: "},
    {"NotAFont", {"check", "--font", "BASE", "BASE"}, 3, "labeltool: --font: "},
    {"FontIsAFolder", {"check", "--font", "DIR", "BASE"}, 3, "labeltool: --font: DIR: "},
    {"SizeBeforeAnAbsentFont", {"check", "--font", "/no/such/font.ttf", "--size", "9000", "BASE"}, 3,
     "labeltool: --font: the font size must be more than 0 and at most 1000 pixels\n"},
    {"FontAndFileBothStandardInput", {"check", "--font", "-", "BASE", "-"}, 2,
     "labeltool: standard input (-) can be only one of the files read"},
    {"FontAndWidthsBothStandardInput", {"check", "--font", "-", "--widths", "-", "BASE"}, 2,
     "labeltool: standard input (-) can be only one of the files read"},
    {"FontAndBaseBothStandardInput", {"check", "--font", "-", "--base", "-", "TRANSLATION"}, 2,
     "labeltool: standard input (-) can be only one of the files read"},
    {"PreviewFontAndTranslationBothStandardInput", {"preview", "BASE", "-", "--font", "-", "-o", "-"}, 2,
     "labeltool: standard input (-) can be only one of the files read"},
    {"PreviewFontAndWidthsBothStandardInput", {"preview", "BASE", "TRANSLATION", "--font", "-", "--widths", "-", "-o", "-"},
     2, "labeltool: standard input (-) can be only one of the files read"},
    {"WidthFileError", {"check", "--font", "FONT", "--widths", "WIDTHS", "BASE"}, 3, "WIDTHS:3: error: "},
    {"NoWidthFile", {"check", "--font", "FONT", "--widths", "/no/such/widths", "BASE"}, 3,
     "labeltool: --widths: /no/such/widths: cannot be read: "},
    {"BaseWithoutFont", {"check", "--base", "BASE", "TRANSLATION"}, 2, "labeltool: --base and --widths are for --font"},
    {"SizeTwice", {"check", "--font", "FONT", "--size", "9", "--pixels", "12", "BASE"}, 2, nullptr},
};

// GoogleTest finds this overload by the argument's type and prints the case's name in its
// messages, where it would otherwise print the bytes of the struct.
void PrintTo(const CExitCase& c, std::ostream* os) { *os << c.m_szName; }

// Takes SetUp and the scratch files from CFitTest and adds the parameter, so each case runs on
// files of its own.
class CFitExitTest : public CFitTest, public ::testing::WithParamInterface<CExitCase> {};

TEST_P(CFitExitTest, ExitCodeAndMessage) {
    const std::string widths = m_dir.write("widths.txt", "1 100\n2 90\n3 wide\n").string();
    std::vector<std::string> args = GetParam().m_args;
    // A placeholder counts only when it is the whole argument. One that stood inside a longer
    // argument would reach the tool as it is.
    for (std::string& arg : args) {
        if (arg == "FONT") arg = kFont;
        if (arg == "BASE") arg = m_base;
        if (arg == "TRANSLATION") arg = m_translation;
        if (arg == "WIDTHS") arg = widths;
        if (arg == "DIR") arg = m_dir.path().string();
    }
    const CRun run = runTool(args);
    EXPECT_EQ(run.m_nCode, GetParam().m_nCode) << run.m_out << run.m_err;
    std::string start = GetParam().m_szErr != nullptr ? GetParam().m_szErr : "";
    // The expected text gets the same paths as the arguments. "WIDTHS" is replaced at the start of
    // the message alone, and 6 is its length, so "WIDTHS:3: error: " becomes the path followed by
    // ":3: error: ".
    if (start.rfind("WIDTHS", 0) == 0) start = widths + start.substr(6);
    if (const std::size_t nAt = start.find("DIR"); nAt != std::string::npos) {
        start.replace(nAt, 3, m_dir.path().string());
    }
    // Null asks for an empty standard error, except with exit code 2. There the start is an empty
    // string, which any message begins with, so SizeTwice fixes the exit code and leaves the
    // wording open.
    if (GetParam().m_szErr == nullptr && GetParam().m_nCode != 2) {
        EXPECT_EQ(run.m_err, "");
    } else {
        // The message is compared up to the length of the expected start, because what follows can
        // be the system's own wording. A message that is shorter than the start fails as well.
        EXPECT_EQ(run.m_err.substr(0, start.size()), start) << run.m_err;
    }
    // When an input cannot be used nothing goes to standard output, so a program that reads it
    // gets no half report.
    if (GetParam().m_nCode == 3) EXPECT_EQ(run.m_out, "");
}

INSTANTIATE_TEST_SUITE_P(Fit, CFitExitTest, ::testing::ValuesIn(kExitCases),
                         [](const auto& info) { return std::string(info.param.m_szName); });

// The font is read as every file is: from standard input as "-", with the
// same findings as from its path; a font cut short, or with bytes spoilt,
// is refused or measured, and nothing crashes.
TEST_F(CFitTest, FontFromStandardInput) {
    const std::string font = xmltest::readFile(kFont);
    // The run by path is the reference. It is first checked to have the four warnings, so that the
    // equality below cannot hold between two outputs without findings.
    const CRun byPath = check({"--base", m_base, m_translation});
    ASSERT_EQ(byPath.m_nCode, 0) << byPath.m_err;
    ASSERT_NE(byPath.m_out.find(": 4 labels, 0 errors, 4 warnings\n"), std::string::npos) << byPath.m_out;
    const CRun byInput = runTool({"check", "--font", "-", "--pixels", "16", "--base", m_base, m_translation}, false, font);
    EXPECT_EQ(byInput.m_nCode, 0) << byInput.m_err;
    EXPECT_EQ(byInput.m_out, byPath.m_out);
    EXPECT_EQ(byInput.m_err, "");

    // No input is passed here, so the font read from "-" has no bytes. The message names it as
    // "-", where a path would stand.
    const CRun empty = runTool({"check", "--font", "-", m_base});
    EXPECT_EQ(empty.m_nCode, 3);
    EXPECT_EQ(empty.m_err, "labeltool: --font: -: the file is empty\n");
    EXPECT_EQ(empty.m_out, "");

    // Every 97th byte from byte 12 on is changed; XOR with a value other than zero changes each
    // byte it touches. The first 12 bytes, the header of a TrueType file, stay whole, so the
    // damage lies in the tables behind it.
    std::string spoilt = font;
    for (std::size_t i = 12; i < spoilt.size(); i += 97) spoilt[i] = static_cast<char>(spoilt[i] ^ 0x5A);
    // The cuts leave the header alone, a little more than the header, half the font, and the font
    // without its last byte.
    for (const std::string& bytes : {font.substr(0, 12), font.substr(0, 300), font.substr(0, font.size() / 2),
                                     font.substr(0, font.size() - 1), spoilt}) {
        const CRun run = runTool({"check", "--font", "-", "--base", m_base, m_translation}, false, bytes);
        // Damage may or may not touch what the labels need, so both measuring (0) and refusing (3)
        // are accepted. A crash would end with another code. A refusal still has to name --font
        // and "-".
        EXPECT_TRUE(run.m_nCode == 0 || run.m_nCode == 3) << bytes.size() << ": " << run.m_err;
        if (run.m_nCode == 3) EXPECT_EQ(run.m_err.rfind("labeltool: --font: -: ", 0), 0u) << run.m_err;
    }
}

// merge gives the translation the base's budgets, for labels it has and new
// ones; the library reads the same texts.
TEST_F(CFitTest, MergeCarriesTheBudgets) {
    const std::string base = m_dir.write("base2.xml", labels({
        "<Lang IO_Type=\"1\" x-width=\"80\">Save</Lang>",
        "<Lang IO_Type=\"2\" x-width=\"40\">OK</Lang>",
        "<Lang IO_Type=\"5\" x-width=\"120\">Print</Lang>",
    })).string();
    // The three labels of the base meet three states: label 1 has another budget (60 against 80),
    // label 2 has none, and label 5 is not in the translation yet.
    const std::string translation = m_dir.write("de2.xml", labels({
        "<Lang IO_Type=\"1\" x-source=\"Save\" x-state=\"translated\" x-width=\"60\">Sichern</Lang>",
        "<Lang IO_Type=\"2\" x-source=\"OK\" x-state=\"translated\">OK</Lang>",
    })).string();
    const CRun run = runTool({"merge", base, translation});
    ASSERT_EQ(run.m_nCode, 0) << run.m_err;
    // Labels 1 and 2 make the count of 2. Label 5 comes in as a new label with its budget and is
    // not counted among them.
    EXPECT_NE(run.m_out.find("2 budgets taken from the base"), std::string::npos) << run.m_out;
    // merge writes to the translation's own file. The comparison covers the whole of it: the
    // translated texts and their states are kept, and label 5 gets the base's text, with that text
    // as x-source and the state "new".
    EXPECT_EQ(xmltest::readFile(translation), labels({
        "<Lang IO_Type=\"1\" x-source=\"Save\" x-state=\"translated\" x-width=\"80\">Sichern</Lang>",
        "<Lang IO_Type=\"2\" x-source=\"OK\" x-state=\"translated\" x-width=\"40\">OK</Lang>",
        "<Lang IO_Type=\"5\" x-source=\"Print\" x-state=\"new\" x-width=\"120\">Print</Lang>",
    }));
    // A second merge finds each budget as the base has it, so its summary does not mention
    // budgets: merging twice changes no more than merging once.
    const CRun again = runTool({"merge", base, translation});
    EXPECT_EQ(again.m_out.find("budget"), std::string::npos) << again.m_out;
    // The library ignores x-width as it ignores the other records.
    const CRun checked = runTool({"check", "--werror", translation});
    EXPECT_EQ(checked.m_nCode, 0) << checked.m_out;
}

// ---- preview ----------------------------------------------------------------

// The base of the page: kBase's labels, and two whose texts are drawn past
// their box without a finding: 6's base is wider than its own budget, 7's
// translation is wider than its base text but within --max-growth.
const std::string kPreviewBase = labels({
    "<Lang IO_Type=\"1\" x-width=\"60\">Save</Lang>",
    "<Lang IO_Type=\"2\">OK</Lang>",
    "<Lang IO_Type=\"3\">Cancel the order</Lang>",
    "<Lang IO_Type=\"4\">Total due</Lang>",
    "<Lang IO_Type=\"6\" x-width=\"80\">Print the receipt now</Lang>",
    "<Lang IO_Type=\"7\">Close</Lang>",
});

// A translation with its records: label 2 needs review, 5 is new.
const std::string kRecorded = labels({
    "<Lang IO_Type=\"1\" x-state=\"translated\">Speichern und schliessen</Lang>",
    "<Lang IO_Type=\"2\" x-state=\"needs-review\">Okay okay</Lang>",
    "<Lang IO_Type=\"3\" x-state=\"translated\">Die Bestellung stornieren, bitte jetzt</Lang>",
    "<Lang IO_Type=\"4\" x-state=\"translated\">\xE4\xB8\xAD &amp; \xE4\xB8\xAD &lt;b&gt;</Lang>",
    "<Lang IO_Type=\"5\" x-state=\"new\">Print</Lang>",
    "<Lang IO_Type=\"6\" x-state=\"translated\">Drucken</Lang>",
    "<Lang IO_Type=\"7\" x-state=\"translated\">Closed</Lang>",
});

// The font a page holds, decoded from its data URL; empty when there is none.
std::string fontOfPage(const std::string& html) {
    // Looks for the @font-face rule first and for the base64 data after it, so other data in the
    // page cannot be taken for the font. The data ends at the quote that closes the URL.
    const std::string prefix = ";base64,";
    const std::size_t nFace = html.find("@font-face{font-family:labelfont;src:url(\"data:font/");
    if (nFace == std::string::npos) return "";
    const std::size_t nAt = html.find(prefix, nFace);
    const std::size_t nEnd = html.find('"', nAt + prefix.size());
    const std::string digits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string decoded;
    unsigned long u = 0;
    int nBits = 0;
    // Four digits of 6 bits make three bytes; a byte is taken as soon as 8 bits are there. For
    // "AAEA" (0, 0, 4, 0) the bytes are 00 after the second digit, 01 after the third (4 shifted
    // right by 2) and 00 after the fourth (256 cut to 8 bits). Padding ends the loop. Each digit
    // must be in the alphabet, as a failed find is not caught.
    for (std::size_t i = nAt + prefix.size(); i < nEnd && html[i] != '='; ++i) {
        u = (u << 6) | static_cast<unsigned long>(digits.find(html[i]));
        nBits += 6;
        if (nBits >= 8) {
            nBits -= 8;
            // Bits already used stay in u above the ones still waiting; the mask removes them
            // here, and later shifts push them out.
            decoded += static_cast<char>((u >> nBits) & 0xFF);
        }
    }
    return decoded;
}

// Searches depth first through pFrom, what is below it, and then the siblings after it, so it is
// not limited to pFrom's own subtree. Null is returned when the id is not found, and also when
// pFrom is null, which ends the recursion at an element without children.
const TiXmlElement* byId(const TiXmlElement* pFrom, const std::string& id) {
    for (const TiXmlElement* p = pFrom; p != nullptr; p = p->NextSiblingElement()) {
        if (p->Attribute("id") != nullptr && id == p->Attribute("id")) return p;
        if (const TiXmlElement* pIn = byId(p->FirstChildElement(), id)) return pIn;
    }
    return nullptr;
}

// The elements below e of a name and, when given, with a class.
void collect(const TiXmlElement* e, const std::string& name, const std::string& cls,
             std::vector<const TiXmlElement*>* pOut) {
    // Matches are added in document order to what pOut already holds, so callers pass an empty
    // vector. e itself is not tested, and it must not be null.
    for (const TiXmlElement* p = e->FirstChildElement(); p != nullptr; p = p->NextSiblingElement()) {
        const char* szClass = p->Attribute("class");
        // The spaces around both strings make the comparison one of whole class names: "overflow"
        // matches "overflow within" but not "overflows", which rows carry as a class of their own.
        if (p->ValueStr() == name && (cls.empty() || (szClass != nullptr && (" " + std::string(szClass) + " ").find(
                                                                                 " " + cls + " ") != std::string::npos))) {
            pOut->push_back(p);
        }
        // The search goes on below an element that has matched, so nested matches are found too.
        collect(p, name, cls, pOut);
    }
}

// Joins the text nodes at all depths in document order. A text whose characters without a glyph
// are wrapped in spans therefore comes back as one string. Comments are neither text nor element
// and add nothing.
std::string textOf(const TiXmlElement* e) {
    std::string out;
    for (const TiXmlNode* p = e->FirstChild(); p != nullptr; p = p->NextSibling()) {
        if (p->ToText() != nullptr) out += p->Value();
        if (p->ToElement() != nullptr) out += textOf(p->ToElement());
    }
    return out;
}

class CPreviewTest : public CFitTest {
protected:
    // Each preview test starts from a page already written to m_page, with its content in m_html.
    // The base fixture's SetUp runs first because its SetUp checks the font that the preview
    // needs.
    void SetUp() override {
        CFitTest::SetUp();
        m_previewBase = m_dir.write("preview-base.xml", kPreviewBase).string();
        m_recorded = m_dir.write("recorded.xml", kRecorded).string();
        m_page = (m_dir.path() / "page.html").string();
        const CRun run =
            runTool({"preview", m_previewBase, m_recorded, "--font", kFont, "--pixels", "16", "-o", m_page});
        ASSERT_EQ(run.m_nCode, 0) << run.m_err;
        // Three are too wide: labels 1, 2 and 3. Labels 4, 6 and 7 also draw a text past its box,
        // but check reports no width finding for them, so they are left out of the count.
        EXPECT_EQ(run.m_out, m_page + ": 7 labels, 3 too wide\n");
        m_html = xmltest::readFile(m_page);
    }
    std::string m_previewBase;
    std::string m_recorded;
    std::string m_page;
    std::string m_html;
};

// What each row of the page shows: its box, and which of its texts are
// drawn past it (base, translation: reported by check, or within growth).
struct CRow {
    // An expected row of the page, by label ID. The texts are as a reader sees them, with entities
    // resolved, since they are compared with parsed text and measured as well.
    int m_nID;
    std::string m_base;   // as drawn; empty: no base label
    std::string m_text;   // the translation as drawn
    // The budget where the label has one (60 and 80), otherwise the width of its base text, and
    // for label 5, which has no base, the width of its own text.
    int m_nBox;
    const char* m_szClasses;
    bool m_bBaseMark;
    const char* m_szMark;   // the translation's mark's class; null: none
};

// This table is the expectation for three tests, so kPreviewBase, kRecorded and these rows have to
// be changed together. The state "translated" adds no class, while "needs-review" and "new" do.
// Label 6 has a mark on its base and none on its translation, the one row of that kind.
std::vector<CRow> previewRows() {
    return {
        {1, "Save", "Speichern und schliessen", 60, "label overflows too-wide", false, "overflow"},
        {2, "OK", "Okay okay", widthOf("OK"), "label overflows too-wide needs-review", false, "overflow"},
        {3, "Cancel the order", "Die Bestellung stornieren, bitte jetzt", widthOf("Cancel the order"),
         "label overflows too-wide", false, "overflow"},
        {4, "Total due", "\xE4\xB8\xAD & \xE4\xB8\xAD <b>", widthOf("Total due"), "label overflows missing-glyph", false,
         "overflow within"},
        {5, "", "Print", widthOf("Print"), "label new", false, nullptr},
        {6, "Print the receipt now", "Drucken", 80, "label overflows", true, nullptr},
        {7, "Close", "Closed", widthOf("Close"), "label overflows", false, "overflow within"},
    };
}

// The page is well-formed XML and holds, for each label, the measure's width,
// its box, a mark past the box of each text drawn past it (the base's too),
// the characters without a glyph outlined, the filters and the chart, whose
// bars past 100% count exactly the rows with a mark.
TEST_F(CPreviewTest, PageHoldsTheMarksWhereTheMeasureSaysThem) {
    // The stricter check comes first, because TinyXML also accepts input that is not well-formed.
    // Its verdict gives the place of the error for the failure message.
    const labeltool::CWellFormedness verdict = labeltool::wellFormedness(m_html);
    ASSERT_TRUE(verdict.m_bWellFormed) << verdict.m_nLine << ":" << verdict.m_nColumn << ": " << verdict.m_reason;
    TiXmlDocument doc;
    // The texts as they are: the library's setting restored after.
    const bool bCondense = TiXmlBase::IsWhiteSpaceCondensed();
    // The setting belongs to the whole library and has to be off before Parse. With it on, runs of
    // spaces in a text would shrink to one, and the comparison with the drawn texts could not see
    // them.
    TiXmlBase::SetCondenseWhiteSpace(false);
    doc.Parse(m_html.c_str(), nullptr, TIXML_ENCODING_UTF8);
    // Put back before the next assertion, which can leave the test, so that later tests in this
    // process parse with the setting they expect.
    TiXmlBase::SetCondenseWhiteSpace(bCondense);
    ASSERT_FALSE(doc.Error()) << doc.ErrorDesc();
    const TiXmlElement* pHtml = doc.RootElement();

    std::size_t nMarkedRows = 0;
    for (const CRow& row : previewRows()) {
        SCOPED_TRACE(row.m_nID);
        const TiXmlElement* pRow = byId(pHtml, "label-" + std::to_string(row.m_nID));
        ASSERT_NE(pRow, nullptr);
        EXPECT_STREQ(pRow->Attribute("class"), row.m_szClasses);
        // data-width is the translation's width, even for label 6, where the base is the text that
        // is drawn past the box.
        const int nWidth = widthOf(row.m_text);
        EXPECT_EQ(std::atoi(pRow->Attribute("data-width")), nWidth);
        EXPECT_EQ(std::atoi(pRow->Attribute("data-box")), row.m_nBox);
        std::size_t nMarks = 0;
        for (const char* szWhich : {"base", "translation"}) {
            SCOPED_TRACE(szWhich);
            const bool bBase = std::strcmp(szWhich, "base") == 0;
            const std::string& text = bBase ? row.m_base : row.m_text;
            std::vector<const TiXmlElement*> boxes;
            collect(pRow, "div", szWhich, &boxes);
            // Label 5 is not in the base, so its row must have no base box at all, not an empty
            // one.
            if (text.empty()) {
                EXPECT_TRUE(boxes.empty());
                continue;
            }
            ASSERT_EQ(boxes.size(), 1u);
            // Base and translation are drawn in boxes of the same width, so one figure decides for
            // both whether a text runs past its box.
            EXPECT_EQ(std::string(boxes[0]->Attribute("style")), "width:" + std::to_string(row.m_nBox) + "px");
            std::vector<const TiXmlElement*> texts;
            collect(boxes[0], "span", "text", &texts);
            ASSERT_EQ(texts.size(), 1u);
            EXPECT_EQ(textOf(texts[0]), text);
            std::vector<const TiXmlElement*> overflow;
            collect(boxes[0], "span", "overflow", &overflow);
            const char* szMark = bBase ? (row.m_bBaseMark ? "overflow" : nullptr) : row.m_szMark;
            if (szMark != nullptr) {
                ASSERT_EQ(overflow.size(), 1u);
                EXPECT_STREQ(overflow[0]->Attribute("class"), szMark);
                // The mark starts at the box's edge and covers the excess: a text of 200 px in a
                // box of 60 has "left:60px;width:140px".
                EXPECT_EQ(std::string(overflow[0]->Attribute("style")),
                          "left:" + std::to_string(row.m_nBox) + "px;width:" +
                              std::to_string(widthOf(text) - row.m_nBox) + "px");
                ++nMarks;
            } else {
                EXPECT_TRUE(overflow.empty());
                // The other direction: a text without an expected mark must fit its box, so a
                // wrong row in the table cannot hide a text that is drawn past it.
                EXPECT_LE(widthOf(text), row.m_nBox) << "drawn past its box without a mark";
            }
            std::vector<const TiXmlElement*> missing;
            collect(boxes[0], "span", "missing", &missing);
            // U+4E2D is twice in the translation of label 4 and gets a span each time, unlike in
            // check's finding, which names a character once. No other text here has a character
            // without a glyph.
            EXPECT_EQ(missing.size(), row.m_nID == 4 && !bBase ? 2u : 0u);
            for (const TiXmlElement* p : missing) {
                EXPECT_EQ(textOf(p), "\xE4\xB8\xAD");
                EXPECT_STREQ(p->Attribute("title"), "U+4E2D: no glyph in the font");
            }
        }
        // Counts rows and not marks: a label with both its texts marked would still be one, which
        // is how the chart counts.
        nMarkedRows += nMarks > 0 ? 1 : 0;
        // The figures name the base's width where it is drawn past the box.
        std::vector<const TiXmlElement*> figures;
        collect(pRow, "td", "figures", &figures);
        ASSERT_EQ(figures.size(), 1u);
        const std::string baseFigures =
            "base " + std::to_string(widthOf(row.m_base)) + " / " + std::to_string(row.m_nBox) + " px";
        // Tested both ways: the base's figures must be there for label 6 and must be absent in the
        // other rows, where the base fits its box or there is no base.
        EXPECT_EQ(textOf(figures[0]).find(baseFigures) != std::string::npos, row.m_bBaseMark) << textOf(figures[0]);
    }
    // Six rows have a mark, all but label 5, whose box is as wide as its own text.
    EXPECT_EQ(nMarkedRows, 6u);
    std::vector<const TiXmlElement*> inputs;
    // The values of the filters are the class names that the rows carry, so a renamed class has to
    // change in both places or its filter finds no row.
    collect(byId(pHtml, "filters"), "input", "", &inputs);
    ASSERT_EQ(inputs.size(), 4u);
    EXPECT_STREQ(inputs[0]->Attribute("value"), "too-wide");
    EXPECT_STREQ(inputs[1]->Attribute("value"), "overflows");
    EXPECT_STREQ(inputs[2]->Attribute("value"), "needs-review");
    EXPECT_STREQ(inputs[3]->Attribute("value"), "new");
    std::vector<const TiXmlElement*> bars;
    // The class "bar" also matches "bar over", so this takes the bars on both sides of 100%. The
    // bars past it are then picked out by the full attribute.
    collect(byId(pHtml, "chart"), "g", "bar", &bars);
    int nCounted = 0;
    int nOver = 0;
    for (const TiXmlElement* p : bars) {
        nCounted += std::atoi(p->Attribute("data-count"));
        if (std::string(p->Attribute("class")) == "bar over") nOver += std::atoi(p->Attribute("data-count"));
    }
    // Each of the 7 labels is counted in the chart, label 5 without a base included.
    EXPECT_EQ(nCounted, 7);
    EXPECT_EQ(nOver, static_cast<int>(nMarkedRows));
}

// With --margin, the last pixels of each budget's box are striped, in base
// and translation; a box as wide as a base text has none.
TEST_F(CPreviewTest, TheMarginIsDrawnInEachBudgetsBox) {
    // The page goes to standard output here, so m_page, which SetUp has already written, is left
    // alone.
    const CRun run = runTool({"preview", m_previewBase, m_recorded, "--font", kFont, "--pixels", "16", "--margin",
                              "10", "-o", "-"});
    ASSERT_EQ(run.m_nCode, 0) << run.m_err;
    TiXmlDocument doc;
    doc.Parse(run.m_out.c_str(), nullptr, TIXML_ENCODING_UTF8);
    ASSERT_FALSE(doc.Error()) << doc.ErrorDesc();
    for (const CRow& row : previewRows()) {
        SCOPED_TRACE(row.m_nID);
        // Labels 1 and 6 are the ones with an x-width in kPreviewBase. The others have a box as
        // wide as a text, and a margin is taken from budgets alone.
        const bool bBudget = row.m_nID == 1 || row.m_nID == 6;
        std::vector<const TiXmlElement*> margins;
        collect(byId(doc.RootElement(), "label-" + std::to_string(row.m_nID)), "span", "margin", &margins);
        ASSERT_EQ(margins.size(), bBudget ? (row.m_base.empty() ? 1u : 2u) : 0u);
        for (const TiXmlElement* p : margins) {
            // The stripes lie inside the box and end at its edge: from 50 to 60 px for label 1,
            // from 70 to 80 px for label 6. The box keeps its full width.
            EXPECT_EQ(std::string(p->Attribute("style")), "left:" + std::to_string(row.m_nBox - 10) + "px;width:10px");
        }
    }
}

// The page needs nothing from the network: no http(s) URL, no element that
// loads anything, its one font a data URL.
void expectSelfContained(const std::string& html) {
    // " src=" and " href=" with the space and the equals sign are attributes, so the "src:" of the
    // @font-face rule does not match.
    for (const char* szNeedle : {"http:", "https:", " src=", " href=", "@import", "<link", "<img", "<iframe"}) {
        EXPECT_EQ(html.find(szNeedle), std::string::npos) << szNeedle;
    }
    std::size_t nUrls = 0;
    // Each url( has to start with url("data:, which is 10 characters long. The step of 4 moves
    // past "url(" to look for the next one.
    for (std::size_t n = 0; (n = html.find("url(", n)) != std::string::npos; n += 4, ++nUrls) {
        EXPECT_EQ(html.compare(n, 10, "url(\"data:"), 0) << html.substr(n, 40);
    }
    // One URL means that the font is in the page, and in it once. A page without its font would
    // pass the loop above with nothing to look at.
    EXPECT_EQ(nUrls, 1u);
}

// The font is in the page as a data URL, cut down to the glyphs of the texts
// drawn: smaller than the font, and each text as wide in it as in the font.
TEST_F(CPreviewTest, PageHoldsTheFontCutDownToWhatItDraws) {
    expectSelfContained(m_html);
    const std::string font = xmltest::readFile(kFont);
    const std::string face = fontOfPage(m_html);
    // Measured on the decoded bytes, so the third that base64 adds does not count against the
    // limit.
    EXPECT_LT(face.size(), font.size() / 4);
    labeltool::CTextMeasure whole;
    labeltool::CTextMeasure cut;
    std::string error;
    // As the page's browser draws it: the cut font keeps no hinting.
    const auto kBrowser = labeltool::ERenderer::kBrowser;
    // Both fonts are opened with the same size and renderer, so that a difference in width can
    // come from the cutting alone.
    ASSERT_TRUE(whole.open(std::make_shared<const std::string>(font), kFont, 16.0, &error, 0, "", kBrowser)) << error;
    ASSERT_TRUE(cut.open(std::make_shared<const std::string>(face), "page font", 16.0, &error, 0, "", kBrowser))
        << error;
    EXPECT_EQ(cut.familyName(), whole.familyName());
    for (const CRow& row : previewRows()) {
        for (const std::string& text : {row.m_base, row.m_text}) {
            // Compared as exact doubles and not as whole pixels, because rounding could hide a
            // glyph whose width has changed a little.
            EXPECT_EQ(cut.measureUtf8(text).m_dPixels, whole.measureUtf8(text).m_dPixels) << text;
            // The characters that the whole font lacks have to be lacking in the cut font too, and
            // no more than those: a glyph lost in the cutting would raise the count.
            EXPECT_EQ(cut.measureUtf8(text).m_missing.size(), whole.measureUtf8(text).m_missing.size()) << text;
        }
    }
    // A character no label has is not in the page's font.
    EXPECT_TRUE(whole.measureUtf8("Q").m_missing.empty());
    // The whole font has a glyph for Q, as the check before this one shows, so its absence here is
    // the work of the cutting.
    EXPECT_EQ(cut.measureUtf8("Q").m_missing.size(), 1u);
}

// A collection's face chosen by --face is the one measured and the one the
// page holds, cut down: a page of a few hundred CJK labels stays well under
// a megabyte of a 19 MB collection.
TEST_F(CFitTest, PreviewOfACollectionHoldsTheFaceCutDown) {
    const std::string kCollection = LABELTOOL_FONTS_DIR "/../opentype/noto/NotoSansCJK-Regular.ttc";
    // This font is optional, so the test is skipped without it, where a missing DejaVu Sans fails
    // the tests.
    if (!std::filesystem::exists(kCollection)) GTEST_SKIP() << kCollection << " is missing: Debian's fonts-noto-cjk";
    // 300 labels of 6 to 13 characters each, from 800 ideographs.
    std::vector<std::string> base;
    std::vector<std::string> translation;
    for (int i = 0; i < 300; ++i) {
        std::string text;
        // % and * are worked out from left to right, so the offset is a number from 0 to 799 times
        // 7, and the characters run from U+4E00 to U+63D9. For i = 1 and k = 0 it is 37 * 7 = 259,
        // which is U+4F03. The factors spread the labels over the range, so the cut font needs
        // many glyphs.
        for (int k = 0; k < 6 + i % 8; ++k) xmultilang::appendUtf8(text, 0x4E00 + (i * 37 + k * 101) % 800 * 7);
        base.push_back("<Lang IO_Type=\"" + std::to_string(i + 1) + "\">Label " + std::to_string(i) + "</Lang>");
        translation.push_back("<Lang IO_Type=\"" + std::to_string(i + 1) + "\">" + text + "</Lang>");
    }
    const std::string basePath = m_dir.write("cjk-base.xml", labels(base)).string();
    const std::string translationPath = m_dir.write("zh.xml", labels(translation)).string();
    const CRun run = runTool({"preview", basePath, translationPath, "--font", kCollection, "--face", "2", "--pixels",
                              "16", "-o", "-"});
    ASSERT_EQ(run.m_nCode, 0) << run.m_err;
    // The limit is on the whole page: the labels, and the font with the third that base64 adds to
    // it.
    EXPECT_LT(run.m_out.size(), 700u * 1024) << "the page is " << run.m_out.size() << " bytes";
    expectSelfContained(run.m_out);

    labeltool::CTextMeasure whole;
    labeltool::CTextMeasure cut;
    std::string error;
    const auto kBrowser = labeltool::ERenderer::kBrowser;
    // The collection is opened at face 2, as --face 2 asked for, and the page's font at face 0,
    // the one face it has. Equal family names then show that the right face was taken.
    ASSERT_TRUE(whole.open(std::make_shared<const std::string>(xmltest::readFile(kCollection)), kCollection, 16.0,
                           &error, 2, "", kBrowser))
        << error;
    ASSERT_TRUE(cut.open(std::make_shared<const std::string>(fontOfPage(run.m_out)), "page font", 16.0, &error, 0,
                         "", kBrowser))
        << error;
    EXPECT_EQ(cut.familyName(), whole.familyName());
    EXPECT_NE(run.m_out.find(" in " + whole.familyName() + " at 16 px"), std::string::npos);
    for (const std::string& line : translation) {
        // Takes the text back out of the line built above: from the first ">" to the last "<",
        // which is the one of "</Lang>". The texts are ideographs, so neither sign can be in them.
        const std::string text = line.substr(line.find('>') + 1, line.rfind('<') - line.find('>') - 1);
        // An ASSERT, so that a wrong font stops at the first label and does not report hundreds.
        ASSERT_EQ(cut.measureUtf8(text).m_dPixels, whole.measureUtf8(text).m_dPixels) << text;
    }
    // A face number that the collection does not have is a font that cannot be used: exit code 3,
    // with a message that names the file.
    const CRun noFace = runTool({"preview", basePath, translationPath, "--font", kCollection, "--face", "99", "-o", "-"});
    EXPECT_EQ(noFace.m_nCode, 3);
    EXPECT_EQ(noFace.m_err.rfind("labeltool: --font: " + kCollection + ": ", 0), 0u) << noFace.m_err;
}

// The font from standard input gives the same page.
TEST_F(CPreviewTest, FontFromStandardInput) {
    // Equality with m_html, made from the path, shows that nothing in the page depends on where
    // the font was read from.
    const CRun run = runTool({"preview", m_previewBase, m_recorded, "--font", "-", "--pixels", "16", "-o", "-"},
                             false, xmltest::readFile(kFont));
    EXPECT_EQ(run.m_nCode, 0) << run.m_err;
    EXPECT_EQ(run.m_out, m_html);
    // The summary goes to standard error when the page itself takes standard output. In SetUp,
    // with a file as the output, it was on standard output.
    EXPECT_EQ(run.m_err, "-: 7 labels, 3 too wide\n");
}

TEST_F(CPreviewTest, ToStandardOutputAndItsFailures) {
    const CRun out = runTool({"preview", m_previewBase, m_recorded, "--font", kFont, "--pixels", "16", "-o", "-"});
    EXPECT_EQ(out.m_nCode, 0);
    EXPECT_EQ(out.m_out, m_html);
    EXPECT_EQ(out.m_err, "-: 7 labels, 3 too wide\n");
    // The same command as in SetUp, but now m_page exists, and the tool ends with exit code 1.
    const CRun again = runTool({"preview", m_previewBase, m_recorded, "--font", kFont, "--pixels", "16", "-o", m_page});
    EXPECT_EQ(again.m_nCode, 1) << again.m_err;
    // The base file is given as the font: it can be read but is not a font. No part of a page may
    // have been written when that is found out.
    const CRun noFont = runTool({"preview", m_previewBase, m_recorded, "--font", m_previewBase, "-o", "-"});
    EXPECT_EQ(noFont.m_nCode, 3);
    EXPECT_EQ(noFont.m_err.rfind("labeltool: --font: ", 0), 0u) << noFont.m_err;
    EXPECT_EQ(noFont.m_out, "");
    const std::string missing = (m_dir.path() / "no-such-base.xml").string();
    const CRun noBase = runTool({"preview", missing, m_recorded, "--font", kFont, "-o", "-"});
    EXPECT_EQ(noBase.m_nCode, 3) << noBase.m_err;
}

// A line break makes lines and a tab a tab stop, as the measure lays them
// out: each line a line of the page, each piece between tabs from its stop,
// as wide as the measure says; the mark is past the widest line.
TEST_F(CFitTest, PreviewDrawsLinesAndTabStopsAsMeasured) {
    const std::string base = m_dir.write("lines-base.xml", labels({
        "<Lang IO_Type=\"1\" x-width=\"200\">Name</Lang>",
        "<Lang IO_Type=\"2\" x-width=\"60\">Open</Lang>",
    })).string();
    // The tab and the line break are written as character references, so they reach the label as
    // characters of its text and the file keeps one line per label.
    const std::string translation = m_dir.write("lines-de.xml", labels({
        "<Lang IO_Type=\"1\">Name:&#9;Wert&#9;1</Lang>",
        "<Lang IO_Type=\"2\">kurz&#10;Schublade &#246;ffnen</Lang>",
    })).string();
    const CRun run = runTool({"preview", base, translation, "--font", kFont, "--pixels", "16", "-o", "-"});
    ASSERT_EQ(run.m_nCode, 0) << run.m_err;
    TiXmlDocument doc;
    doc.Parse(run.m_out.c_str(), nullptr, TIXML_ENCODING_UTF8);
    ASSERT_FALSE(doc.Error()) << doc.ErrorDesc();
    labeltool::CTextMeasure measure;
    std::string error;
    ASSERT_TRUE(openFont(measure, &error)) << error;
    // The same text in two forms: whole, as UTF-16 for the measure, and as the UTF-8 pieces that
    // the page should hold, by line and then by tab.
    struct CCase {
        int m_nID;
        std::u16string m_text;
        std::vector<std::vector<std::string>> m_lines;   // the pieces of each line
    };
    // The literal is split after \xB6 because a hexadecimal escape takes all the hex digits that
    // follow, and the "ff" of "ffnen" would be read as part of it.
    const std::vector<CCase> cases = {
        {1, u"Name:\tWert\t1", {{"Name:", "Wert", "1"}}},
        {2, u"kurz\nSchublade \u00F6ffnen", {{"kurz"}, {"Schublade \xC3\xB6" "ffnen"}}},
    };
    for (const CCase& c : cases) {
        SCOPED_TRACE(c.m_nID);
        const labeltool::CTextWidth& width = measure.measure(c.m_text);
        const TiXmlElement* pRow = byId(doc.RootElement(), "label-" + std::to_string(c.m_nID));
        ASSERT_NE(pRow, nullptr);
        EXPECT_EQ(std::atoi(pRow->Attribute("data-width")), width.m_nPixels);
        std::vector<const TiXmlElement*> boxes;
        collect(pRow, "div", "translation", &boxes);
        ASSERT_EQ(boxes.size(), 1u);
        std::vector<const TiXmlElement*> lines;
        collect(boxes[0], "span", "line", &lines);
        ASSERT_EQ(lines.size(), c.m_lines.size());
        // The measure has to find as many lines as the page, since the loop below takes both by
        // the same index.
        ASSERT_EQ(width.m_lines.size(), c.m_lines.size());
        for (std::size_t i = 0; i < lines.size(); ++i) {
            std::vector<const TiXmlElement*> pieces;
            collect(lines[i], "span", "piece", &pieces);
            ASSERT_EQ(pieces.size(), c.m_lines[i].size());
            const labeltool::CTextLine& line = width.m_lines[i];
            for (std::size_t k = 0; k < pieces.size(); ++k) {
                EXPECT_EQ(textOf(pieces[k]), c.m_lines[i][k]);
                // A piece reaches to where the next one starts, so its width takes in the gap
                // before the tab stop. The last piece has no next one and ends at the line's
                // width.
                const int nEnd = k + 1 < pieces.size() ? line.m_segments[k + 1].m_nX : line.m_nPixels;
                EXPECT_EQ(std::string(pieces[k]->Attribute("style")),
                          "width:" + std::to_string(nEnd - line.m_segments[k].m_nX) + "px");
            }
        }
        std::vector<const TiXmlElement*> overflow;
        collect(boxes[0], "span", "overflow", &overflow);
        // The mark starts at the budget of 60 px and is as long as the excess of the widest line,
        // the second. The short first line has no part in it.
        if (c.m_nID == 2) {
            ASSERT_EQ(overflow.size(), 1u);
            EXPECT_EQ(std::string(overflow[0]->Attribute("style")),
                      "left:60px;width:" + std::to_string(width.m_nPixels - 60) + "px");
        }
    }
    // The second tab stop of label 1 is twice the first.
    const auto& segments = measure.measure(u"Name:\tWert\t1").m_lines[0].m_segments;
    // "Wert" ends before the second stop, so the third piece starts right there. If the second
    // piece starts at 64 px, the third has to start at 128.
    EXPECT_EQ(segments[2].m_nX, 2 * segments[1].m_nX);
}

// missing-glyph as the renderer draws: GDI draws a box for the combining
// grapheme joiner, which a browser hides; an unknown renderer is refused.
TEST_F(CFitTest, MissingGlyphsFollowTheRenderer) {
    const std::string file = m_dir.write("cgj.xml", labels({"<Lang IO_Type=\"1\">a&#x34F;b</Lang>"})).string();
    // A font other than kFont, so the tests below go through runTool with it and leave the size at
    // the tool's default.
    const std::string mono = LABELTOOL_FONTS_DIR "/dejavu/DejaVuSansMono.ttf";
    const std::string warning = file + ":3: warning: the text of label ID 1 needs U+034F \xE2\x97\x8C\xCD\x8F, which "
                                       "the font has no glyph for\n";
    for (const char* szRenderer : {"gdi", "uniscribe", "windows", "browser"}) {
        SCOPED_TRACE(szRenderer);
        const CRun run = runTool({"check", "--font", mono, "--renderer", szRenderer, file});
        EXPECT_EQ(run.m_nCode, 0) << run.m_err;
        // The three Windows renderers give the same warning, and the browser gives none. The
        // summary line is compared as well, so its count has to follow the renderer.
        EXPECT_EQ(run.m_out, (std::string(szRenderer) == "browser" ? "" : warning) + file + ": 1 label, 0 errors, " +
                                 (std::string(szRenderer) == "browser" ? "0 warnings" : "1 warning") + "\n");
    }
    // An unknown name is refused as a wrong command line, and the message names the option.
    const CRun bad = runTool({"check", "--font", mono, "--renderer", "directwrite", file});
    EXPECT_EQ(bad.m_nCode, 2);
    EXPECT_NE(bad.m_err.find("--renderer"), std::string::npos) << bad.m_err;
}

#ifdef LABELTOOL_CHROMIUM
// Runs headless Chromium on the page with the arguments; its standard output.
std::string chromium(const xmltest::CScratchDir& dir, const std::string& page, const std::string& args) {
    // The time limit keeps a browser that hangs from holding up the test run. The profile lies in
    // the scratch folder, apart from the user's own. Standard error goes to chromium.log there,
    // which the test prints when the expected output is absent.
    const std::string command = "timeout 120 " LABELTOOL_CHROMIUM
                                " --headless --no-sandbox --disable-gpu --no-first-run --user-data-dir=" +
                                (dir.path() / "profile").string() + " --virtual-time-budget=10000 " + args +
                                " file://" + page + " 2>" + (dir.path() / "chromium.log").string();
    std::FILE* pOut = popen(command.c_str(), "r");
    // An empty result is how a failed start shows; the caller then does not find what it looks for
    // and fails.
    if (pOut == nullptr) return "";
    std::string out;
    char buffer[65536];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pOut)) > 0;) out.append(buffer, n);
    pclose(pOut);
    return out;
}

// In the browser: each text as wide as the measure says, to a pixel; each
// mark from its box's edge to its text's end; each text, mark and cell
// within its own column, whose cell clips what is drawn past it; the
// chart's bars past 100% count the rows with a mark; a filter shows its rows.
TEST_F(CPreviewTest, BrowserDrawsTheMarksWhereTheMeasureSaysThem) {
    // The script waits for the fonts, measures each box and its contents, and writes the figures
    // into a new element at the end of the page. It measures before it sets the filter, because
    // hidden rows have no size. 'MARKS'+':' is in two parts so that a search of the dumped page
    // finds the result and not the script's own source.
    const std::string script =
        "<script>//<![CDATA[\n"
        "document.fonts.ready.then(()=>{const out=[];let marked=0;"
        "document.querySelectorAll('tr.label').forEach(r=>{let marks=0;"
        "['base','translation'].forEach(w=>{const b=r.querySelector('.box.'+w);if(!b)return;"
        "const box=b.getBoundingClientRect();const t=b.querySelector('.text').getBoundingClientRect();"
        "const o=b.querySelector('.overflow');const m=o?o.getBoundingClientRect():null;if(o)++marks;"
        "const cell=b.parentElement;const c=cell.getBoundingClientRect();"
        "const td=cell.parentElement.getBoundingClientRect();"
        "out.push([r.dataset.id,w,t.width,t.left-box.left,m?m.left-box.left:-1,m?m.right-box.left:-1,"
        "c.right-box.left,td.right-box.left,getComputedStyle(cell).overflowX].join(' '));});"
        "if(marks)++marked;});"
        "let over=0;document.querySelectorAll('#chart g.bar.over').forEach(g=>{over+=Number(g.dataset.count);});"
        "const p=document.createElement('pre');p.id='marks';"
        "const b=document.querySelector('#filters input[value=needs-review]');b.checked=true;"
        "b.dispatchEvent(new Event('change'));"
        "const shown=Array.from(document.querySelectorAll('tr.label')).filter(r=>!r.hidden).map(r=>r.dataset.id);"
        "p.textContent='MARKS'+':'+out.join(';')+';'+document.fonts.check('16px labelfont')+';CHART'+':'+over+' '+"
        "marked+';SHOWN'+':'+shown.join(',')+'.';"
        "document.body.appendChild(p);});"
        "\n//]]></script>";
    std::string html = m_html;
    // Goes in before the last "</body>", so that the rows, the chart and the filters are already
    // in the page when the script runs.
    html.insert(html.rfind("</body>"), script);
    const std::string page = m_dir.write("measured.html", html).string();
    const std::string dom = chromium(m_dir, page, "--dump-dom");
    const std::size_t nAt = dom.find("MARKS:");
    ASSERT_NE(nAt, std::string::npos) << xmltest::readFile(m_dir.path() / "chromium.log").substr(0, 2000);
    // Searched from the place of MARKS on, in the order in which the script writes the three
    // parts.
    const std::size_t nChart = dom.find(";CHART:", nAt);
    const std::size_t nShown = dom.find(";SHOWN:", nAt);
    ASSERT_NE(nChart, std::string::npos);
    ASSERT_NE(nShown, std::string::npos);
    // The filter "needs review" shows label 2 alone.
    EXPECT_EQ(dom.substr(nShown + 7, dom.find('.', nShown) - nShown - 7), "2");
    std::istringstream chart(dom.substr(nChart + 7, nShown - nChart - 7));
    // The two start values differ, so an output without numbers cannot make them equal.
    int nOver = -1, nMarked = -2;
    chart >> nOver >> nMarked;
    EXPECT_EQ(nOver, nMarked);
    EXPECT_EQ(nMarked, 6);

    std::istringstream marks(dom.substr(nAt + 6, nChart - nAt - 6));
    // Opened without a renderer, as check measures. The browser's widths are fractions of a pixel,
    // so the comparisons below allow a difference of less than one.
    labeltool::CTextMeasure measure;
    std::string error;
    ASSERT_TRUE(openFont(measure, &error)) << error;
    std::map<int, CRow> rows;
    for (const CRow& row : previewRows()) rows.emplace(row.m_nID, row);
    std::size_t nTexts = 0;
    for (std::string line; std::getline(marks, line, ';');) {
        // One entry is not a row of figures: what document.fonts.check says of the page's font.
        // Without that font the widths would be those of a substitute.
        if (line == "true" || line == "false") {
            EXPECT_EQ(line, "true") << "the page's font did not load";
            continue;
        }
        std::istringstream fields(line);
        int nID = 0;
        std::string which, overflowStyle;
        // The positions are counted from the left edge of the text's box, so they can be compared
        // with box widths directly. The script writes -1 for both ends of a mark that is not
        // there.
        double dText = 0, dTextLeft = 0, dMarkLeft = 0, dMarkRight = 0, dCellRight = 0, dColumnRight = 0;
        fields >> nID >> which >> dText >> dTextLeft >> dMarkLeft >> dMarkRight >> dCellRight >> dColumnRight >>
            overflowStyle;
        // Counted before label 4's translation is left out of the width checks, so the total at
        // the end takes in each box drawn.
        ++nTexts;
        SCOPED_TRACE(line);
        const CRow& row = rows.at(nID);
        const bool bBase = which == "base";
        // The cell lies within its column and clips what it holds.
        EXPECT_LE(dCellRight, dColumnRight + 0.01);
        EXPECT_EQ(overflowStyle, "hidden");
        // Label 4's characters without a glyph come from another font.
        if (nID == 4 && !bBase) continue;
        const labeltool::CTextWidth& width = measure.measureUtf8(bBase ? row.m_base : row.m_text);
        EXPECT_LT(std::fabs(dText - width.m_dPixels), 1.0);
        EXPECT_LE(dTextLeft + dText, dCellRight + 0.01) << "the text is cut by its cell";
        const bool bMark = bBase ? row.m_bBaseMark : row.m_szMark != nullptr;
        if (!bMark) {
            // -1 is the script's value for "no mark"; a real mark starts at the box's width, which
            // is above zero.
            EXPECT_EQ(dMarkLeft, -1);
            continue;
        }
        EXPECT_NEAR(dMarkLeft, row.m_nBox, 0.01);
        // The mark has to end where the browser's own text ends, so that it covers just what is
        // drawn past the box.
        EXPECT_LT(std::fabs(dMarkRight - (dTextLeft + dText)), 1.0);
        EXPECT_LE(dMarkRight, dCellRight + 0.01) << "the mark is cut by its cell";
    }
    // Seven labels with two texts each make 14, less the base text that label 5 does not have.
    EXPECT_EQ(nTexts, 13u);

    const std::filesystem::path shot = m_dir.path() / "page.png";
    // The screenshot is of the page as the tool wrote it, without the measuring script. Its
    // content is not judged: a file of more than 1000 bytes with the PNG signature shows that the
    // page could be drawn.
    chromium(m_dir, m_page, "--window-size=1200,900 --screenshot=" + shot.string());
    const std::string png = std::filesystem::exists(shot) ? xmltest::readFile(shot) : "";
    ASSERT_GT(png.size(), 1000u) << xmltest::readFile(m_dir.path() / "chromium.log").substr(0, 2000);
    EXPECT_EQ(png.substr(0, 8), "\x89PNG\r\n\x1A\n");
}
#endif

}  // namespace
