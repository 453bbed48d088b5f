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

#include <gtest/gtest.h>
#include <tinyxml.h>

#include <cmath>
#include <cstdio>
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
    "<Lang IO_Type=\"4\">Total due</Lang>",
});
const std::string kTranslation = labels({
    "<Lang IO_Type=\"1\">Speichern und schliessen</Lang>",
    "<Lang IO_Type=\"2\">Okay okay</Lang>",
    "<Lang IO_Type=\"3\">Die Bestellung stornieren, bitte jetzt</Lang>",
    "<Lang IO_Type=\"4\">\xE4\xB8\xAD</Lang>",
});

// Opens kFont at 16 px, as check --font reads it.
bool openFont(labeltool::CTextMeasure& measure, std::string* pError) {
    return measure.open(std::make_shared<const std::string>(xmltest::readFile(kFont)), kFont, 16.0, pError);
}

int widthOf(const std::string& text) {
    labeltool::CTextMeasure measure;
    std::string error;
    EXPECT_TRUE(openFont(measure, &error)) << error;
    return measure.measureUtf8(text).m_nPixels;
}

class CFitTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(std::filesystem::exists(kFont)) << kFont << " is missing: install Debian's package fonts-dejavu-core";
        m_base = m_dir.write("base.xml", kBase).string();
        m_translation = m_dir.write("de.xml", kTranslation).string();
    }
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
    char szGrowth[128];
    std::snprintf(szGrowth, sizeof szGrowth, "%.2f times its base text's %d px (at most 1.50)",
                  static_cast<double>(n2) / nOk, nOk);
    const CRun run = check({"--base", m_base, m_translation});
    EXPECT_EQ(run.m_nCode, 0) << run.m_err;
    const std::string expected =
        m_translation + ":3: warning: the text of label ID 1 is " + std::to_string(n1) + " px wide, " +
        std::to_string(n1 - 60) + " px wider than its budget of 60 px\n" +
        m_translation + ":4: warning: the text of label ID 2 is " + std::to_string(n2) + " px wide, " + szGrowth + "\n" +
        m_translation + ":5: warning: the text of label ID 3 is " + std::to_string(n3) + " px wide, " +
        std::to_string(n3 - nWidest) + " px wider than the widest base text (" + std::to_string(nWidest) + " px)\n" +
        m_translation + ":6: warning: the text of label ID 4 needs U+4E2D \xE4\xB8\xAD, which the font has no glyph for\n" +
        m_translation + ": 4 labels, 0 errors, 4 warnings\n";
    EXPECT_EQ(run.m_out, expected);
}

// Checked as a base of its own, a file has only its budgets and glyphs; a
// width file's budget comes before the base's x-width.
TEST_F(CFitTest, BudgetsComeFromTheWidthFileThenTheBase) {
    const CRun alone = check({m_translation});
    EXPECT_NE(alone.m_out.find(":6: warning: the text of label ID 4 needs U+4E2D"), std::string::npos) << alone.m_out;
    EXPECT_NE(alone.m_out.find("4 labels, 0 errors, 1 warning"), std::string::npos) << alone.m_out;

    const std::string widths = m_dir.write("widths.txt", "# the drawer\n1 500\n2\t10  # the OK key\n").string();
    const CRun run = check({"--base", m_base, "--widths", widths, m_translation});
    EXPECT_EQ(run.m_out.find(":3: warning"), std::string::npos) << run.m_out;
    EXPECT_NE(run.m_out.find(":4: warning: the text of label ID 2 is " + std::to_string(widthOf("Okay okay")) +
                             " px wide, " + std::to_string(widthOf("Okay okay") - 10) +
                             " px wider than its budget of 10 px"),
              std::string::npos)
        << run.m_out;
}

TEST_F(CFitTest, JsonAndSarifCarryTheRuleNames) {
    const CRun json = check({"--base", m_base, "--format", "json", m_translation});
    const CRun sarif = check({"--base", m_base, "--format", "sarif", m_translation});
    for (const char* szRule : {"text-too-wide", "grew-too-much", "wider-than-any-base", "missing-glyph"}) {
        EXPECT_NE(json.m_out.find(std::string("\"rule\": \"") + szRule + "\""), std::string::npos) << szRule;
        EXPECT_NE(sarif.m_out.find(std::string("\"ruleId\": \"") + szRule + "\""), std::string::npos) << szRule;
    }
    EXPECT_NE(json.m_out.find("\"hostText\": \"Okay okay\""), std::string::npos) << json.m_out;
    EXPECT_NE(sarif.m_out.find("\"level\": \"warning\""), std::string::npos);
}

struct CExitCase {
    const char* m_szName;
    std::vector<std::string> m_args;   // FONT, BASE, TRANSLATION, WIDTHS, DIR stand for the fixture's paths
    int m_nCode;
    const char* m_szErr;               // the start of standard error; null: empty
};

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

void PrintTo(const CExitCase& c, std::ostream* os) { *os << c.m_szName; }

class CFitExitTest : public CFitTest, public ::testing::WithParamInterface<CExitCase> {};

TEST_P(CFitExitTest, ExitCodeAndMessage) {
    const std::string widths = m_dir.write("widths.txt", "1 100\n2 90\n3 wide\n").string();
    std::vector<std::string> args = GetParam().m_args;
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
    if (start.rfind("WIDTHS", 0) == 0) start = widths + start.substr(6);
    if (const std::size_t nAt = start.find("DIR"); nAt != std::string::npos) {
        start.replace(nAt, 3, m_dir.path().string());
    }
    if (GetParam().m_szErr == nullptr && GetParam().m_nCode != 2) {
        EXPECT_EQ(run.m_err, "");
    } else {
        EXPECT_EQ(run.m_err.substr(0, start.size()), start) << run.m_err;
    }
    if (GetParam().m_nCode == 3) EXPECT_EQ(run.m_out, "");
}

INSTANTIATE_TEST_SUITE_P(Fit, CFitExitTest, ::testing::ValuesIn(kExitCases),
                         [](const auto& info) { return std::string(info.param.m_szName); });

// The font is read as every file is: from standard input as "-", with the
// same findings as from its path; a font cut short, or with bytes spoilt,
// is refused or measured, and nothing crashes.
TEST_F(CFitTest, FontFromStandardInput) {
    const std::string font = xmltest::readFile(kFont);
    const CRun byPath = check({"--base", m_base, m_translation});
    ASSERT_EQ(byPath.m_nCode, 0) << byPath.m_err;
    ASSERT_NE(byPath.m_out.find(": 4 labels, 0 errors, 4 warnings\n"), std::string::npos) << byPath.m_out;
    const CRun byInput = runTool({"check", "--font", "-", "--pixels", "16", "--base", m_base, m_translation}, false, font);
    EXPECT_EQ(byInput.m_nCode, 0) << byInput.m_err;
    EXPECT_EQ(byInput.m_out, byPath.m_out);
    EXPECT_EQ(byInput.m_err, "");

    const CRun empty = runTool({"check", "--font", "-", m_base});
    EXPECT_EQ(empty.m_nCode, 3);
    EXPECT_EQ(empty.m_err, "labeltool: --font: -: the file is empty\n");
    EXPECT_EQ(empty.m_out, "");

    std::string spoilt = font;
    for (std::size_t i = 12; i < spoilt.size(); i += 97) spoilt[i] = static_cast<char>(spoilt[i] ^ 0x5A);
    for (const std::string& bytes : {font.substr(0, 12), font.substr(0, 300), font.substr(0, font.size() / 2),
                                     font.substr(0, font.size() - 1), spoilt}) {
        const CRun run = runTool({"check", "--font", "-", "--base", m_base, m_translation}, false, bytes);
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
    const std::string translation = m_dir.write("de2.xml", labels({
        "<Lang IO_Type=\"1\" x-source=\"Save\" x-state=\"translated\" x-width=\"60\">Sichern</Lang>",
        "<Lang IO_Type=\"2\" x-source=\"OK\" x-state=\"translated\">OK</Lang>",
    })).string();
    const CRun run = runTool({"merge", base, translation});
    ASSERT_EQ(run.m_nCode, 0) << run.m_err;
    EXPECT_NE(run.m_out.find("2 budgets taken from the base"), std::string::npos) << run.m_out;
    EXPECT_EQ(xmltest::readFile(translation), labels({
        "<Lang IO_Type=\"1\" x-source=\"Save\" x-state=\"translated\" x-width=\"80\">Sichern</Lang>",
        "<Lang IO_Type=\"2\" x-source=\"OK\" x-state=\"translated\" x-width=\"40\">OK</Lang>",
        "<Lang IO_Type=\"5\" x-source=\"Print\" x-state=\"new\" x-width=\"120\">Print</Lang>",
    }));
    const CRun again = runTool({"merge", base, translation});
    EXPECT_EQ(again.m_out.find("budget"), std::string::npos) << again.m_out;
    // The library ignores x-width as it ignores the other records.
    const CRun checked = runTool({"check", "--werror", translation});
    EXPECT_EQ(checked.m_nCode, 0) << checked.m_out;
}

// ---- preview ----------------------------------------------------------------

// A translation with its records: label 2 needs review, 5 is new.
const std::string kRecorded = labels({
    "<Lang IO_Type=\"1\" x-state=\"translated\">Speichern und schliessen</Lang>",
    "<Lang IO_Type=\"2\" x-state=\"needs-review\">Okay okay</Lang>",
    "<Lang IO_Type=\"3\" x-state=\"translated\">Die Bestellung stornieren, bitte jetzt</Lang>",
    "<Lang IO_Type=\"4\" x-state=\"translated\">\xE4\xB8\xAD &amp; \xE4\xB8\xAD &lt;b&gt;</Lang>",
    "<Lang IO_Type=\"5\" x-state=\"new\">Print</Lang>",
});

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
    for (const TiXmlElement* p = e->FirstChildElement(); p != nullptr; p = p->NextSiblingElement()) {
        const char* szClass = p->Attribute("class");
        if (p->ValueStr() == name && (cls.empty() || (szClass != nullptr && (" " + std::string(szClass) + " ").find(
                                                                                 " " + cls + " ") != std::string::npos))) {
            pOut->push_back(p);
        }
        collect(p, name, cls, pOut);
    }
}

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
    void SetUp() override {
        CFitTest::SetUp();
        m_recorded = m_dir.write("recorded.xml", kRecorded).string();
        m_page = (m_dir.path() / "page.html").string();
        const CRun run = runTool({"preview", m_base, m_recorded, "--font", kFont, "--pixels", "16", "-o", m_page});
        ASSERT_EQ(run.m_nCode, 0) << run.m_err;
        EXPECT_EQ(run.m_out, m_page + ": 5 labels, 3 too wide\n");
        m_html = xmltest::readFile(m_page);
    }
    std::string m_recorded;
    std::string m_page;
    std::string m_html;
};

// The page is well-formed XML and holds, for each label, the measure's width,
// its box, the overflow mark past the box of each text too wide, the
// characters without a glyph outlined, the filters and the chart.
TEST_F(CPreviewTest, PageHoldsTheMarksWhereTheMeasureSaysThem) {
    const labeltool::CWellFormedness verdict = labeltool::wellFormedness(m_html);
    ASSERT_TRUE(verdict.m_bWellFormed) << verdict.m_nLine << ":" << verdict.m_nColumn << ": " << verdict.m_reason;
    TiXmlDocument doc;
    // The texts as they are: the library's setting restored after.
    const bool bCondense = TiXmlBase::IsWhiteSpaceCondensed();
    TiXmlBase::SetCondenseWhiteSpace(false);
    doc.Parse(m_html.c_str(), nullptr, TIXML_ENCODING_UTF8);
    TiXmlBase::SetCondenseWhiteSpace(bCondense);
    ASSERT_FALSE(doc.Error()) << doc.ErrorDesc();
    const TiXmlElement* pHtml = doc.RootElement();

    struct CRow {
        int m_nID;
        std::string m_text;   // as drawn
        int m_nBox;
        const char* m_szClasses;
    };
    const CRow rows[] = {
        {1, "Speichern und schliessen", 60, "label too-wide"},
        {2, "Okay okay", widthOf("OK"), "label too-wide needs-review"},
        {3, "Die Bestellung stornieren, bitte jetzt", widthOf("Cancel the order"), "label too-wide"},
        {4, "\xE4\xB8\xAD & \xE4\xB8\xAD <b>", widthOf("Total due"), "label missing-glyph"},
        {5, "Print", widthOf("Print"), "label new"},
    };
    for (const CRow& row : rows) {
        SCOPED_TRACE(row.m_nID);
        const TiXmlElement* pRow = byId(pHtml, "label-" + std::to_string(row.m_nID));
        ASSERT_NE(pRow, nullptr);
        EXPECT_STREQ(pRow->Attribute("class"), row.m_szClasses);
        const int nWidth = widthOf(row.m_text);
        EXPECT_EQ(std::atoi(pRow->Attribute("data-width")), nWidth);
        EXPECT_EQ(std::atoi(pRow->Attribute("data-box")), row.m_nBox);
        std::vector<const TiXmlElement*> boxes;
        collect(pRow, "div", "translation", &boxes);
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(std::string(boxes[0]->Attribute("style")), "width:" + std::to_string(row.m_nBox) + "px");
        std::vector<const TiXmlElement*> texts;
        collect(boxes[0], "span", "text", &texts);
        ASSERT_EQ(texts.size(), 1u);
        EXPECT_EQ(textOf(texts[0]), row.m_text);
        std::vector<const TiXmlElement*> overflow;
        collect(boxes[0], "span", "overflow", &overflow);
        if (std::string(row.m_szClasses).find("too-wide") != std::string::npos) {
            ASSERT_EQ(overflow.size(), 1u);
            EXPECT_EQ(std::string(overflow[0]->Attribute("style")),
                      "left:" + std::to_string(row.m_nBox) + "px;width:" + std::to_string(nWidth - row.m_nBox) + "px");
        } else {
            EXPECT_TRUE(overflow.empty());
        }
        std::vector<const TiXmlElement*> missing;
        collect(boxes[0], "span", "missing", &missing);
        EXPECT_EQ(missing.size(), row.m_nID == 4 ? 2u : 0u);
        for (const TiXmlElement* p : missing) {
            EXPECT_EQ(textOf(p), "\xE4\xB8\xAD");
            EXPECT_STREQ(p->Attribute("title"), "U+4E2D: no glyph in the font");
        }
    }
    std::vector<const TiXmlElement*> inputs;
    collect(byId(pHtml, "filters"), "input", "", &inputs);
    ASSERT_EQ(inputs.size(), 3u);
    EXPECT_STREQ(inputs[0]->Attribute("value"), "too-wide");
    EXPECT_STREQ(inputs[1]->Attribute("value"), "needs-review");
    EXPECT_STREQ(inputs[2]->Attribute("value"), "new");
    std::vector<const TiXmlElement*> bars;
    collect(byId(pHtml, "chart"), "g", "bar", &bars);
    int nCounted = 0;
    for (const TiXmlElement* p : bars) nCounted += std::atoi(p->Attribute("data-count"));
    EXPECT_EQ(nCounted, 5);
}

// The font is in the page, whole, as a data URL.
TEST_F(CPreviewTest, PageHoldsTheFont) {
    const std::string font = xmltest::readFile(kFont);
    const std::string prefix = "src:url(\"data:font/ttf;base64,";
    const std::size_t nAt = m_html.find(prefix);
    ASSERT_NE(nAt, std::string::npos);
    const std::size_t nEnd = m_html.find('"', nAt + prefix.size());
    const std::string encoded = m_html.substr(nAt + prefix.size(), nEnd - nAt - prefix.size());
    std::string decoded;
    unsigned long u = 0;
    int nBits = 0;
    for (char c : encoded) {
        if (c == '=') break;
        const std::string digits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
        u = (u << 6) | static_cast<unsigned long>(digits.find(c));
        nBits += 6;
        if (nBits >= 8) {
            nBits -= 8;
            decoded += static_cast<char>((u >> nBits) & 0xFF);
        }
    }
    EXPECT_EQ(decoded.size(), font.size());
    EXPECT_TRUE(decoded == font);
}

// The font from standard input gives the same page, its bytes in it.
TEST_F(CPreviewTest, FontFromStandardInput) {
    const CRun run = runTool({"preview", m_base, m_recorded, "--font", "-", "--pixels", "16", "-o", "-"}, false,
                             xmltest::readFile(kFont));
    EXPECT_EQ(run.m_nCode, 0) << run.m_err;
    EXPECT_EQ(run.m_out, m_html);
    EXPECT_EQ(run.m_err, "-: 5 labels, 3 too wide\n");
}

TEST_F(CPreviewTest, ToStandardOutputAndItsFailures) {
    const CRun out = runTool({"preview", m_base, m_recorded, "--font", kFont, "--pixels", "16", "-o", "-"});
    EXPECT_EQ(out.m_nCode, 0);
    EXPECT_EQ(out.m_out, m_html);
    EXPECT_EQ(out.m_err, "-: 5 labels, 3 too wide\n");
    const CRun again = runTool({"preview", m_base, m_recorded, "--font", kFont, "--pixels", "16", "-o", m_page});
    EXPECT_EQ(again.m_nCode, 1) << again.m_err;
    const CRun noFont = runTool({"preview", m_base, m_recorded, "--font", m_base, "-o", "-"});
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
    struct CCase {
        int m_nID;
        std::u16string m_text;
        std::vector<std::vector<std::string>> m_lines;   // the pieces of each line
    };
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
        ASSERT_EQ(width.m_lines.size(), c.m_lines.size());
        for (std::size_t i = 0; i < lines.size(); ++i) {
            std::vector<const TiXmlElement*> pieces;
            collect(lines[i], "span", "piece", &pieces);
            ASSERT_EQ(pieces.size(), c.m_lines[i].size());
            const labeltool::CTextLine& line = width.m_lines[i];
            for (std::size_t k = 0; k < pieces.size(); ++k) {
                EXPECT_EQ(textOf(pieces[k]), c.m_lines[i][k]);
                const int nEnd = k + 1 < pieces.size() ? line.m_segments[k + 1].m_nX : line.m_nPixels;
                EXPECT_EQ(std::string(pieces[k]->Attribute("style")),
                          "width:" + std::to_string(nEnd - line.m_segments[k].m_nX) + "px");
            }
        }
        std::vector<const TiXmlElement*> overflow;
        collect(boxes[0], "span", "overflow", &overflow);
        if (c.m_nID == 2) {
            ASSERT_EQ(overflow.size(), 1u);
            EXPECT_EQ(std::string(overflow[0]->Attribute("style")),
                      "left:60px;width:" + std::to_string(width.m_nPixels - 60) + "px");
        }
    }
    // The second tab stop of label 1 is twice the first.
    const auto& segments = measure.measure(u"Name:\tWert\t1").m_lines[0].m_segments;
    EXPECT_EQ(segments[2].m_nX, 2 * segments[1].m_nX);
}

// missing-glyph as the renderer draws: GDI draws a box for the combining
// grapheme joiner, which a browser hides; an unknown renderer is refused.
TEST_F(CFitTest, MissingGlyphsFollowTheRenderer) {
    const std::string file = m_dir.write("cgj.xml", labels({"<Lang IO_Type=\"1\">a&#x34F;b</Lang>"})).string();
    const std::string mono = LABELTOOL_FONTS_DIR "/dejavu/DejaVuSansMono.ttf";
    const std::string warning = file + ":3: warning: the text of label ID 1 needs U+034F \xE2\x97\x8C\xCD\x8F, which "
                                       "the font has no glyph for\n";
    for (const char* szRenderer : {"gdi", "uniscribe", "windows", "browser"}) {
        SCOPED_TRACE(szRenderer);
        const CRun run = runTool({"check", "--font", mono, "--renderer", szRenderer, file});
        EXPECT_EQ(run.m_nCode, 0) << run.m_err;
        EXPECT_EQ(run.m_out, (std::string(szRenderer) == "browser" ? "" : warning) + file + ": 1 label, 0 errors, " +
                                 (std::string(szRenderer) == "browser" ? "0 warnings" : "1 warning") + "\n");
    }
    const CRun bad = runTool({"check", "--font", mono, "--renderer", "directwrite", file});
    EXPECT_EQ(bad.m_nCode, 2);
    EXPECT_NE(bad.m_err.find("--renderer"), std::string::npos) << bad.m_err;
}

#ifdef LABELTOOL_CHROMIUM
// Runs headless Chromium on the page with the arguments; its standard output.
std::string chromium(const xmltest::CScratchDir& dir, const std::string& page, const std::string& args) {
    const std::string command = "timeout 120 " LABELTOOL_CHROMIUM
                                " --headless --no-sandbox --disable-gpu --no-first-run --user-data-dir=" +
                                (dir.path() / "profile").string() + " --virtual-time-budget=10000 " + args +
                                " file://" + page + " 2>" + (dir.path() / "chromium.log").string();
    std::FILE* pOut = popen(command.c_str(), "r");
    if (pOut == nullptr) return "";
    std::string out;
    char buffer[65536];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pOut)) > 0;) out.append(buffer, n);
    pclose(pOut);
    return out;
}

// In the browser: each text as wide as the measure says, to a pixel, and
// each overflow mark from its box's edge to the text's end.
TEST_F(CPreviewTest, BrowserDrawsTheMarksWhereTheMeasureSaysThem) {
    const std::string script =
        "<script>//<![CDATA[\n"
        "document.fonts.ready.then(()=>{const out=[];"
        "document.querySelectorAll('tr.label').forEach(r=>{"
        "const box=r.querySelector('.translation').getBoundingClientRect();"
        "const text=r.querySelector('.translation .text').getBoundingClientRect();"
        "const o=r.querySelector('.translation .overflow');"
        "const m=o?o.getBoundingClientRect():null;"
        "out.push([r.dataset.id,text.width,text.left-box.left,m?m.left-box.left:-1,m?m.right-box.left:-1].join(' '));});"
        "const p=document.createElement('pre');p.id='marks';"
        "const b=document.querySelector('#filters input[value=needs-review]');b.checked=true;"
        "b.dispatchEvent(new Event('change'));"
        "const shown=Array.from(document.querySelectorAll('tr.label')).filter(r=>!r.hidden).map(r=>r.dataset.id);"
        "p.textContent='MARKS'+':'+out.join(';')+';'+document.fonts.check('16px labelfont')+';SHOWN'+':'+shown.join(',')+'.';"
        "document.body.appendChild(p);});"
        "\n//]]></script>";
    std::string html = m_html;
    html.insert(html.rfind("</body>"), script);
    const std::string page = m_dir.write("measured.html", html).string();
    const std::string dom = chromium(m_dir, page, "--dump-dom");
    const std::size_t nAt = dom.find("MARKS:");
    ASSERT_NE(nAt, std::string::npos) << xmltest::readFile(m_dir.path() / "chromium.log").substr(0, 2000);
    const std::size_t nShown = dom.find(";SHOWN:", nAt);
    ASSERT_NE(nShown, std::string::npos);
    // The filter "needs review" shows label 2 alone.
    EXPECT_EQ(dom.substr(nShown + 7, dom.find('.', nShown) - nShown - 7), "2");
    std::istringstream marks(dom.substr(nAt + 6, nShown - nAt - 6));
    labeltool::CTextMeasure measure;
    std::string error;
    ASSERT_TRUE(openFont(measure, &error)) << error;
    const std::map<int, std::string> texts = {
        {1, "Speichern und schliessen"}, {2, "Okay okay"}, {3, "Die Bestellung stornieren, bitte jetzt"}, {5, "Print"}};
    std::size_t nRows = 0;
    for (std::string row; std::getline(marks, row, ';');) {
        if (row == "true" || row == "false") {
            EXPECT_EQ(row, "true") << "the page's font did not load";
            continue;
        }
        std::istringstream fields(row);
        int nID = 0;
        double dText = 0, dTextLeft = 0, dMarkLeft = 0, dMarkRight = 0;
        fields >> nID >> dText >> dTextLeft >> dMarkLeft >> dMarkRight;
        ++nRows;
        SCOPED_TRACE(row);
        // Label 4's characters without a glyph come from another font.
        const auto it = texts.find(nID);
        if (it == texts.end()) continue;
        const labeltool::CTextWidth& width = measure.measureUtf8(it->second);
        EXPECT_LT(std::fabs(dText - width.m_dPixels), 1.0);
        const int nBox = nID == 1 ? 60 : nID == 2 ? widthOf("OK") : nID == 3 ? widthOf("Cancel the order") : 0;
        if (nBox == 0) {
            EXPECT_EQ(dMarkLeft, -1);
            continue;
        }
        EXPECT_NEAR(dMarkLeft, nBox, 0.01);
        EXPECT_LT(std::fabs(dMarkRight - (dTextLeft + dText)), 1.0);
    }
    EXPECT_EQ(nRows, 5u);

    const std::filesystem::path shot = m_dir.path() / "page.png";
    chromium(m_dir, m_page, "--window-size=1200,900 --screenshot=" + shot.string());
    const std::string png = std::filesystem::exists(shot) ? xmltest::readFile(shot) : "";
    ASSERT_GT(png.size(), 1000u) << xmltest::readFile(m_dir.path() / "chromium.log").substr(0, 2000);
    EXPECT_EQ(png.substr(0, 8), "\x89PNG\r\n\x1A\n");
}
#endif

}  // namespace
