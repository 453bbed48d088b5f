// labeltool: check finds each flaw at its line with its severity and stays
// silent on clean files; list and get agree with Initial_XML; diff; exit codes.
#include "label_walk.hpp"
#include "labeltool.hpp"
#include "test_support.h"
#include "utf8_cases.h"
#include "xmultilang.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace {

using labeltool::CFinding;
using labeltool::ESeverity;
using xmltest::labelDocument;
using xmltest::repeat;

// printable() calls whatever is not E a warning, so a third severity would need a change there as
// well.
constexpr ESeverity E = ESeverity::kError;
constexpr ESeverity W = ESeverity::kWarning;

// All that one call of the tool leaves behind: exit code, both streams, and the debug output
// captured while it ran.
struct CRun {
    int m_nCode = 0;
    std::string m_out;
    std::string m_err;
    std::string m_debug;
};

// Runs labeltool in-process with the given arguments.
CRun runTool(std::vector<std::string> args, bool bColour = false) {
    // run() expects the program name in front, as main() gets it, so a caller passes only what
    // follows it.
    args.insert(args.begin(), "labeltool");
    std::vector<const char*> argv;
    // The pointers lead into the strings of args. The vector must not grow or change from here
    // until run() has returned.
    for (const std::string& arg : args) argv.push_back(arg.c_str());
    std::ostringstream out;
    std::ostringstream err;
    CRun run;
    // The capture has to begin before run() and be read while it is still alive, so that m_debug
    // holds the output of this call.
    xmltest::CDebugCapture capture;
    run.m_nCode = labeltool::run(static_cast<int>(argv.size()), argv.data(), out, err, bColour);
    run.m_out = out.str();
    run.m_err = err.str();
    run.m_debug = capture.text();
    return run;
}

// Used as the failure message of the check tests. It puts each finding on its own line as
// line:column, severity and text, so a mismatch in count shows what was found.
std::string printable(const std::vector<CFinding>& findings) {
    std::string out;
    for (const CFinding& f : findings) {
        out += "\n  " + std::to_string(f.m_nLine) + ":" + std::to_string(f.m_nColumn) + " " +
               (f.m_eSeverity == E ? "error: " : "warning: ") + f.m_message;
    }
    return out;
}

// ---- check: one flaw per file, found at its line with its severity --------

struct CExpected {
    int m_nLine;
    ESeverity m_eSeverity;
    const char* m_szPart;   // a part of the message
};

// One input file and the full list of findings it must give. The limits are tested from both
// sides: 99 units are silent and 100 are cut. 98 letters and one character beyond U+FFFF also make
// 100, because UTF-16 stores that character as two units.
struct CheckCase {
    const char* m_szName;
    // A std::string and not a C string, because the UTF-16 and zero-byte rows contain zero bytes.
    // Those rows pass their length explicitly, otherwise the text would end at the first zero.
    std::string m_file;
    // An empty list is a check of its own: the file must give no finding at all, not even a
    // warning.
    std::vector<CExpected> m_expected;   // in order; nothing else may be found
};

// labelDocument puts the body on line 3.
const CheckCase kCheckCases[] = {
    // The file as a whole.
    {"EmptyFile", "", {{0, E, "file is empty"}}},
    {"Utf16WithBom", std::string("\xFF\xFE<\0S\0i\0n\0g\0l\0e\0L\0a\0n\0g\0>\0", 24), {{1, E, "UTF-16"}}},
    {"Utf16WithoutBom", std::string("<\0S\0i\0n\0g\0l\0e\0L\0a\0n\0g\0>\0", 22), {{1, E, "UTF-16"}}},
    {"NotXml", "labels: none", {{0, E, "not XML: Error document empty"}, {0, E, "no root element <SingleLang>"}}},
    {"XmlErrorPartWay",
     "<SingleLang>\n<Lang id=\"1\">a</Lang>\n<Lang id=\"2\">b</Lang>\n<Lang id=\"3\" <</Lang>\n</SingleLang>",
     {{4, W, "label ID 3 has an empty text"}, {4, E, "not XML: Error reading Attributes; nothing from here on"}}},
    {"ZeroBytePartWay", std::string("<SingleLang><Lang id=\"1\">a</Lang>\n<Lang id=\"2\">b\0</Lang></SingleLang>", 64),
     {{2, E, "zero byte"}}},
    {"NestedTooDeep",
     labelDocument("<Lang id=\"1\">a</Lang>\n<Lang id=\"2\">" + std::string(300, '\n') +
                   [] { std::string s; for (int i = 0; i < 300; ++i) s += "<b>"; return s; }() + "</Lang>"),
     {{304, E, "nest more than 256 levels deep here: the library refuses the whole file"}}},
    {"RootOfAnotherName", "<Labels>\n<Lang id=\"1\">a</Lang></Labels>", {{1, E, "root element is <Labels>"}}},
    {"RootInWrongCase", "<Singlelang>\n<Lang id=\"1\">a</Lang></Singlelang>", {{1, E, "did you mean <SingleLang>?"}}},
    {"CommentNamedLikeRoot", "<!--SingleLang-->\n<SingleLang><Lang id=\"1\">a</Lang></SingleLang>",
     {{1, E, "comment whose whole text is \"SingleLang\""}}},
    {"NoLangChild", labelDocument("<Label id=\"1\">a</Label>"), {{2, E, "has no child element <Lang>"}}},
    {"LangInWrongCase", labelDocument("<lang id=\"1\">a</lang>"), {{3, E, "did you mean <Lang>?"}}},

    // Elements the loader does not read.
    {"ElementBeforeFirstLang", labelDocument("<Head>title</Head>\n<Lang id=\"1\">a</Lang>"),
     {{3, W, "element <Head> comes before the first <Lang>"}}},
    {"LabelBeforeFirstLang", labelDocument("<Head id=\"9\">t</Head>\n<Lang id=\"1\">a</Lang>"),
     {{3, E, "label ID 9 comes before the first <Lang> element and is not loaded"}}},
    {"LabelNestedInLabel", labelDocument("<Lang id=\"1\">a\n<Lang id=\"2\">b</Lang></Lang>"),
     {{4, E, "label ID 2 is nested inside label ID 1 (line 3)"}}},
    {"ElementOutsideRoot", labelDocument("<Lang id=\"1\">a</Lang>") + "<Extra id=\"4\">d</Extra>",
     {{5, E, "label ID 4 lies outside the root"}}},
    {"LaterElementOfAnyNameIsLoaded", labelDocument("<Lang id=\"1\">a</Lang>\n<Other id=\"2\">b</Other>"), {}},

    // Label attributes and their values.
    {"NoLabelAttribute", labelDocument("<Lang id=\"1\">a</Lang>\n<Lang name=\"x\">b</Lang>"),
     {{4, E, "element <Lang> has no label attribute"}}},
    {"MisspeltAttribute", labelDocument("<Lang Device_Port=\"1\">a</Lang>"),
     {{3, E, "'Device_Port' is not a label attribute (did you mean 'Decive_Port'?)"}}},
    {"AttributeInWrongCase", labelDocument("<Lang ID=\"1\">a</Lang>"), {{3, E, "(did you mean 'id'?)"}}},
    {"ValueNotInteger", labelDocument("<Lang id=\"one\">a</Lang>"),
     {{3, E, "value \"one\" of 'id' is not an integer: the element is not loaded"}}},
    {"ValueReadAsPrefix", labelDocument("<Lang id=\"12abc\">a</Lang>"), {{3, W, "read as label ID 12"}}},
    {"ValueOutOfRange", labelDocument("<Lang id=\"2147483648\">a</Lang>"),
     {{3, E, "outside the signed 32-bit range"}}},
    {"PlainValuesAreSilent", labelDocument("<Lang id=\" -5 \">a</Lang><Lang id=\"+7\">b</Lang>"), {}},
    {"ValuePassedOver", labelDocument("<Lang IO_Type=\"port\" Read_Port=\"9\">a</Lang>"),
     {{3, W, "'IO_Type' is not an integer and is passed over: 'Read_Port' gives the label ID 9"}}},
    {"SeveralLabelAttributes", labelDocument("<Lang id=\"3\" IO_Type=\"7\">a</Lang>"),
     {{3, W, "'IO_Type' comes first in the list and gives the label ID 7; 'id' is ignored"}}},
    {"DuplicateWithOtherText", labelDocument("<Lang id=\"5\">a</Lang>\n<Lang SMBUS=\"5\">b</Lang>"),
     {{4, E, "label ID 5 is already defined on line 3; this later definition wins"}}},
    {"DuplicateOfEmptyText", labelDocument("<Lang id=\"5\"/>\n<Lang id=\"5\">b</Lang>"),
     {{3, W, "label ID 5 has an empty text"}, {4, W, "the earlier definition on line 3 has an empty text"}}},
    {"DuplicateWithSameText", labelDocument("<Lang id=\"5\">a</Lang>\n<Lang id=\"5\">a</Lang>"),
     {{4, W, "defined again with the same text (before on line 3)"}}},

    // Label texts.
    {"EmptyElement", labelDocument("<Lang id=\"1\"/>"), {{3, W, "label ID 1 has an empty text"}}},
    {"OnlyWhiteSpace", labelDocument("<Lang id=\"1\">   </Lang>"), {{3, W, "label ID 1 has an empty text"}}},
    {"CommentBeforeText", labelDocument("<Lang id=\"1\">\n<!-- note -->text</Lang>"),
     {{4, E, "its content begins with a comment"}}},
    {"ElementBeforeText", labelDocument("<Lang id=\"1\"><b>bold</b></Lang>"),
     {{3, E, "its content begins with element <b>"}, {3, W, "element <b> is nested inside label ID 1"}}},
    {"OnlyComment", labelDocument("<Lang id=\"1\"><!-- later --></Lang>"),
     {{3, W, "has an empty text: its content is only a comment"}}},
    {"MixedContent", labelDocument("<Lang id=\"1\">one\n<b>two</b>\nthree</Lang>"),
     {{4, E, "element <b> is nested inside label ID 1 (line 3) and is not read: its text is lost"},
      {5, E, "only the first run of text of label ID 1 counts"}}},
    {"Text99UnitsIsSilent", labelDocument("<Lang id=\"1\">" + repeat("x", 99) + "</Lang>"), {}},
    {"Text100UnitsIsCut", labelDocument("<Lang id=\"1\">" + repeat("x", 100) + "</Lang>"),
     {{3, E, "100 UTF-16 units long: the host gets at most its first 99"}}},
    {"AstralCountsTwice", labelDocument("<Lang id=\"1\">" + repeat("x", 98) + "\xF0\x9F\x98\x80</Lang>"),
     {{3, E, "100 UTF-16 units long"}}},
    {"Text260UnitsIsStoredEmpty", labelDocument("<Lang id=\"1\">" + repeat("x", 260) + "</Lang>"),
     {{3, E, "260 UTF-16 units long, more than 259: the library stores an empty text"}}},
    {"CdataIsMeasuredAsWritten", labelDocument("<Lang id=\"1\"><![CDATA[" + repeat(" ", 100) + "]]></Lang>"),
     {{3, E, "100 UTF-16 units long"}}},
    {"InvalidUtf8", labelDocument("<Lang id=\"1\">a\xFF" "b</Lang>"), {{3, E, "not valid UTF-8"}}},
    {"LiteralReplacementCharacterIsValid", labelDocument("<Lang id=\"1\">a\xEF\xBF\xBD</Lang>"), {}},
    {"ReferenceWithoutDeclaration", "<SingleLang>\n<Lang id=\"1\">caf&#233;</Lang></SingleLang>",
     {{2, E, "no UTF-8 byte-order mark and no XML declaration"}}},
    {"ReferenceWithLegacyDeclaration",
     "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n<SingleLang>\n<Lang id=\"1\">&#xE9;</Lang></SingleLang>",
     {{3, E, "names encoding \"ISO-8859-1\""}}},
    {"ReferenceWithBom", "\xEF\xBB\xBF<SingleLang><Lang id=\"1\">&#233;</Lang></SingleLang>", {}},
    {"ReferenceWithUtf8Declaration", labelDocument("<Lang id=\"1\">&#233;&#x1F600;</Lang>"), {}},
    {"ReferenceWithDeclarationWithoutEncoding",
     "<?xml version=\"1.0\"?><SingleLang><Lang id=\"1\">&#233;</Lang></SingleLang>", {}},
    {"ReferenceWithEmptyEncoding",
     "<?xml version=\"1.0\" encoding=\"\"?><SingleLang><Lang id=\"1\">&#233;</Lang></SingleLang>", {}},
    {"ReferenceWithUtf8PrefixInAnyCase",
     "<?xml version=\"1.0\" encoding=\"utf8-variant\"?><SingleLang><Lang id=\"1\">&#233;</Lang></SingleLang>", {}},
    {"AsciiReferenceInLegacyFile", "<SingleLang><Lang id=\"1\">&#65;&amp;</Lang></SingleLang>", {}},
    {"LiteralUtf8InLegacyFile", "<SingleLang><Lang id=\"1\">Gr\xC3\xBC\xC3\x9F" "e</Lang></SingleLang>", {}},
};

// Google Test finds this function by argument lookup when it describes a parameter. Without it, a
// failure would print the bytes of the struct.
void PrintTo(const CheckCase& c, std::ostream* os) { *os << c.m_szName; }

// Empty because each case carries its own data. The scratch directory is made in the test body.
class CheckCases : public ::testing::TestWithParam<CheckCase> {};

TEST_P(CheckCases, FindEachFlawAtItsLine) {
    const CheckCase& c = GetParam();
    xmltest::CScratchDir dir;
    const std::string path = dir.write("Initial.xml", c.m_file).string();
    // Calls the checker directly and not through run(), so findings are compared as data, apart
    // from the way the tool prints them.
    const std::vector<CFinding> found = labeltool::checkLabelFile(path).m_findings;
    // This must stop the test, because the loop below uses the index of a finding for the expected
    // list too and would run past its end if there were more findings.
    ASSERT_EQ(found.size(), c.m_expected.size()) << printable(found);
    for (std::size_t i = 0; i < found.size(); ++i) {
        EXPECT_EQ(found[i].m_nLine, c.m_expected[i].m_nLine) << printable(found);
        EXPECT_EQ(found[i].m_eSeverity, c.m_expected[i].m_eSeverity) << printable(found);
        // Only a part of the message is compared, so the words around it may change without
        // touching the table. The order of the findings does count.
        EXPECT_NE(found[i].m_message.find(c.m_expected[i].m_szPart), std::string::npos) << printable(found);
    }
}

// The case name becomes the end of the test name, so it must be unique and hold only letters and
// digits.
INSTANTIATE_TEST_SUITE_P(Check, CheckCases, ::testing::ValuesIn(kCheckCases),
                         [](const auto& info) { return std::string(info.param.m_szName); });

TEST(Check, ColumnsPointAtTheAttribute) {
    xmltest::CScratchDir dir;
    const std::string path = dir.write("Initial.xml", labelDocument("\t<Lang  Device_Port=\"1\">a</Lang>")).string();
    const std::vector<CFinding> found = labeltool::checkLabelFile(path).m_findings;
    ASSERT_EQ(found.size(), 1u) << printable(found);
    EXPECT_EQ(found[0].m_nLine, 3);
    // Columns count from 1: the tab is column 1, "<Lang" fills 2 to 6, the two spaces are 7 and 8,
    // and the attribute begins at 9. The finding points at the attribute, not at its element.
    EXPECT_EQ(found[0].m_nColumn, 9);   // a tab is one column
}

TEST(Check, MissingFileIsAnError) {
    xmltest::CScratchDir dir;
    const labeltool::CCheckResult result = labeltool::checkLabelFile((dir.path() / "none.xml").string());
    ASSERT_EQ(result.m_findings.size(), 1u);
    EXPECT_EQ(result.m_findings[0].m_eSeverity, E);
    EXPECT_EQ(result.m_findings[0].m_nLine, 0);
    EXPECT_NE(result.m_findings[0].m_message.find("cannot read"), std::string::npos);
}

TEST(Check, ExampleFilesAreClean) {
    for (const char* szFile : {"Initial.xml", "de/Initial.xml"}) {
        const std::string path = std::string(LABELTOOL_EXAMPLES_DIR) + "/" + szFile;
        const labeltool::CCheckResult result = labeltool::checkLabelFile(path);
        EXPECT_TRUE(result.m_findings.empty()) << szFile << printable(result.m_findings);
        // The count makes sure that the empty list of findings stands for a file full of labels
        // and not for one with next to nothing to check.
        EXPECT_GT(result.m_nLabels, 60u) << szFile;
    }
}

// ---- the value classifier agrees with the loader --------------------------

struct ValueCase {
    const char* m_szValue;
    // The reading that classifyLabelValue() must give. The same value is then put into a file to
    // see whether the loader agrees.
    xmultilang::ELabelValue m_eReading;
};

// The range rows sit one step beyond each end of a signed 32-bit integer. Leading zeros do not
// count as size, so thirteen digits can still be in range. "0x10" is a prefix value because
// reading stops at the x, and "- 5" is no integer because of the space after the sign.
const ValueCase kValueCases[] = {
    {"7", xmultilang::ELabelValue::kInteger},        {"-2147483648", xmultilang::ELabelValue::kInteger},
    {" 42 ", xmultilang::ELabelValue::kInteger},     {"+8", xmultilang::ELabelValue::kInteger},
    {"12abc", xmultilang::ELabelValue::kPrefix},     {"0x10", xmultilang::ELabelValue::kPrefix},
    {"1 2", xmultilang::ELabelValue::kPrefix},       {"2147483648", xmultilang::ELabelValue::kOutOfRange},
    {"-2147483649", xmultilang::ELabelValue::kOutOfRange},
    {"000000000002147483647", xmultilang::ELabelValue::kInteger},
    {"99999999999999999999999", xmultilang::ELabelValue::kOutOfRange},
    {"", xmultilang::ELabelValue::kNotInteger},      {"abc", xmultilang::ELabelValue::kNotInteger},
    {"- 5", xmultilang::ELabelValue::kNotInteger},
};

class LabelValues : public ::testing::TestWithParam<ValueCase> {};

// check tells its users which ID the loader will read, so the classifier and the loader must not
// drift apart. Each value goes through both.
TEST_P(LabelValues, ClassifyAsTheLoaderReads) {
    const ValueCase& c = GetParam();
    // classifyLabelValue() writes the ID here, and the comparison with the loader's key below
    // depends on it.
    int nID = 0;
    EXPECT_EQ(xmultilang::classifyLabelValue(c.m_szValue, &nID), c.m_eReading) << '"' << c.m_szValue << '"';

    // The loader takes the value exactly when it reads, and as the same ID.
    xmltest::CScratchDir dir;
    // A file with this one label, so the loaded table holds either exactly one entry or none.
    dir.write("Initial.xml", labelDocument(std::string("<Lang id=\"") + c.m_szValue + "\">t</Lang>"));
    xmultilang::CXMultiLang table;
    xmltest::CDebugCapture capture;
    table.loadXml(dir.labelFile().c_str());
    // Only kNotInteger keeps the element out. Values read as a prefix or out of range are loaded
    // as well, under the ID the classifier gave, even though check calls the latter an error.
    if (c.m_eReading == xmultilang::ELabelValue::kNotInteger) {
        EXPECT_TRUE(table.texts().empty());
    } else {
        // This must stop the test when the table is empty, since the next line reads through
        // begin().
        ASSERT_EQ(table.texts().size(), 1u);
        EXPECT_EQ(table.texts().begin()->first, nID);
    }
}

// No name function is given, so the cases are named by their index in the table: inserting a row
// in the middle renames those after it.
INSTANTIATE_TEST_SUITE_P(Check, LabelValues, ::testing::ValuesIn(kValueCases));

// ---- list and get show what Initial_XML hands out ------------------------

const std::string kAgreementFiles[] = {
    labelDocument("<Lang id=\"1\">a</Lang>\n<Lang id=\"-4\">  two\n words </Lang>\n<Lang id=\"0\"/>\n"
                  "<Lang id=\"7\">old</Lang><Lang SMBUS=\"7\">new</Lang>\n"
                  "<Lang id=\"8\"><![CDATA[tab\there]]></Lang>\n"
                  "<Lang id=\"9\">" + repeat("x", 98) + "\xF0\x9F\x98\x80</Lang>\n"
                  "<Lang id=\"10\">" + repeat("\xE2\x82\xAC", 150) + "</Lang>\n"
                  "<Lang id=\"11\">" + repeat("y", 260) + "</Lang>\n"
                  "<Lang id=\"12\">a\xFF" "b &#233;</Lang>\n"
                  "<Head id=\"13\"><Lang id=\"14\">nested</Lang></Head>"),
    "<SingleLang><Lang id=\"1\">caf&#233;</Lang><Lang id=\"2\">ok</Lang></SingleLang>",
};

// The text and result of Initial_XML for nID in the current directory, and
// whether the ID was found at all (no not-found line).
struct CLookup {
    // What the library's entry returned. It is false for an unknown ID and also for a known one
    // whose text is empty, which is why m_bFound is kept beside it. libraryLookup() fills the
    // struct by position, so the order of the fields matters.
    bool m_bResult;
    bool m_bFound;
    std::string m_text;
};

// Asks the library as a host would, through its entry function and a fixed buffer. The entry gets
// no path, so the label file must already be in the current directory.
CLookup libraryLookup(int nID) {
    xmultilang_unit wzOut[XMULTILANG_TEXT_CAPACITY];
    // The capture is set up before the call, because the not-found line can be seen only in the
    // debug output.
    xmltest::CDebugCapture capture;
    const bool bResult = xmltest::libraryEntry()(wzOut, 0, nID);
    std::u16string text;
    // Copies up to the terminating zero, so this relies on the entry leaving a terminated text in
    // the buffer on failure as well.
    for (const xmultilang_unit* p = wzOut; *p; ++p) text += static_cast<char16_t>(*p);
    // The return value alone cannot tell an empty label from an undefined one, so the missing "not
    // found" line decides.
    return {bResult, capture.text().find("not found") == std::string::npos, xmltest::utf8(text)};
}

// Runs each file through list, get and the library and compares the three. Two made-up files cover
// the odd cases, such as duplicates, long texts, bad bytes and nesting, and the two examples cover
// ordinary ones.
TEST(ListAndGet, AgreeWithInitialXml) {
    std::vector<std::string> files(std::begin(kAgreementFiles), std::end(kAgreementFiles));
    for (const char* szExample : {"Initial.xml", "de/Initial.xml"}) {
        // Binary mode keeps the line ends as they are in the file on every platform.
        std::ifstream in(std::string(LABELTOOL_EXAMPLES_DIR) + "/" + szExample, std::ios::binary);
        files.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    for (const std::string& file : files) {
        // A new directory for each file, so that neither side can see the labels of the previous
        // one.
        xmltest::CScratchDir dir;
        dir.write("Initial.xml", file);
        const CRun list = runTool({"list", "Initial.xml"});
        // The loop reads IDs from this output, so there is no point in going on if list failed.
        ASSERT_EQ(list.m_nCode, 0) << list.m_err;

        std::istringstream lines(list.m_out);
        std::string line;
        std::size_t nListed = 0;
        int nPrevious = 0;
        while (std::getline(lines, line)) {
            // A listed line is the ID, a tab and the text. Tabs and line breaks inside a text are
            // escaped, so the first tab ends the ID and each label stays on one line.
            const int nID = std::stoi(line.substr(0, line.find('\t')));
            if (nListed > 0) {
                // Strictly less, so this also shows that an ID defined twice, such as 7 in the
                // first file, is listed once.
                EXPECT_LT(nPrevious, nID) << "ascending IDs";
            }
            nPrevious = nID;
            ++nListed;
            const CLookup lookup = libraryLookup(nID);
            EXPECT_TRUE(lookup.m_bFound) << "listed ID " << nID;

            const CRun get = runTool({"get", "Initial.xml", std::to_string(nID)});
            // get follows the library's result: a label that is defined but empty, such as ID 0 in
            // the first file, is listed and found, yet gives exit code 1.
            EXPECT_EQ(get.m_nCode, lookup.m_bResult ? 0 : 1) << nID;
            // get adds one line break to the text and prints nothing when the library returned
            // false. For a text of 100 units or more both sides must cut at the same place.
            EXPECT_EQ(get.m_out, lookup.m_bResult ? lookup.m_text + "\n" : "") << nID;
        }
        // The third count of the same labels: what check reports must equal the number of lines
        // that list printed.
        EXPECT_EQ(nListed, labeltool::checkLabelFile("Initial.xml").m_nLabels);

        // An ID the file does not define: both miss.
        EXPECT_FALSE(libraryLookup(424242).m_bFound);
        const CRun miss = runTool({"get", "Initial.xml", "424242"});
        EXPECT_EQ(miss.m_nCode, 1);
        EXPECT_EQ(miss.m_out, "");
        // The reason goes to standard error, so a script that reads standard output gets nothing
        // it could take for a text.
        EXPECT_NE(miss.m_err.find("label ID 424242 is not defined"), std::string::npos);
    }
}

// The conversion table of the platform layer as label texts: list shows each
// text as the table has it, and get and Initial_XML both hand out its first
// 99 units, on every platform.
TEST(ListAndGet, ShowTheConversionTableAsInitialXmlHandsItOut) {
    // Without a declaration the parser takes a text's bytes one by one, so
    // that each reaches the conversion as written.
    std::string file = "<SingleLang>\n";
    // Holds pointers and not copies, so the entries of utf8Cases() must outlive the first loop.
    // The vector also ties each label ID back to its case.
    std::vector<const xmltest::CUtf8Case*> cases;
    for (const xmltest::CUtf8Case& c : xmltest::utf8Cases()) {
        // Cases for another buffer size do not apply to label texts, and an empty input is left
        // out.
        if (c.m_nCapacity != xmltest::kUtf8TextCapacity || c.m_text.empty()) continue;
        cases.push_back(&c);
        // The case was added just before, so size() is already its ID: the first case becomes ID
        // 1. Skipped cases leave no gap.
        file += "<Lang id=\"" + std::to_string(cases.size()) + "\">" + c.m_text + "</Lang>\n";
    }
    xmltest::CScratchDir dir;
    dir.write("Initial.xml", file + "</SingleLang>\n");

    std::string expectedList;
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const xmltest::CUtf8Case& c = *cases[i];
        // Undoes the numbering of the loop above: the case at index 0 was written as ID 1.
        const int nID = static_cast<int>(i + 1);
        // list shows the complete text as converted, so the uncut m_expected is used here, while
        // get and the library are compared with handedOut. The IDs rise with the loop, which
        // matches the order of list.
        expectedList += std::to_string(nID) + "\t" + labeltool::escapedText(c.m_expected) + "\n";
        // One unit of the buffer is kept for the terminating zero. substr() returns the whole text
        // if it is shorter than that.
        const std::u16string handedOut = c.m_expected.substr(0, XMULTILANG_TEXT_CAPACITY - 1);

        const CLookup lookup = libraryLookup(nID);
        EXPECT_TRUE(lookup.m_bFound) << c.m_szName;
        // A text that converts to nothing is still a defined label: it is found, but the result is
        // false.
        EXPECT_EQ(lookup.m_bResult, !handedOut.empty()) << c.m_szName;
        EXPECT_EQ(lookup.m_text, xmltest::utf8(handedOut)) << c.m_szName;
        const CRun get = runTool({"get", "Initial.xml", std::to_string(nID)});
        EXPECT_EQ(get.m_nCode, handedOut.empty() ? 1 : 0) << c.m_szName;
        // The tool's own utf8Text() makes the expected output here, whereas the library's text
        // above is compared through the test helper.
        EXPECT_EQ(get.m_out, handedOut.empty() ? "" : labeltool::utf8Text(handedOut) + "\n") << c.m_szName;
    }
    const CRun list = runTool({"list", "Initial.xml"});
    EXPECT_EQ(list.m_nCode, 0) << list.m_err;
    // Compared as one string, so missing, extra or reordered lines fail too.
    EXPECT_EQ(list.m_out, expectedList);
}

TEST(ListAndGet, ListEscapesControlCharacters) {
    xmltest::CScratchDir dir;
    // CDATA takes the tab, the line break and the control byte to the label as written. The labels
    // stand in the file as 2 and 1 to show that list sorts them.
    dir.write("Initial.xml", labelDocument("<Lang id=\"2\"><![CDATA[a\tb\nc\\d\x01]]></Lang><Lang id=\"1\">x</Lang>"));
    const CRun list = runTool({"list", "Initial.xml"});
    // The tab becomes \t, the line break \n and byte 1 \x01. The backslash is doubled, so a text
    // with a real backslash and a t cannot be mistaken for a tab.
    EXPECT_EQ(list.m_out, "1\tx\n2\ta\\tb\\nc\\\\d\\x01\n");
    const CRun get = runTool({"get", "Initial.xml", "2"});
    // get prints the same text unescaped, with its one line break at the end, as the library would
    // hand it out.
    EXPECT_EQ(get.m_out, "a\tb\nc\\d\x01\n");
}

// ---- diff -----------------------------------------------------------------

TEST(Diff, ReportsMissingAddedAndIdenticalLabels) {
    xmltest::CScratchDir dir;
    // The base holds IDs 1 to 5 and the translation 1, 2, 4 and 6. ID 1 differs in text, ID 2 is
    // the same, 3 and 5 are missing and 6 is added.
    dir.write("base.xml", labelDocument("<Lang id=\"1\">Open</Lang><Lang id=\"2\">COM1</Lang>"
                                        "<Lang id=\"3\">Close</Lang><Lang id=\"4\"/><Lang id=\"5\">Port</Lang>"));
    dir.write("de.xml", labelDocument("<Lang id=\"1\">\xC3\x96" "ffnen</Lang><Lang id=\"2\">COM1</Lang>"
                                      "<Lang id=\"4\"/><Lang id=\"6\">Neu</Lang>"));
    const CRun diff = runTool({"diff", "base.xml", "de.xml"});
    // The two missing labels give exit code 1, so diff can be used as a test for a complete
    // translation.
    EXPECT_EQ(diff.m_nCode, 1);
    // The lines are grouped by kind, missing first, and carry the base's text for a missing label.
    // ID 4 is empty in both files and is not counted as identical. The 5 labels in the summary are
    // those of the base.
    EXPECT_EQ(diff.m_out,
              "missing\t3\tClose\n"
              "missing\t5\tPort\n"
              "added\t6\tNeu\n"
              "identical\t2\tCOM1\n"
              "de.xml: 2 missing, 1 added, 1 identical to base.xml (5 labels)\n");

    // A file compared with itself misses nothing, and identical texts alone do not raise the exit
    // code. Three of its four labels count as identical, because ID 4 is empty.
    const CRun reverse = runTool({"diff", "de.xml", "de.xml"});
    EXPECT_EQ(reverse.m_nCode, 0);
    EXPECT_NE(reverse.m_out.find("0 missing, 0 added, 3 identical"), std::string::npos) << reverse.m_out;
}

TEST(Diff, ExampleTranslationMissesNothing) {
    const std::string examples = LABELTOOL_EXAMPLES_DIR;
    const CRun diff = runTool({"diff", examples + "/Initial.xml", examples + "/de/Initial.xml"});
    EXPECT_EQ(diff.m_nCode, 0) << diff.m_out;
    // The tab is part of the search: a report line has "missing" followed by a tab, while the
    // summary has the word followed by a comma.
    EXPECT_EQ(diff.m_out.find("missing\t"), std::string::npos) << diff.m_out;
}

// ---- exit codes and output ------------------------------------------------

struct ExitCase {
    const char* m_szName;
    std::vector<std::string> m_args;
    int m_nCode;
};

// The outcomes are 0 for success, 1 for a flaw, an empty or undefined label or a missing one, and
// 2 for a command line that cannot be carried out as written. An ID beyond 32 bits counts as the
// last, while a well-formed but unknown ID gives 1.
const ExitCase kExitCases[] = {
    {"NoCommand", {}, 2},
    {"UnknownCommand", {"lint", "clean.xml"}, 2},
    {"CheckWithoutFile", {"check"}, 2},
    {"CheckClean", {"check", "clean.xml"}, 0},
    {"CheckWarningsOnly", {"check", "warned.xml"}, 0},
    {"CheckErrors", {"check", "clean.xml", "broken.xml"}, 1},
    {"CheckMissingFile", {"check", "none.xml"}, 1},
    {"ListClean", {"list", "clean.xml"}, 0},
    {"ListNoLabels", {"list", "broken.xml"}, 1},
    {"ListTwoFiles", {"list", "clean.xml", "warned.xml"}, 2},
    {"GetNonEmpty", {"get", "clean.xml", "-5"}, 0},
    {"GetEmpty", {"get", "warned.xml", "1"}, 1},
    {"GetUndefined", {"get", "clean.xml", "6"}, 1},
    {"GetIdNotANumber", {"get", "clean.xml", "five"}, 2},
    {"GetIdOutOfRange", {"get", "clean.xml", "2147483648"}, 2},
    {"DiffNothingMissing", {"diff", "clean.xml", "clean.xml"}, 0},
    {"DiffMissing", {"diff", "clean.xml", "warned.xml"}, 1},
    {"DiffNoBase", {"diff", "broken.xml", "clean.xml"}, 1},
    {"Help", {"--help"}, 0},
    {"CommandHelp", {"check", "--help"}, 0},
    {"Version", {"--version"}, 0},
};

void PrintTo(const ExitCase& c, std::ostream* os) { *os << c.m_szName; }

// Empty, since the files of the cases are written anew in the test body.
class ExitCodes : public ::testing::TestWithParam<ExitCase> {};

TEST_P(ExitCodes, FollowTheOutcome) {
    xmltest::CScratchDir dir;
    // One file for each outcome: clean.xml has a label with a text, warned.xml one with an empty
    // text, which is only a warning, and broken.xml a wrong root and no labels. The negative ID
    // makes sure that get takes "-5" as a number and not as an option.
    dir.write("clean.xml", labelDocument("<Lang id=\"-5\">five</Lang>"));
    dir.write("warned.xml", labelDocument("<Lang id=\"1\"/>"));
    dir.write("broken.xml", "<Labels/>");
    const CRun run = runTool(GetParam().m_args);
    // The output of both streams goes into the failure message, because the code alone does not
    // show which path the tool took.
    EXPECT_EQ(run.m_nCode, GetParam().m_nCode) << run.m_out << run.m_err;
}

INSTANTIATE_TEST_SUITE_P(Labeltool, ExitCodes, ::testing::ValuesIn(kExitCases),
                         [](const auto& info) { return std::string(info.param.m_szName); });

TEST(Output, CheckPrintsCompilerStyleLinesAndSummary) {
    xmltest::CScratchDir dir;
    dir.write("a.xml", labelDocument("<Lang id=\"1\">a</Lang>\n<Lang id=\"2\"/>\n<Lang Id=\"3\">c</Lang>"));
    dir.write("b.xml", labelDocument("<Lang id=\"1\">a</Lang>"));
    const CRun run = runTool({"check", "a.xml", "b.xml"});
    // The element that is not loaded is left out of the 2 labels. The last line adds up both
    // files, and a count of one takes the singular.
    EXPECT_EQ(run.m_out,
              "a.xml:4:1: warning: label ID 2 has an empty text: the host gets an empty text\n"
              "a.xml:5:7: error: 'Id' is not a label attribute (did you mean 'id'?): the element is not loaded\n"
              "a.xml: 2 labels, 1 error, 1 warning\n"
              "b.xml: 1 label, 0 errors, 0 warnings\n"
              "2 files: 1 error, 1 warning\n");
}

// The caller decides about colour through bColour, and runTool() leaves it off unless told
// otherwise. A stream that is no terminal therefore gets no escape sequences.
TEST(Output, ColourOnlyWhenAsked) {
    xmltest::CScratchDir dir;
    dir.write("a.xml", labelDocument("<Lang ID=\"1\">a</Lang>"));
    EXPECT_EQ(runTool({"check", "a.xml"}, false).m_out.find('\033'), std::string::npos);
    // The sequence 1;31 is bold red and 0 resets it. The reset directly after the word keeps the
    // colour from running into the message.
    EXPECT_NE(runTool({"check", "a.xml"}, true).m_out.find("\033[1;31merror\033[0m"), std::string::npos);
}

TEST(Output, VersionAndHelpNameTheTool) {
    // The version comes from the build through a macro, so this line needs no change for a new
    // release.
    EXPECT_EQ(runTool({"--version"}).m_out, "labeltool " + std::string(LABELTOOL_VERSION) + "\n");
    // merge is not in this list. A command added here must print its usage line and an "Exit
    // status" part in its help.
    for (const char* szCommand : {"check", "list", "get", "diff"}) {
        const CRun help = runTool({szCommand, "--help"});
        EXPECT_NE(help.m_out.find(std::string("labeltool ") + szCommand), std::string::npos) << help.m_out;
        EXPECT_NE(help.m_out.find("Exit status"), std::string::npos) << szCommand;
    }
}

}  // namespace
