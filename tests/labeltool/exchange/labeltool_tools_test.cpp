// labeltool's exchange files through the translators' own tools, as a user
// runs them: XLIFF through Qt's lconvert to a TS file and back, XLIFF through
// translate-toolkit's xliff2po and po2xliff, PO through gettext's msgfmt.
// Each round trip must leave the translation byte for byte, states included,
// and every text must reach the host as written. A tool that is not
// installed fails its test, naming the package that brings it.
// translate-toolkit's versions write the label ID in different places: what
// each wrote of this file's fixture is recorded (tests/labeltool/exchange/translate_toolkit/),
// imported on every machine, and compared with what the installed version
// writes.
#include "label_file/label_file.hpp"
#include "labeltool_run.h"
#include "test_support.h"
#include "text/unicode.hpp"
#include "xml/escaping.hpp"
#include "xmultilang.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

using xmltest::CRun;
using xmltest::runTool;

const std::string kSmile = "\xF0\x9F\x98\x80";   // U+1F600, two UTF-16 units

// Whether the command is installed; the failure names its package.
::testing::AssertionResult installed(const char* szTool, const char* szPackage) {
    if (std::system((std::string("command -v ") + szTool + " > /dev/null 2>&1").c_str()) == 0) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << szTool << " is not installed (Debian package " << szPackage << ")";
}

// Runs a shell command; its standard error goes to err.txt.
int shell(const std::string& command) { return std::system((command + " 2> err.txt").c_str()); }

struct CLabelCase {
    int m_nID;
    std::string m_base;          // UTF-8, as the host gets it
    std::string m_translation;
    std::string m_attributes;    // the translation's record
};

std::string attribute(const std::string& text) { return labeltool::attributeValue(labeltool::utf16Text(text)); }
std::string content(const std::string& text) { return labeltool::labelContent(labeltool::utf16Text(text)); }

// Every state, and every text that tools are prone to change.
const std::vector<CLabelCase> kCases = {
    {1, "Total:  12", "Total :  12", "x-state=\"translated\""},
    {2, "Line one\nline two", "Ligne un\nligne deux", "x-state=\"translated\""},
    {3, " padded ", "  rembourr\xC3\xA9\t", "x-state=\"translated\""},
    {4, "Fish & <chips> \"now\" 'ok'", "Poisson & <frites> \"tout de suite\" 'd\xE2\x80\x99""accord'",
     "x-state=\"translated\""},
    {5, "Smile " + kSmile, "Sourire " + kSmile, "x-state=\"translated\""},
    {6, "Changed now", "Chang\xC3\xA9", "x-state=\"needs-review\" x-previous=\"Changed\""},
    {7, "New one", "New one", "x-state=\"new\""},
    {8, "OK", "OK", "x-state=\"final\""},
    {9, "Edited", "Modifi\xC3\xA9 \xC3\xA0 la main", "x-state=\"new\""},
    {10, "%d items", "%d articles", "x-state=\"translated\""},
};

std::string labelFile(bool bTranslation) {
    std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<SingleLang>\n";
    for (const CLabelCase& c : kCases) {
        out += "  <Lang id=\"" + std::to_string(c.m_nID) + "\"";
        if (bTranslation) out += " x-source=\"" + attribute(c.m_base) + "\" " + c.m_attributes;
        out += ">" + content(bTranslation ? c.m_translation : c.m_base) + "</Lang>\n";
    }
    return out + "</SingleLang>\n";
}

std::map<int, std::u16string> hostTexts(const std::string& name) {
    xmultilang::CXMultiLang table;
    table.loadXml(labeltool::utf16Text(name).c_str());
    return table.texts();
}

std::map<int, std::u16string> expectedTexts() {
    std::map<int, std::u16string> texts;
    for (const CLabelCase& c : kCases) texts[c.m_nID] = labeltool::utf16Text(c.m_translation);
    return texts;
}

class RealTools : public ::testing::Test {
protected:
    void SetUp() override {
        m_dir.write("en.xml", labelFile(false));
        m_translation = labelFile(true);
        m_dir.write("fr.xml", m_translation);
        ASSERT_EQ(hostTexts("fr.xml"), expectedTexts()) << "the fixture reaches the host as written";
        ASSERT_EQ(runTool({"export", "en.xml", "fr.xml", "--format=xliff", "-o", "fr.xlf", "--language=fr",
                           "--source-language=en"})
                      .m_nCode,
                  0);
    }
    std::string file(const char* szName) const { return xmltest::readFile(m_dir.path() / szName); }
    // Imports name and expects that nothing changes.
    void expectNoChange(const std::string& name) {
        const CRun imported = runTool({"import", "fr.xml", name});
        EXPECT_EQ(imported.m_nCode, 0) << imported.m_err;
        EXPECT_NE(imported.m_out.find("0 texts taken, 0 marked for review, 0 refused, 0 unknown IDs"), std::string::npos)
            << imported.m_out << imported.m_err;
        EXPECT_EQ(file("fr.xml"), m_translation);
        EXPECT_EQ(hostTexts("fr.xml"), expectedTexts());
    }
    // In the file, the first from after where, replaced by to.
    ::testing::AssertionResult edit(const char* szName, const std::string& where, const std::string& from,
                                    const std::string& to) {
        std::string text = file(szName);
        const std::size_t nWhere = text.find(where);
        const std::size_t nAt = nWhere == std::string::npos ? nWhere : text.find(from, nWhere);
        if (nAt == std::string::npos) return ::testing::AssertionFailure() << "no " << from << " in " << text;
        m_dir.write(szName, text.replace(nAt, from.size(), to));
        return ::testing::AssertionSuccess();
    }
    // Imports name, which translates label 7 (new), and expects only that.
    void expectNewLabelTaken(const std::string& name) {
        const CRun imported = runTool({"import", "fr.xml", name});
        EXPECT_EQ(imported.m_nCode, 0) << imported.m_err;
        EXPECT_NE(imported.m_out.find("1 text taken, 0 marked for review"), std::string::npos) << imported.m_out;
        std::map<int, std::u16string> expected = expectedTexts();
        expected[7] = labeltool::utf16Text(" Un  nouveau\n& <x> \"" + kSmile + "\" ");
        EXPECT_EQ(hostTexts("fr.xml"), expected);
    }
    xmltest::CScratchDir m_dir;
    std::string m_translation;
};

// ---- translate-toolkit's versions ---------------------------------------------

// The versions whose conversions of the fixture are recorded, in
// tests/labeltool/exchange/translate_toolkit/VERSION/: fr.po (xliff2po fr.xlf fr.po), back.xlf
// (po2xliff fr.po back.xlf), export.xlf (po2xliff of labeltool's PO export,
// export.po). 3.8.4 (Debian 12) writes the unit id as the PO reference;
// 3.15.1 (Debian 13) writes the unit's location and drops the id; po2xliff
// of both numbers its units itself, keeps the reference as their location
// and drops msgctxt.
struct CToolkit {
    const char* m_szVersion;
    const char* m_szRelease;
};
const CToolkit kToolkits[] = {{"3.8.4", "Debian 12"}, {"3.15.1", "Debian 13"}};

std::filesystem::path recorded(const std::string& version, const char* szName) {
    return std::filesystem::path(LABELTOOL_CONVERSIONS_DIR) / version / szName;
}

// A converter's output without the lines that say when and by what it was
// made.
std::string timeless(const std::string& text) {
    std::istringstream in(text);
    std::string out;
    for (std::string line; std::getline(in, line);) {
        if (line.find("POT-Creation-Date:") != std::string::npos || line.find("PO-Revision-Date:") != std::string::npos ||
            line.find("X-Generator:") != std::string::npos) {
            continue;
        }
        out += line + "\n";
    }
    return out;
}

// A conversion recorded of the fixture, and what import makes of it.
struct CRecordedCase {
    const char* m_szVersion;
    const char* m_szFile;
    const char* m_szRefusal;   // in every refused unit's message; null: imported, changing nothing
};
const CRecordedCase kRecordedCases[] = {
    // The label ID as the location, the units numbered by the conversion.
    {"3.8.4", "back.xlf", nullptr},
    {"3.15.1", "back.xlf", nullptr},
    // Of labeltool's PO: the reference, a file and line, is the location,
    // and msgctxt, the label ID, is gone.
    {"3.8.4", "export.xlf", "the location \"fr.xml\" with a line number, which is not a label ID"},
    {"3.15.1", "export.xlf", "the location \"fr.xml\" with a line number, which is not a label ID"},
    // 3.15.1's of an XLIFF whose units gave their label ID as id alone:
    // nothing names the labels, and the conversion's count is not taken
    // for them.
    {"3.15.1", "back-of-unlocated.xlf", "has no location to name its label"},
};

using RecordedConversions = RealTools;

TEST_F(RecordedConversions, EachVersionsShapeImportsOrIsRefusedSayingWhy) {
    for (const CRecordedCase& c : kRecordedCases) {
        const std::string name = std::string(c.m_szVersion) + " " + c.m_szFile;
        m_dir.write("in.xlf", xmltest::readFile(recorded(c.m_szVersion, c.m_szFile)));
        if (c.m_szRefusal == nullptr) {
            SCOPED_TRACE(name);
            expectNoChange("in.xlf");
            continue;
        }
        const CRun imported = runTool({"import", "fr.xml", "in.xlf"});
        EXPECT_EQ(imported.m_nCode, 1) << name;
        std::size_t nRefused = 0;
        for (std::size_t n = imported.m_err.find(c.m_szRefusal); n != std::string::npos;
             n = imported.m_err.find(c.m_szRefusal, n + 1)) {
            ++nRefused;
        }
        EXPECT_EQ(nRefused, kCases.size()) << name << ": " << imported.m_err;
        EXPECT_NE(imported.m_err.find("not written: " + std::to_string(kCases.size()) + " units of in.xlf refused"),
                  std::string::npos)
            << imported.m_err;
        EXPECT_EQ(file("fr.xml"), m_translation) << name;
    }
}

// labeltool's own units name their label twice, as id and as location: a
// unit whose two disagree names no one label and is refused.
TEST_F(RecordedConversions, AnIdAndALocationThatDisagreeAreRefused) {
    ASSERT_TRUE(edit("fr.xlf", "<trans-unit id=\"3\"", "<context context-type=\"sourcefile\">3<",
                     "<context context-type=\"sourcefile\">4<"));
    const CRun imported = runTool({"import", "fr.xml", "fr.xlf"});
    EXPECT_EQ(imported.m_nCode, 1);
    EXPECT_NE(imported.m_err.find(": the trans-unit id \"3\" and its location \"4\" name two different labels; "
                                  "not taken"),
              std::string::npos)
        << imported.m_err;
    EXPECT_EQ(file("fr.xml"), m_translation);
    // Not a location that is a label ID: a place in a file, passed over.
    ASSERT_TRUE(edit("fr.xlf", "<trans-unit id=\"3\"", "<context context-type=\"sourcefile\">4<",
                     "<context context-type=\"sourcefile\">fr.xml<"));
    expectNoChange("fr.xlf");
}

// A PO edited after xliff2po and converted back by po2xliff: what each
// version writes of label 1 (translated) as made fuzzy, or given another
// text, and what import makes of it. po2xliff numbers the units itself
// (label 1's is the conversion's 3): every message names the label ID.
struct CFuzzyCase {
    const char* m_szName;
    const char* m_szApproved;   // label 1's unit's approved attribute
    const char* m_szState;      // its target's state
    std::string m_text;         // its target's text
    int m_nExit;
    const char* m_szMessage;    // in the error output; null: none
    const char* m_szState1;     // label 1's state afterwards
    std::string m_text1;        // and its text
};

TEST_F(RecordedConversions, AFuzzyFlagMarksTheLabelForReviewAndMessagesNameTheLabel) {
    const std::string kLabel1 = "<Lang id=\"1\" x-source=\"Total:  12\" x-state=\"";
    const CFuzzyCase kFuzzyCases[] = {
        {"fuzzy", "no", "needs-translation", "Total :  12", 0, nullptr, "needs-review", "Total :  12"},
        {"fuzzy, edited", "no", "needs-translation", "En tout :  12", 0, nullptr, "needs-review", "En tout :  12"},
        {"too long", "yes", "translated", std::string(100, 't'), 1,
         "label ID 1: the text has 100 UTF-16 units and the host shows at most 99; not taken", "translated",
         "Total :  12"},
        {"filled, new", "no", "new", "En tout", 0,
         "label ID 1: the target has a text, but its state \"new\" says it is not translated; not taken", "translated",
         "Total :  12"},
    };
    for (const CToolkit& toolkit : kToolkits) {
        for (const CFuzzyCase& c : kFuzzyCases) {
            const std::string name = std::string(toolkit.m_szVersion) + " " + c.m_szName;
            m_dir.write("fr.xml", m_translation);
            m_dir.write("in.xlf", xmltest::readFile(recorded(toolkit.m_szVersion, "back.xlf")));
            ASSERT_TRUE(edit("in.xlf", "", "id=\"3\" approved=\"yes\"",
                             std::string("id=\"3\" approved=\"") + c.m_szApproved + "\""));
            ASSERT_TRUE(edit("in.xlf", "id=\"3\"", "<target state=\"translated\">Total :  12</target>",
                             std::string("<target state=\"") + c.m_szState + "\">" + c.m_text + "</target>"));
            const CRun imported = runTool({"import", "fr.xml", "in.xlf"});
            EXPECT_EQ(imported.m_nCode, c.m_nExit) << name << ": " << imported.m_err;
            if (c.m_szMessage == nullptr) {
                EXPECT_EQ(imported.m_err, "") << name;
            } else {
                EXPECT_NE(imported.m_err.find(c.m_szMessage), std::string::npos) << name << ": " << imported.m_err;
                EXPECT_EQ(imported.m_err.find("\"3\""), std::string::npos) << name << ": " << imported.m_err;
            }
            EXPECT_NE(file("fr.xml").find(kLabel1 + c.m_szState1 + "\">"), std::string::npos)
                << name << ": " << file("fr.xml");
            EXPECT_EQ(hostTexts("fr.xml")[1], labeltool::utf16Text(c.m_text1)) << name;
        }
    }
}

// The installed translate-toolkit's version (xliff2po --version), empty when
// it says none.
std::string toolkitVersion() {
    if (std::system("xliff2po --version > version.txt 2> /dev/null") != 0) return {};
    std::istringstream in(xmltest::readFile("version.txt"));
    std::string program, version;
    in >> program >> version;
    return version;
}

// What the installed version converted, as name in the scratch directory,
// is what its row records. A version without a row (a release's later
// update) is not held to a record: the round trip above is what must hold,
// and the note says what to record.
::testing::AssertionResult asRecorded(const std::string& version, const char* szName) {
    bool bKnown = false;
    for (const CToolkit& toolkit : kToolkits) bKnown = bKnown || version == toolkit.m_szVersion;
    if (!bKnown) {
        std::cout << "note: translate-toolkit " << version << " has no recorded conversions: record its "
                  << szName << " in tests/labeltool/exchange/translate_toolkit/" << version
                  << "/ and add it to kToolkits\n";
        return ::testing::AssertionSuccess();
    }
    const std::string made = timeless(xmltest::readFile(szName));
    const std::string kept = timeless(xmltest::readFile(recorded(version, szName)));
    if (made == kept) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "translate-toolkit " << version << " writes another " << szName
                                         << " than its record:\n" << made;
}

// A message of a TS file, from its start tag to its end.
std::string tsMessage(const std::string& ts, int nID) {
    const std::size_t nBegin = ts.find("<message id=\"" + std::to_string(nID) + "\">");
    if (nBegin == std::string::npos) return {};
    return ts.substr(nBegin, ts.find("</message>", nBegin) - nBegin);
}

TEST_F(RealTools, LconvertRoundTripChangesNothing) {
    ASSERT_TRUE(installed("lconvert", "qttools5-dev-tools"));
    ASSERT_EQ(shell("lconvert -i fr.xlf -o fr.ts"), 0) << file("err.txt");
    const std::string ts = file("fr.ts");
    EXPECT_NE(ts.find("language=\"fr\""), std::string::npos) << ts;
    // Done labels finished; the others unfinished; review with its old source.
    for (int nID : {1, 2, 3, 4, 5, 8, 9, 10}) {
        EXPECT_EQ(tsMessage(ts, nID).find("type=\"unfinished\""), std::string::npos) << tsMessage(ts, nID);
    }
    EXPECT_NE(tsMessage(ts, 6).find("<oldsource>Changed</oldsource>"), std::string::npos) << tsMessage(ts, 6);
    EXPECT_NE(tsMessage(ts, 6).find("<translation type=\"unfinished\">Chang\xC3\xA9</translation>"), std::string::npos);
    EXPECT_NE(tsMessage(ts, 7).find("<translation type=\"unfinished\"></translation>"), std::string::npos);
    ASSERT_EQ(shell("lconvert -i fr.ts -o back.xlf"), 0) << file("err.txt");
    expectNoChange("back.xlf");
}

TEST_F(RealTools, LconvertTranslationReachesTheHost) {
    ASSERT_TRUE(installed("lconvert", "qttools5-dev-tools"));
    ASSERT_EQ(shell("lconvert -i fr.xlf -o fr.ts"), 0) << file("err.txt");
    ASSERT_TRUE(edit("fr.ts", "<message id=\"7\">", "<translation type=\"unfinished\"></translation>",
                     "<translation> Un  nouveau\n&amp; &lt;x&gt; &quot;" + kSmile + "&quot; </translation>"));
    ASSERT_EQ(shell("lconvert -i fr.ts -o back.xlf"), 0) << file("err.txt");
    expectNewLabelTaken("back.xlf");
    EXPECT_EQ(runTool({"diff", "en.xml", "fr.xml", "--fail-on=new"}).m_nCode, 0);
}

// A label needing review, finished as Qt Linguist finishes it (its text
// edited, type="unfinished" gone): lconvert writes it back approved, with
// no target and the text in the alt-trans that holds its old source; the
// review is taken. Linguist shows each unit's note as the developer's.
TEST_F(RealTools, LconvertReviewFinishedIsTaken) {
    // Skipped, saying why, where Qt's tools are not installed.
    const ::testing::AssertionResult lconvert = installed("lconvert", "qttools5-dev-tools");
    if (!lconvert) GTEST_SKIP() << lconvert.message();
    ASSERT_EQ(shell("lconvert -i fr.xlf -o fr.ts"), 0) << file("err.txt");
    // The developer's note (annotates="source") is the developer's comment,
    // not the translator's.
    EXPECT_NE(tsMessage(file("fr.ts"), 6).find("<extracomment>label attribute id; "), std::string::npos)
        << tsMessage(file("fr.ts"), 6);
    EXPECT_EQ(file("fr.ts").find("<translatorcomment>"), std::string::npos) << file("fr.ts");
    ASSERT_TRUE(edit("fr.ts", "<message id=\"6\">", "<translation type=\"unfinished\">Chang\xC3\xA9</translation>",
                     "<translatorcomment>Vu avec &amp; le client</translatorcomment>\n"
                     "        <translation>Chang\xC3\xA9 maintenant</translation>"));
    ASSERT_EQ(shell("lconvert -i fr.ts -o back.xlf"), 0) << file("err.txt");
    const std::string back = file("back.xlf");
    const std::size_t nUnit = back.find("<trans-unit id=\"6\" approved=\"yes\">");
    ASSERT_NE(nUnit, std::string::npos) << back;
    const std::string unit = back.substr(nUnit, back.find("</trans-unit>", nUnit) - nUnit);
    EXPECT_NE(unit.find("<alt-trans>"), std::string::npos) << unit;
    const CRun imported = runTool({"import", "fr.xml", "back.xlf"});
    EXPECT_EQ(imported.m_nCode, 0) << imported.m_err;
    EXPECT_NE(imported.m_out.find("1 text taken, 0 marked for review, 1 translator's comment kept"), std::string::npos)
        << imported.m_out;
    EXPECT_NE(file("fr.xml").find(" x-comment=\"Vu avec &amp; le client\""), std::string::npos) << file("fr.xml");
    std::map<int, std::u16string> expected = expectedTexts();
    expected[6] = labeltool::utf16Text("Chang\xC3\xA9 maintenant");
    EXPECT_EQ(hostTexts("fr.xml"), expected);
    EXPECT_EQ(runTool({"diff", "en.xml", "fr.xml", "--fail-on=stale"}).m_nCode, 0);
}

TEST_F(RealTools, TranslateToolkitRoundTripChangesNothing) {
    ASSERT_TRUE(installed("xliff2po", "translate-toolkit"));
    ASSERT_TRUE(installed("po2xliff", "translate-toolkit"));
    ASSERT_EQ(shell("xliff2po fr.xlf fr.po"), 0) << file("err.txt");
    const std::string po = file("fr.po");
    // Only the label needing review is fuzzy; white space as written.
    std::vector<std::string> fuzzy;
    const std::string flag = "#, fuzzy\nmsgid ";
    for (std::size_t n = po.find(flag); n != std::string::npos; n = po.find(flag, n + 1)) {
        const std::size_t nId = n + flag.size();
        const std::string id = po.substr(nId, po.find('\n', nId) - nId);
        if (id != "\"\"") fuzzy.push_back(id);   // the converter's own header is fuzzy
    }
    EXPECT_EQ(fuzzy, std::vector<std::string>{"\"Changed now\""}) << po;
    EXPECT_NE(po.find("msgstr \"Total :  12\""), std::string::npos) << po;
    EXPECT_NE(po.find("\"Ligne un\\n\"\n\"ligne deux\""), std::string::npos) << po;
    EXPECT_NE(po.find("msgstr \"  rembourr\xC3\xA9\\t\""), std::string::npos) << po;
    ASSERT_EQ(shell("po2xliff fr.po back.xlf"), 0) << file("err.txt");
    expectNoChange("back.xlf");
    const std::string version = toolkitVersion();
    ASSERT_FALSE(version.empty()) << "xliff2po --version names no version";
    EXPECT_TRUE(asRecorded(version, "fr.po"));
    EXPECT_TRUE(asRecorded(version, "back.xlf"));
    // labeltool's PO, converted, keeps no label ID: the record's verdict.
    ASSERT_EQ(runTool({"export", "en.xml", "fr.xml", "--format=po", "-o", "export.po", "--language=fr",
                       "--source-language=en"})
                  .m_nCode,
              0);
    ASSERT_EQ(shell("po2xliff export.po export.xlf"), 0) << file("err.txt");
    EXPECT_TRUE(asRecorded(version, "export.xlf"));
}

// A fuzzy flag set in the PO survives po2xliff: the label is marked for
// review, with the text the PO gives.
TEST_F(RealTools, TranslateToolkitFuzzyMarksForReview) {
    ASSERT_TRUE(installed("xliff2po", "translate-toolkit"));
    ASSERT_TRUE(installed("po2xliff", "translate-toolkit"));
    ASSERT_EQ(shell("xliff2po fr.xlf fr.po"), 0) << file("err.txt");
    ASSERT_TRUE(edit("fr.po", "", "msgid \"Total:  12\"", "# \xC3\x80 revoir\n#, fuzzy\nmsgid \"Total:  12\""));
    ASSERT_TRUE(edit("fr.po", "msgid \"Total:  12\"", "msgstr \"Total :  12\"", "msgstr \"En tout :  12\""));
    ASSERT_EQ(shell("po2xliff fr.po back.xlf"), 0) << file("err.txt");
    const CRun imported = runTool({"import", "fr.xml", "back.xlf"});
    EXPECT_EQ(imported.m_nCode, 0) << imported.m_err;
    EXPECT_EQ(imported.m_err, "");
    EXPECT_NE(imported.m_out.find("0 texts taken, 1 marked for review, 1 translator's comment kept"), std::string::npos)
        << imported.m_out;
    EXPECT_NE(file("fr.xml").find("<Lang id=\"1\" x-source=\"Total:  12\" x-state=\"needs-review\" "
                                  "x-comment=\"\xC3\x80 revoir\">"),
              std::string::npos)
        << file("fr.xml");
    EXPECT_EQ(hostTexts("fr.xml")[1], u"En tout :  12");
}

TEST_F(RealTools, TranslateToolkitTranslationReachesTheHost) {
    ASSERT_TRUE(installed("xliff2po", "translate-toolkit"));
    ASSERT_TRUE(installed("po2xliff", "translate-toolkit"));
    ASSERT_EQ(shell("xliff2po fr.xlf fr.po"), 0) << file("err.txt");
    ASSERT_TRUE(edit("fr.po", "msgid \"New one\"", "msgstr \"\"",
                     "msgstr \" Un  nouveau\\n& <x> \\\"" + kSmile + "\\\" \""));
    ASSERT_EQ(shell("po2xliff fr.po back.xlf"), 0) << file("err.txt");
    expectNewLabelTaken("back.xlf");
}

TEST_F(RealTools, MsgfmtFindsNothingToWarnAboutAndChecksFormats) {
    ASSERT_TRUE(installed("msgfmt", "gettext"));
    ASSERT_EQ(runTool({"export", "en.xml", "fr.xml", "--format=po", "-o", "fr.po", "--language=fr"}).m_nCode, 0);
    ASSERT_EQ(shell("msgfmt -c -v -o fr.mo fr.po"), 0) << file("err.txt");
    // -v adds its statistics, and nothing else.
    EXPECT_EQ(file("err.txt"), "8 translated messages, 1 fuzzy translation, 1 untranslated message.\n");
    // A translation that loses its %d: c-format lets msgfmt -c refuse it.
    std::string po = file("fr.po");
    const std::size_t nAt = po.find("msgstr \"%d articles\"");
    ASSERT_NE(nAt, std::string::npos) << po;
    po.replace(nAt, 20, "msgstr \"articles\"");
    m_dir.write("bad.po", po);
    EXPECT_NE(shell("msgfmt -c -o bad.mo bad.po"), 0);
    EXPECT_NE(file("err.txt").find("format specifications"), std::string::npos) << file("err.txt");
}

}  // namespace
