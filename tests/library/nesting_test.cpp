// Deep files: the nesting scan and the loader's reading of the parsed tree
// give the parser's depth, a file nested deeper than the limit is refused,
// and no file crashes a thread with the 1 MiB stack of a Windows thread.
#include "document.hpp"
#include "nesting.hpp"
#include "parser_text.h"
#include "test_support.h"
#include "xmultilang.hpp"

#include <gtest/gtest.h>
#include <tinyxml.h>

#include <cstdint>
#include <regex>
#include <string>
#include <vector>

namespace {

using xmltest::labelsAtDepth;
using xmltest::repeat;
using xmultilang::kMaxNestingDepth;

constexpr std::size_t kWindowsThreadStack = 1u << 20;

// Attributes n0 to n(n - 1), each with an empty value.
std::string attributes(std::size_t n) {
    std::string out;
    for (std::size_t i = 0; i < n; ++i) out += " n" + std::to_string(i) + "=''";
    return out;
}

// Constructs whose bytes look like tags, or hide them, by the parser's own
// reading. Each depth is the parser's.
struct ScanCase {
    const char* m_szName;
    std::string m_text;
    std::size_t m_nDepth;
};

const ScanCase kScanCases[] = {
    {"Plain", "<a><b><c/></b><b>t</b></a>", 3},
    {"TextThenElements", "<a><b>t<c><d/></c></b><b>t</b></a>", 4},
    {"ElementsThenText", "<a><b><c/>t</b></a>", 3},
    {"CdataAloneThenDeeper", "<a><b><![CDATA[t]]></b><b><c/></b></a>", 3},
    {"SelfClosingDoNotNest", "<a><b/><b/><b x='1'/><b / ></a>", 2},
    {"TagsInComment", "<a><!-- <b><b><b> --></a>", 1},
    {"TagsInCdata", "<a><![CDATA[<b><b></a>]]><b/></a>", 2},
    {"EndTagsInCdata", "<a><b><![CDATA[</b></a>]]><c/></b></a>", 3},
    {"TagsInAttributeValue", "<a x=\"<b><b>\" y='</a>/>'><c/></a>", 2},
    {"UnquotedValueEndsAtSlash", "<a x=1/><b/>", 1},
    {"Doctype", "<!DOCTYPE a SYSTEM \"a.dtd\"><a><b/></a>", 2},
    {"DoctypeSubsetEndsAtFirstGreaterThan", "<!DOCTYPE a [<!ENTITY e \"x\">]><a><b/></a>", 0},
    {"ProcessingInstructionEndsAtFirstGreaterThan", "<a><?pi x=\"></a>\"?><b/></a>", 1},
    {"DeclarationValueHidesTags", "<?xml version=\"1.0\" encoding='<a><a>'?><a><b/></a>", 2},
    {"DeclarationInElementHidesEndTag", "<a><?xml version=\"></a>\"?><b><c/></b></a>", 3},
    {"EndTagWithBlanks", "<a><b></b  ><c/></a>", 2},
    {"HexReferenceRunsToSemicolon", "<a>&#x</a>x41;<b><c/></b></a>", 3},
    {"DecimalReferenceRunsToSemicolon", "<a>&#</a>#65;<b/></a>", 2},
    {"ReferenceRunInAttribute", "<a x=\"&#x\"></a><b>x41;\"><c/></a>", 2},
    {"Utf8LeadByteSwallowsLessThan", "\xEF\xBB\xBF<a>\xC3</a><b>\xC3</b><c/></b></a>", 3},
    {"Utf8ByDeclarationWithoutEncoding", "<?xml version=\"1.0\"?><a>\xE2</a><b/></a>", 2},
    {"Utf8ByEncodedEncodingName", "<?xml encoding=\"UTF&#45;8\"?><a>\xC3</a><b/></a>", 2},
    {"LegacyLeadByteIsOneByte", "<?xml encoding=\"latin1\"?><a>\xC3</a><b/>", 1},
    {"NoDeclarationLeadByteIsOneByte", "<a>\xC3</a><b/>", 1},
    {"ByteOrderMarkInsideName", "\xEF\xBB\xBF<a><\xEF\xBB\xBF" "b><c/></b></a>", 3},
    {"HighByteStartsName", "<a><\xC3\xA9><b/></\xC3\xA9></a>", 3},
    {"LessThanBeforeDigitIsNotAnElement", "<a><1><b/></a>", 2},
    {"UnknownAtTopLevel", "</x><a><b/></a>", 2},
    {"TopLevelTextEndsTheDocument", "<a/> text <b><c/></b>", 1},
    {"EmptyUnquotedValue", "<a><b x=></b><c><d/></c></a>", 3},
    {"ErrorEndsTheDocument", "<a><b x></b><c><d/></c></a>", 2},
    {"TruncatedNesting", "<a><b><c><d>", 4},
    {"CrLfNormalised", "<a\r\nx='1'\r><b/>\r</a>", 2},
    // The parser's checks of names, and the elements it reached before an
    // error.
    {"RepeatedAttributeEndsTheDocument", "<a><b x=\"1\" x=\"2\"><c><d/></c></b></a>", 2},
    {"RepeatedAttributeInEmptyTag", "<a><b x='' x=''/><c><d/></c></a>", 2},
    {"RepeatedAttributeApart", "<a x='' y='' z='' y=''><b/></a>", 1},
    {"RepeatedUnquotedAttribute", "<a><b x=1 x=2><c/></b></a>", 2},
    {"AttributeNamesDifferingInCase", "<a x='' X=''><b x=''><c x='' y=''/></b></a>", 3},
    {"SameAttributeInNestedTags", "<a x=''><b x=''><c x=''><d/></c></b></a>", 4},
    {"ManyAttributesThenARepeat", "<a" + attributes(200) + " n0=''><b/></a>", 1},
    {"ManyDistinctAttributes", "<a" + attributes(200) + "><b/></a>", 2},
    {"MismatchedEndTagEndsTheDocument", "<a><b></c><d><e/></d></b></a>", 2},
    {"EndTagOfOtherCase", "<a><b></B><c><d/></c></b></a>", 2},
    {"EndTagLongerThanName", "<a><b></bc><c><d/></c></b></a>", 2},
    {"EndTagShorterThanName", "<ab><c/></a><d><e><f/></e></d></ab>", 2},
    {"EndTagOfAnOuterElement", "<a><b></a><c><d/></c></b></a>", 2},
    {"EndTagsMatchedDeepInside", repeat("<e>", 70) + repeat("</e>", 69) + "<f>" + repeat("<g>", 80), 82},
    {"MismatchDeepInside", repeat("<e>", 70) + "</f>" + repeat("<g>", 80), 70},
};

void PrintTo(const ScanCase& c, std::ostream* os) { *os << c.m_szName; }

class NestingScan : public ::testing::TestWithParam<ScanCase> {};

TEST_P(NestingScan, ReadsTheParsersDepth) {
    const ScanCase& c = GetParam();
    const std::vector<char> text = xmltest::preparedText(c.m_text);
    TiXmlDocument doc;
    doc.Parse(text.data(), nullptr, TIXML_DEFAULT_ENCODING);
    ASSERT_EQ(xmltest::treeDepth(doc), c.m_nDepth) << "the parser's depth";
    EXPECT_EQ(xmultilang::scanNesting(text.data(), SIZE_MAX).m_nDepth, c.m_nDepth);
    EXPECT_EQ(xmultilang::elementDepth(doc), c.m_nDepth) << "the loader's reading of the tree";
}

INSTANTIATE_TEST_SUITE_P(Nesting, NestingScan, ::testing::ValuesIn(kScanCases),
                         [](const auto& info) { return std::string(info.param.m_szName); });

// Bytes outside printable ASCII as \xHH, for failure messages.
std::string escaped(const std::string& bytes) {
    std::string out;
    for (const unsigned char c : bytes) {
        if (c >= 0x20 && c < 0x7F) {
            out += static_cast<char>(c);
        } else {
            const char* const szHex = "0123456789ABCDEF";
            out += {'\\', 'x', szHex[c >> 4], szHex[c & 15]};
        }
    }
    return out;
}

// Text runs with a UTF-8 lead byte just before a '<', a reference or the
// end: whether the parser's step over the sequence passes over that byte
// decides what it reads next. Every lead byte at every distance, with
// continuation bytes and other bytes between, read as UTF-8 and as legacy
// text: the scan reads the parser's depth each time.
TEST(NestingScanTables, StepsOverSequencesBeforeTagsAreTheParsers) {
    const char* const aszBefore[] = {"", "x", "\xC3\xA9", "abcdefgh"};
    const char* const aszBetween[] = {"", "x", "xy", "\xA9", "\xA9\xA9", "\xA9x", "\xE3"};
    const char* const aszAfter[] = {"<b><c/></b></a><d/>", "&amp;<b/></a>", "&#60;<b><c/></b></a>", ""};
    const unsigned char anLead[] = {0x80, 0xBF, 0xC1, 0xC2, 0xC3, 0xDF, 0xE0, 0xE3, 0xEF, 0xF0, 0xF4, 0xF5, 0xFF};
    for (const char* szEncoding : {"\xEF\xBB\xBF", ""}) {
        for (const char* szBefore : aszBefore) {
            for (const unsigned char nLead : anLead) {
                for (const char* szBetween : aszBetween) {
                    for (const char* szAfter : aszAfter) {
                        const std::string file = std::string(szEncoding) + "<r><a>" + szBefore +
                                                 static_cast<char>(nLead) + szBetween + szAfter + "</r>";
                        const std::vector<char> text = xmltest::preparedText(file);
                        TiXmlDocument doc;
                        doc.Parse(text.data(), nullptr, TIXML_DEFAULT_ENCODING);
                        ASSERT_EQ(xmultilang::scanNesting(text.data(), SIZE_MAX).m_nDepth, xmltest::treeDepth(doc))
                            << escaped(file);
                    }
                }
            }
        }
    }
}

TEST(NestingScanTables, Utf8LengthsAreTheParsers) {
    // The parser steps over a UTF-8 character by its own table; the scan must
    // step alike or it would read tags the parser skips.
    for (int nByte = 0; nByte < 256; ++nByte) {
        std::string file = "\xEF\xBB\xBF<a>";
        file += static_cast<char>(nByte == 0 || nByte == '<' || nByte == '&' ? 'x' : nByte);
        file += "</a><b/></a>";
        const std::vector<char> text = xmltest::preparedText(file);
        TiXmlDocument doc;
        doc.Parse(text.data(), nullptr, TIXML_DEFAULT_ENCODING);
        EXPECT_EQ(xmultilang::scanNesting(text.data(), SIZE_MAX).m_nDepth, xmltest::treeDepth(doc)) << "byte " << nByte;
    }
}

// In either order the caller asks for: the parse first is the shared
// library's, in a call's arena (Initial_XML below); here, with no arena to
// bound the parse, the scan goes first all the same.
// The fold of references beyond 32 bits rewrites, at the same length, only
// the decimal references that the parser reads and sums beyond 32 bits in a
// 64-bit build: in text and attribute values, not in CDATA sections,
// comments, declarations or other markup, and nothing after the parser's
// first error.
TEST(FoldWideReferences, RewritesOnlyTheReferencesTheParserReadsBeyond32Bits) {
    struct CCase {
        const char* szName;
        std::string text;
        std::string folded;
    };
    const CCase cases[] = {
        {"text", "<a>x&#4294967361;y</a>", "<a>x&#0000000065;y</a>"},
        {"2^64 + 65", "<a>&#18446744073709551681;</a>", "<a>&#00000000000000000065;</a>"},
        {"attribute values", "<a b='&#4294967362;' c=\"&#4294967296;\"/>", "<a b='&#0000000066;' c=\"&#0000000000;\"/>"},
        {"hexadecimal, read alike by every build", "<a>&#x100000041;</a>", "<a>&#x100000041;</a>"},
        {"below 2^32", "<a>&#4294967295;&#0000000065;</a>", "<a>&#4294967295;&#0000000065;</a>"},
        {"CDATA, comment, declaration, other markup",
         "<?xml version='&#4294967361;'?><!DOCTYPE a [&#4294967361;]><a><!--&#4294967361;--><![CDATA[&#4294967361;]]></a>",
         "<?xml version='&#4294967361;'?><!DOCTYPE a [&#4294967361;]><a><!--&#4294967361;--><![CDATA[&#4294967361;]]></a>"},
        {"after an error", "<a>&#4294967361;</b>&#4294967361;", "<a>&#0000000065;</b>&#4294967361;"},
    };
    for (const CCase& c : cases) {
        SCOPED_TRACE(c.szName);
        std::string buffer = c.text + std::string(1 + xmultilang::kTextSlack, '\0');
        xmultilang::foldWideReferences(buffer.data());
        EXPECT_EQ(std::string(buffer.c_str()), c.folded);
    }
}

TEST(NestingLimit, FileAtTheLimitLoadsBeyondItIsRefused) {
    xmltest::CScratchDir dir;
    for (const auto eOrder : {xmultilang::EParseOrder::kScanFirst, xmultilang::EParseOrder::kParseFirst}) {
        SCOPED_TRACE(eOrder == xmultilang::EParseOrder::kScanFirst ? "scan first" : "parse first");
        for (const std::size_t nDepth : {kMaxNestingDepth, kMaxNestingDepth + 1}) {
            const auto file = dir.write("Initial.xml", labelsAtDepth(nDepth));
            TiXmlDocument doc;
            const std::size_t nLine = xmultilang::loadDocument(doc, file.string().c_str(), eOrder);
            if (nDepth <= kMaxNestingDepth) {
                EXPECT_EQ(nLine, 0u);
                EXPECT_FALSE(doc.Error()) << doc.ErrorDesc();
            } else {
                // Line 1 holds the root (depth 1), line 2 the first label,
                // line k + 1 the element at depth k.
                EXPECT_EQ(nLine, kMaxNestingDepth + 2);
                EXPECT_TRUE(doc.Error());
                EXPECT_EQ(doc.FirstChild(), nullptr);
            }
        }
    }
}

TEST(NestingLimit, RefusedFileReadsAsUnreadable) {
    xmltest::CScratchDir dir;
    dir.write("Initial.xml", labelsAtDepth(kMaxNestingDepth + 1));
    xmultilang::CXMultiLang table;
    xmltest::CDebugCapture capture;
    table.loadXml(dir.labelFile().c_str());
    EXPECT_TRUE(table.texts().empty());
    EXPECT_TRUE(std::regex_match(capture.text(), std::regex("Assertion failed: node, file xmultilang\\.cpp, line [0-9]+\n")))
        << capture.text();
}

// Deep files of every kind a host might meet, each through Initial_XML on a
// thread with a Windows thread's stack: the call returns, nothing is loaded.
struct DeepCase {
    const char* m_szName;
    std::string m_file;
};

const std::string kLabelsThenDeep = "<SingleLang><Lang id=\"1\">before</Lang><Lang id=\"2\">";

const DeepCase kDeepCases[] = {
    {"TenThousandLevels", kLabelsThenDeep + repeat("<a>", 10000) + repeat("</a>", 10000) + "</Lang></SingleLang>"},
    {"HundredThousandUnclosed", kLabelsThenDeep + repeat("<a>", 100000)},
    {"WithAttributesAndLines", kLabelsThenDeep + repeat("<Lang id=\"3\">\r\n", 20000)},
    {"HiddenByLeadBytes", "\xEF\xBB\xBF" + kLabelsThenDeep + repeat("<a>\xC3</a>", 20000)},
    {"HiddenByReferenceRuns", kLabelsThenDeep + repeat("<a>&#x</a>x41;", 20000)},
    {"JustOverTheLimit", labelsAtDepth(kMaxNestingDepth + 1)},
};

void PrintTo(const DeepCase& c, std::ostream* os) { *os << c.m_szName; }

class DeepFiles : public ::testing::TestWithParam<DeepCase> {};

TEST_P(DeepFiles, DoNotCrashA1MiBThreadAndLoadNothing) {
    xmltest::CScratchDir dir;
    dir.write("Initial.xml", GetParam().m_file);
    const XMultiLangInitialXmlFn pfn = xmltest::libraryEntry();
    bool bFound = true;
    xmultilang_unit wzOut[XMULTILANG_TEXT_CAPACITY] = {'?'};
    xmltest::CDebugCapture capture;
    xmltest::runOnThreadWithStack([&] { bFound = pfn(wzOut, 0, 1); }, kWindowsThreadStack);
    EXPECT_FALSE(bFound);
    EXPECT_EQ(wzOut[0], 0);
    EXPECT_NE(capture.text().find("CXMultiLang::getText - ID:1 not found."), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Nesting, DeepFiles, ::testing::ValuesIn(kDeepCases),
                         [](const auto& info) { return std::string(info.param.m_szName); });

// Labels before an XML error load, even when deep nesting follows the error:
// the parser never reads that far, and neither does the scan.
const DeepCase kErrorThenDeepCases[] = {
    {"RepeatedAttribute", "<SingleLang><Lang id=\"1\">one</Lang><x a=\"\" a=\"\"/>" + repeat("<d>", 256)},
    {"MismatchedEndTag", "<SingleLang><Lang id=\"1\">one</Lang><x></y>" + repeat("<d>", 256)},
    {"MismatchedEndTagOfTheRoot", "<SingleLang><Lang id=\"1\">one</Lang></singlelang>" + repeat("<d>", 10000)},
};

class ErrorThenDeepFiles : public ::testing::TestWithParam<DeepCase> {};

TEST_P(ErrorThenDeepFiles, LoadTheLabelsBeforeTheError) {
    xmltest::CScratchDir dir;
    const auto file = dir.write("Initial.xml", GetParam().m_file);
    TiXmlDocument doc;
    EXPECT_EQ(xmultilang::loadDocument(doc, file.string().c_str(), xmultilang::EParseOrder::kScanFirst), 0u);
    EXPECT_TRUE(doc.Error());

    const XMultiLangInitialXmlFn pfn = xmltest::libraryEntry();
    bool bFound = false;
    xmultilang_unit wzOut[XMULTILANG_TEXT_CAPACITY] = {};
    xmltest::runOnThreadWithStack([&] { bFound = pfn(wzOut, 0, 1); }, kWindowsThreadStack);
    EXPECT_TRUE(bFound);
    EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(wzOut)), u"one");
}

INSTANTIATE_TEST_SUITE_P(Nesting, ErrorThenDeepFiles, ::testing::ValuesIn(kErrorThenDeepCases),
                         [](const auto& info) { return std::string(info.param.m_szName); });

TEST(NestingLimit, FileAtTheLimitLoadsOnAQuarterOfAWindowsStack) {
    // The limit leaves a wide margin: what it allows needs a fraction of the
    // stack of a Windows thread, for the parse and for freeing the tree.
    xmltest::CScratchDir dir;
    dir.write("Initial.xml", labelsAtDepth(kMaxNestingDepth));
    const XMultiLangInitialXmlFn pfn = xmltest::libraryEntry();
    bool bFound = false;
    xmultilang_unit wzOut[XMULTILANG_TEXT_CAPACITY] = {};
    xmltest::runOnThreadWithStack([&] { bFound = pfn(wzOut, 0, 1); }, kWindowsThreadStack / 4);
    EXPECT_TRUE(bFound);
    EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(wzOut)), u"deep");
}

}  // namespace
