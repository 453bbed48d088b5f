// How the loader reads a label file: which elements, which ID, which text.
#include "label_walk.hpp"
#include "plain_reading.h"
#include "test_support.h"
#include "xmultilang.hpp"

#include <gtest/gtest.h>
#include <tinyxml.h>

#include <map>
#include <regex>
#include <string>

namespace {

using xmltest::labelDocument;
using xmltest::printable;
using xmltest::repeat;
using xmultilang::CXMultiLang;
using Texts = CXMultiLang::TextMap;

// What one load leaves behind, held by value so that it outlives the table and the scratch
// directory.
struct CLoad {
    Texts m_texts;
    std::string m_debug;
    Texts m_plain;   // the same file read the plain way (plain_reading.h)
};

// Loads the bytes as Initial.xml of a fresh directory.
CLoad loadBytes(const std::string& bytes) {
    xmltest::CScratchDir dir;
    dir.write("Initial.xml", bytes);
    CXMultiLang table;
    xmltest::CDebugCapture capture;
    table.loadXml(dir.labelFile().c_str());
    // Braced initialisers are evaluated from left to right: the debug text is taken before the
    // plain reading runs, so nothing that reading might print ends up in m_debug.
    return {table.texts(), capture.text(), xmltest::plainTable((dir.path() / "Initial.xml").string().c_str())};
}

// The name becomes part of the test's name, so it must be unique and consist of letters, digits
// and underscores only.
struct LoaderCase {
    const char* m_szName;
    std::string m_file;
    Texts m_expected;
};

// Characters whose byte count differs from their unit count. They show that the length limit is
// counted in UTF-16 units and not in bytes.
const std::string kBmp3 = "\xE2\x82\xAC";         // U+20AC, one unit
const std::string kAstral = "\xF0\x9F\x98\x80";   // U+1F600, two units

// The limit is 259 units; a longer text is stored as empty, not cut. U+1F600 counts twice, so 257
// + 2 = 259 is kept and 258 + 2 = 260 is emptied. An ID comes from the first name in the label
// attribute list whose value reads as a number, whatever the order in the file. Without a
// byte-order mark or a UTF-8 declaration, &#233; becomes the single byte 0xE9, which is not valid
// UTF-8 by itself and so ends as U+FFFD.
const LoaderCase kLoaderCases[] = {
    {"FirstAttributeInListWins", labelDocument(R"(<Lang id="3" IO_Type="7">t</Lang>)"), {{7, u"t"}}},
    {"WordValueFallsThroughToNextName",
     labelDocument(R"(<Lang IO_Type="port" Read_Port="9">t</Lang>)"), {{9, u"t"}}},
    {"EveryElementAfterLangCounts",
     labelDocument(R"(<Lang IO_Type="1">a</Lang><Other SMBUS="2">b</Other><X id="3">c</X>)"),
     {{1, u"a"}, {2, u"b"}, {3, u"c"}}},
    {"AttributesShareOneIdSpace",
     labelDocument(R"(<Lang IO_Type="5">first</Lang><Lang SMBUS="5">second</Lang>)"),
     {{5, u"second"}}},
    {"LaterDuplicateWinsEvenWhenEmpty",
     labelDocument(R"(<Lang id="4">first</Lang><Lang id="4"/>)"), {{4, u""}}},
    {"LetterCaseOfNameMatters", labelDocument(R"(<Lang ID="1" Io_Type="2">t</Lang><Lang id="3">u</Lang>)"),
     {{3, u"u"}}},
    {"ElementWithoutLabelAttributeIsSkipped",
     labelDocument(R"(<Lang name="x">t</Lang><Lang IO_Type="1">u</Lang>)"), {{1, u"u"}}},
    {"WhiteSpaceIsCondensed", labelDocument("<Lang id=\"1\">  Cash \n\t  drawer  </Lang>"),
     {{1, u"Cash drawer"}}},
    {"CdataKeepsWhiteSpace", labelDocument("<Lang id=\"1\"><![CDATA[  a\r\n  b ]]></Lang>"),
     {{1, u"  a\n  b "}}},
    {"EntitiesAreDecoded", labelDocument(R"(<Lang id="1">a &amp; b &lt;c&gt; &#65;</Lang>)"),
     {{1, u"a & b <c> A"}}},
    {"CommentFirstGivesEmptyText", labelDocument("<Lang id=\"1\"><!-- note -->text</Lang>"), {{1, u""}}},
    {"MixedContentKeepsFirstRun", labelDocument("<Lang id=\"1\">one<b>two</b>three</Lang>"),
     {{1, u"one"}}},
    {"OnlyWhiteSpaceIsEmpty", labelDocument("<Lang id=\"1\">   </Lang>"), {{1, u""}}},
    {"ElementsBeforeFirstLangAreNotRead",
     labelDocument(R"(<Head id="1">a</Head><Lang id="2">b</Lang>)"), {{2, u"b"}}},
    {"NestedElementsAreNotRead",
     labelDocument(R"(<Lang id="1">a<Inner id="2">b</Inner></Lang><Lang id="3">c</Lang>)"),
     {{1, u"a"}, {3, u"c"}}},
    {"CommentsBetweenLabelsArePassedOver",
     labelDocument("<Lang id=\"1\">a</Lang><!-- x --><Lang id=\"2\">b</Lang>"), {{1, u"a"}, {2, u"b"}}},
    {"OnlyFirstLangRootCounts",
     "<SingleLang><Lang id=\"1\">a</Lang></SingleLang><SingleLang><Lang id=\"2\">b</Lang></SingleLang>",
     {{1, u"a"}}},
    // The parser keeps the tree built up to the error, the element in error
    // included as far as it got; nothing after it.
    {"XmlErrorKeepsTreeUpToTheError",
     "<SingleLang><Lang id=\"1\">a</Lang><Lang id=\"2\" <</Lang><Lang id=\"4\">d</Lang></SingleLang>",
     {{1, u"a"}, {2, u""}}},
    {"TruncatedFileKeepsItsLabels", "<SingleLang><Lang id=\"1\">a</Lang><Lang id=\"2\">b</Lang><Lang id=\"3\">c</La",
     {{1, u"a"}, {2, u"b"}, {3, u"c"}}},
    {"NoDeclarationIsFine", "<SingleLang><Lang id=\"1\">a</Lang></SingleLang>", {{1, u"a"}}},
    {"Text259UnitsIsStored", labelDocument("<Lang id=\"1\">" + repeat("x", 259) + "</Lang>"),
     {{1, std::u16string(259, u'x')}}},
    {"Text260UnitsIsEmpty", labelDocument("<Lang id=\"1\">" + repeat("x", 260) + "</Lang>"), {{1, u""}}},
    {"Text259UnitsOfThreeBytesIsStored",
     labelDocument("<Lang id=\"1\">" + repeat(kBmp3, 259) + "</Lang>"),
     {{1, std::u16string(259, u'\u20AC')}}},
    {"Text260UnitsOfThreeBytesIsEmpty",
     labelDocument("<Lang id=\"1\">" + repeat(kBmp3, 260) + "</Lang>"), {{1, u""}}},
    {"AstralCharacterCountsTwice",
     labelDocument("<Lang id=\"1\">" + repeat("x", 258) + kAstral + "</Lang>"), {{1, u""}}},
    {"AstralCharacterFitsAt259",
     labelDocument("<Lang id=\"1\">" + repeat("x", 257) + kAstral + "</Lang>"),
     {{1, std::u16string(257, u'x') + u"\U0001F600"}}},
    {"InvalidByteBecomesReplacement", labelDocument("<Lang id=\"1\">a\xFF" "b</Lang>"),
     {{1, u"a\uFFFDb"}}},
    {"TruncatedSequenceBecomesOneReplacement", labelDocument("<Lang id=\"1\">a\xE2\x82xyz</Lang>"),
     {{1, u"a\uFFFDxyz"}}},
    {"LiteralUtf8WithoutDeclaration", "<SingleLang><Lang id=\"1\">Gr\xC3\xBC\xC3\x9F" "e</Lang></SingleLang>",
     {{1, u"Grüße"}}},
    {"ReferenceWithBomGivesCharacter",
     "\xEF\xBB\xBF<SingleLang><Lang id=\"1\">&#xE9;&#x1F600;</Lang></SingleLang>",
     {{1, u"é\U0001F600"}}},
    {"ReferenceWithUtf8DeclarationGivesCharacter",
     "<?xml version=\"1.0\" encoding=\"utf8\"?><SingleLang><Lang id=\"1\">&#233;</Lang></SingleLang>",
     {{1, u"é"}}},
    {"ReferenceWithoutDeclarationIsOneByte",
     "<SingleLang><Lang id=\"1\">&#233;</Lang></SingleLang>", {{1, u"\uFFFD"}}},
    {"ReferenceWithLegacyDeclarationIsOneByte",
     "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><SingleLang><Lang id=\"1\">x&#233;y</Lang></SingleLang>",
     {{1, u"x\uFFFDy"}}},
};

// GoogleTest finds this through the argument's namespace, so it has to stay beside LoaderCase.
// Failures then show the case name and not the raw bytes of the object.
void PrintTo(const LoaderCase& c, std::ostream* os) { *os << c.m_szName; }

class LoaderCases : public ::testing::TestWithParam<LoaderCase> {};

// Holds the loaded table against two things: the expected texts written by hand and the plain
// reading of the same file. A new case must therefore satisfy both.
TEST_P(LoaderCases, StoresWhatTheFileDefines) {
    const LoaderCase& c = GetParam();
    const CLoad load = loadBytes(c.m_file);
    EXPECT_EQ(load.m_texts, c.m_expected) << "got: " << printable(load.m_texts);
    // This covers the files with XML errors too: once a first Lang element has been found, a
    // broken remainder is not reported.
    EXPECT_EQ(load.m_debug, "");
    EXPECT_EQ(load.m_texts, load.m_plain) << "plain reading: " << printable(load.m_plain);
}

INSTANTIATE_TEST_SUITE_P(Loader, LoaderCases, ::testing::ValuesIn(kLoaderCases),
                         [](const auto& info) { return std::string(info.param.m_szName); });

// A character reference whose number is 2^32 or more gives, in every build,
// the character of its number modulo 2^32 (the 32-bit DLL's reading, which a
// 64-bit build's parser, summing decimal digits in 64 bits, would give as no
// character): the same text natively and under Wine. Not held against the
// plain reading, which is the parser's own and differs by build.
TEST(LoaderReferences, ANumberOf32BitsOrMoreIsReadModulo2To32InEveryBuild) {
    // The name goes only to SCOPED_TRACE, so unlike the names in kLoaderCases it may hold spaces
    // and signs.
    struct CCase {
        const char* szName;
        std::string file;
        Texts expected;
    };
    // The byte-order mark makes the parser treat the text as UTF-8. Without it a reference gives
    // one byte, and the cases beyond ASCII could not come out as characters.
    const std::string kBom = "\xEF\xBB\xBF";
    const auto utf8 = [&](const std::string& body) { return kBom + "<SingleLang>" + body + "</SingleLang>"; };
    // 2^32 is 4294967296, so 4294967361 leaves 65, the letter A, and 4294975660 leaves 8364, which
    // is 0x20AC. In the attribute case 4294967345 leaves 49, the digit 1, and so the ID is 1. 2^33
    // - 1 leaves 0xFFFFFFFF, which is no character and vanishes from the text. CDATA sections and
    // comments must pass through without their digits being reduced.
    const CCase cases[] = {
        {"decimal, 2^32 + 65", utf8("<Lang id=\"1\">&#4294967361;</Lang>"), {{1, u"A"}}},
        {"hexadecimal, 2^32 + 0x41", utf8("<Lang id=\"1\">&#x100000041;</Lang>"), {{1, u"A"}}},
        {"2^64 + 65", utf8("<Lang id=\"1\">&#18446744073709551681;</Lang>"), {{1, u"A"}}},
        {"2^32 + 0x20AC", utf8("<Lang id=\"1\">a&#4294975660;b</Lang>"), {{1, u"a\u20ACb"}}},
        {"2^32 + 0x1F600", utf8("<Lang id=\"1\">&#4295095808;</Lang>"), {{1, u"\U0001F600"}}},
        {"2^33 - 1: no character", utf8("<Lang id=\"1\">a&#8589934591;b</Lang>"), {{1, u"ab"}}},
        {"2^32: U+0000 ends the text", utf8("<Lang id=\"1\">a&#4294967296;b</Lang>"), {{1, u"a"}}},
        {"the digits after the last '#'", utf8("<Lang id=\"1\">&#7#4294967361;</Lang>"), {{1, u"A"}}},
        {"ten digits below 2^32", utf8("<Lang id=\"1\">&#0000000065;&#4294967295;</Lang>"), {{1, u"A"}}},
        {"in a label attribute", utf8("<Lang id=\"&#4294967345;\">x</Lang>"), {{1, u"x"}}},
        {"in a CDATA section, as written", utf8("<Lang id=\"1\"><![CDATA[&#4294967361;]]></Lang>"),
         {{1, u"&#4294967361;"}}},
        {"after a comment that holds one", utf8("<!-- &#4294967361; --><Lang id=\"1\">&#4294967362;</Lang>"),
         {{1, u"B"}}},
        {"8-bit text: the low byte", "<SingleLang><Lang id=\"1\">&#4294967361;</Lang></SingleLang>", {{1, u"A"}}},
        {"CR LF line ends before it",
         kBom + "<SingleLang>\r\n<Lang id=\"1\">&#4294967361;</Lang>\r\n</SingleLang>", {{1, u"A"}}},
    };
    for (const CCase& c : cases) {
        SCOPED_TRACE(c.szName);
        const CLoad load = loadBytes(c.file);
        EXPECT_EQ(load.m_texts, c.expected) << "got: " << printable(load.m_texts);
        EXPECT_EQ(load.m_debug, "");
    }
}

// A file, UTF-8 by its byte-order mark, that ends inside a four-byte
// sequence: the parser's value ends in three zero bytes, and the text before
// them still fits. (Not held against the plain reading: LoadFile reads past
// its buffer there.)
TEST(LoaderEnd, LongestTextEndingTheFileInASequenceIsStored) {
    // Set up by hand because loadBytes would also run the plain reading on this file.
    xmltest::CScratchDir dir;
    // 258 characters of one unit each, and one U+FFFD for the lone lead byte, make 259 units, just
    // within the limit. The label is kept although its closing tag never comes.
    dir.write("Initial.xml", "\xEF\xBB\xBF<SingleLang><Lang id=\"1\">" + repeat(kBmp3, 258) + "\xF0");
    CXMultiLang table;
    xmltest::CDebugCapture capture;
    table.loadXml(dir.labelFile().c_str());
    EXPECT_EQ(table.texts(), (Texts{{1, std::u16string(258, u'\u20AC') + u"\uFFFD"}}));
}

// How an attribute value reads as a label ID.
struct IdCase {
    // Where m_bIsId is false, m_nID is not used.
    const char* m_szValue;
    bool m_bIsId;
    int m_nID;
};

// Leading white space and a sign are accepted, and reading stops at the first character that is
// not a digit: "12abc" gives 12 and "0x10" gives 0. At least one digit must follow the sign
// directly, so "- 5" is no number. The smallest int is written as a subtraction because 2147483648
// alone does not fit a 32-bit int.
const IdCase kIdCases[] = {
    {"7", true, 7},
    {"0", true, 0},
    {"-3", true, -3},
    {"+8", true, 8},
    {"   42", true, 42},
    {"12abc", true, 12},
    {"0x10", true, 0},
    {"2147483647", true, 2147483647},
    {"-2147483648", true, -2147483647 - 1},
    {"", false, 0},
    {"abc", false, 0},
    {"- 5", false, 0},
    {"x12", false, 0},
};

void PrintTo(const IdCase& c, std::ostream* os) { *os << '"' << c.m_szValue << '"'; }

class IdReading : public ::testing::TestWithParam<IdCase> {};

TEST_P(IdReading, ValueReadsAsTinyXmlReadsIntegers) {
    // IO_Type is the first name in the list and IBUTTON_COM the last. If the tested value does not
    // read as a number, the search moves on and the ID becomes 999, so 999 must not be used as a
    // value in kIdCases.
    const IdCase& c = GetParam();
    // A later name in the list with a known value shows whether this one read.
    const CLoad load = loadBytes(
        labelDocument(std::string("<Lang IO_Type=\"") + c.m_szValue + "\" IBUTTON_COM=\"999\">t</Lang>"));
    const Texts expected = {{c.m_bIsId ? c.m_nID : 999, u"t"}};
    EXPECT_EQ(load.m_texts, expected) << "value '" << c.m_szValue << "'";
}

// No name generator here: values such as "+8" or an empty string cannot be test names, so the
// cases are numbered.
INSTANTIATE_TEST_SUITE_P(Loader, IdReading, ::testing::ValuesIn(kIdCases));

TEST(LabelAttributes, EachGivesAnIdAndOutranksAllLaterOnes) {
    // For each name, an element carrying it and every later name: the ID is
    // the one of that name.
    std::string body;
    for (std::size_t i = 0; i < xmultilang::kLabelAttributeCount; ++i) {
        body += "<Lang";
        // Runs from the last name down to name i, so the attribute that must win is written last
        // in the element. A loader that took the first attribute in file order would fail.
        for (std::size_t j = xmultilang::kLabelAttributeCount; j-- > i;) {
            // The ID holds both the element and the name: for i = 2 the element carries 3002 for
            // its own name and 3003 upwards for the later ones, and 3002 must win. With fewer than
            // 1000 names the ranges of two elements cannot overlap.
            body += std::string(" ") + xmultilang::kLabelAttributes[j] + "=\"" +
                    std::to_string(1000 * (i + 1) + j) + "\"";
        }
        body += ">" + std::string(xmultilang::kLabelAttributes[i]) + "</Lang>\n";
    }
    const CLoad load = loadBytes(labelDocument(body));
    // An equal size means that no element was skipped and no two gave the same ID. It is an ASSERT
    // because the lookups below make little sense otherwise.
    ASSERT_EQ(load.m_texts.size(), xmultilang::kLabelAttributeCount);
    for (std::size_t i = 0; i < xmultilang::kLabelAttributeCount; ++i) {
        const auto it = load.m_texts.find(static_cast<int>(1000 * (i + 1) + i));
        ASSERT_NE(it, load.m_texts.end()) << xmultilang::kLabelAttributes[i];
        // The text of each element is the name that should have won, so a wrong winner is named in
        // the failure.
        EXPECT_EQ(xmltest::utf8(it->second), xmultilang::kLabelAttributes[i]);
    }
}

TEST(LabelAttributes, ListFollowsItsConstruction) {
    // Six single names, each drawer with its twenty actions, two statuses per
    // drawer, seven single names.
    std::vector<std::string> expected = {"IO_Type",     "Decive_Port", "Write_Port",
                                         "Read_Port",   "Decive_Name", "Cash_Drawer_Type"};
    // Each drawer's own name comes directly before its twenty actions, and all of drawer 1 comes
    // before drawer 2.
    for (int nDrawer = 1; nDrawer <= 2; ++nDrawer) {
        const std::string drawer = "Cash_Drawer" + std::to_string(nDrawer);
        expected.push_back(drawer);
        for (int nAction = 1; nAction <= 20; ++nAction) expected.push_back(drawer + "_Action" + std::to_string(nAction));
    }
    // The statuses form a run of their own after the actions of both drawers: 1_Status1,
    // 1_Status2, 2_Status1, 2_Status2.
    for (int nDrawer = 1; nDrawer <= 2; ++nDrawer) {
        for (int nStatus = 1; nStatus <= 2; ++nStatus) {
            expected.push_back("Cash_Drawer" + std::to_string(nDrawer) + "_Status" + std::to_string(nStatus));
        }
    }
    for (const char* sz : {"SMBUS", "WatchDog", "Hardware_Monitor", "HardwareV", "CashDrawer_inverse", "id",
                           "IBUTTON_COM"}) {
        expected.push_back(sz);
    }
    const std::vector<std::string> actual(std::begin(xmultilang::kLabelAttributes),
                                          std::end(xmultilang::kLabelAttributes));
    // 6 single names, 2 × 21 for the drawers, 4 statuses and 7 single names make 59. A name added
    // to or moved in the list needs the same change here.
    EXPECT_EQ(actual, expected);
}

// Files that give no table: each reports the failed check, nothing is stored.
struct BrokenCase {
    const char* m_szName;
    std::string m_file;   // empty: no file at all
    // The text of the failed check as it appears in the report. It goes into a regular expression
    // unescaped, so it must not hold special characters.
    const char* m_szExpression;
};

// An empty string already stands for a missing file, so "EmptyFile" holds one space. The UTF-16
// cases pass an explicit length because a string built from the pointer alone would end at the
// first zero byte. In TinyXML the value of a comment is its text, so a comment can match the
// root's name and then fail the later check that it is an element, hence "ePosElement".
const BrokenCase kBrokenCases[] = {
    {"MissingFile", "", "node"},
    {"EmptyFile", " ", "node"},
    {"NotXml", "labels: none", "node"},
    {"Utf16WithBom", std::string("\xFF\xFE<\0S\0i\0n\0g\0l\0e\0L\0a\0n\0g\0>\0", 24), "node"},
    {"Utf16WithoutBom", std::string("<\0S\0i\0n\0g\0l\0e\0L\0a\0n\0g\0>\0", 22), "node"},
    {"RootOfAnotherName", "<Labels><Lang id=\"1\">a</Lang></Labels>", "node"},
    {"CommentNamedLikeRoot", "<!--SingleLang--><SingleLang><Lang id=\"1\">a</Lang></SingleLang>",
     "ePosElement"},
    {"RootWithoutLang", "<SingleLang><Label id=\"1\">a</Label></SingleLang>", "node"},
    {"ErrorBeforeFirstLang", "<SingleLang><Head id=\"1\">a</He", "node"},
};

void PrintTo(const BrokenCase& c, std::ostream* os) { *os << c.m_szName; }

class BrokenFiles : public ::testing::TestWithParam<BrokenCase> {};

TEST_P(BrokenFiles, ReportFailedCheckAndStoreNothing) {
    const BrokenCase& c = GetParam();
    xmltest::CScratchDir dir;
    // Without a file the load still runs and has to report the same "node" check as a file without
    // a usable root.
    if (!c.m_file.empty()) dir.write("Initial.xml", c.m_file);
    CXMultiLang table;
    xmltest::CDebugCapture capture;
    table.loadXml(dir.labelFile().c_str());
    EXPECT_TRUE(table.texts().empty());
    const std::regex report(std::string("Assertion failed: ") + c.m_szExpression +
                            ", file xmultilang\\.cpp, line [0-9]+\n");
    // regex_match must cover the whole output, so exactly one report line is allowed and nothing
    // before or after it. The line number may be any digits, so moving the check in its source
    // does not break the test.
    EXPECT_TRUE(std::regex_match(capture.text(), report)) << capture.text();
}

INSTANTIATE_TEST_SUITE_P(Loader, BrokenFiles, ::testing::ValuesIn(kBrokenCases),
                         [](const auto& info) { return std::string(info.param.m_szName); });

TEST(LoaderChecks, ReportNamesTheLineOfTheCheck) {
    // An empty document has no root element, so the first check fails without any file being
    // needed.
    TiXmlDocument doc;
    xmultilang::CFailedCheck failed;
    // On failure the function returns null and describes the check in failed; it leaves the
    // reporting to reportFailedCheck, which is why the two can be tested apart.
    EXPECT_EQ(xmultilang::firstLabelElement(doc, &failed), nullptr);
    EXPECT_STREQ(failed.m_szExpression, "node");
    EXPECT_STREQ(failed.m_szFile, "xmultilang.cpp");
    EXPECT_GT(failed.m_nLine, 0);

    xmltest::CDebugCapture capture;
    xmultilang::reportFailedCheck(failed);
    // The number is taken from the record and not written out, so the test holds wherever the
    // check stands in its source.
    EXPECT_EQ(capture.text(), "Assertion failed: node, file xmultilang.cpp, line " +
                                  std::to_string(failed.m_nLine) + "\n");
}

// One table goes through three loads: two labels, then another one, then no file.
TEST(LoaderState, SecondLoadReplacesWholeTable) {
    xmltest::CScratchDir dir;
    CXMultiLang table;
    dir.write("Initial.xml", labelDocument(R"(<Lang id="1">a</Lang><Lang id="2">b</Lang>)"));
    table.loadXml(dir.labelFile().c_str());
    ASSERT_EQ(table.texts().size(), 2u);

    dir.write("Initial.xml", labelDocument(R"(<Lang id="3">c</Lang>)"));
    table.loadXml(dir.labelFile().c_str());
    // IDs 1 and 2 must be gone: a load replaces the table and does not merge into it.
    EXPECT_EQ(table.texts(), (Texts{{3, u"c"}}));

    // A failed load has to empty the table as well, or texts of a file that no longer exists would
    // still be found.
    std::filesystem::remove(dir.path() / "Initial.xml");
    // Takes up the report that the missing file causes; its wording is checked in BrokenFiles.
    xmltest::CDebugCapture capture;
    table.loadXml(dir.labelFile().c_str());
    EXPECT_TRUE(table.texts().empty());
}

TEST(LoaderPath, NonAsciiDirectoryIsFound) {
    xmltest::CScratchDir dir;
    // Built from UTF-16, so the name does not depend on the encoding of this source or on the
    // locale's narrow one.
    const std::filesystem::path name(u"\u00DCbersetzung");
    dir.write(name / "Initial.xml", labelDocument(R"(<Lang id="1">ja</Lang>)"));
    CXMultiLang table;
    // loadXml takes the full path as UTF-16 units, so the current directory plays no part here.
    // The letter outside ASCII has to survive the way from there to the system's own form of the
    // path.
    table.loadXml((dir.path() / name / "Initial.xml").u16string().c_str());
    EXPECT_EQ(table.texts(), (Texts{{1, u"ja"}}));
}

}  // namespace
