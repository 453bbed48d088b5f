// labeltool import: XLIFF read by a conforming parser, in its declared
// encoding, at any depth; a translation imported all or nothing, its
// recorded sources never rewritten; and edits that land exactly where the
// library reads, or none at all.
#include "system/beside.hpp"
#include "label_file/label_file.hpp"
#include "labeltool.hpp"
#include "labeltool_run.h"
#include "exchange/po.hpp"
#include "test_support.h"
#include "exchange/xliff_reader.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <future>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using xmltest::CRun;
using xmltest::repeat;
using xmltest::runTool;

const std::string kTranslation =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<SingleLang>\n"
    "  <Lang id=\"1\" x-source=\"Open\" x-state=\"translated\">Ouvrir</Lang>\n"
    "  <Lang id=\"2\" x-source=\"Close\" x-state=\"new\">Close</Lang>\n"
    "</SingleLang>\n";

const std::string kHead = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
const std::string kOpen = "<xliff version=\"1.2\" xmlns=\"urn:oasis:names:tc:xliff:document:1.2\"><file><body>\n";
const std::string kClose = "</body></file></xliff>\n";

// A unit for label 2 ("Close") with the given target.
std::string unit2(const std::string& target, const std::string& attributes = "") {
    return "<trans-unit id=\"2\"" + attributes + "><source>Close</source>" + target + "</trans-unit>\n";
}

std::string xliff(const std::string& units) { return kHead + kOpen + units + kClose; }

// UTF-16LE of an ASCII-only text.
std::string utf16le(const std::string& ascii) {
    std::string out("\xFF\xFE", 2);
    for (char c : ascii) {
        out += c;
        out += '\0';
    }
    return out;
}

struct XliffCase {
    const char* m_szName;
    std::string m_xliff;
    int m_nExit;
    std::string m_message;   // in the error output; empty: the output holds none
    std::string m_label2;    // the text of label 2 afterwards
};

const std::string kFermer = "<target state=\"translated\">Fermer</target>";

// The same table on every platform: the verdicts are Expat's and labeltool's.
const std::vector<XliffCase> kXliffCases = {
    {"Plain", xliff(unit2(kFermer)), 0, "", "Fermer"},
    {"UndefinedEntity", xliff(unit2("<target>Fer&nbsp;mer</target>")), 1, "xf:3:53: not well-formed XML: undefined entity",
     "Close"},
    {"NullReference", xliff(unit2("<target>Fer&#0;mer</target>")), 1,
     "xf:3:53: not well-formed XML: reference to invalid character number", "Close"},
    {"MismatchedTag", xliff(unit2("<target>Fermer</targets>")), 1, "xf:3:58: not well-formed XML: mismatched tag",
     "Close"},
    {"Truncated", kHead + kOpen + unit2(kFermer), 1, "xf:4:1: not well-formed XML: no element found", "Close"},
    {"ControlCharacter", xliff(unit2("<target>Fer\x01mer</target>")), 1,
     "xf:3:53: not well-formed XML: not well-formed (invalid token)", "Close"},
    {"Version20",
     kHead + "<xliff version=\"2.0\" xmlns=\"urn:oasis:names:tc:xliff:document:2.0\" srcLang=\"en\"><file id=\"f\">"
             "<unit id=\"2\"><segment><source>Close</source><target>Fermer</target></segment></unit></file></xliff>\n",
     1, "xf:2:1: XLIFF version \"2.0\" is not read: labeltool reads XLIFF 1.2 (or 1.1)", "Close"},
    {"Version10", kHead + "<xliff version=\"1.0\"><file><body>" + unit2(kFermer) + kClose, 1,
     "XLIFF version \"1.0\" is not read: labeltool reads XLIFF 1.2 (or 1.1)", "Close"},
    {"Version11", kHead + "<xliff version=\"1.1\" xmlns=\"urn:oasis:names:tc:xliff:document:1.1\"><file><body>" +
                      unit2(kFermer) + kClose,
     0, "", "Fermer"},
    {"Version11OtherNamespace", kHead + "<xliff version=\"1.1\" xmlns=\"urn:oasis:names:tc:xliff:document:1.2\">"
                                        "<file><body>" + unit2(kFermer) + kClose,
     1, "<xliff> is not in XLIFF 1.1's namespace", "Close"},
    {"NoVersion", kHead + "<xliff><file><body>" + unit2(kFermer) + kClose, 1,
     "<xliff> names no version: labeltool reads XLIFF 1.2 (or 1.1)", "Close"},
    {"OtherNamespace", kHead + "<xliff version=\"1.2\" xmlns=\"urn:other\"><file><body>" + unit2(kFermer) + kClose, 1,
     "<xliff> is not in XLIFF 1.2's namespace", "Close"},
    {"NotXliff", kHead + "<SingleLang><Lang id=\"2\">Fermer</Lang></SingleLang>\n", 1,
     "not an XLIFF file: the root element is <SingleLang>", "Close"},
    {"Doctype", kHead + "<!DOCTYPE xliff [<!ENTITY f \"Fermer\">]>\n" + kOpen + unit2("<target>&f;</target>") + kClose,
     1, "a DOCTYPE declaration is not read in XLIFF 1.2", "Close"},
    {"UnknownEncoding", "<?xml version=\"1.0\" encoding=\"windows-1252\"?>\n" + kOpen + unit2(kFermer) + kClose, 1,
     "encoding \"windows-1252\" is not read (UTF-8, UTF-16, ISO-8859-1 and US-ASCII are)", "Close"},
    {"Latin1", "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n" + kOpen +
                   unit2("<target state=\"translated\">Schlie\xDF" "en \xD6" "ffnen</target>") + kClose,
     0, "", "Schlie\xC3\x9F" "en \xC3\x96" "ffnen"},
    {"UsAscii", "<?xml version=\"1.0\" encoding=\"US-ASCII\"?>\n" + kOpen + unit2(kFermer) + kClose, 0, "", "Fermer"},
    {"UsAsciiHighByte", "<?xml version=\"1.0\" encoding=\"US-ASCII\"?>\n" + kOpen + unit2("<target>\xD6</target>") +
                            kClose,
     1, "not well-formed XML", "Close"},
    {"Utf8Invalid", xliff(unit2("<target>Ferm\xC3(r</target>")), 1, "not well-formed XML", "Close"},
    {"TranslateNo", xliff(unit2(kFermer, " translate=\"no\"")), 0, "", "Close"},
    {"TranslateNoOnGroup", xliff("<group translate=\"no\">" + unit2(kFermer) + "</group>"), 0, "", "Close"},
    {"TranslateYesInsideNo", xliff("<group translate=\"no\">" + unit2(kFermer, " translate=\"yes\"") + "</group>"), 0,
     "", "Fermer"},
    {"FilledNeedsTranslation", xliff(unit2("<target state=\"needs-translation\">Fermer</target>")), 0,
     "xf: line 3: label ID 2: the target has a text, but its state \"needs-translation\" says it is not translated; "
     "not taken",
     "Close"},
    {"FilledNew", xliff(unit2("<target state=\"new\">Fermer</target>")), 0, "its state \"new\" says it is not translated",
     "Close"},
    {"TwoTargets", xliff(unit2(kFermer + "<target>Clore</target>")), 1,
     "xf: line 3: label ID 2: the trans-unit has 2 targets, and one label has one text; not taken", "Close"},
    {"AltTransTargetNotCounted",
     xliff(unit2(kFermer + "<alt-trans><source>Close</source><target>Clore</target></alt-trans>")), 0, "", "Fermer"},
    // A text in an alt-trans alone, as Qt's lconvert writes a message that
    // has an old source: taken only when the unit is approved and nothing
    // says the alternative came from elsewhere.
    {"ApprovedAltTransAlone",
     xliff(unit2("<alt-trans><source>Shut</source><target>Fermer</target></alt-trans>", " approved=\"yes\"")), 0, "",
     "Fermer"},
    {"AltTransAloneNotApproved", xliff(unit2("<alt-trans><source>Shut</source><target>Fermer</target></alt-trans>")),
     0, "", "Close"},
    {"ApprovedAltTransBesideAnEmptyTarget",
     xliff(unit2("<target/><alt-trans><source>Close</source><target>Fermer</target></alt-trans>",
                 " approved=\"yes\"")),
     0, "", "Close"},
    {"ApprovedAltTransFromAMemory",
     xliff(unit2("<alt-trans origin=\"memory\" match-quality=\"100\"><source>Close</source><target>Fermer</target>"
                 "</alt-trans>",
                 " approved=\"yes\"")),
     0,
     "xf: line 3: label ID 2: the unit is approved and has no target, but its alt-trans names where it came from: a "
     "suggestion, not the translator's text; not taken",
     "Close"},
    {"ApprovedTwoAltTrans",
     xliff(unit2("<alt-trans><target>Fermer</target></alt-trans><alt-trans><target>Clore</target></alt-trans>",
                 " approved=\"yes\"")),
     0, "it has several alt-trans, and which text was approved is not known; not taken", "Close"},
    {"ApprovedAltTransWithMarkup",
     xliff(unit2("<alt-trans><target>Fer<g id=\"1\">mer</g></target></alt-trans>", " approved=\"yes\"")), 1,
     "label ID 2: inline markup in a target is not a label text; not taken", "Close"},
    {"InlineMarkup", xliff(unit2("<target>Fer<g id=\"1\">mer</g></target>")), 1,
     "label ID 2: inline markup in a target is not a label text; not taken", "Close"},
    {"CdataAndComment", xliff(unit2("<target state=\"translated\">Fer<!-- c --><![CDATA[m<er]]></target>")), 0, "",
     "Ferm<er"},
    {"NotALabelId", xliff("<trans-unit id=\"two\"><source>Close</source>" + kFermer + "</trans-unit>\n"), 1,
     "xf: line 3: trans-unit id \"two\" is not a label ID; not taken", "Close"},
    {"ForeignElementPassedOver", xliff(unit2(kFermer + "<x:note xmlns:x=\"urn:x\">aside</x:note>")), 0, "", "Fermer"},
    {"SourceWithInlineMarkup",
     xliff("<trans-unit id=\"2\"><source>Cl<g id=\"1\">ose</g></source>" + kFermer + "</trans-unit>\n"), 1,
     "xf: line 3: label ID 2: inline markup in the source, which is no label text, so its target cannot be held to "
     "the source the translation records; not taken",
     "Close"},
    {"NoSource", xliff("<trans-unit id=\"2\">" + kFermer + "</trans-unit>\n"), 1,
     "xf: line 3: label ID 2: the trans-unit has no source, so its target", "Close"},
    {"SourceWithInlineMarkupUntranslated",
     xliff("<trans-unit id=\"2\"><source>Cl<g id=\"1\">ose</g></source><target/></trans-unit>\n"), 0, "", "Close"},
    {"Utf8MarkUtf8Declared", "\xEF\xBB\xBF" + xliff(unit2(kFermer)), 0, "", "Fermer"},
    {"Utf8MarkOtherDeclared",
     "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n" + kOpen + unit2(kFermer) + kClose, 1,
     "xf:1:2: the file begins with UTF-8's byte order mark and declares encoding=\"ISO-8859-1\": the two contradict",
     "Close"},
    {"Utf16Po",
     utf16le("msgid \"\"\nmsgstr \"\"\n\"Content-Type: text/plain; charset=UTF-8\\n\"\n\nmsgctxt \"2\"\n"
             "msgid \"Close\"\nmsgstr \"Fermer\"\n"),
     1, "xf:1: UTF-16 text (by its byte order mark); PO files are read in UTF-8", "Close"},
    {"Utf16", utf16le("<?xml version=\"1.0\" encoding=\"UTF-16\"?>\n" + kOpen + unit2(kFermer) + kClose), 0, "",
     "Fermer"},
};

void PrintTo(const XliffCase& c, std::ostream* os) { *os << c.m_szName; }

class XliffReading : public ::testing::TestWithParam<XliffCase> {};

TEST_P(XliffReading, GivesItsVerdict) {
    const XliffCase& c = GetParam();
    xmltest::CScratchDir dir;
    dir.write("fr.xml", kTranslation);
    dir.write("xf", c.m_xliff);
    const CRun imported = runTool({"import", "fr.xml", "xf"});
    EXPECT_EQ(imported.m_nCode, c.m_nExit) << imported.m_out << imported.m_err;
    if (c.m_message.empty()) {
        EXPECT_EQ(imported.m_err, "");
    } else {
        EXPECT_NE(imported.m_err.find(c.m_message), std::string::npos) << imported.m_err;
    }
    EXPECT_EQ(runTool({"get", "fr.xml", "2"}).m_out, c.m_label2 + "\n");
    if (c.m_nExit != 0) EXPECT_EQ(xmltest::readFile(dir.path() / "fr.xml"), kTranslation);
}

INSTANTIATE_TEST_SUITE_P(Labeltool, XliffReading, ::testing::ValuesIn(kXliffCases),
                         [](const auto& info) { return std::string(info.param.m_szName); });

// Read a piece at a time, as import reads a file, every XLIFF of the table
// gives the same units, or the same error at the same place, as read whole.
TEST(XliffPieces, EveryCaseReadsAsWhole) {
    const auto summary = [](const std::vector<labeltool::CXliffUnit>& units) {
        std::string out;
        for (const labeltool::CXliffUnit& u : units) {
            out += std::to_string(u.m_nLine) + " " + u.m_id + " " + u.m_resname + " " + u.m_source + " => " +
                   u.m_target + " [" + u.m_state + "] " + std::to_string(u.m_nTargets) + " " +
                   std::to_string(u.m_nTargetLine) + (u.m_bTranslate ? "" : " no") + (u.m_bMarkup ? " markup" : "") +
                   " " + u.m_location + (u.m_bLocationHasLine ? ":line" : "") + (u.m_bFromPo ? " po" : "") + "\n";
        }
        return out;
    };
    for (const XliffCase& c : kXliffCases) {
        std::vector<labeltool::CXliffUnit> whole;
        std::string wholeError;
        const bool bWhole = labeltool::readXliffUnits(c.m_xliff, &whole, &wholeError);
        for (const std::size_t nPiece : {std::size_t{1}, std::size_t{7}}) {
            const labeltool::CReadBytes read = labeltool::readingOf(c.m_xliff, nPiece);
            std::vector<labeltool::CXliffUnit> units;
            std::string error;
            const bool bRead = labeltool::readXliffUnits(
                read, [&units](labeltool::CXliffUnit&& u) { units.push_back(std::move(u)); }, &error);
            EXPECT_EQ(bRead, bWhole) << c.m_szName << ", " << nPiece;
            EXPECT_EQ(error, wholeError) << c.m_szName << ", " << nPiece;
            EXPECT_EQ(summary(units), summary(whole)) << c.m_szName << ", " << nPiece;
        }
    }
}

// Groups nested n deep around one unit.
std::string nested(std::size_t n) {
    return kHead + kOpen + repeat("<group>", n) + unit2(kFermer) + repeat("</group>", n) + kClose;
}

// Any depth is read without recursion: deep groups and deep inline markup,
// on a thread with a 1 MiB stack.
TEST(XliffDepth, AnyDepthReadsOnAOneMebibyteStack) {
    for (const std::size_t n : {std::size_t{20000}, std::size_t{1000000}}) {
        std::vector<labeltool::CXliffUnit> units;
        std::string error;
        bool bRead = false;
        const std::string groups = nested(n);
        xmltest::runOnThreadWithStack([&] { bRead = labeltool::readXliffUnits(groups, &units, &error); }, 1 << 20);
        ASSERT_TRUE(bRead) << n << ": " << error;
        ASSERT_EQ(units.size(), 1u) << n;
        EXPECT_EQ(units[0].m_target, "Fermer");

        units.clear();
        const std::string markup = xliff(unit2("<target>" + repeat("<g>", n) + "x" + repeat("</g>", n) + "</target>"));
        xmltest::runOnThreadWithStack([&] { bRead = labeltool::readXliffUnits(markup, &units, &error); }, 1 << 20);
        ASSERT_TRUE(bRead) << n << ": " << error;
        ASSERT_EQ(units.size(), 1u);
        EXPECT_TRUE(units[0].m_bMarkup);

        // Not closed: refused, with where Expat stopped.
        units.clear();
        const std::string open = kHead + kOpen + repeat("<group>", n);
        xmltest::runOnThreadWithStack([&] { bRead = labeltool::readXliffUnits(open, &units, &error); }, 1 << 20);
        EXPECT_FALSE(bRead);
        EXPECT_NE(error.find("no element found"), std::string::npos) << error;
    }
    xmltest::CScratchDir dir;
    dir.write("fr.xml", kTranslation);
    dir.write("deep.xlf", nested(20000));
    CRun imported;
    xmltest::runOnThreadWithStack([&] { imported = runTool({"import", "fr.xml", "deep.xlf"}); }, 1 << 20);
    EXPECT_EQ(imported.m_nCode, 0) << imported.m_err;
    EXPECT_EQ(runTool({"get", "fr.xml", "2"}).m_out, "Fermer\n");
}

// A large file is given to Expat a piece at a time: a text across the
// pieces' edge reads whole, and a fault past the first piece is named at
// its own line and column.
TEST(XliffPieces, TextAcrossTheEdgeReadsWholeAndFaultsKeepTheirPlace) {
    const std::string text = repeat("Fermer ", 40) + "\xC3\xA9t\xC3\xA9";
    for (const std::size_t nShift : {std::size_t{0}, std::size_t{3}, std::size_t{150}, std::size_t{281}}) {
        // The target's text begins nShift bytes before the first mebibyte ends.
        const std::string before = kHead + kOpen;
        const std::string unitHead = "<trans-unit id=\"2\"><source>Close</source><target>";
        const std::size_t nPad = (std::size_t{1} << 20) - nShift - before.size() - unitHead.size() - 9;
        const std::string padded = before + "<!--" + std::string(nPad, 'p') + "-->\n" + unitHead + text +
                                   "</target></trans-unit>\n" + kClose;
        std::vector<labeltool::CXliffUnit> units;
        std::string error;
        ASSERT_TRUE(labeltool::readXliffUnits(padded, &units, &error)) << nShift << ": " << error;
        ASSERT_EQ(units.size(), 1u);
        EXPECT_EQ(units[0].m_target, text) << nShift;
    }
    // A bare '&' on line 3, and the same after 20,000 lines of 100 bytes.
    const std::string fault = "<note>& a</note>";
    std::vector<labeltool::CXliffUnit> units;
    std::string shortError;
    EXPECT_FALSE(labeltool::readXliffUnits(kHead + kOpen + fault + kClose, &units, &shortError));
    ASSERT_EQ(shortError.rfind("3:", 0), 0u) << shortError;
    const std::string lines = repeat("<!--" + std::string(92, 'x') + "-->\n", 20000);
    std::string error;
    EXPECT_FALSE(labeltool::readXliffUnits(kHead + kOpen + lines + fault + kClose, &units, &error));
    EXPECT_EQ(error, "20003" + shortError.substr(1));
}

}  // namespace

// ---- all or nothing, and the recorded source ---------------------------------

struct ImportCase {
    const char* m_szName;
    std::string m_xliff;                 // units for labels 1 and 2
    int m_nExit;
    std::vector<std::string> m_messages;   // each in the error output
    std::string m_after;                 // the translation afterwards; empty: unchanged
};

std::string unit(int nID, const std::string& source, const std::string& target,
                 const std::string& state = "translated") {
    return "<trans-unit id=\"" + std::to_string(nID) + "\"><source>" + source + "</source><target state=\"" + state +
           "\">" + target + "</target></trans-unit>\n";
}

std::string translation(const std::string& label1, const std::string& label2) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<SingleLang>\n  " + label1 + "\n  " + label2 + "\n</SingleLang>\n";
}

const std::vector<ImportCase> kImportCases = {
    {"BothTaken", xliff(unit(1, "Open", "Ouvrez") + unit(2, "Close", "Fermer")), 0, {},
     translation("<Lang id=\"1\" x-source=\"Open\" x-state=\"translated\">Ouvrez</Lang>",
                 "<Lang id=\"2\" x-source=\"Close\" x-state=\"translated\">Fermer</Lang>")},
    {"OneTooLongNothingWritten", xliff(unit(1, "Open", "Ouvrez") + unit(2, "Close", repeat("f", 100))), 1,
     {"label ID 2: the text has 100 UTF-16 units", "fr.xml: not written: 1 unit of xf refused"}, ""},
    {"EveryRefusedUnitNamed",
     xliff(unit(1, "Open", repeat("o", 100)) + unit(2, "Close", "Fer<g>mer</g>") + unit(3, "Three", "Trois")), 1,
     {"label ID 1: the text has 100 UTF-16 units", "label ID 2: inline markup",
      "fr.xml: not written: 2 units of xf refused"},
     ""},
    {"SourceDisagreesRefused", xliff(unit(1, "Opem", "Ouvrez") + unit(2, "Close", "Fermer")), 1,
     {"label ID 1: the unit's source \"Opem\" is not the source fr.xml records, \"Open\"; not taken"}, ""},
    {"SourceDisagreesUnchangedTextPasses", xliff(unit(1, "Opem", "Ouvrir") + unit(2, "Close", "Fermer")), 0, {},
     translation("<Lang id=\"1\" x-source=\"Open\" x-state=\"translated\">Ouvrir</Lang>",
                 "<Lang id=\"2\" x-source=\"Close\" x-state=\"translated\">Fermer</Lang>")},
};

void PrintTo(const ImportCase& c, std::ostream* os) { *os << c.m_szName; }

class ImportAllOrNothing : public ::testing::TestWithParam<ImportCase> {};

TEST_P(ImportAllOrNothing, WritesEveryUnitOrNone) {
    const ImportCase& c = GetParam();
    const std::string before = translation("<Lang id=\"1\" x-source=\"Open\" x-state=\"translated\">Ouvrir</Lang>",
                                           "<Lang id=\"2\" x-source=\"Close\" x-state=\"new\">Close</Lang>");
    xmltest::CScratchDir dir;
    dir.write("fr.xml", before);
    dir.write("xf", c.m_xliff);
    const CRun imported = runTool({"import", "fr.xml", "xf"});
    EXPECT_EQ(imported.m_nCode, c.m_nExit) << imported.m_err;
    for (const std::string& message : c.m_messages) {
        EXPECT_NE(imported.m_err.find(message), std::string::npos) << message << "\n" << imported.m_err;
    }
    EXPECT_EQ(xmltest::readFile(dir.path() / "fr.xml"), c.m_after.empty() ? before : c.m_after);
    // Refused with -o: nothing written there either.
    if (c.m_nExit != 0) {
        EXPECT_EQ(runTool({"import", "fr.xml", "xf", "-o", "out.xml"}).m_nCode, 1);
        EXPECT_FALSE(std::filesystem::exists(dir.path() / "out.xml"));
    }
}

INSTANTIATE_TEST_SUITE_P(Labeltool, ImportAllOrNothing, ::testing::ValuesIn(kImportCases),
                         [](const auto& info) { return std::string(info.param.m_szName); });

// A PO string's escapes can give a text that XML has no place for: import
// refuses it, naming the label, and writes nothing, where the translation
// was written with only the check's warning; a tab and a line break are
// taken.
TEST(ImportPo, ATextThatXmlCannotHoldIsRefused) {
    struct CCase {
        const char* szEscaped;   // the msgstr as written in the PO file
        const char* szRefusal;   // null: taken
    };
    const CCase cases[] = {
        {"Fer\\tmer\\n", nullptr},
        {"Fer\\001mer", "label ID 2: the text holds U+0001, which XML does not allow"},
        {"Fer\\x1fmer", "label ID 2: the text holds U+001F, which XML does not allow"},
        {"Fermer\\a", "label ID 2: the text holds U+0007, which XML does not allow"},
        {"Fer\xEF\xBF\xBEmer", "label ID 2: the text holds U+FFFE, which XML does not allow"},
    };
    for (const CCase& c : cases) {
        SCOPED_TRACE(c.szEscaped);
        xmltest::CScratchDir dir;
        dir.write("fr.xml", kTranslation);
        dir.write("fr.po", std::string("msgid \"\"\nmsgstr \"\"\n\"Content-Type: text/plain; charset=UTF-8\\n\"\n\n"
                                       "msgctxt \"2\"\nmsgid \"Close\"\nmsgstr \"") + c.szEscaped + "\"\n");
        const CRun imported = runTool({"import", "fr.xml", "fr.po"});
        if (c.szRefusal == nullptr) {
            EXPECT_EQ(imported.m_nCode, 0) << imported.m_err;
            EXPECT_EQ(runTool({"get", "fr.xml", "2"}).m_out, "Fer\tmer\n\n");
            continue;
        }
        EXPECT_EQ(imported.m_nCode, 1) << imported.m_err;
        EXPECT_NE(imported.m_err.find(c.szRefusal), std::string::npos) << imported.m_err;
        EXPECT_EQ(xmltest::readFile(dir.path() / "fr.xml"), kTranslation);
    }
}

// A unit that only repeats its label's own text, though longer than the host
// shows, never blocks an import: the other units are taken, and the check
// of the result reports the long text as it would without the import. A
// long text that differs is refused, and with it the import.
TEST(ImportLongText, ARepeatOfTheLabelsOwnTextNeverBlocksTheImport) {
    const std::string kLong = repeat("x", 120);
    const std::string before = translation(
        "<Lang id=\"1\" x-source=\"Open\" x-state=\"translated\">" + kLong + "</Lang>",
        "<Lang id=\"2\" x-source=\"Close\" x-state=\"new\">Close</Lang>");
    for (const bool bSame : {true, false}) {
        SCOPED_TRACE(bSame ? "the label's own text" : "another long text");
        xmltest::CScratchDir dir;
        dir.write("fr.xml", before);
        dir.write("xf", xliff(unit(1, "Open", bSame ? kLong : kLong + "y") + unit(2, "Close", "Fermer")));
        const CRun imported = runTool({"import", "fr.xml", "xf"});
        const std::string after = xmltest::readFile(dir.path() / "fr.xml");
        EXPECT_EQ(imported.m_nCode, 1) << imported.m_err;
        if (bSame) {
            EXPECT_EQ(imported.m_err.find("UTF-16 units and the host shows at most"), std::string::npos)
                << imported.m_err;
            EXPECT_NE(imported.m_out.find("1 text taken"), std::string::npos) << imported.m_out;
            EXPECT_EQ(after, translation("<Lang id=\"1\" x-source=\"Open\" x-state=\"translated\">" + kLong + "</Lang>",
                                         "<Lang id=\"2\" x-source=\"Close\" x-state=\"translated\">Fermer</Lang>"));
        } else {
            EXPECT_NE(imported.m_err.find("label ID 1: the text has 121 UTF-16 units"), std::string::npos)
                << imported.m_err;
            EXPECT_EQ(after, before);
        }
    }
}

// The base text a label was made from is the base's: a PO msgid that a tool
// altered is refused, and a label without a record does not get the
// exchange file's.
// Every XLIFF file that export writes is one that its import reads back to
// the same bytes; a text that XML 1.0 has no place for (a C0 control but
// TAB, LF and CR; U+FFFE, U+FFFF) is refused by export, naming the label,
// where a broken file was written with exit 0.
TEST(ExportXliff, WritesOnlyWhatItsImportReadsBack) {
    struct CCase {
        const char* szName;
        std::string text;       // the translation's text of label 1, as UTF-8 in the file
        const char* szRefusal;  // what export says, or null when it writes
    };
    const CCase cases[] = {
        {"a tab and a line break", "Ou\tvr\nir", nullptr},
        {"U+0001", "Ou\x01vrir", "label ID 1: its translation holds U+0001"},
        {"U+001F", "Ouvrir\x1F", "label ID 1: its translation holds U+001F"},
        {"U+001B, an escape", "\x1B[1mOuvrir", "label ID 1: its translation holds U+001B"},
        {"U+FFFE", "Ouvrir\xEF\xBF\xBE", "label ID 1: its translation holds U+FFFE"},
        {"U+FFFF", "Ouv\xEF\xBF\xBFrir", "label ID 1: its translation holds U+FFFF"},
    };
    for (const CCase& c : cases) {
        SCOPED_TRACE(c.szName);
        xmltest::CScratchDir dir;
        dir.write("en.xml", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<SingleLang>\n"
                            "  <Lang id=\"1\">Open</Lang>\n  <Lang id=\"2\">Close</Lang>\n</SingleLang>\n");
        const std::string translation = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<SingleLang>\n"
                                        "  <Lang id=\"1\" x-source=\"Open\" x-state=\"translated\">" + c.text +
                                        "</Lang>\n  <Lang id=\"2\" x-source=\"Close\" x-state=\"new\">Close</Lang>\n"
                                        "</SingleLang>\n";
        dir.write("fr.xml", translation);
        const CRun exported = runTool({"export", "en.xml", "fr.xml", "--format=xliff", "-o", "fr.xlf"});
        if (c.szRefusal != nullptr) {
            EXPECT_EQ(exported.m_nCode, 1) << exported.m_err;
            EXPECT_NE(exported.m_err.find(c.szRefusal), std::string::npos) << exported.m_err;
            EXPECT_NE(exported.m_err.find("fr.xlf: not written"), std::string::npos) << exported.m_err;
            EXPECT_FALSE(std::filesystem::exists(dir.path() / "fr.xlf"));
            continue;
        }
        ASSERT_EQ(exported.m_nCode, 0) << exported.m_err;
        const CRun imported = runTool({"import", "fr.xml", "fr.xlf"});
        EXPECT_EQ(imported.m_nCode, 0) << imported.m_err;
        EXPECT_EQ(xmltest::readFile(dir.path() / "fr.xml"), translation);
    }
}

TEST(ImportSource, IsNeverTakenFromTheExchangeFile) {
    xmltest::CScratchDir dir;
    const std::string before = translation("<Lang id=\"1\" x-source=\"\xC3\x96" "ffnen\">Open</Lang>",
                                           "<Lang id=\"2\">Close</Lang>");
    dir.write("fr.xml", before);
    std::string error;
    ASSERT_TRUE(labeltool::writePoFile("mangled.po", {{"1", "?ffnen", "Ouvrir", "", {}, "", 0, false}}, &error));
    const CRun mangled = runTool({"import", "fr.xml", "mangled.po"});
    EXPECT_EQ(mangled.m_nCode, 1);
    EXPECT_NE(mangled.m_err.find("label ID 1: the unit's source \"?ffnen\" is not the source fr.xml records, "
                                 "\"\xC3\x96" "ffnen\""),
              std::string::npos)
        << mangled.m_err;
    EXPECT_EQ(xmltest::readFile(dir.path() / "fr.xml"), before);

    ASSERT_TRUE(labeltool::writePoFile("two.po", {{"2", "Shut", "Fermer", "", {}, "", 0, false}}, &error));
    EXPECT_EQ(runTool({"import", "fr.xml", "two.po"}).m_nCode, 0);
    EXPECT_EQ(xmltest::readFile(dir.path() / "fr.xml"),
              translation("<Lang id=\"1\" x-source=\"\xC3\x96" "ffnen\">Open</Lang>",
                          "<Lang id=\"2\" x-state=\"translated\">Fermer</Lang>"));
}

// ---- the exchange file's language ------------------------------------------------

struct LanguageCase {
    const char* m_szName;
    std::string m_recorded;   // the translation's x-language; empty: none
    std::string m_file;       // PO or XLIFF translating label 2 ("Close") as "Fermer"
    bool m_bForce;
    int m_nExit;
    std::string m_message;    // in the error output; empty: it holds none
};

std::string poIn(const std::string& language) {
    return "msgid \"\"\nmsgstr \"\"\n\"Content-Type: text/plain; charset=UTF-8\\n\"\n" +
           (language.empty() ? std::string() : "\"Language: " + language + "\\n\"\n") +
           "\nmsgctxt \"2\"\nmsgid \"Close\"\nmsgstr \"Fermer\"\n";
}

std::string xliffIn(const std::string& language) {
    return kHead + "<xliff version=\"1.2\" xmlns=\"urn:oasis:names:tc:xliff:document:1.2\">" +
           "<file source-language=\"en\"" +
           (language.empty() ? std::string() : " target-language=\"" + language + "\"") + "><body>\n" + unit2(kFermer) +
           kClose;
}

const std::vector<LanguageCase> kLanguageCases = {
    {"PoSame", "fr", poIn("fr"), false, 0, ""},
    {"PoLocaleOfTheSame", "fr", poIn("fr_FR.UTF-8"), false, 0, ""},
    {"PoRegionOfTheSame", "fr-CA", poIn("fr"), false, 0, ""},
    {"PoNone", "fr", poIn(""), false, 0, ""},
    {"PoOther", "fr", poIn("de"), false, 1,
     "labeltool: xf: its texts are in \"de\" (its Language header), and fr.xml records x-language=\"fr\"; not taken "
     "(--force takes them)\nlabeltool: fr.xml: not written: xf is for another language than fr.xml\n"},
    {"PoOtherRegion", "fr-CA", poIn("fr_BE"), false, 1, "its texts are in \"fr_BE\""},
    {"PoOtherForced", "fr", poIn("de"), true, 0, "records x-language=\"fr\"; taken, as --force says"},
    {"PoNoneRecorded", "", poIn("de"), false, 0, ""},
    {"XliffSame", "fr", xliffIn("FR"), false, 0, ""},
    {"XliffUndetermined", "fr", xliffIn("und"), false, 0, ""},
    {"XliffOther", "fr", xliffIn("de-CH"), false, 1,
     "labeltool: xf: its texts are in \"de-CH\" (its target-language), and fr.xml records x-language=\"fr\""},
    {"XliffOtherForced", "fr", xliffIn("de"), true, 0, "taken, as --force says"},
};

void PrintTo(const LanguageCase& c, std::ostream* os) { *os << c.m_szName; }

class ImportLanguage : public ::testing::TestWithParam<LanguageCase> {};

TEST_P(ImportLanguage, TakesOnlyTheTranslationsLanguageUnlessForced) {
    const LanguageCase& c = GetParam();
    xmltest::CScratchDir dir;
    std::string before = kTranslation;
    if (!c.m_recorded.empty()) {
        before.replace(before.find("<SingleLang>"), 12, "<SingleLang x-language=\"" + c.m_recorded + "\">");
    }
    dir.write("fr.xml", before);
    dir.write("xf", c.m_file);
    std::vector<std::string> args = {"import", "fr.xml", "xf"};
    if (c.m_bForce) args.push_back("--force");
    const CRun imported = runTool(args);
    EXPECT_EQ(imported.m_nCode, c.m_nExit) << imported.m_err;
    if (c.m_message.empty()) {
        EXPECT_EQ(imported.m_err, "");
    } else {
        EXPECT_NE(imported.m_err.find(c.m_message), std::string::npos) << imported.m_err;
    }
    EXPECT_EQ(runTool({"get", "fr.xml", "2"}).m_out, c.m_nExit == 0 ? "Fermer\n" : "Close\n");
    if (c.m_nExit != 0) EXPECT_EQ(xmltest::readFile(dir.path() / "fr.xml"), before);
}

INSTANTIATE_TEST_SUITE_P(Labeltool, ImportLanguage, ::testing::ValuesIn(kLanguageCases),
                         [](const auto& info) { return std::string(info.param.m_szName); });

// A review finished in Qt Linguist, as lconvert wrote it back (recorded in
// tests/labeltool/exchange/lconvert/): the label needing review comes back
// approved with its text only in an alt-trans, and is taken as translated.
TEST(ImportLconvert, TakesTheReviewFinishedInQtLinguist) {
    xmltest::CScratchDir dir;
    const std::filesystem::path recorded(LABELTOOL_LCONVERT_DIR);
    dir.write("fr.xml", xmltest::readFile(recorded / "fr.xml"));
    dir.write("reviewed.xlf", xmltest::readFile(recorded / "reviewed.xlf"));
    const CRun imported = runTool({"import", "fr.xml", "reviewed.xlf"});
    EXPECT_EQ(imported.m_nCode, 0) << imported.m_err;
    EXPECT_NE(imported.m_out.find("fr.xml: 2 texts taken, 0 marked for review, 1 translator's comment kept, 0 refused"),
              std::string::npos)
        << imported.m_out;
    EXPECT_EQ(runTool({"get", "fr.xml", "1"}).m_out, "Enregistrer les modifications\n");
    EXPECT_EQ(runTool({"get", "fr.xml", "3"}).m_out, "Fermer\n");
    const std::string after = xmltest::readFile(dir.path() / "fr.xml");
    EXPECT_NE(after.find("<Lang id=\"1\" x-source=\"Save changes\" x-state=\"translated\""), std::string::npos)
        << after;
    EXPECT_NE(after.find(" x-comment=\"V\xC3\xA9rifi\xC3\xA9 avec le glossaire\">"), std::string::npos) << after;
    // Done: nothing is left to review, and imported again it changes nothing.
    dir.write("en.xml", xmltest::readFile(recorded / "en.xml"));
    EXPECT_EQ(runTool({"diff", "en.xml", "fr.xml", "--fail-on=stale,new"}).m_nCode, 0);
    EXPECT_NE(runTool({"import", "fr.xml", "reviewed.xlf"}).m_out.find("0 texts taken"), std::string::npos);
    EXPECT_EQ(xmltest::readFile(dir.path() / "fr.xml"), after);
}

// A peer that dropped the carriage returns of a text of two lines: the
// refusal names the line ends, not a changed base.
TEST(ImportSource, ADroppedCarriageReturnIsNamed) {
    xmltest::CScratchDir dir;
    const std::string before = translation("<Lang id=\"1\" x-source=\"One&#13;&#10;two\">Un&#13;&#10;deux</Lang>",
                                           "<Lang id=\"2\">Close</Lang>");
    dir.write("fr.xml", before);
    std::string error;
    ASSERT_TRUE(labeltool::writePoFile("lf.po", {{"1", "One\ntwo", "Un\ndeux !", "", {}, "", 0, false}}, &error));
    dir.write("lf.xlf", xliff(unit(1, "One\ntwo", "Un\ndeux !")));
    for (const char* szFile : {"lf.po", "lf.xlf"}) {
        const CRun imported = runTool({"import", "fr.xml", szFile});
        EXPECT_EQ(imported.m_nCode, 1) << szFile;
        EXPECT_NE(imported.m_err.find("label ID 1: the unit's source is the source fr.xml records but for its carriage "
                                      "returns (1 CR in fr.xml, 0 CRs in the unit): a tool on the way changed its line "
                                      "ends; not taken"),
                  std::string::npos)
            << imported.m_err;
        EXPECT_EQ(imported.m_err.find("base has changed"), std::string::npos) << imported.m_err;
        EXPECT_EQ(xmltest::readFile(dir.path() / "fr.xml"), before);
    }
    // With its CR LF, as labeltool's PO carries it, the text is taken.
    ASSERT_TRUE(labeltool::writePoFile("crlf.po", {{"1", "One\r\ntwo", "Un\r\ndeux !", "", {}, "", 0, false}}, &error));
    EXPECT_EQ(runTool({"import", "fr.xml", "crlf.po"}).m_nCode, 0);
    EXPECT_EQ(runTool({"get", "fr.xml", "1"}).m_out, "Un\r\ndeux !\n");
}

// ---- edits land where the library reads -----------------------------------------

struct PlacementCase {
    const char* m_szName;
    std::string m_file;   // label 1 read as "A"
    int m_nLine;          // the line named when refused; 0: edited
};

const std::vector<PlacementCase> kPlacementCases = {
    // A label inside what the parser takes for a processing instruction's
    // end, and one inside a declaration's attribute value, where the
    // scanner finds it.
    {"LangInsideDeclarationValue",
     "<SingleLang><?pi ><Lang id=\"1\">A</Lang>?><?xml version=\"?><Lang id='2'>B</Lang>\" ?></SingleLang>", 1},
    {"LangInsideDeclarationValueLater",
     "<SingleLang>\n<Lang id=\"3\">C</Lang>\n<?pi ><Lang id=\"1\">A</Lang>?><?xml version=\"?><Lang id='2'>B</Lang>\" "
     "?>\n</SingleLang>",
     3},
    {"UnquotedValue", "<SingleLang>\n\n<Lang id=1>A</Lang>\n</SingleLang>", 3},
    {"CommentAndCdataAndPi",
     "<SingleLang>\n<!-- <Lang id=\"1\">X</Lang> --><?pi <x> ?>\n<Lang id=\"1\" x-note='a>b'>A</Lang><![CDATA[<Lang "
     "id=\"2\">]]>\n</SingleLang>",
     0},
    {"OneLine", "<SingleLang><Lang id=\"3\">C</Lang><Lang id=\"1\">A</Lang></SingleLang>", 0},
};

void PrintTo(const PlacementCase& c, std::ostream* os) { *os << c.m_szName; }

class EditPlacement : public ::testing::TestWithParam<PlacementCase> {};

TEST_P(EditPlacement, LandsOnTheLabelTheLibraryReadsOrRefuses) {
    const PlacementCase& c = GetParam();
    xmltest::CScratchDir dir;
    dir.write("fr.xml", c.m_file);
    dir.write("en.xml", "<SingleLang><Lang id=\"1\">One</Lang><Lang id=\"3\">Three</Lang></SingleLang>");
    ASSERT_EQ(runTool({"get", "fr.xml", "1"}).m_out, "A\n");
    const std::string others = runTool({"list", "fr.xml"}).m_out;
    dir.write("x.po", "msgctxt \"1\"\nmsgid \"A\"\nmsgstr \"Z\"\n");
    const CRun imported = runTool({"import", "fr.xml", "x.po"});
    const CRun merged = runTool({"merge", "en.xml", "fr.xml", "-o", "merged.xml"});
    if (c.m_nLine != 0) {
        const std::string message = "fr.xml: line " + std::to_string(c.m_nLine) + ": labeltool cannot place";
        for (const CRun* pRun : {&imported, &merged}) {
            EXPECT_EQ(pRun->m_nCode, 1);
            EXPECT_NE(pRun->m_err.find(message), std::string::npos) << pRun->m_err;
        }
        EXPECT_EQ(xmltest::readFile(dir.path() / "fr.xml"), c.m_file);
        EXPECT_FALSE(std::filesystem::exists(dir.path() / "merged.xml"));
        return;
    }
    EXPECT_EQ(imported.m_nCode, 0) << imported.m_err;
    EXPECT_EQ(merged.m_nCode, 0) << merged.m_err;
    std::string expected = others;
    expected.replace(expected.find("1\tA\n"), 4, "1\tZ\n");
    EXPECT_EQ(runTool({"list", "fr.xml"}).m_out, expected);
}

INSTANTIATE_TEST_SUITE_P(Labeltool, EditPlacement, ::testing::ValuesIn(kPlacementCases),
                         [](const auto& info) { return std::string(info.param.m_szName); });

namespace {

// What import's reader thread hands over reaches the taker whole and in the
// order given, across its batches, and ends when the giver closes, however
// the giver ends.
TEST(HandOver, KeepsTheOrderAndEnds) {
    for (const int nItems : {0, 1, 1023, 1024, 1025, 5000}) {
        labeltool::CHandOver<std::string> handOver;
        std::future<void> giving = labeltool::beside([&handOver, nItems] {
            const labeltool::CHandOver<std::string>::CCloser closer(handOver);
            for (int i = 0; i < nItems; ++i) handOver.give(std::to_string(i));
            if (nItems == 1025) throw std::runtime_error("the giver fails");
        });
        std::vector<std::string> taken;
        for (std::vector<std::string> batch = handOver.take(); !batch.empty(); batch = handOver.take()) {
            taken.insert(taken.end(), batch.begin(), batch.end());
        }
        ASSERT_EQ(taken.size(), static_cast<std::size_t>(nItems));
        for (int i = 0; i < nItems; ++i) ASSERT_EQ(taken[static_cast<std::size_t>(i)], std::to_string(i));
        if (nItems == 1025) {
            EXPECT_THROW(giving.get(), std::runtime_error);
        } else {
            giving.get();
        }
    }
}

// A hand-over that lets so many batches wait never holds more: the giver
// waits for the taker beyond that, unless it is the taker's own thread. A
// taker that stops lets a waiting giver go on, and what is given after is
// dropped.
TEST(HandOver, HoldsAtMostWhatItLetsWaitAndStops) {
    constexpr std::size_t kBatch = 3;
    constexpr std::size_t kWaiting = 2;
    constexpr int kItems = 200;
    labeltool::CHandOver<int> handOver(kBatch, kWaiting);
    std::atomic<int> nGiven{0};
    std::future<void> giving = labeltool::beside([&] {
        const labeltool::CHandOver<int>::CCloser closer(handOver);
        for (int i = 0; i < kItems; ++i) {
            nGiven = i + 1;
            handOver.give(int{i});
        }
    });
    std::size_t nTaken = 0;
    for (std::vector<int> batch = handOver.take(); !batch.empty(); batch = handOver.take()) {
        for (const int n : batch) ASSERT_EQ(n, static_cast<int>(nTaken++));
        // What the giver has given beyond what is taken: the batches that
        // wait, the one it is filling, and the item in hand.
        EXPECT_LE(static_cast<std::size_t>(nGiven.load()), nTaken + (kWaiting + 1) * kBatch + 1);
    }
    giving.get();
    EXPECT_EQ(nTaken, static_cast<std::size_t>(kItems));

    labeltool::CHandOver<int> stopped(1, 1);
    std::atomic<bool> bDropped{false};
    std::future<void> stopping = labeltool::beside([&] {
        const labeltool::CHandOver<int>::CCloser closer(stopped);
        for (int i = 0; i < kItems; ++i) {
            if (!stopped.give(int{i})) bDropped = true;
        }
    });
    ASSERT_EQ(stopped.take(), std::vector<int>{0});
    stopped.stop();
    stopping.get();
    EXPECT_TRUE(bDropped);
    EXPECT_TRUE(stopped.stopped());

    // Given on the taker's own thread, as where no thread can be started:
    // nothing waits for room, and all is taken afterwards.
    labeltool::CHandOver<int> inPlace(1, 1);
    {
        const labeltool::CHandOver<int>::CCloser closer(inPlace);
        for (int i = 0; i < kItems; ++i) ASSERT_TRUE(inPlace.give(int{i}));
    }
    int nNext = 0;
    for (std::vector<int> batch = inPlace.take(); !batch.empty(); batch = inPlace.take()) {
        for (const int n : batch) ASSERT_EQ(n, nNext++);
    }
    EXPECT_EQ(nNext, kItems);
}

}  // namespace
