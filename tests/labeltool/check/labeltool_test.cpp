// labeltool: check finds each flaw at its line with its severity and stays
// silent on clean files; list and get agree with Initial_XML; diff; exit codes.
#include "document.hpp"
#include "label_walk.hpp"
#include "labeltool.hpp"
#include "labeltool_run.h"
#include "test_support.h"
#include "text/unicode.hpp"
#include "utf8_cases.h"
#include "xmultilang.hpp"

#include <gtest/gtest.h>
#include <tinyxml.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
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

constexpr ESeverity E = ESeverity::kError;
constexpr ESeverity W = ESeverity::kWarning;

using xmltest::CRun;
using xmltest::runTool;

// Puts the findings into one string for the failure messages: each on a line of its own, as in
// "4:1 warning" followed by the rule's name and the message. The line break comes first, so the
// list starts below the text gtest prints, and no findings give an empty string.
std::string printable(const std::vector<CFinding>& findings) {
    std::string out;
    for (const CFinding& f : findings) {
        out += "\n  " + std::to_string(f.m_nLine) + ":" + std::to_string(f.m_nColumn) + " " +
               (f.m_eSeverity == E ? "error " : "warning ") + labeltool::ruleInfo(f.m_eRule).m_szName + ": " +
               f.m_message;
    }
    return out;
}

// ---- check: one flaw per file, found at its line with its severity --------

using R = labeltool::ERule;

// One finding as check must report it, with all five members compared. The rows are aggregates, so
// the order of the members is the order in the braces; swapping line and column would still
// compile, as both are int, and change what the rows mean.
struct CExpected {
    int m_nLine;
    // Counted from 1. An opening Lang tag with a one-digit id as its sole attribute fills columns
    // 1 to 13, so a flaw at the start of its text is at 14 and one at its first attribute at 7. 0
    // beside a line above 0 means that the line alone is given, as in NestedTooDeep.
    int m_nColumn;
    ESeverity m_eSeverity;
    R m_eRule;
    // Compared whole and exactly, so a new wording in the tool needs the same change here. Where a
    // text is altered, the message can quote what the host gets: "Cable  port" has two blanks once
    // the bare '&' between them is gone.
    const char* m_szMessage;
};

struct CheckCase {
    // Becomes the last part of the gtest name through the generator at INSTANTIATE_TEST_SUITE_P,
    // so it has to be unique in the table and made of letters, digits and underscores.
    const char* m_szName;
    // A std::string and not a pointer, since some files hold zero bytes. Those rows give the
    // length: Utf16WithBom has 2 bytes of byte-order mark and 11 characters of 2 bytes, 24 in all.
    // Without it the string would end at the first zero.
    std::string m_file;
    // An empty list is a test too: such a file must pass without a word, as with a text of 99
    // units, the longest the host gets whole. Within a case the rows go by line and then by
    // column.
    std::vector<CExpected> m_expected;   // in order; nothing else may be found
};

// labelDocument puts the body on line 3.
const CheckCase kCheckCases[] = {
    // The file as a whole.
    {"EmptyFile", "", {{0, 0, E, R::kEmptyFile,
       "the file is empty: the library loads no labels"}}},
    {"Utf16WithBom", std::string("\xFF\xFE<\0S\0i\0n\0g\0l\0e\0L\0a\0n\0g\0>\0", 24), {{1, 1, E, R::kWrongEncoding,
       "the file is saved as UTF-16LE: the parser reads nothing past its first zero byte, so the library loads no labels; convert it to UTF-8 (iconv -f UTF-16LE -t UTF-8, or save it as UTF-8 in the editor)"}}},
    {"Utf16WithoutBom", std::string("<\0S\0i\0n\0g\0l\0e\0L\0a\0n\0g\0>\0", 22), {{1, 1, E, R::kWrongEncoding,
       "the file is saved as UTF-16LE: the parser reads nothing past its first zero byte, so the library loads no labels; convert it to UTF-8 (iconv -f UTF-16LE -t UTF-8, or save it as UTF-8 in the editor)"}}},
    {"NotXml", "labels: none", {{0, 0, E, R::kNotXml,
       "not XML: Error document empty"},
      {0, 0, E, R::kNoRoot,
       "no root element <SingleLang>: the library loads no labels"}}},
    {"XmlErrorPartWay",
     "<SingleLang>\n<Lang id=\"1\">a</Lang>\n<Lang id=\"2\">b</Lang>\n<Lang id=\"3\" <</Lang>\n</SingleLang>",
     {{4, 1, W, R::kEmptyText,
       "label ID 3 has an empty text: the host gets an empty text"},
      {4, 14, E, R::kNotXml,
       "not XML: Error reading Attributes; nothing from here on is loaded"}}},
    {"ZeroBytePartWay", std::string("<SingleLang><Lang id=\"1\">a</Lang>\n<Lang id=\"2\">b\0</Lang></SingleLang>", 64),
     {{2, 15, E, R::kZeroByte,
       "zero byte: the parser reads nothing past it, so nothing after it is loaded"}}},
    {"NestedTooDeep",
     labelDocument("<Lang id=\"1\">a</Lang>\n<Lang id=\"2\">" + std::string(300, '\n') +
                   [] { std::string s; for (int i = 0; i < 300; ++i) s += "<b>"; return s; }() + "</Lang>"),
     {{304, 0, E, R::kNestedTooDeep,
       "elements nest more than 256 levels deep here: the library refuses the whole file and loads no labels"}}},
    {"RootOfAnotherName", "<Labels>\n<Lang id=\"1\">a</Lang></Labels>", {{1, 1, E, R::kNoRoot,
       "the root element is <Labels>, not <SingleLang>: the library loads no labels"}}},
    {"RootInWrongCase", "<Singlelang>\n<Lang id=\"1\">a</Lang></Singlelang>", {{1, 1, E, R::kNoRoot,
       "the root element is <Singlelang>, not <SingleLang> (did you mean <SingleLang>?): the library loads no labels"}}},
    {"CommentNamedLikeRoot", "<!--SingleLang-->\n<SingleLang><Lang id=\"1\">a</Lang></SingleLang>",
     {{1, 1, E, R::kRootShadowed,
       "a comment whose whole text is \"SingleLang\" comes before the root element: the library takes it for the root and loads no labels"}}},
    {"NoLangChild", labelDocument("<Label id=\"1\">a</Label>"), {{2, 1, E, R::kNoLangElement,
       "the root <SingleLang> has no child element <Lang>: the library loads no labels"}}},
    {"LangInWrongCase", labelDocument("<lang id=\"1\">a</lang>"), {{3, 1, E, R::kNoLangElement,
       "element <lang> is not <Lang> (did you mean <Lang>?): the root has no <Lang> element, so the library loads no labels"}}},

    // Elements the loader does not read.
    {"ElementBeforeFirstLang", labelDocument("<Head>title</Head>\n<Lang id=\"1\">a</Lang>"),
     {{3, 1, W, R::kUnreadElement,
       "element <Head> comes before the first <Lang> element and is not read"}}},
    {"LabelBeforeFirstLang", labelDocument("<Head id=\"9\">t</Head>\n<Lang id=\"1\">a</Lang>"),
     {{3, 1, E, R::kUnreadLabel,
       "label ID 9 comes before the first <Lang> element and is not loaded"}}},
    {"LabelNestedInLabel", labelDocument("<Lang id=\"1\">a\n<Lang id=\"2\">b</Lang></Lang>"),
     {{4, 1, E, R::kUnreadLabel,
       "label ID 2 is nested inside label ID 1 (line 3) and is not loaded"}}},
    {"ElementOutsideRoot", labelDocument("<Lang id=\"1\">a</Lang>") + "<Extra id=\"4\">d</Extra>",
     {{5, 1, E, R::kUnreadLabel,
       "label ID 4 lies outside the root <SingleLang> and is not loaded"}}},
    {"LaterElementOfAnyNameIsLoaded", labelDocument("<Lang id=\"1\">a</Lang>\n<Other id=\"2\">b</Other>"), {}},

    // Label attributes and their values.
    {"NoLabelAttribute", labelDocument("<Lang id=\"1\">a</Lang>\n<Lang name=\"x\">b</Lang>"),
     {{4, 1, E, R::kNoLabelAttribute,
       "element <Lang> has no label attribute: it is not loaded"}}},
    {"MisspeltAttribute", labelDocument("<Lang Device_Port=\"1\">a</Lang>"),
     {{3, 7, E, R::kUnknownAttribute,
       "'Device_Port' is not a label attribute (did you mean 'Decive_Port'?): the element is not loaded"}}},
    {"AttributeInWrongCase", labelDocument("<Lang ID=\"1\">a</Lang>"), {{3, 7, E, R::kUnknownAttribute,
       "'ID' is not a label attribute (did you mean 'id'?): the element is not loaded"}}},
    {"ValueNotInteger", labelDocument("<Lang id=\"one\">a</Lang>"),
     {{3, 7, E, R::kValueNotInteger,
       "value \"one\" of 'id' is not an integer: the element is not loaded"}}},
    {"ValueReadAsPrefix", labelDocument("<Lang id=\"12abc\">a</Lang>"), {{3, 7, W, R::kValuePrefix,
       "value \"12abc\" of 'id' is read as label ID 12: only its leading integer counts"}}},
    {"ValueOutOfRange", labelDocument("<Lang id=\"2147483648\">a</Lang>"),
     {{3, 7, E, R::kValueOutOfRange,
       "value \"2147483648\" of 'id' lies outside the signed 32-bit range: the library reads it as label ID -2147483648"}}},
    {"PlainValuesAreSilent", labelDocument("<Lang id=\" -5 \">a</Lang><Lang id=\"+7\">b</Lang>"), {}},
    {"ValuePassedOver", labelDocument("<Lang IO_Type=\"port\" Read_Port=\"9\">a</Lang>"),
     {{3, 7, W, R::kValuePassedOver,
       "value \"port\" of 'IO_Type' is not an integer and is passed over: 'Read_Port' gives the label ID 9"}}},
    {"SeveralLabelAttributes", labelDocument("<Lang id=\"3\" IO_Type=\"7\">a</Lang>"),
     {{3, 7, W, R::kSeveralLabelAttributes,
       "several label attributes: 'IO_Type' comes first in the list and gives the label ID 7; 'id' is ignored"}}},
    {"DuplicateWithOtherText", labelDocument("<Lang id=\"5\">a</Lang>\n<Lang SMBUS=\"5\">b</Lang>"),
     {{4, 1, E, R::kDuplicateLabel,
       "label ID 5 is already defined on line 3; this later definition wins, so the text on line 3 never reaches the host"}}},
    {"DuplicateOfEmptyText", labelDocument("<Lang id=\"5\"/>\n<Lang id=\"5\">b</Lang>"),
     {{3, 1, W, R::kEmptyText,
       "label ID 5 has an empty text: the host gets an empty text"},
      {4, 1, W, R::kDuplicateLabel,
       "label ID 5 is defined again; the earlier definition on line 3 has an empty text, and this later one wins"}}},
    {"DuplicateWithSameText", labelDocument("<Lang id=\"5\">a</Lang>\n<Lang id=\"5\">a</Lang>"),
     {{4, 1, W, R::kDuplicateLabel,
       "label ID 5 is defined again with the same text (before on line 3)"}}},

    // Label texts.
    {"EmptyElement", labelDocument("<Lang id=\"1\"/>"), {{3, 1, W, R::kEmptyText,
       "label ID 1 has an empty text: the host gets an empty text"}}},
    {"OnlyWhiteSpace", labelDocument("<Lang id=\"1\">   </Lang>"), {{3, 1, W, R::kEmptyText,
       "label ID 1 has an empty text: the host gets an empty text"}}},
    {"CommentBeforeText", labelDocument("<Lang id=\"1\">\n<!-- note -->text</Lang>"),
     {{4, 1, E, R::kTextNotFirst,
       "the text of label ID 1 is empty: its content begins with a comment, and only text that comes first counts"}}},
    {"ElementBeforeText", labelDocument("<Lang id=\"1\"><b>bold</b></Lang>"),
     {{3, 14, E, R::kTextNotFirst,
       "the text of label ID 1 is empty: its content begins with element <b>, and only text that comes first counts"},
      {3, 14, W, R::kUnreadElement,
       "element <b> is nested inside label ID 1 (line 3) and is not read"}}},
    {"OnlyComment", labelDocument("<Lang id=\"1\"><!-- later --></Lang>"),
     {{3, 1, W, R::kEmptyText,
       "label ID 1 has an empty text: its content is only a comment"}}},
    {"MixedContent", labelDocument("<Lang id=\"1\">one\n<b>two</b>\nthree</Lang>"),
     {{4, 1, E, R::kUnreadElement,
       "element <b> is nested inside label ID 1 (line 3) and is not read: its text is lost"},
      {5, 1, E, R::kTextRunLost,
       "only the first run of text of label ID 1 counts (line 3): this text is lost"}}},
    // What the parser passes over before a text.
    {"LeadingBomDropped", labelDocument("<Lang id=\"1\">\xEF\xBB\xBFOpen</Lang>"),
     {{3, 14, E, R::kLeadingZeroWidth,
       "the text of label ID 1 begins with U+FEFF, which the parser passes over as white space: the host gets \"Open\" without it; write it as &#xFEFF; to keep it"}}},
    {"LeadingFffeAfterSpaceDropped", labelDocument("<Lang id=\"1\" x-note='a>b'> \xEF\xBF\xBEx</Lang>"),
     {{3, 28, E, R::kLeadingZeroWidth,
       "the text of label ID 1 begins with U+FFFE, which the parser passes over as white space: the host gets \"x\" without it"}}},
    {"BomAloneLeavesAnEmptyText", labelDocument("<Lang id=\"1\">\xEF\xBF\xBF</Lang>"),
     {{3, 1, W, R::kEmptyText, "label ID 1 has an empty text: the host gets an empty text"},
      {3, 14, E, R::kLeadingZeroWidth,
       "the text of label ID 1 begins with U+FFFF, which the parser passes over as white space: the host gets \"\" without it"}}},
    {"BomAsReferenceIsKept", labelDocument("<Lang id=\"1\">&#xFEFF;Open</Lang>"), {}},
    {"BomInsideTextIsKept", labelDocument("<Lang id=\"1\">Op\xEF\xBB\xBF" "en</Lang>"), {}},
    {"BomInLegacyTextIsKept", "<SingleLang>\n<Lang id=\"1\">\xEF\xBB\xBFOpen</Lang></SingleLang>", {}},
    {"WhiteSpaceReferencesDropped", labelDocument("<Lang id=\"1\"> &#9;&#10; </Lang>"),
     {{3, 15, E, R::kWhiteSpaceReferences,
       "the text of label ID 1, \"&#9;&#10; \", is white space alone, which the parser drops: the host gets an empty text \"\"; write it in a CDATA section (<![CDATA[...]]>) to keep it"}}},
    {"WhiteSpaceReferenceBeforeComment", labelDocument("<Lang id=\"1\">&#32;<!-- c --></Lang>"),
     {{3, 14, E, R::kWhiteSpaceReferences,
       "the text of label ID 1, \"&#32;\", is white space alone, which the parser drops: the host gets an empty text \"\"; write it in a CDATA section (<![CDATA[...]]>) to keep it"}}},
    {"WhiteSpaceReferenceWithTextIsKept", labelDocument("<Lang id=\"1\">&#9;x</Lang>"), {}},
    {"WhiteSpaceInCdataIsKept", labelDocument("<Lang id=\"1\"><![CDATA[\t]]></Lang>"), {}},
    {"Text99UnitsIsSilent", labelDocument("<Lang id=\"1\">" + repeat("x", 99) + "</Lang>"), {}},
    {"Text100UnitsIsCut", labelDocument("<Lang id=\"1\">" + repeat("x", 100) + "</Lang>"),
     {{3, 14, E, R::kTextCut,
       "the text of label ID 1 is 100 UTF-16 units long: the host gets at most its first 99"}}},
    {"AstralCountsTwice", labelDocument("<Lang id=\"1\">" + repeat("x", 98) + "\xF0\x9F\x98\x80</Lang>"),
     {{3, 14, E, R::kTextCut,
       "the text of label ID 1 is 100 UTF-16 units long: the host gets at most its first 99"}}},
    {"Text260UnitsIsStoredEmpty", labelDocument("<Lang id=\"1\">" + repeat("x", 260) + "</Lang>"),
     {{3, 14, E, R::kTextTooLong,
       "the text of label ID 1 is 260 UTF-16 units long, more than 259: the library stores an empty text"}}},
    {"CdataIsMeasuredAsWritten", labelDocument("<Lang id=\"1\"><![CDATA[" + repeat(" ", 100) + "]]></Lang>"),
     {{3, 14, E, R::kTextCut,
       "the text of label ID 1 is 100 UTF-16 units long: the host gets at most its first 99"}}},
    {"InvalidUtf8", labelDocument("<Lang id=\"1\">a\xFF" "b</Lang>"), {{3, 15, E, R::kWrongEncoding,
       "the file is not UTF-8: it is most likely windows-1252, and the library reads every text as UTF-8, so each character beyond ASCII becomes U+FFFD (the first one here); convert the file to UTF-8 (iconv -f windows-1252 -t UTF-8)"}}},
    {"LiteralReplacementCharacterIsValid", labelDocument("<Lang id=\"1\">a\xEF\xBF\xBD</Lang>"), {}},
    {"ReferenceWithoutDeclaration", "<SingleLang>\n<Lang id=\"1\">caf&#233;</Lang></SingleLang>",
     {{2, 14, E, R::kReferenceInLegacyText,
       "character reference beyond ASCII in the text of label ID 1: the file is read as legacy 8-bit text (no UTF-8 byte-order mark and no XML declaration), so the host gets \"caf\xEF\xBF\xBD\" instead of \"caf\xC3\xA9\"; write the character itself, or declare encoding=\"UTF-8\""}}},
    {"ReferenceWithLegacyDeclaration",
     "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n<SingleLang>\n<Lang id=\"1\">&#xE9;</Lang></SingleLang>",
     {{1, 1, W, R::kDeclaredEncoding,
       "the XML declaration names encoding \"ISO-8859-1\", but the file's bytes are UTF-8 and the library reads them as UTF-8: other XML tools will read them as \"ISO-8859-1\"; declare encoding=\"UTF-8\""},
      {3, 14, E, R::kReferenceInLegacyText,
       "character reference beyond ASCII in the text of label ID 1: the file is read as legacy 8-bit text (no UTF-8 byte-order mark, and its XML declaration names encoding \"ISO-8859-1\"), so the host gets \"\xEF\xBF\xBD\" instead of \"\xC3\xA9\"; write the character itself, or declare encoding=\"UTF-8\""}}},
    {"ReferenceWithBom", "\xEF\xBB\xBF<SingleLang><Lang id=\"1\">&#233;</Lang></SingleLang>", {}},
    {"ReferenceWithUtf8Declaration", labelDocument("<Lang id=\"1\">&#233;&#x1F600;</Lang>"), {}},
    {"ReferenceWithDeclarationWithoutEncoding",
     "<?xml version=\"1.0\"?><SingleLang><Lang id=\"1\">&#233;</Lang></SingleLang>", {}},
    {"ReferenceWithEmptyEncoding",
     "<?xml version=\"1.0\" encoding=\"\"?><SingleLang><Lang id=\"1\">&#233;</Lang></SingleLang>", {{1, 31, W, R::kNotWellFormed,
       "the library loads this file, but conforming XML parsers refuse it here (XML declaration not well-formed): editors, diff tools and converters may fail on it"}}},
    {"ReferenceWithUtf8PrefixInAnyCase",
     "<?xml version=\"1.0\" encoding=\"utf8-variant\"?><SingleLang><Lang id=\"1\">&#233;</Lang></SingleLang>", {{1, 31, W, R::kNotWellFormed,
       "the library loads this file, but conforming XML parsers refuse it here (unknown encoding): editors, diff tools and converters may fail on it"}}},
    {"AsciiReferenceInLegacyFile", "<SingleLang><Lang id=\"1\">&#65;&amp;</Lang></SingleLang>", {}},
    {"LiteralUtf8InLegacyFile", "<SingleLang><Lang id=\"1\">Gr\xC3\xBC\xC3\x9F" "e</Lang></SingleLang>", {}},

    // Texts the parser reads differently from what their author meant.
    {"BareAmpersand", labelDocument("<Lang id=\"1\">Cable & port</Lang>"), {{3, 20, E, R::kBareAmpersand,
       "'&' in the text of label ID 1 starts no reference: the parser drops it, so the host gets \"Cable  port\"; write &amp;"}}},
    {"UnknownEntity", labelDocument("<Lang id=\"1\">&nbsp;OK</Lang>"), {{3, 14, E, R::kUnknownEntity,
       "unknown entity \"&nbsp;\" in the text of label ID 1: XML defines only &amp; &lt; &gt; &quot; &apos;, and the parser keeps \"nbsp;\" without the '&': the host gets \"nbsp;OK\"; write the character itself (U+00A0, \"\xC2\xA0\")"}}},
    {"UnknownEntityOfNoKnownName", labelDocument("<Lang id=\"1\">A&B;</Lang>"), {{3, 15, E, R::kUnknownEntity,
       "unknown entity \"&B;\" in the text of label ID 1: XML defines only &amp; &lt; &gt; &quot; &apos;, and the parser keeps \"B;\" without the '&': the host gets \"AB;\"; write &amp;B; for the text \"&B;\""}}},
    {"ReferenceWithoutSemicolon", labelDocument("<Lang id=\"1\">R&amp D</Lang>"), {{3, 15, E, R::kReferenceWithoutSemicolon,
       "\"&amp\" in the text of label ID 1 lacks its ';': the parser drops the '&', so the host gets \"Ramp D\"; write &amp;"}}},
    {"NullReference", labelDocument("<Lang id=\"1\">&#0;Cancel</Lang>"), {{3, 14, E, R::kNullReference,
       "\"&#0;\" in the text of label ID 1 gives U+0000, which ends the text: the host gets \"\"; remove it (XML has no way to write U+0000)"}}},
    {"EmptyReference", labelDocument("<Lang id=\"1\">a&#x;b</Lang>"), {{3, 15, E, R::kNullReference,
       "\"&#x;\" in the text of label ID 1 gives U+0000, which ends the text: the host gets \"a\"; remove it (XML has no way to write U+0000)"}}},
    {"ControlCharacterReference", labelDocument("<Lang id=\"1\">a&#1;b</Lang>"), {{3, 15, W, R::kForbiddenCharacter,
       "\"&#1;\" in the text of label ID 1 refers to U+0001, which XML does not allow: other XML tools refuse the file; remove it"}}},
    {"SurrogateReference", labelDocument("<Lang id=\"1\">a&#xD800;b</Lang>"),
     {{3, 15, E, R::kForbiddenCharacter,
       "\"&#xD800;\" in the text of label ID 1 refers to U+D800, which XML does not allow: it is no character, "
       "and the host gets three U+FFFD in its place; write the character meant instead"}}},
    {"ReferenceBeyondUnicode", labelDocument("<Lang id=\"1\">a&#x110000;b</Lang>"),
     {{3, 15, E, R::kForbiddenCharacter,
       "\"&#x110000;\" in the text of label ID 1 refers to a code beyond U+10FFFF, which XML does not allow: it is "
       "no character, and the host gets four U+FFFD in its place; write the character meant instead"}}},
    {"ReferenceBeyond21Bits", labelDocument("<Lang id=\"1\">a&#2097152;b</Lang>"),
     {{3, 15, E, R::kForbiddenCharacter,
       "\"&#2097152;\" in the text of label ID 1 refers to a code beyond U+10FFFF, which XML does not allow: it is "
       "no character, and the host gets nothing in its place; write the character meant instead"}}},
    // A number of 2^32 or more is read modulo 2^32, natively as in the DLL.
    {"ReferenceBeyond32Bits", labelDocument("<Lang id=\"1\">&#4294967361;</Lang>"),
     {{3, 14, E, R::kForbiddenCharacter,
       "\"&#4294967361;\" in the text of label ID 1 is 2^32 or more, which the parser reads modulo 2^32 as U+0041: "
       "the host gets \"A\"; write the character meant instead"}}},
    {"HexReferenceBeyond32Bits", labelDocument("<Lang id=\"1\">a&#x10000D800;b</Lang>"),
     {{3, 15, E, R::kForbiddenCharacter,
       "\"&#x10000D800;\" in the text of label ID 1 is 2^32 or more, which the parser reads modulo 2^32 as U+D800, "
       "which is no character: the host gets three U+FFFD in its place; write the character meant instead"}}},
    {"ReferenceBeyondUnicodeIn8BitText", "<SingleLang>\n<Lang id=\"1\">a&#x110041;</Lang></SingleLang>",
     {{2, 14, E, R::kReferenceInLegacyText,
       "character reference beyond ASCII in the text of label ID 1: the file is read as legacy 8-bit text (no UTF-8 "
       "byte-order mark and no XML declaration), so the host gets \"aA\" instead of \"a\xEF\xBF\xBD\xEF\xBF\xBD"
       "\xEF\xBF\xBD\xEF\xBF\xBD\"; write the character itself, or declare encoding=\"UTF-8\""},
      {2, 15, E, R::kForbiddenCharacter,
       "\"&#x110041;\" in the text of label ID 1 refers to a code beyond U+10FFFF, which XML does not allow: it is "
       "no character, and the host gets U+0041 in its place; write the character meant instead"}}},
    {"ReferenceBeyond32BitsToNull", labelDocument("<Lang id=\"1\">a&#4294967296;b</Lang>"),
     {{3, 15, E, R::kNullReference,
       "\"&#4294967296;\" in the text of label ID 1 is 2^32 or more, which the parser reads modulo 2^32 as U+0000, "
       "which ends the text: the host gets \"a\"; remove it (XML has no way to write U+0000)"}}},
    {"NonCharacterReference", labelDocument("<Lang id=\"1\">a&#xFFFE;</Lang>"),
     {{3, 15, W, R::kForbiddenCharacter,
       "\"&#xFFFE;\" in the text of label ID 1 refers to U+FFFE, which XML does not allow: other XML tools "
       "refuse the file; remove it"}}},
    {"LessThanInText", labelDocument("<Lang id=\"1\">Timeout (<5 s)</Lang>\n<Lang id=\"2\">b</Lang>\n<Lang id=\"3\">c</Lang>"), {{3, 23, E, R::kLessThanInText,
       "'<' in the text of label ID 1 starts markup: the text ends there, so the host gets \"Timeout (\", and the parser takes \"<5 s)</Lang>\" for one unknown tag and the 2 label elements after it are nested inside label ID 1 and not loaded; write &lt;"},
      {6, 1, E, R::kNotXml,
       "not XML: Error reading end tag; nothing from here on is loaded"}}},
    {"WellFormedReferencesAreSilent", labelDocument("<Lang id=\"1\">&lt;&amp;&gt;&quot;&apos;&#65;&#x42;</Lang>"), {}},

    // The file's encoding, once per file.
    {"Windows1252UnderUtf8Declaration",
     labelDocument("<Lang id=\"1\">Gr\xFC\xDF" "e</Lang>\n<Lang id=\"2\">caf\xE9</Lang>\n<Lang id=\"3\">\x80 5</Lang>"), {{3, 16, E, R::kWrongEncoding,
       "the file is not UTF-8: it is most likely windows-1252, and the library reads every text as UTF-8, so each character beyond ASCII becomes U+FFFD (the first one here); convert the file to UTF-8 (iconv -f windows-1252 -t UTF-8)"},
      {5, 1, E, R::kUnreadLabel,
       "label ID 3 is nested inside label ID 2 (line 4) and is not loaded"},
      {6, 1, E, R::kNotXml,
       "not XML: Error reading end tag; nothing from here on is loaded"}}},
    {"DeclaredLegacyEncoding",
     "<?xml version=\"1.0\" encoding=\"windows-1252\"?>\n<SingleLang>\n<Lang id=\"1\">caf\xE9</Lang></SingleLang>", {{3, 17, E, R::kWrongEncoding,
       "the file is not UTF-8 (its XML declaration names encoding \"windows-1252\"): it is most likely windows-1252, and the library reads every text as UTF-8, so each character beyond ASCII becomes U+FFFD (the first one here); convert the file to UTF-8 (iconv -f windows-1252 -t UTF-8) and declare encoding=\"UTF-8\""}}},
    {"DeclaredLegacyEncodingOverUtf8",
     "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n<SingleLang>\n<Lang id=\"1\">caf\xC3\xA9</Lang></SingleLang>", {{1, 1, W, R::kDeclaredEncoding,
       "the XML declaration names encoding \"ISO-8859-1\", but the file's bytes are UTF-8 and the library reads them as UTF-8: other XML tools will read them as \"ISO-8859-1\"; declare encoding=\"UTF-8\""}}},
    {"StrayByteInUtf8File", labelDocument("<Lang id=\"1\">caf\xC3\xA9</Lang>\n<Lang id=\"2\">a\xFF" "b</Lang>"), {{4, 14, E, R::kInvalidUtf8,
       "the text of label ID 2 is not valid UTF-8: each invalid sequence becomes U+FFFD, giving \"a\xEF\xBF\xBD" "b\""}}},

    // What other XML tools refuse; messages stay on one line.
    {"UnquotedAttributeValueOfEmptyLabel", labelDocument("<Lang id=1/>"),
     {{3, 1, W, R::kEmptyText, "label ID 1 has an empty text: the host gets an empty text"},
      {3, 10, W, R::kNotWellFormed,
       "the library loads this file, but conforming XML parsers refuse it here (not well-formed (invalid token)): "
       "editors, diff tools and converters may fail on it"}}},
    {"UnquotedAttributeValue", labelDocument("<Lang id=1>a</Lang>"), {{3, 10, W, R::kNotWellFormed,
       "the library loads this file, but conforming XML parsers refuse it here (not well-formed (invalid token)): editors, diff tools and converters may fail on it"}}},
    {"UnclosedQuoteStaysOnOneLine", labelDocument("<Lang id=\"1>x</Lang>\n<Lang id=\"2\">y</Lang>"), {{3, 1, W, R::kEmptyText,
       "label ID 1 has an empty text: the host gets an empty text"},
      {3, 7, W, R::kValuePrefix,
       "value \"1>x</Lang>\\n<Lang id=\" of 'id' is read as label ID 1: only its leading integer counts"},
      {4, 11, E, R::kNotXml,
       "not XML: Error reading Attributes; nothing from here on is loaded"}}},

    // x-width holds a budget as a width file writes it, or the label goes unchecked.
    {"WidthNotABudget",
     labelDocument("<Lang id=\"1\" x-width=\"20px\">a</Lang>\n<Lang id=\"2\" x-width=\"12.5\">b</Lang>\n"
                   "<Lang id=\"3\" x-width=\" 20\">c</Lang>\n<Lang id=\"4\" x-width=\"0\">d</Lang>\n"
                   "<Lang id=\"5\" x-width=\"100001\">e</Lang>\n<Lang id=\"6\" x-width=\"100000\">f</Lang>\n"
                   "<Lang x-width=\"\" id=\"7\">g</Lang>"),
     {{3, 14, E, R::kWidthNotABudget, "value \"20px\" of 'x-width' is not a width (a whole number of pixels from 1 "
                                      "to 100000): the text of label ID 1 is measured against no budget"},
      {4, 14, E, R::kWidthNotABudget, "value \"12.5\" of 'x-width' is not a width (a whole number of pixels from 1 "
                                      "to 100000): the text of label ID 2 is measured against no budget"},
      {5, 14, E, R::kWidthNotABudget, "value \" 20\" of 'x-width' is not a width (a whole number of pixels from 1 "
                                      "to 100000): the text of label ID 3 is measured against no budget"},
      {6, 14, E, R::kWidthNotABudget, "value \"0\" of 'x-width' is not a width (a whole number of pixels from 1 "
                                      "to 100000): the text of label ID 4 is measured against no budget"},
      {7, 14, E, R::kWidthNotABudget, "value \"100001\" of 'x-width' is not a width (a whole number of pixels from "
                                      "1 to 100000): the text of label ID 5 is measured against no budget"},
      {9, 7, E, R::kWidthNotABudget, "value \"\" of 'x-width' is not a width (a whole number of pixels from 1 "
                                     "to 100000): the text of label ID 7 is measured against no budget"}}},
};

// gtest finds this overload through the type's namespace and shows the name in its reports;
// without it the bytes of the struct would be printed, pointers included.
void PrintTo(const CheckCase& c, std::ostream* os) { *os << c.m_szName; }

class CheckCases : public ::testing::TestWithParam<CheckCase> {};

// Writes the case's file to disk, has checkLabelFile read it back and compares the findings by
// index, so a right finding in the wrong place fails as well.
TEST_P(CheckCases, FindEachFlawAtItsLine) {
    const CheckCase& c = GetParam();
    xmltest::CScratchDir dir;
    const std::string path = dir.write("Initial.xml", c.m_file).string();
    const std::vector<CFinding> found = labeltool::checkLabelFile(path).m_findings;
    const std::vector<CExpected>& expected = c.m_expected;
    // Stops the case when the counts differ, because the loop runs to found.size() and could read
    // past the end of expected. The printed list shows which finding is extra or missing.
    ASSERT_EQ(found.size(), expected.size()) << printable(found);
    for (std::size_t i = 0; i < found.size(); ++i) {
        EXPECT_EQ(found[i].m_nLine, expected[i].m_nLine) << printable(found);
        EXPECT_EQ(found[i].m_nColumn, expected[i].m_nColumn) << printable(found);
        EXPECT_EQ(found[i].m_eSeverity, expected[i].m_eSeverity) << printable(found);
        EXPECT_EQ(found[i].m_eRule, expected[i].m_eRule) << printable(found);
        EXPECT_EQ(found[i].m_message, expected[i].m_szMessage) << printable(found);
        // A message may quote a value that runs over several lines. In UnclosedQuoteStaysOnOneLine
        // the value of id reaches into the next label, and its line break must appear as a
        // backslash and an n.
        EXPECT_EQ(found[i].m_message.find('\n'), std::string::npos) << "one line";
    }
}

// The lambda turns each row's name into the test's name, so one case can be run by itself with the
// filter Check/CheckCases.FindEachFlawAtItsLine/EmptyFile. Without it gtest would number the
// cases, and a row put in the middle would shift the numbers.
INSTANTIATE_TEST_SUITE_P(Check, CheckCases, ::testing::ValuesIn(kCheckCases),
                         [](const auto& info) { return std::string(info.param.m_szName); });

// The two texts the parser alters before the host sees them are named with
// the text the host gets, as the library loads it.
TEST(Check, AlteredTextsGiveWhatTheHostGets) {
    // Three bodies: a byte-order mark and a blank before a word, white space given as references
    // alone, and a mark followed by such a reference.
    for (const std::string body : {"<Lang id=\"1\">\xEF\xBB\xBF Open</Lang>", "<Lang id=\"1\">&#9;&#10;</Lang>",
                                   "<Lang id=\"1\">\xEF\xBB\xBF&#9;</Lang>"}) {
        xmltest::CScratchDir dir;
        const std::string path = dir.write("Initial.xml", labelDocument(body)).string();
        xmultilang::CXMultiLang table;
        // Loads the same file with the library itself, so the expected text is what the loader
        // stores and not a copy written here.
        table.loadXml(labeltool::utf16Text(path).c_str());
        // Counts the findings that were compared. Without the check on it after the loop, a body
        // that raised neither rule would pass with nothing tested.
        std::size_t nNamed = 0;
        for (const CFinding& f : labeltool::checkLabelFile(path).m_findings) {
            if (f.m_eRule != R::kLeadingZeroWidth && f.m_eRule != R::kWhiteSpaceReferences) continue;
            ++nNamed;
            // ASSERT, because the optional is dereferenced next, which is undefined when it is
            // empty.
            ASSERT_TRUE(f.m_host.has_value()) << body;
            EXPECT_EQ(*f.m_host, table.texts().at(1)) << body;
            EXPECT_EQ(f.m_nLabelId, 1);
        }
        // At least one and not exactly one: the body with both a mark and a reference may break
        // both rules.
        EXPECT_GE(nNamed, 1u) << body;
    }
}

// An attribute finding must point at the attribute's name and not at the tag, here with a tab
// ahead of the tag and two blanks inside it.
TEST(Check, ColumnsPointAtTheAttribute) {
    xmltest::CScratchDir dir;
    const std::string path = dir.write("Initial.xml", labelDocument("\t<Lang  Device_Port=\"1\">a</Lang>")).string();
    const std::vector<CFinding> found = labeltool::checkLabelFile(path).m_findings;
    ASSERT_EQ(found.size(), 1u) << printable(found);
    EXPECT_EQ(found[0].m_nLine, 3);
    // The tab takes column 1, the tag's opening 2 to 6, the two blanks 7 and 8, so the name starts
    // at 9. A tab widened to 8 columns would give 16.
    EXPECT_EQ(found[0].m_nColumn, 9);   // a tab is one column
}

// The scratch directory is new and nothing is written to it, so none.xml cannot exist. The
// unreadable file comes back as an ordinary finding and not as an exception, with the errno value
// beside it.
TEST(Check, MissingFileIsAnError) {
    xmltest::CScratchDir dir;
    const labeltool::CCheckResult result = labeltool::checkLabelFile((dir.path() / "none.xml").string());
    ASSERT_EQ(result.m_findings.size(), 1u);
    EXPECT_EQ(result.m_findings[0].m_eSeverity, E);
    EXPECT_EQ(result.m_findings[0].m_eRule, R::kUnreadableFile);
    EXPECT_EQ(result.m_findings[0].m_nLine, 0);
    EXPECT_EQ(result.m_findings[0].m_nColumn, 0);
    // strerror words ENOENT differently from one platform to another, so the expected text is put
    // together here in place of a literal.
    EXPECT_EQ(result.m_findings[0].m_message, "cannot be read: " + std::string(std::strerror(ENOENT)));
    EXPECT_EQ(result.m_nReadError, ENOENT);
}

// The example files, base and German, must give no finding at all. The directory comes from
// LABELTOOL_EXAMPLES_DIR, a macro the build has to define as a string, since it is joined to the
// file names here.
TEST(Check, ExampleFilesAreClean) {
    for (const char* szFile : {"Initial.xml", "de/Initial.xml"}) {
        const std::string path = std::string(LABELTOOL_EXAMPLES_DIR) + "/" + szFile;
        const labeltool::CCheckResult result = labeltool::checkLabelFile(path);
        EXPECT_TRUE(result.m_findings.empty()) << szFile << printable(result.m_findings);
        // A lower bound shows that labels were really counted, while new labels can be added to
        // the examples without touching the test.
        EXPECT_GT(result.m_nLabels, 60u) << szFile;
    }
}

// ---- the value classifier agrees with the loader --------------------------

struct ValueCase {
    // The value as the parser would hand it on. The test below puts it between double quotes
    // without escaping, so a row must not contain a double quote, '&' or '<'.
    const char* m_szValue;
    xmultilang::ELabelValue m_eReading;
};

// Blanks around a number are accepted, but a sign must stand right before a digit, so "- 5" is no
// integer. Leading zeros do not count towards the range: the 21 digits of "000000000002147483647"
// make 2147483647. In "0x10" the number ends at the x and in "1 2" at the blank, so both are
// prefixes.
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

// Named by its value, so that the test's name is the same in every build.
void PrintTo(const ValueCase& c, std::ostream* os) { *os << '"' << c.m_szValue << '"'; }

class LabelValues : public ::testing::TestWithParam<ValueCase> {};

// Checks one value on two paths, the classifier alone and a whole load of a file that holds it.
// Were the two to drift apart, a value could be classed one way and loaded another.
TEST_P(LabelValues, ClassifyAsTheLoaderReads) {
    const ValueCase& c = GetParam();
    // Filled in by the classifier. For kNotInteger it is not looked at again; otherwise it is the
    // ID the loader has to arrive at.
    int nID = 0;
    EXPECT_EQ(xmultilang::classifyLabelValue(c.m_szValue, &nID), c.m_eReading) << '"' << c.m_szValue << '"';

    // The loader takes the value exactly when it reads, and as the same ID.
    xmltest::CScratchDir dir;
    dir.write("Initial.xml", labelDocument(std::string("<Lang id=\"") + c.m_szValue + "\">t</Lang>"));
    xmultilang::CXMultiLang table;
    xmltest::CDebugCapture capture;
    table.loadXml(dir.labelFile().c_str());
    // A value that is no integer leaves the element without an ID, so no label may be stored.
    if (c.m_eReading == xmultilang::ELabelValue::kNotInteger) {
        EXPECT_TRUE(table.texts().empty());
    } else {
        // Asserted first because begin() of an empty table must not be dereferenced.
        ASSERT_EQ(table.texts().size(), 1u);
        // Out-of-range values go through this comparison too: whatever number the classifier gives
        // for "2147483648", the loader must store the label under the same one. The message for
        // ValueOutOfRange above shows it as -2147483648.
        EXPECT_EQ(table.texts().begin()->first, nID);
    }
}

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
    // What the entry point returned. The tests expect false for a label that is defined but empty,
    // so this alone does not show whether the ID exists.
    bool m_bResult;
    // Read from the debug output, where the words "not found" mark a missing ID. A change to that
    // wording in the library would make each lookup count as found.
    bool m_bFound;
    std::string m_text;
};

// Call it while the CScratchDir that holds Initial.xml is alive: the entry point gets a buffer, a
// 0 and the ID, and no path, so nothing in the call itself says which file is meant.
CLookup libraryLookup(int nID) {
    // Room for 99 units and the terminating zero. The array starts uninitialised, and the loop
    // below stops at a zero, so it relies on the entry point writing one even when the ID is
    // missing.
    xmultilang_unit wzOut[XMULTILANG_TEXT_CAPACITY];
    // Must exist before the call, since m_bFound is judged by what the call writes to the debug
    // output.
    xmltest::CDebugCapture capture;
    const bool bResult = xmltest::libraryEntry()(wzOut, 0, nID);
    std::u16string text;
    for (const xmultilang_unit* p = wzOut; *p; ++p) text += static_cast<char16_t>(*p);
    return {bResult, capture.text().find("not found") == std::string::npos, xmltest::utf8(text)};
}

// Uses the library as the measure for the tool. For each file, list must give the IDs in ascending
// order, each of them must be found by Initial_XML, and get must print the same text and end with
// a code that fits the result.
TEST(ListAndGet, AgreeWithInitialXml) {
    std::vector<std::string> files(std::begin(kAgreementFiles), std::end(kAgreementFiles));
    for (const char* szExample : {"Initial.xml", "de/Initial.xml"}) {
        // Opened in binary mode, so that reading leaves the line ends as they are on Windows too.
        std::ifstream in(std::string(LABELTOOL_EXAMPLES_DIR) + "/" + szExample, std::ios::binary);
        files.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    for (const std::string& file : files) {
        // Made anew in each pass: its destructor runs before the next file is written, so the
        // passes do not share a directory object.
        xmltest::CScratchDir dir;
        dir.write("Initial.xml", file);
        const CRun list = runTool({"list", "Initial.xml"});
        ASSERT_EQ(list.m_nCode, 0) << list.m_err;

        std::istringstream lines(list.m_out);
        std::string line;
        std::size_t nListed = 0;
        int nPrevious = 0;
        while (std::getline(lines, line)) {
            // A line is the ID, a tab and the text. Tabs within a text are escaped, so the first
            // tab is the one behind the ID.
            const int nID = std::stoi(line.substr(0, line.find('\t')));
            // The first ID has nothing before it to compare with: -4 in the first file is below
            // the starting value 0 of nPrevious and would fail.
            if (nListed > 0) {
                // Strictly less, so an ID listed twice fails as well. ID 7, defined twice in the
                // first file, must show up once.
                EXPECT_LT(nPrevious, nID) << "ascending IDs";
            }
            nPrevious = nID;
            ++nListed;
            const CLookup lookup = libraryLookup(nID);
            EXPECT_TRUE(lookup.m_bFound) << "listed ID " << nID;

            const CRun get = runTool({"get", "Initial.xml", std::to_string(nID)});
            // get ends with 1 both for an undefined ID and for an empty text, so the result of
            // Initial_XML and not m_bFound is what its exit code must match.
            EXPECT_EQ(get.m_nCode, lookup.m_bResult ? 0 : 1) << nID;
            EXPECT_EQ(get.m_out, lookup.m_bResult ? lookup.m_text + "\n" : "") << nID;
        }
        // The label count check reports must be the number of lines list printed, so repeated IDs
        // and nested elements have to be treated alike by both.
        EXPECT_EQ(nListed, labeltool::checkLabelFile("Initial.xml").m_nLabels);

        // An ID the file does not define: both miss.
        EXPECT_FALSE(libraryLookup(424242).m_bFound);
        // An undefined ID has to be told apart from an empty text by the message on standard
        // error, as the exit code 1 and the empty output are the same for both.
        const CRun miss = runTool({"get", "Initial.xml", "424242"});
        EXPECT_EQ(miss.m_nCode, 1);
        EXPECT_EQ(miss.m_out, "");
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
    // The label with ID n stands for cases[n - 1]. The vector holds pointers into the table that
    // utf8Cases() returns, so that table has to outlive the loop that fills it.
    std::vector<const xmltest::CUtf8Case*> cases;
    for (const xmltest::CUtf8Case& c : xmltest::utf8Cases()) {
        // Takes the cases meant for a buffer of kUtf8TextCapacity units, since a case for another
        // capacity is about a buffer of another size. Cases without text are left out.
        if (c.m_nCapacity != xmltest::kUtf8TextCapacity || c.m_text.empty()) continue;
        cases.push_back(&c);
        // The size is read after push_back, so the IDs start at 1 without gaps, also where cases
        // were skipped. The text goes in without escaping, so that its bytes stay as the table has
        // them.
        file += "<Lang id=\"" + std::to_string(cases.size()) + "\">" + c.m_text + "</Lang>\n";
    }
    xmltest::CScratchDir dir;
    dir.write("Initial.xml", file + "</SingleLang>\n");

    std::string expectedList;
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const xmltest::CUtf8Case& c = *cases[i];
        const int nID = static_cast<int>(i + 1);
        // list shows the stored text in full, beyond the 99 units the host gets, with control
        // characters escaped.
        expectedList += std::to_string(nID) + "\t" + labeltool::escapedText(c.m_expected) + "\n";
        // What a caller gets: the capacity less one for the terminating zero, thus 99 units. The
        // cut counts UTF-16 units and not characters, so it can fall inside a surrogate pair.
        const std::u16string handedOut = c.m_expected.substr(0, XMULTILANG_TEXT_CAPACITY - 1);

        const CLookup lookup = libraryLookup(nID);
        EXPECT_TRUE(lookup.m_bFound) << c.m_szName;
        EXPECT_EQ(lookup.m_bResult, !handedOut.empty()) << c.m_szName;
        EXPECT_EQ(lookup.m_text, xmltest::utf8(handedOut)) << c.m_szName;
        const CRun get = runTool({"get", "Initial.xml", std::to_string(nID)});
        EXPECT_EQ(get.m_nCode, handedOut.empty() ? 1 : 0) << c.m_szName;
        EXPECT_EQ(get.m_out, handedOut.empty() ? "" : labeltool::utf8Text(handedOut) + "\n") << c.m_szName;
    }
    const CRun list = runTool({"list", "Initial.xml"});
    EXPECT_EQ(list.m_nCode, 0) << list.m_err;
    EXPECT_EQ(list.m_out, expectedList);
}

// The labels stand in the order 2, 1 and must be listed as 1, 2. A CDATA section carries the tab
// and the line break into the text as written.
TEST(ListAndGet, ListEscapesControlCharacters) {
    xmltest::CScratchDir dir;
    dir.write("Initial.xml", labelDocument("<Lang id=\"2\"><![CDATA[a\tb\nc\\d\x01]]></Lang><Lang id=\"1\">x</Lang>"));
    const CRun list = runTool({"list", "Initial.xml"});
    // Escaping keeps each label on one line: tab and line break become \t and \n, the byte 1
    // becomes \x01, and the backslash is doubled so that a literal \d in the text cannot be
    // mistaken for an escape.
    EXPECT_EQ(list.m_out, "1\tx\n2\ta\\tb\\nc\\\\d\\x01\n");
    const CRun get = runTool({"get", "Initial.xml", "2"});
    EXPECT_EQ(get.m_out, "a\tb\nc\\d\x01\n");
}

// ---- diff -----------------------------------------------------------------

TEST(Diff, ReportsMissingAddedAndIdenticalLabels) {
    // Label 1 is translated, 2 is the same in both, 3 and 5 are in base.xml alone, 4 is empty in
    // both and 6 is in de.xml alone. Labels 1 and 4 must give no row.
    xmltest::CScratchDir dir;
    dir.write("base.xml", labelDocument("<Lang id=\"1\">Open</Lang><Lang id=\"2\">COM1</Lang>"
                                        "<Lang id=\"3\">Close</Lang><Lang id=\"4\"/><Lang id=\"5\">Port</Lang>"));
    dir.write("de.xml", labelDocument("<Lang id=\"1\">\xC3\x96" "ffnen</Lang><Lang id=\"2\">COM1</Lang>"
                                      "<Lang id=\"4\"/><Lang id=\"6\">Neu</Lang>"));
    const CRun diff = runTool({"diff", "base.xml", "de.xml"});
    EXPECT_EQ(diff.m_nCode, 1);
    // Rows go by kind and, within a kind, by ID: a missing row quotes the text of base.xml, an
    // added one that of de.xml. Label 4, empty on both sides, does not count under empty.
    EXPECT_EQ(diff.m_out,
              "missing\t3\tClose\n"
              "missing\t5\tPort\n"
              "added\t6\tNeu\n"
              "identical\t2\tCOM1\n"
              "de.xml: 2 missing, 1 added, 0 empty, 0 stale, 0 new, 0 final, 0 with other placeholders, 1 identical to "
              "base.xml (5 labels)\n");

    // Compares de.xml with itself, in spite of the variable's name. Of its four labels three count
    // as identical; the empty label 4 is not among them.
    const CRun reverse = runTool({"diff", "de.xml", "de.xml"});
    EXPECT_EQ(reverse.m_nCode, 0);
    EXPECT_NE(reverse.m_out.find("0 missing, 0 added, 0 empty, 0 stale, 0 new, 0 final, 0 with other placeholders, 3 identical"), std::string::npos) << reverse.m_out;
}

// A missing label would give exit code 1 and a row that starts with "missing"; both signs are
// checked, with the whole output shown on failure. Texts that are the same in both files do not
// fail the test.
TEST(Diff, ExampleTranslationMissesNothing) {
    const std::string examples = LABELTOOL_EXAMPLES_DIR;
    const CRun diff = runTool({"diff", examples + "/Initial.xml", examples + "/de/Initial.xml"});
    EXPECT_EQ(diff.m_nCode, 0) << diff.m_out;
    EXPECT_EQ(diff.m_out.find("missing\t"), std::string::npos) << diff.m_out;
}

// ---- exit codes and output ------------------------------------------------

struct ExitCase {
    const char* m_szName;
    // The command line without the program's name. File names are relative to the scratch
    // directory the test fills.
    std::vector<std::string> m_args;
    // 0 stands for success, 1 for an outcome that falls short, such as errors found or no labels
    // loaded, 2 for a command line that cannot be used and 3 for a file that cannot be read.
    int m_nCode;
};

// Some rows settle which code wins. CheckMissingAmongOthers has a flawed file and a missing one
// and must give 3, not 1. ImportNoLabels names a missing exchange file as well, yet gives 1 for
// the label file without labels. An ID of 2147483648 is one beyond the signed 32-bit range and
// counts as a usage error.
const ExitCase kExitCases[] = {
    {"NoCommand", {}, 2},
    {"UnknownCommand", {"lint", "clean.xml"}, 2},
    {"CheckWithoutFile", {"check"}, 2},
    {"CheckClean", {"check", "clean.xml"}, 0},
    {"CheckWarningsOnly", {"check", "warned.xml"}, 0},
    {"CheckErrors", {"check", "clean.xml", "broken.xml"}, 1},
    {"CheckMissingFile", {"check", "none.xml"}, 3},
    {"CheckMissingAmongOthers", {"check", "clean.xml", "none.xml", "broken.xml"}, 3},
    {"CheckWarningsWithWerror", {"check", "--werror", "warned.xml"}, 1},
    {"CheckCleanWithWerror", {"check", "--werror", "clean.xml"}, 0},
    {"CheckUnknownFormat", {"check", "--format=xml", "clean.xml"}, 2},
    {"ListMissingFile", {"list", "none.xml"}, 3},
    {"GetMissingFile", {"get", "none.xml", "1"}, 3},
    {"DiffMissingTranslation", {"diff", "clean.xml", "none.xml"}, 3},
    {"MisspeltCommand", {"chek", "clean.xml"}, 2},
    {"ColourAlways", {"--color=always", "check", "clean.xml"}, 0},
    {"ColourUnknown", {"--color=sometimes", "check", "clean.xml"}, 2},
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
    {"DiffMissingBase", {"diff", "none.xml", "clean.xml"}, 3},
    {"InitClean", {"init", "clean.xml", "-o", "new.xml"}, 0},
    {"InitNoLabels", {"init", "broken.xml", "-o", "new.xml"}, 1},
    {"InitMissingBase", {"init", "none.xml", "-o", "new.xml"}, 3},
    {"InitWithoutOutput", {"init", "clean.xml"}, 2},
    {"MergeClean", {"merge", "clean.xml", "warned.xml", "-o", "merged.xml"}, 0},
    {"MergeNoLabels", {"merge", "clean.xml", "broken.xml"}, 1},
    {"MergeMissingBase", {"merge", "none.xml", "clean.xml"}, 3},
    {"MergeMissingTranslation", {"merge", "clean.xml", "none.xml"}, 3},
    {"StatsClean", {"stats", "clean.xml", "clean.xml"}, 0},
    {"StatsNoLabels", {"stats", "clean.xml", "broken.xml"}, 1},
    {"StatsMissingBase", {"stats", "none.xml", "clean.xml"}, 3},
    {"StatsMissingTranslation", {"stats", "clean.xml", "none.xml"}, 3},
    {"ExportPo", {"export", "clean.xml", "clean.xml", "--format=po", "-o", "x.po"}, 0},
    {"ExportXliff", {"export", "clean.xml", "clean.xml", "--format=xliff", "-o", "x.xlf"}, 0},
    {"ExportNoLabels", {"export", "broken.xml", "clean.xml", "--format=po", "-o", "x.po"}, 1},
    {"ExportMissingTranslation", {"export", "clean.xml", "none.xml", "--format=po", "-o", "x.po"}, 3},
    {"ExportUnknownFormat", {"export", "clean.xml", "clean.xml", "--format=csv", "-o", "x.csv"}, 2},
    {"ImportNoLabels", {"import", "broken.xml", "none.po"}, 1},
    {"ImportMissingTranslation", {"import", "none.xml", "none.po"}, 3},
    {"ImportMissingExchangeFile", {"import", "clean.xml", "none.po"}, 3},
    {"PseudoClean", {"pseudo", "clean.xml", "-o", "pseudo.xml"}, 0},
    {"PseudoNoLabels", {"pseudo", "broken.xml", "-o", "pseudo.xml"}, 1},
    {"PseudoMissingBase", {"pseudo", "none.xml", "-o", "pseudo.xml"}, 3},
    {"Help", {"--help"}, 0},
    {"CommandHelp", {"check", "--help"}, 0},
    {"Version", {"--version"}, 0},
};

void PrintTo(const ExitCase& c, std::ostream* os) { *os << c.m_szName; }

class ExitCodes : public ::testing::TestWithParam<ExitCase> {};

// Each case starts with the same three small files and runs one command. The fourth name in the
// table, none.xml, must stay unwritten, as it stands for a file that cannot be read.
TEST_P(ExitCodes, FollowTheOutcome) {
    xmltest::CScratchDir dir;
    // The negative ID makes GetNonEmpty show that -5 behind the file name is taken for an ID and
    // not for an option.
    dir.write("clean.xml", labelDocument("<Lang id=\"-5\">five</Lang>"));
    // One empty text: a warning for check, whose exit code becomes 1 with --werror and stays 0
    // without it, and exit code 1 for get.
    dir.write("warned.xml", labelDocument("<Lang id=\"1\"/>"));
    // The wrong root element: the file can be read, but no label is loaded from it.
    dir.write("broken.xml", "<Labels/>");
    const CRun run = runTool(GetParam().m_args);
    EXPECT_EQ(run.m_nCode, GetParam().m_nCode) << run.m_out << run.m_err;
}

INSTANTIATE_TEST_SUITE_P(Labeltool, ExitCodes, ::testing::ValuesIn(kExitCases),
                         [](const auto& info) { return std::string(info.param.m_szName); });

// Three kinds of line: a finding with file, line, column and severity, a summary for each file,
// and a total over both files. Of the three labels in a.xml two count, since the one with Id is
// not loaded. Singular and plural forms are compared too.
TEST(Output, CheckPrintsCompilerStyleLinesAndSummary) {
    xmltest::CScratchDir dir;
    dir.write("a.xml", labelDocument("<Lang id=\"1\">a</Lang>\n<Lang id=\"2\"/>\n<Lang Id=\"3\">c</Lang>"));
    dir.write("b.xml", labelDocument("<Lang id=\"1\">a</Lang>"));
    const CRun run = runTool({"check", "a.xml", "b.xml"});
    EXPECT_EQ(run.m_out,
              "a.xml:4:1: warning: label ID 2 has an empty text: the host gets an empty text\n"
              "a.xml:5:7: error: 'Id' is not a label attribute (did you mean 'id'?): the element is not loaded\n"
              "a.xml: 2 labels, 1 error, 1 warning\n"
              "b.xml: 1 label, 0 errors, 0 warnings\n"
              "2 files: 1 error, 1 warning\n");
}

// The second argument of runTool is what colour follows when no --color option is given. The
// bracketed codes are the terminal's bold red and its reset, and wrap the word error alone.
TEST(Output, ColourOnlyWhenAsked) {
    xmltest::CScratchDir dir;
    dir.write("a.xml", labelDocument("<Lang ID=\"1\">a</Lang>"));
    EXPECT_EQ(runTool({"check", "a.xml"}, false).m_out.find('\033'), std::string::npos);
    EXPECT_NE(runTool({"check", "a.xml"}, true).m_out.find("\033[1;31merror\033[0m"), std::string::npos);
}

TEST(Output, VersionAndHelpNameTheTool) {
    // LABELTOOL_VERSION has to be defined by the build as a string; the tool must print that same
    // value.
    EXPECT_EQ(runTool({"--version"}).m_out, "labeltool " + std::string(LABELTOOL_VERSION) + "\n");
    for (const char* szCommand : {"check", "list", "get", "diff"}) {
        const CRun help = runTool({szCommand, "--help"});
        EXPECT_NE(help.m_out.find(std::string("labeltool ") + szCommand), std::string::npos) << help.m_out;
        EXPECT_NE(help.m_out.find("Exit status"), std::string::npos) << szCommand;
    }
}

}  // namespace

namespace {

// ---- hostile files: check survives them on a thread with a small stack ----

struct CDeepCase {
    const char* m_szName;
    // The lead byte 0xE0 announces a character of three bytes, so read as UTF-8 it takes along the
    // two characters that open the end tag. What is left of the tag is text, and the element stays
    // open: 6000 repetitions make 6000 levels inside the root.
    std::string m_file;
    // 0 where the nesting makes the library refuse the whole file; 1 where the single label ahead
    // of the deep part is stored.
    std::size_t m_nLabels;   // labels the library stores
};

// Read as UTF-8, each lead byte swallows the "</" after it, so these shallow
// files nest one level per repetition: the library reads them as 8-bit text,
// and refuses the one that declares UTF-8.
const CDeepCase kDeepCases[] = {
    {"LeadBytesSwallowEndTags6000",
     "<SingleLang><Lang id=\"1\">&#65;</Lang>" + repeat("<a>\xE0</a>", 6000) + "</SingleLang>", 1},
    {"LeadBytesSwallowEndTags100000",
     "<SingleLang><Lang id=\"1\">&#65;</Lang>" + repeat("<a>\xE0</a>", 100000) + "</SingleLang>", 1},
    {"DeclaredUtf8LeadBytes",
     labelDocument("<Lang id=\"1\">&#65;</Lang>" + repeat("<a>\xF0</a>", 20000)), 0},
    {"DeepNesting", labelDocument("<Lang id=\"1\">a</Lang>" + repeat("<b>", 100000) + repeat("</b>", 100000)), 0},
    {"DeepUnknownMarkup", labelDocument("<Lang id=\"1\">a&b" + repeat("<5", 50000) + "</Lang>"), 1},
};

void PrintTo(const CDeepCase& c, std::ostream* os) { *os << c.m_szName; }

class DeepFiles : public ::testing::TestWithParam<CDeepCase> {};

// Runs check and list where recursion as deep as the file would show. With 100000 levels a stack
// of 1 MiB leaves about 10 bytes a level, less than a call frame needs.
TEST_P(DeepFiles, CheckRunsOnAOneMebibyteStack) {
    const CDeepCase& c = GetParam();
    // Declared outside the thread's function, which fills it by reference; the checks below rely
    // on the thread having ended by then.
    labeltool::CCheckResult result;
    xmltest::runOnThreadWithStack([&] { result = labeltool::checkLabelBytes(c.m_file); }, 1 << 20);
    EXPECT_EQ(result.m_nLabels, c.m_nLabels) << printable(result.m_findings);
    // Holds for the files with a stored label too: check must have something to say about each of
    // these files.
    EXPECT_FALSE(result.m_findings.empty());
    // The commands too, with the file given on standard input.
    CRun list;
    // list goes through the whole command with the same bytes as standard input, on a small stack
    // again. A file the library refuses gives no labels and thus exit code 1.
    xmltest::runOnThreadWithStack([&] { list = runTool({"list", "-"}, false, c.m_file); }, 1 << 20);
    EXPECT_EQ(list.m_nCode, c.m_nLabels > 0 ? 0 : 1) << list.m_err;
}

// The reading forced to UTF-8 that check may ask for is guarded like the
// loader's own: the file above nests 6,001 levels deep under it.
TEST(Check, ReadingAsUtf8IsGuardedToo) {
    // Relies on the first row of kDeepCases, so a new row put ahead of it changes what is tested
    // here.
    const std::string file = kDeepCases[0].m_file;
    TiXmlDocument asUtf8;
    // Naming the encoding overrides the detection, which would read this file as 8-bit text for
    // want of a mark and a declaration. The refusal must show in three ways: a return value of 1,
    // the document's error flag, and no nodes left in it.
    EXPECT_EQ(xmultilang::parseDocument(asUtf8, file.data(), file.size(), xmultilang::ETextEncoding::kUtf8), 1u);
    EXPECT_TRUE(asUtf8.Error());
    EXPECT_EQ(asUtf8.FirstChild(), nullptr);
    TiXmlDocument detected;
    // The same bytes with the encoding left to detection: nothing is swallowed, the elements stay
    // shallow, and the root is there to be found.
    EXPECT_EQ(xmultilang::parseDocument(detected, file.data(), file.size()), 0u);
    EXPECT_NE(detected.FirstChildElement("SingleLang"), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Check, DeepFiles, ::testing::ValuesIn(kDeepCases),
                         [](const auto& info) { return std::string(info.param.m_szName); });

// ---- machine-readable reports and the command line ------------------------

const std::string kReportFile = labelDocument("<Lang id=\"1\">Cable & port</Lang>\n<Lang id=\"2\"/>");

// Compares the whole report, so key order, indentation and the final line break are part of what
// is checked. The keys of each object go alphabetically, and a quote within a message is escaped.
TEST(Report, JsonGivesRuleLabelAndHostText) {
    xmltest::CScratchDir dir;
    dir.write("a.xml", kReportFile);
    const CRun run = runTool({"check", "--format=json", "a.xml"});
    EXPECT_EQ(run.m_nCode, 1);
    // Column 20 is where the '&' stands: 13 columns of tag and six of "Cable " come before it. The
    // host text keeps both blanks, since only the '&' between them goes.
    const std::string expected =
        "{\n"
        "  \"files\": [\n"
        "    {\n"
        "      \"errors\": 1,\n"
        "      \"file\": \"a.xml\",\n"
        "      \"findings\": [\n"
        "        {\n"
        "          \"column\": 20,\n"
        "          \"hostText\": \"Cable  port\",\n"
        "          \"labelId\": 1,\n"
        "          \"line\": 3,\n"
        "          \"message\": \"'&' in the text of label ID 1 starts no reference: the parser drops it, so the "
        "host gets \\\"Cable  port\\\"; write &amp;\",\n"
        "          \"rule\": \"bare-ampersand\",\n"
        "          \"severity\": \"error\"\n"
        "        },\n"
        "        {\n"
        "          \"column\": 1,\n"
        "          \"hostText\": \"\",\n"
        "          \"labelId\": 2,\n"
        "          \"line\": 4,\n"
        "          \"message\": \"label ID 2 has an empty text: the host gets an empty text\",\n"
        "          \"rule\": \"empty-text\",\n"
        "          \"severity\": \"warning\"\n"
        "        }\n"
        "      ],\n"
        "      \"labels\": 2,\n"
        "      \"warnings\": 1\n"
        "    }\n"
        "  ],\n"
        "  \"tool\": \"labeltool\",\n"
        "  \"version\": \"" + std::string(LABELTOOL_VERSION) + "\"\n"
        "}\n";
    EXPECT_EQ(run.m_out, expected);
}

// The file name has a blank, so the URI has to be percent-encoded as a%20b.xml. Here the report is
// searched for parts and not compared whole, so other members may change without breaking the
// test.
TEST(Report, SarifNamesRulesAndRegions) {
    xmltest::CScratchDir dir;
    dir.write("a b.xml", kReportFile);
    const CRun run = runTool({"check", "--format=sarif", "a b.xml"});
    EXPECT_EQ(run.m_nCode, 1);
    for (const char* szPart :
         {"\"version\": \"2.1.0\"", "\"name\": \"labeltool\"", "\"id\": \"bare-ampersand\"", "\"ruleId\": \"bare-ampersand\"",
          "\"level\": \"error\"", "\"level\": \"warning\"", "\"uri\": \"a%20b.xml\"", "\"startLine\": 3",
          "\"startColumn\": 20", "\"hostText\": \"Cable  port\"", "\"labelId\": 1"}) {
        EXPECT_NE(run.m_out.find(szPart), std::string::npos) << szPart << "\n" << run.m_out;
    }
    // An absolute path is a file URI.
    const CRun absolute = runTool({"check", "--format=sarif", (dir.path() / "a b.xml").string()});
    // The directory differs from one machine to another, so only the start of the URI is compared.
    // The three slashes are those of a file URI with an empty host and an absolute path.
    EXPECT_NE(absolute.m_out.find("\"uri\": \"file:///"), std::string::npos) << absolute.m_out;
}

// The same failure goes two ways: check reports it as a finding on standard output and still
// prints its summary, whereas list writes it to standard error behind the tool's name.
TEST(Report, UnreadableFileNamesTheReason) {
    xmltest::CScratchDir dir;
    const CRun check = runTool({"check", "none.xml"});
    EXPECT_EQ(check.m_nCode, 3);
    EXPECT_EQ(check.m_out, "none.xml: error: cannot be read: " + std::string(std::strerror(ENOENT)) +
                               "\nnone.xml: 0 labels, 1 error, 0 warnings\n");
    const CRun list = runTool({"list", "none.xml"});
    EXPECT_EQ(list.m_err, "labeltool: none.xml: cannot be read: " + std::string(std::strerror(ENOENT)) + "\n");
}

// broken.xml has the wrong root, so each command meets a file the library loads nothing from. The
// debug output must stay empty and neither stream may show an assertion, while the tool's own
// messages are allowed.
TEST(Report, NoLibraryDiagnosticLeaks) {
    xmltest::CScratchDir dir;
    dir.write("broken.xml", "<Labels/>");
    for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
             {"check", "broken.xml"}, {"list", "broken.xml"}, {"get", "broken.xml", "1"}, {"diff", "broken.xml", "broken.xml"}}) {
        const CRun run = runTool(args);
        EXPECT_EQ(run.m_debug, "") << args[0];
        EXPECT_EQ(run.m_err.find("Assertion"), std::string::npos) << args[0];
        EXPECT_EQ(run.m_out.find("Assertion"), std::string::npos) << args[0];
    }
}

// a.xml is not written, yet the code is 2 and not 3: the unknown name settles the outcome. The
// suggestion repeats the tool's name, so it can be typed as shown.
TEST(CommandLine, UnknownCommandIsNamedWithASuggestion) {
    const CRun run = runTool({"chek", "a.xml"});
    EXPECT_EQ(run.m_nCode, 2);
    EXPECT_EQ(run.m_err, "labeltool: unknown command 'chek' (did you mean 'labeltool check'?)\n"
                         "Run 'labeltool --help' for the commands.\n");
}

// Both sides of the diff name standard input. The bytes have to be kept after the first read; a
// second read would find the stream at its end, and the label would not be identical on both
// sides.
TEST(CommandLine, StandardInputIsReadOnce) {
    const std::string file = labelDocument("<Lang id=\"1\">a</Lang>");
    const CRun diff = runTool({"diff", "-", "-"}, false, file);
    EXPECT_EQ(diff.m_nCode, 0) << diff.m_err;
    EXPECT_EQ(diff.m_out, "identical\t1\ta\n-: 0 missing, 0 added, 0 empty, 0 stale, 0 new, 0 final, 0 with other placeholders, 1 "
              "identical to - (1 label)\n");
    const CRun check = runTool({"check", "-"}, false, file);
    EXPECT_EQ(check.m_out, "-: 1 label, 0 errors, 0 warnings\n");
}

// "-" is standard input wherever a command reads a file.
TEST(CommandLine, EveryCommandReadsStandardInput) {
    xmltest::CScratchDir dir;
    const std::string file = labelDocument("<Lang id=\"1\">a</Lang>");
    dir.write("clean.xml", file);
    // diff, stats and export come twice, with "-" on either side. clean.xml has the same bytes as
    // standard input, so diff has nothing missing and 0 is the right code throughout.
    for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
             {"check", "-"},
             {"list", "-"},
             {"get", "-", "1"},
             {"diff", "-", "clean.xml"},
             {"diff", "clean.xml", "-"},
             {"stats", "-", "clean.xml"},
             {"stats", "clean.xml", "-"},
             {"init", "-", "-o", "new.xml"},
             {"merge", "-", "clean.xml", "-o", "merged.xml"},
             {"export", "-", "clean.xml", "--format=po", "-o", "x.po"},
             {"export", "clean.xml", "-", "--format=xliff", "-o", "x.xlf"},
             {"pseudo", "-", "-o", "pseudo.xml"},
         }) {
        const CRun run = runTool(args, false, file);
        EXPECT_EQ(run.m_nCode, 0) << args[0] << " " << args[1] << ": " << run.m_err;
    }
}

// The relative name has 200 + 1 + 200 + 12 = 413 characters, beyond the classic limit of 260 for
// Windows paths, while each part stays below the usual 255 for one name.
TEST(CommandLine, LongPathsWorkForEveryCommand) {
    xmltest::CScratchDir dir;
    const std::string name = repeat("d", 200) + "/" + repeat("e", 200) + "/Initial.xml";
    const std::string path = dir.write(name, labelDocument("<Lang id=\"1\">a</Lang>")).string();
    // The test says something only with a path that is really long, so a shorter one skips it and
    // does not count as a pass.
    if (path.size() < 400) GTEST_SKIP() << "the file system shortened the path";
    EXPECT_EQ(runTool({"check", name}).m_nCode, 0);
    EXPECT_EQ(runTool({"list", name}).m_out, "1\ta\n");
    EXPECT_EQ(runTool({"get", name, "1"}).m_out, "a\n");
    EXPECT_EQ(runTool({"diff", name, name}).m_nCode, 0);
    EXPECT_EQ(runTool({"stats", name, name}).m_nCode, 0);
    const std::string folder = name.substr(0, name.rfind('/') + 1);
    // From here the order matters: init writes fr.xml, which merge, export and import need, and
    // export writes fr.po, which import reads.
    EXPECT_EQ(runTool({"init", name, "-o", folder + "fr.xml"}).m_nCode, 0);
    EXPECT_EQ(runTool({"merge", name, folder + "fr.xml"}).m_nCode, 0);
    EXPECT_EQ(runTool({"pseudo", name, "-o", folder + "pseudo.xml"}).m_nCode, 0);
    EXPECT_EQ(runTool({"export", name, folder + "fr.xml", "--format=po", "-o", folder + "fr.po"}).m_nCode, 0);
    const CRun import = runTool({"import", folder + "fr.xml", folder + "fr.po"});
    EXPECT_EQ(import.m_nCode, 0) << import.m_err;
}

// An explicit always or never wins over the flag passed to runTool, and auto follows it. The last
// call has the option behind the command and its file, so both places must be accepted.
TEST(CommandLine, ColourFollowsTheOption) {
    xmltest::CScratchDir dir;
    dir.write("a.xml", labelDocument("<Lang ID=\"1\">a</Lang>"));
    EXPECT_NE(runTool({"--color=always", "check", "a.xml"}, false).m_out.find("\033["), std::string::npos);
    EXPECT_EQ(runTool({"--color=never", "check", "a.xml"}, true).m_out.find("\033["), std::string::npos);
    EXPECT_NE(runTool({"check", "a.xml", "--color=auto"}, true).m_out.find("\033["), std::string::npos);
}

// Every command's help gives every exit code it can end with, 3 (a file
// that cannot be read) included.
TEST(CommandHelp, ListsEveryExitCode) {
    for (const char* szCommand : {"check", "list", "get", "init", "merge", "diff", "stats", "export", "import", "pseudo"}) {
        const xmltest::CRun help = xmltest::runTool({szCommand, "--help"});
        EXPECT_EQ(help.m_nCode, 0) << szCommand;
        std::string text = help.m_out;
        // The help may be wrapped, so line breaks become blanks and a phrase is found even where
        // it runs over two lines. The failure message keeps the original layout.
        std::replace(text.begin(), text.end(), '\n', ' ');
        EXPECT_NE(text.find("Exit status: 0"), std::string::npos) << szCommand << "\n" << help.m_out;
        EXPECT_NE(text.find("3 when"), std::string::npos) << szCommand << "\n" << help.m_out;
    }
}

}  // namespace
