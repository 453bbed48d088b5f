// labeltool's translation workflow: the library ignores the workflow's
// attributes; init and merge edit only the labels they change, byte for
// byte; diff and stats classify labels; export and import round-trip through
// PO and XLIFF; pseudo stays within what the host shows.
#include "check/label_check.hpp"
#include "label_file/editor.hpp"
#include "label_file/label_file.hpp"
#include "label_file/read_back.hpp"
#include "label_generator.h"
#include "labeltool.hpp"
#include "labeltool_run.h"
#include "text/language_tag.hpp"
#include "text/placeholders.hpp"
#include "exchange/po.hpp"
#include "test_support.h"
#include "text/pseudo_text.hpp"
#include "text/unicode.hpp"
#include "xml/escaping.hpp"
#include "xmultilang.hpp"

#include <gtest/gtest.h>

#include <cstdint>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

namespace {

using xmltest::repeat;

using xmltest::CRun;
using xmltest::runTool;

// The file at path, read afresh from the disk.
bool readLabelFile(labeltool::CLabelFile& file, const std::string& path, std::string* pError) {
    // The stream and the inputs object live for this one call, so nothing they hold can carry over
    // to the next. A test may therefore rewrite a file and read it again under the same name.
    std::istringstream noInput;
    labeltool::CInputs inputs(noInput);
    return file.read(inputs, path, pError);
}

// The lines joined, each ended by eol.
std::string joined(const std::vector<std::string>& lines, const std::string& eol = "\n") {
    // The line end follows the last line too, so {"a", "b"} with "\r\n" gives "a\r\nb\r\n" and an
    // empty list gives an empty string. The byte-for-byte comparisons below depend on that closing
    // line end.
    std::string out;
    for (const std::string& line : lines) out += line + eol;
    return out;
}

// The case tables further down are filled at start-up by calling labels(), which reads this
// string. Strings of one source file are built in the order they are defined, so this one and
// kSmile must stay above those tables; below them, they would be read before they exist.
const std::string kDeclaration = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";
const std::string kSmile = "\xF0\x9F\x98\x80";   // U+1F600, two UTF-16 units

// A label file: the declaration, the root and these lines inside it.
std::string labels(const std::vector<std::string>& lines, const std::string& eol = "\n") {
    std::vector<std::string> all = {kDeclaration, "<SingleLang>"};
    all.insert(all.end(), lines.begin(), lines.end());
    all.push_back("</SingleLang>");
    return joined(all, eol);
}

// The labels the library loads from a file of the current directory.
std::map<int, std::u16string> loaded(const xmltest::CScratchDir&, const std::string& name) {
    // The table starts empty on each call, so texts of a file loaded earlier cannot show up in the
    // result. The unnamed parameter is not read; it makes the caller hold a scratch directory
    // while a bare file name is looked up. What loadXml reports is not examined, so a failed load
    // shows only in the map.
    xmultilang::CXMultiLang table;
    table.loadXml(labeltool::utf16Text(name).c_str());
    return table.texts();
}

// ---- the library ignores the workflow's attributes ---------------------------

TEST(WorkflowAttributes, AreIgnoredByTheLibrary) {
    // Integer values, so that a loader reading them as label attributes
    // would show it.
    xmltest::CScratchDir dir;
    // The first element has workflow attributes on both sides of id, so their place makes no
    // difference. The second has no label attribute at all: if label 2 turned up, it could only
    // come from x-source. The third does the same with texts instead of numbers beside IO_Type.
    dir.write("Initial.xml",
              xmltest::labelDocument("<Lang x-state=\"5\" x-source=\"7\" id=\"1\" x-previous=\"8\">One</Lang>\n"
                                     "<Lang x-source=\"2\" x-state=\"final\">Two</Lang>\n"
                                     "<Lang IO_Type=\"3\" x-source=\"Three\" x-state=\"needs-review\">Drei</Lang>"));
    const XMultiLangInitialXmlFn pfnEntry = xmltest::libraryEntry();
    const auto lookup = [&](int nID) {
        // The buffer has the capacity the interface names and starts uninitialised. The copying
        // loop below runs before bFound is looked at, so it relies on the entry function leaving a
        // terminated text for an unknown ID as well.
        xmultilang_unit wzOut[XMULTILANG_TEXT_CAPACITY];
        const bool bFound = pfnEntry(wzOut, 0, nID);
        std::u16string text;
        for (const xmultilang_unit* p = wzOut; *p; ++p) text += static_cast<char16_t>(*p);
        return bFound ? xmltest::utf8(text) : std::string("(none)");
    };
    xmltest::CDebugCapture capture;
    EXPECT_EQ(lookup(1), "One");
    EXPECT_EQ(lookup(3), "Drei");
    // These are the numbers the workflow attributes carry: 2 and 7 from x-source, 5 from x-state
    // and 8 from x-previous. An attribute mistaken for a label attribute would make one of them
    // found.
    for (int nID : {2, 5, 7, 8}) EXPECT_EQ(lookup(nID), "(none)") << nID;
}

// ---- texts written as the loader reads them back ------------------------------

TEST(LabelContent, ReadsBackExactly) {
    // These texts are the ones plain XML writing would alter. A parser turns a raw CR LF in
    // content into LF, and a raw tab or line break in an attribute into a space, so such
    // characters need references. "&amp; literal" must have its ampersand escaped again. The two
    // long texts are 99 UTF-16 units each: 99 letters, and 49 pairs plus one letter (49 * 2 + 1).
    const std::vector<std::string> texts = {
        "plain", "A & B", "<tag>", "]]>", "  leading", "trailing  ", "inner  two", "tab\there", "line\nbreak",
        "cr\r\nlf", "\"quoted\" 'single'", "Smile " + kSmile, repeat("x", 99), repeat(kSmile, 49) + "z",
        "\xC3\xA9t\xC3\xA9", " ", "\t\n", "&amp; literal",
    };
    xmltest::CScratchDir dir;
    std::string body;
    for (std::size_t i = 0; i < texts.size(); ++i) {
        // The position in the list serves as the label ID, which lets the loop at the end match
        // results to inputs. The same text goes into both the attribute and the content, because
        // the two are escaped by different functions.
        const std::u16string text = labeltool::utf16Text(texts[i]);
        body += "<Lang id=\"" + std::to_string(i) + "\" x-source=\"" + labeltool::attributeValue(text) + "\">" +
                labeltool::labelContent(text) + "</Lang>\n";
    }
    dir.write("a.xml", xmltest::labelDocument(body));
    // From here on this local map hides the function labels() of the same name, which is why the
    // document above is built with labelDocument().
    const std::map<int, std::u16string> labels = loaded(dir, "a.xml");
    labeltool::CLabelFile file;
    std::string error;
    ASSERT_TRUE(readLabelFile(file, "a.xml", &error)) << error;
    for (std::size_t i = 0; i < texts.size(); ++i) {
        const int nID = static_cast<int>(i);
        // Two readers are compared with the input: the library for the element's content, and
        // labeltool's own reader for x-source, which the library ignores. at() throws if a label
        // was not loaded, so a lost label cannot pass as an empty text.
        EXPECT_EQ(xmltest::utf8(labels.at(nID)), texts[i]) << i;
        EXPECT_EQ(xmltest::utf8(file.find(nID)->m_source), texts[i]) << i;
    }
}

// A check's findings, one a line.
std::string findingsText(const labeltool::CCheckResult& result) {
    // Severity and rule are printed as bare numbers, since the string serves to compare two
    // results. The label count comes last, so that two checks with the same findings over a
    // different number of labels still differ.
    std::string out;
    for (const labeltool::CFinding& f : result.m_findings) {
        out += std::to_string(f.m_nLine) + ":" + std::to_string(f.m_nColumn) + ":" +
               std::to_string(static_cast<int>(f.m_eSeverity)) + ":" + std::to_string(static_cast<int>(f.m_eRule)) +
               ": " + f.m_message + "\n";
    }
    return out + std::to_string(result.m_nLabels) + " labels\n";
}

// The file's bytes with its label elements cut out.
std::string outsideLabels(const labeltool::CLabelFile& file) {
    // The pointers refer into the file's own element list, so they hold while the file is alive
    // and unchanged. They are sorted by start because the subtraction below needs ascending spans
    // that do not overlap: a span starting before nDone would wrap the unsigned length around.
    std::vector<const labeltool::CElementSpan*> spans;
    for (const labeltool::CLabel& label : file.labels()) spans.push_back(&file.elements()[label.m_nElement]);
    std::sort(spans.begin(), spans.end(), [](auto* a, auto* b) { return a->m_nBegin < b->m_nBegin; });
    std::string out;
    std::size_t nDone = 0;
    for (const labeltool::CElementSpan* e : spans) {
        // The "<>" left for a cut element keeps the number and place of the labels in the result:
        // "a<Lang id=\"1\"/>b" becomes "a<>b". Without it, a label removed or moved between two
        // equal stretches of bytes would go unnoticed.
        out += file.bytes().substr(nDone, e->m_nBegin - nDone) + "<>";
        nDone = e->m_nEnd;
    }
    return out + file.bytes().substr(nDone);
}

// Files of every odd shape: the fuzzing corpus, and generated files as
// translators keep them and as they trip readers up.
std::vector<std::pair<std::string, std::string>> oddFiles() {
    std::vector<std::pair<std::string, std::string>> files;
    // The directory is read when the tests run, so a file added to the corpus joins these tests
    // without a change here. The order of the entries is not defined, so a failure is told by the
    // name kept with the bytes, not by a position.
    for (const auto& entry : std::filesystem::directory_iterator(LABELTOOL_SOURCE_DIR "/fuzz/corpus")) {
        files.emplace_back(entry.path().filename().string(), xmltest::readFile(entry.path()));
    }
    for (std::uint64_t nSeed = 1; nSeed <= 20; ++nSeed) {
        files.emplace_back("realistic " + std::to_string(nSeed), xmltest::realisticLabelFile(40, nSeed));
    }
    // One generator with a fixed seed serves the whole series of 200 files. Changing the seed, or
    // drawing from it for something else in between, gives other files under the same "hostile"
    // names.
    xmltest::CRandom rng(7);
    for (int i = 0; i < 200; ++i) files.emplace_back("hostile " + std::to_string(i), xmltest::hostileLabelFile(rng, 12));
    return files;
}

// Every label of every file that labeltool edits given a new text and state,
// or a new neighbour: the library then reads exactly those texts, and the
// bytes outside the label elements are the file's own.
TEST(LabelEditor, HoldsOnOddFiles) {
    // Counts the files that could be read, since the others are passed over in silence. The
    // comparison with 50 at the end keeps the test from succeeding with hardly a file edited.
    std::size_t nEdited = 0;
    for (const auto& [name, bytes] : oddFiles()) {
        const std::string* entry = &name;
        xmltest::CScratchDir dir;
        dir.write("in.xml", bytes);
        labeltool::CLabelFile file;
        std::string error;
        if (!readLabelFile(file, "in.xml", &error)) continue;
        ++nEdited;
        // What the library reads before any edit. The second half of the loop needs it as the
        // starting point for the inserted label, because there the other texts must stay as they
        // were.
        const std::map<int, std::u16string> original = loaded(dir, "in.xml");

        labeltool::CLabelEditor editor(file);
        std::map<int, std::u16string> expected;
        for (const labeltool::CLabel& label : file.labels()) {
            // The ID in the text makes the labels differ from one another, so two texts swapped
            // between labels would show. The ampersand, the tag and the two trailing spaces make
            // it a text that must be escaped and whose white space must be kept.
            const std::u16string text = u"T" + labeltool::utf16Text(std::to_string(label.m_nID)) + u" & <x>  ";
            editor.setText(label, text);
            editor.setAttribute(label, labeltool::kStateAttribute, u"translated");
            // The map is built from labeltool's list of labels alone and then compared whole with
            // what the library loads. The test thus also proves that both find the same IDs: one
            // that either of them misses makes the maps unequal.
            expected[label.m_nID] = text;
        }
        dir.write("out.xml", editor.result());
        EXPECT_EQ(loaded(dir, "out.xml"), expected) << *entry;
        // The read-back's parse, handed on to the check, finds what a check
        // of its own finds.
        std::string edited;
        // Filled by verifiedResult() together with edited, and describing exactly those bytes. The
        // two must be passed on as a pair; changing edited in between would leave the parse
        // pointing at other text.
        labeltool::CParsedBytes parsed;
        ASSERT_TRUE(editor.verifiedResult(&edited, &error, nullptr, &parsed)) << *entry << ": " << error;
        EXPECT_EQ(findingsText(labeltool::checkParsedLabelBytes(edited, parsed)),
                  findingsText(labeltool::checkLabelBytes(edited)))
            << *entry;
        labeltool::CLabelFile result;
        ASSERT_TRUE(readLabelFile(result, "out.xml", &error)) << *entry << ": " << error;
        // With the labels cut out of both files, the rest must be equal: comments, white space,
        // line ends and whatever else the odd file holds. The result is read back from the disk,
        // so its spans are found anew and not carried over from the editor.
        EXPECT_EQ(outsideLabels(result), outsideLabels(file)) << *entry;

        const int nLast = file.labels().back().m_nID;
        // Adding 1 to the largest int would overflow, which is undefined, so the ID below it is
        // used there: 2147483647 gives 2147483646, while 7 gives 8.
        const int nNew = nLast == 2147483647 ? nLast - 1 : nLast + 1;
        // The neighbouring number may already be a label elsewhere in the file, and then it is not
        // a new one. Skipping here leaves out the insertion alone, as the edits above have been
        // checked by now.
        if (original.count(nNew) != 0) continue;
        // A second editor on the same file starts from the bytes as read. The texts set through
        // the first editor live in that editor, not in the file, so the expected map is the
        // original plus one label.
        labeltool::CLabelEditor inserter(file);
        inserter.insertLabel(&file.labels().back(), 0, nNew, u"new", {});
        dir.write("new.xml", inserter.result());
        std::map<int, std::u16string> grown = original;
        grown[nNew] = u"new";
        EXPECT_EQ(loaded(dir, "new.xml"), grown) << *entry;
    }
    EXPECT_GT(nEdited, 50u);
}

// Every finding of a check, down to the label and the text each names.
std::string everythingFound(const labeltool::CCheckResult& result) {
    std::string out = findingsText(result);
    for (const labeltool::CFinding& f : result.m_findings) {
        // A finding without a label prints as -1 and one without a host text as "-", so each
        // finding still gives its line and the lines of two results stay aligned for the
        // comparison.
        out += std::to_string(f.m_nLabelId.value_or(-1)) + " " + (f.m_host ? xmltest::utf8(*f.m_host) : "-") + "\n";
    }
    return out;
}

// A check made in parts, the texts of the second half of the labels on a
// thread of their own, finds exactly what the check made in one go finds, in
// the same order, down to the label and the text each finding names.
TEST(CheckInParts, FindsWhatTheCheckInOneGoFinds) {
    const auto everything = everythingFound;
    // The small files come from the shared collection; the large one is drawn from a generator of
    // its own, so that its content does not depend on how many files the collection draws.
    std::vector<std::pair<std::string, std::string>> files = oddFiles();
    xmltest::CRandom rng(11);
    files.emplace_back("large hostile", xmltest::hostileLabelFile(rng, 3000));
    for (const auto& [name, bytes] : files) {
        // The second argument is the number of label elements from which the check goes in parts.
        // SIZE_MAX is out of reach and gives the check in one go; 1 and 3 bring the split down to
        // tiny files, where the halves are uneven or hold next to nothing.
        const std::string inOneGo = everything(labeltool::checkLabelBytes(bytes, SIZE_MAX));
        EXPECT_EQ(everything(labeltool::checkLabelBytes(bytes, 1)), inOneGo) << name;
        EXPECT_EQ(everything(labeltool::checkLabelBytes(bytes, 3)), inOneGo) << name;
    }
}

// A file large enough to be checked in parts as labeltool checks it (from
// kCheckInPartsFrom label elements on) finds what the check in one go finds,
// where what the check has found of the file before its labels decides what
// their texts' findings say: how the parser counts columns, whether the
// encoding is told already, which texts a UTF-8 reading would change.
TEST(CheckInParts, ALargeFileFindsWhatTheCheckInOneGoFinds) {
    // The size follows the constant, so the file stays above the threshold if that is changed.
    const std::string utf8 = xmltest::realisticLabelFile(labeltool::kCheckInPartsFrom + 2000, 5);
    const auto replaced = [](std::string bytes, const std::string& from, const std::string& to) {
        // The search goes on behind the inserted text, not at its start. One replacement ends in
        // "Retry", the very word looked for, so continuing at i would find it again without end
        // and grow the string each time.
        for (std::size_t i = bytes.find(from); i != std::string::npos; i = bytes.find(from, i + to.size())) {
            bytes.replace(i, from.size(), to);
        }
        return bytes;
    };
    const auto declared = [](const std::string& bytes, const std::string& declaration) {
        // Puts another declaration in place of the first one, found by its closing "?>". The bytes
        // must begin with a declaration; the line break after it is kept.
        return declaration + bytes.substr(bytes.find("?>") + 2);
    };
    // Each character beyond ASCII one byte of an 8-bit encoding.
    std::string eightBit;
    for (std::size_t i = 0; i < utf8.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(utf8[i]);
        // In UTF-8 the bytes 80 to BF continue a character and those from C0 on begin one.
        // Dropping the former and writing E9 for the latter leaves one byte a character: C3 A9
        // becomes E9, and the four bytes of U+1F600 become a single E9 too. ASCII passes
        // unchanged.
        if (c >= 0x80 && c < 0xC0) continue;
        eightBit += c >= 0xC0 ? '\xE9' : utf8[i];
    }
    // The variants differ in encoding, declaration or damage and share the same labels otherwise.
    // What they bring up is settled before or outside the label texts, so a second thread that did
    // not know of it would word its findings differently or place them in other columns.
    const std::vector<std::pair<std::string, std::string>> files = {
        {"UTF-8, references after characters beyond ASCII", replaced(utf8, "Retry", "\xC3\xA9&bogus;Retry")},
        {"8-bit throughout", declared(eightBit, "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>")},
        {"declared ISO-8859-1, references beyond ASCII",
         declared(replaced(utf8, "Retry", "R&#233;try"), "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>")},
        {"stray bytes in UTF-8", replaced(utf8, "Retry", "Re\xFFtry")},
    };
    for (const auto& [name, bytes] : files) {
        const labeltool::CCheckResult inParts = labeltool::checkLabelBytes(bytes);
        // Proves that the default threshold was really passed. With fewer labels the check would
        // run in one go both times and the comparison below would compare it with itself.
        ASSERT_GT(inParts.m_nLabels, labeltool::kCheckInPartsFrom) << name;
        EXPECT_EQ(everythingFound(inParts), everythingFound(labeltool::checkLabelBytes(bytes, SIZE_MAX))) << name;
    }
}

// Edits of labels, a label removed and added again among them: the last
// edit of a label decides what the library reads, and the read-back expects
// just that, texts the loader stores otherwise than given included (an
// unpaired surrogate becomes U+FFFD; a text too long for its buffer is
// stored empty).
TEST(LabelEditor, LastEditOfALabelDecides) {
    using EOp = int;
    constexpr EOp kSet = 0, kRemove = 1, kInsert = 2;
    // One edit, carried out in the order listed. The text is ignored for a removal, which is why
    // those rows pass an empty one.
    struct COp {
        EOp m_eOp;
        int m_nID;
        std::u16string m_text;
    };
    struct CCase {
        const char* m_szName;
        std::vector<COp> m_ops;
        std::map<int, std::u16string> m_expected;   // beside labels 1 and 3, as they were
    };
    // 300 units, well beyond the 99 that reach the host, so the loader stores an empty text and
    // the read-back has to expect exactly that.
    const std::u16string kLong(300, u'x');
    // In the surrogate row the literal is broken before "b" on purpose of the language: a
    // hexadecimal escape takes every hex digit that follows, and b is one, so unbroken it would
    // read as a single, far too large value. The row after it has a high and a low surrogate that
    // belong together and must not be replaced.
    const std::vector<CCase> cases = {
        {"removed", {{kRemove, 2, u""}}, {}},
        {"removed, then added again", {{kRemove, 2, u""}, {kInsert, 2, u"again"}}, {{2, u"again"}}},
        {"added, then set", {{kInsert, 9, u"new"}, {kSet, 2, u"two"}}, {{2, u"two"}, {9, u"new"}}},
        {"unpaired surrogate", {{kSet, 2, u"a\xD800" u"b"}}, {{2, u"a\xFFFD" u"b"}}},
        {"a pair kept whole", {{kSet, 2, u"\xD83D\xDE00"}}, {{2, u"\xD83D\xDE00"}}},
        {"too long for the loader", {{kSet, 2, kLong}}, {{2, u""}}},
    };
    for (const CCase& c : cases) {
        xmltest::CScratchDir dir;
        dir.write("in.xml", labels({"  <Lang id=\"1\">one</Lang>", "  <Lang id=\"2\">two</Lang>",
                                    "  <Lang id=\"3\">three</Lang>"}));
        labeltool::CLabelFile file;
        std::string error;
        ASSERT_TRUE(readLabelFile(file, "in.xml", &error)) << error;
        labeltool::CLabelEditor editor(file);
        // find() answers from the file as it was read, not from the edits made so far. So label 2
        // is still found after its removal, and label 1, which no case removes, can serve as the
        // neighbour for each insertion.
        for (const COp& op : c.m_ops) {
            if (op.m_eOp == kSet) editor.setText(*file.find(op.m_nID), op.m_text);
            if (op.m_eOp == kRemove) editor.removeLabel(*file.find(op.m_nID));
            if (op.m_eOp == kInsert) editor.insertLabel(file.find(1), 0, op.m_nID, op.m_text, {});
        }
        std::string edited;
        ASSERT_TRUE(editor.verifiedResult(&edited, &error)) << c.m_szName << ": " << error;
        dir.write("out.xml", edited);
        std::map<int, std::u16string> expected = c.m_expected;
        // emplace() adds an entry only where the key is absent. A case that named label 1 or 3
        // itself would therefore keep its own expectation.
        expected.emplace(1, u"one");
        expected.emplace(3, u"three");
        EXPECT_EQ(loaded(dir, "out.xml"), expected) << c.m_szName;
    }
}

// Odd translations, translated from a pseudo-translated base, exported and
// imported unchanged: every byte stays, through PO and XLIFF alike.
TEST(ExchangeRoundTrip, LeavesOddFilesByteIdentical) {
    std::size_t nFiles = 0;
    for (const auto& [name, bytes] : oddFiles()) {
        xmltest::CScratchDir dir;
        dir.write("fr.xml", bytes);
        labeltool::CLabelFile file;
        std::string error;
        if (!readLabelFile(file, "fr.xml", &error)) continue;
        // Counts readable files only and stops on the 61st, so at most 60 go through. Each costs
        // five runs of the tool: one pseudo, and an export and an import for both formats.
        if (++nFiles > 60) break;
        // The base is made from the translation, so both have the same label IDs. No label is
        // missing or added, which leaves the import no reason of that kind to change the file.
        ASSERT_EQ(runTool({"pseudo", "fr.xml", "-o", "en.xml"}).m_nCode, 0) << name;
        for (const char* szFormat : {"po", "xliff"}) {
            // One exchange file a format: export replaces no file without --force.
            const std::string exchange = std::string("x.") + szFormat;
            const CRun exported =
                runTool({"export", "en.xml", "fr.xml", std::string("--format=") + szFormat, "-o", exchange});
            ASSERT_EQ(exported.m_nCode, 0) << name << exported.m_err;
            runTool({"import", "fr.xml", exchange});
            // The bytes decide here; the import's exit status is not looked at. The file is
            // compared after each format, so the XLIFF round starts from bytes already known to be
            // unchanged, unless the PO round has failed its own comparison.
            EXPECT_EQ(xmltest::readFile(dir.path() / "fr.xml"), bytes) << name << " " << szFormat;
        }
    }
    EXPECT_GT(nFiles, 50u);
}

// ---- init -----------------------------------------------------------------------

struct InitCase {
    // Also the last part of the test's name, so it must be unique in its table and made of letters
    // and digits, as googletest demands.
    const char* m_szName;
    std::string m_base;
    std::string m_expected;
};

// The rows pin where init writes: x-source and x-state go behind the label attribute, and an empty
// element stays self-closed with an empty x-source. A CDATA section stays as it is while its text
// is escaped in the attribute. Of two elements with one ID, the last is marked. Attributes from an
// earlier translation are replaced, and x-previous disappears.
const InitCase kInitCases[] = {
    {"CrLfCommentsAndAstral",
     joined({kDeclaration, "<!-- English -->", "<SingleLang>", "\t<Lang IO_Type=\"1\">Open &amp; close</Lang>",
             "\t<!-- between -->", "\t<Lang Cash_Drawer1=\"2\"/>", "\t<Lang id=\"3\">" + kSmile + "</Lang>",
             "</SingleLang>"},
            "\r\n"),
     joined({kDeclaration, "<!-- English -->", "<SingleLang>",
             "\t<Lang IO_Type=\"1\" x-source=\"Open &amp; close\" x-state=\"new\">Open &amp; close</Lang>",
             "\t<!-- between -->", "\t<Lang Cash_Drawer1=\"2\" x-source=\"\" x-state=\"new\"/>",
             "\t<Lang id=\"3\" x-source=\"" + kSmile + "\" x-state=\"new\">" + kSmile + "</Lang>", "</SingleLang>"},
            "\r\n")},
    {"TextAtTheLimitAndMarkup",
     labels({"<Lang id=\"1\">" + repeat("w", 99) + "</Lang><Lang id=\"2\"><![CDATA[a <b> & c]]></Lang>"}),
     labels({"<Lang id=\"1\" x-source=\"" + repeat("w", 99) + "\" x-state=\"new\">" + repeat("w", 99) +
             "</Lang><Lang id=\"2\" x-source=\"a &lt;b&gt; &amp; c\" x-state=\"new\"><![CDATA[a <b> & c]]></Lang>"})},
    {"DuplicateAndUnlabelledElementsAsTheyAre",
     labels({"<Lang id=\"1\">old</Lang>", "<Note>n</Note>", "<Lang id=\"1\">A</Lang>"}),
     labels({"<Lang id=\"1\">old</Lang>", "<Note>n</Note>", "<Lang id=\"1\" x-source=\"A\" x-state=\"new\">A</Lang>"})},
    {"TranslationAsBaseStartsAfresh",
     labels({"<Lang id=\"1\" x-source=\"Open\" x-state=\"final\" x-previous=\"O\">Ouvrir</Lang>"}),
     labels({"<Lang id=\"1\" x-source=\"Ouvrir\" x-state=\"new\">Ouvrir</Lang>"})},
};

// googletest finds this overload by the type's namespace and uses it to print the parameter.
// Without it, a failing case would be described by a dump of the struct's bytes. It has to stay in
// the same namespace as the struct.
void PrintTo(const InitCase& c, std::ostream* os) { *os << c.m_szName; }

class Init : public ::testing::TestWithParam<InitCase> {};

TEST_P(Init, CopiesTheBaseWithEveryLabelMarkedNew) {
    xmltest::CScratchDir dir;
    dir.write("en.xml", GetParam().m_base);
    const CRun init = runTool({"init", "en.xml", "-o", "fr.xml"});
    ASSERT_EQ(init.m_nCode, 0) << init.m_err;
    EXPECT_EQ(xmltest::readFile(dir.path() / "fr.xml"), GetParam().m_expected);
    // A second, independent view of the result: whatever the expected bytes say, the library must
    // read the same labels and texts from the copy as from the base. Duplicate elements and CDATA
    // are covered by this as well.
    EXPECT_EQ(loaded(dir, "fr.xml"), loaded(dir, "en.xml"));
}

INSTANTIATE_TEST_SUITE_P(Labeltool, Init, ::testing::ValuesIn(kInitCases),
                         [](const auto& info) { return std::string(info.param.m_szName); });

TEST(InitOutput, NeverOverwritesByAccident) {
    xmltest::CScratchDir dir;
    dir.write("en.xml", labels({"<Lang id=\"1\">A</Lang>"}));
    const CRun init = runTool({"init", "en.xml", "-o", "fr.xml"});
    EXPECT_EQ(init.m_out, "fr.xml: 1 label from en.xml, all marked new\n");
    // The existing output now holds something that is no label file. The refusal must come with
    // status 1 and leave these bytes alone; with --force the same command replaces them although
    // they could not be read as labels.
    dir.write("fr.xml", "mine");
    EXPECT_EQ(runTool({"init", "en.xml", "-o", "fr.xml"}).m_nCode, 1);
    EXPECT_EQ(xmltest::readFile(dir.path() / "fr.xml"), "mine");
    EXPECT_EQ(runTool({"init", "en.xml", "-o", "fr.xml", "--force"}).m_nCode, 0);
    EXPECT_EQ(loaded(dir, "fr.xml"), (std::map<int, std::u16string>{{1, u"A"}}));
}

// ---- merge: only the changed labels' bytes change -------------------------------

struct MergeCase {
    // In the rows about new labels, the label is put where the base has it: behind the label it
    // follows there, or before the first one. It takes over the neighbour's indentation, quotes
    // and line end. Comments that end on the neighbour's line stay with the neighbour, even when
    // one of them runs over a line break.
    const char* m_szName;
    std::string m_base;
    std::string m_translation;
    // Added behind the two file names. An empty list is the plain merge, which keeps labels the
    // base no longer has.
    std::vector<std::string> m_options;
    std::string m_expected;   // the translation afterwards, every byte
    // The complete standard output. Labels that are new, need review or are gone get a row of
    // kind, ID and text, separated by tabs. Untranslated labels that follow the base and labels
    // recorded for the first time appear only as a count in the summary, and those two counts are
    // left out when they are zero.
    std::string m_report;
};


// What becomes of a label depends on its text and its record. If the base changed, a translated
// text is kept, gets needs-review, and its old base text moves to x-previous; a text still equal
// to its recorded base text takes the new one. Without a record, a text differing from the base
// counts as translated and an equal one as new. With --remove, both elements of ID 9 go but count
// once, and a line is deleted whole only where nothing else stands on it.
const MergeCase kMergeCases[] = {
    {"NewLabelsInTheBasesOrder",
     labels({"  <Lang id=\"1\">Open</Lang>", "  <Lang id=\"2\">Close</Lang>", "  <Lang id=\"3\">Print</Lang>",
             "  <Lang Decive_Port=\"4\">Port &amp; &lt;cable&gt;</Lang>"}),
     joined({kDeclaration, "<!-- French -->", "<SingleLang>",
             "\t<Lang id=\"1\" x-source=\"Open\" x-state=\"translated\">Ouvrir</Lang>", "\t<!-- keep -->",
             "\t<Lang id=\"3\" x-source=\"Print\" x-state=\"translated\">Imprimer</Lang>", "</SingleLang>"}),
     {},
     joined({kDeclaration, "<!-- French -->", "<SingleLang>",
             "\t<Lang id=\"1\" x-source=\"Open\" x-state=\"translated\">Ouvrir</Lang>",
             "\t<Lang id=\"2\" x-source=\"Close\" x-state=\"new\">Close</Lang>", "\t<!-- keep -->",
             "\t<Lang id=\"3\" x-source=\"Print\" x-state=\"translated\">Imprimer</Lang>",
             "\t<Lang Decive_Port=\"4\" x-source=\"Port &amp; &lt;cable&gt;\" x-state=\"new\">Port &amp; "
             "&lt;cable&gt;</Lang>",
             "</SingleLang>"}),
     "new\t2\tClose\nnew\t4\tPort & <cable>\nfr.xml: 2 new, 0 needing review, 0 gone from the base\n"},
    {"NewLabelBeforeTheFirst",
     labels({"<Lang id=\"1\">A</Lang>", "<Lang id=\"2\">B</Lang>"}),
     labels({"    <Lang id=\"2\" x-source=\"B\" x-state=\"translated\">b</Lang>"}), {},
     labels({"    <Lang id=\"1\" x-source=\"A\" x-state=\"new\">A</Lang>",
             "    <Lang id=\"2\" x-source=\"B\" x-state=\"translated\">b</Lang>"}),
     "new\t1\tA\nfr.xml: 1 new, 0 needing review, 0 gone from the base\n"},
    {"ChangedBaseTextNeedsReviewCrLf",
     labels({"<Lang id=\"1\">Open drawer</Lang>", "<Lang id=\"2\">OK</Lang>", "<Lang id=\"3\">" + kSmile + "</Lang>"}),
     labels({"    <Lang id=\"1\" x-source=\"Open\" x-state=\"translated\">Ouvrir</Lang>   <!-- same line -->",
             "    <!-- c -->", "    <Lang id=\"2\" x-source=\"OK\" x-state=\"final\">OK</Lang>"},
            "\r\n"),
     {},
     labels({"    <Lang id=\"1\" x-source=\"Open drawer\" x-state=\"needs-review\" x-previous=\"Open\">Ouvrir</Lang>"
             "   <!-- same line -->",
             "    <!-- c -->", "    <Lang id=\"2\" x-source=\"OK\" x-state=\"final\">OK</Lang>",
             "    <Lang id=\"3\" x-source=\"" + kSmile + "\" x-state=\"new\">" + kSmile + "</Lang>"},
            "\r\n"),
     "needs-review\t1\tOpen drawer\nnew\t3\t" + kSmile +
         "\nfr.xml: 1 new, 1 needing review, 0 gone from the base\n"},
    {"UntranslatedTextFollowsTheBase",
     labels({"<Lang id=\"1\">Open it</Lang>"}),
     labels({"<Lang id=\"1\" x-source=\"Open\" x-state=\"new\">Open</Lang>"}), {},
     labels({"<Lang id=\"1\" x-source=\"Open it\" x-state=\"new\">Open it</Lang>"}),
     "fr.xml: 0 new, 0 needing review, 1 untranslated following the base, 0 gone from the base\n"},
    {"EmptyUntranslatedElementFollowsTheBase",
     labels({"<Lang Cash_Drawer1=\"2\">Drawer &amp; till</Lang>"}),
     labels({"<Lang Cash_Drawer1=\"2\" x-source=\"\" x-state=\"new\" />"}), {},
     labels({"<Lang Cash_Drawer1=\"2\" x-source=\"Drawer &amp; till\" x-state=\"new\">Drawer &amp; till</Lang>"}),
     "fr.xml: 0 new, 0 needing review, 1 untranslated following the base, 0 gone from the base\n"},
    {"GoneLabelKept",
     labels({"<Lang id=\"1\">A</Lang>"}),
     labels({"<Lang id=\"1\" x-source=\"A\" x-state=\"translated\">a</Lang>", "<Lang id=\"9\">old</Lang>"}), {},
     labels({"<Lang id=\"1\" x-source=\"A\" x-state=\"translated\">a</Lang>", "<Lang id=\"9\">old</Lang>"}),
     "gone\t9\told\nfr.xml: 0 new, 0 needing review, 1 gone from the base (kept; --remove deletes them)\n"},
    {"GoneLabelRemovedWithItsLine",
     labels({"<Lang id=\"1\">A</Lang>"}),
     labels({"  <Lang id=\"9\">old</Lang>", "  <Lang id=\"1\" x-source=\"A\" x-state=\"translated\">a</Lang>",
             "  <!-- after -->", "<Lang id=\"9\">older</Lang> <!-- kept -->"},
            "\r\n"),
     {"--remove"},
     labels({"  <Lang id=\"1\" x-source=\"A\" x-state=\"translated\">a</Lang>", "  <!-- after -->", " <!-- kept -->"},
            "\r\n"),
     "removed\t9\tolder\nfr.xml: 0 new, 0 needing review, 1 gone from the base (removed)\n"},
    {"TranslationWithoutRecordGetsOne",
     labels({"<Lang id=\"1\">Open</Lang>", "<Lang id=\"2\">OK</Lang>"}),
     labels({"<Lang id=\"1\">Ouvrir</Lang>", "<Lang id=\"2\" >OK</Lang>"}), {},
     labels({"<Lang id=\"1\" x-source=\"Open\" x-state=\"translated\">Ouvrir</Lang>",
             "<Lang id=\"2\" x-source=\"OK\" x-state=\"new\" >OK</Lang>"}),
     "fr.xml: 0 new, 0 needing review, 2 recorded against the base, 0 gone from the base\n"},
    {"NewLabelAfterTheCommentOnItsNeighboursLine",
     labels({"<Lang id=\"1\">A</Lang>", "<Lang id=\"2\">B</Lang>", "<Lang id=\"3\">C</Lang>"}),
     labels({"  <Lang id=\"1\" x-source=\"A\" x-state=\"translated\">a</Lang> <!-- note on 1 --> <!-- more -->",
             "  <Lang id=\"3\" x-source=\"C\" x-state=\"translated\">c</Lang>"},
            "\r\n"),
     {},
     labels({"  <Lang id=\"1\" x-source=\"A\" x-state=\"translated\">a</Lang> <!-- note on 1 --> <!-- more -->",
             "  <Lang id=\"2\" x-source=\"B\" x-state=\"new\">B</Lang>",
             "  <Lang id=\"3\" x-source=\"C\" x-state=\"translated\">c</Lang>"},
            "\r\n"),
     "new\t2\tB\nfr.xml: 1 new, 0 needing review, 0 gone from the base\n"},
    {"NewLabelInTheFilesQuotesAndLineEnds",
     labels({"<Lang id=\"1\">A</Lang>", "<Lang id=\"2\">It's \"B\"</Lang>"}),
     labels({"<Lang id='1' x-source='A' x-state='translated'>a</Lang><!-- a\rlong note -->"}, "\r"),
     {},
     labels({"<Lang id='1' x-source='A' x-state='translated'>a</Lang><!-- a\rlong note -->",
             "<Lang id='2' x-source='It&apos;s &quot;B&quot;' x-state='new'>It's \"B\"</Lang>"},
            "\r"),
     "new\t2\tIt's \"B\"\nfr.xml: 1 new, 0 needing review, 0 gone from the base\n"},
    {"NewLabelBetweenElementsOfOneLine",
     labels({"<Lang id=\"1\">A</Lang>", "<Lang id=\"2\">B</Lang>", "<Lang id=\"3\">C</Lang>"}),
     labels({"<Lang id=\"1\" x-source=\"A\" x-state=\"new\">A</Lang><Lang id=\"3\" x-source=\"C\" x-state=\"new\">C</Lang>"}),
     {},
     labels({"<Lang id=\"1\" x-source=\"A\" x-state=\"new\">A</Lang>",
             "<Lang id=\"2\" x-source=\"B\" x-state=\"new\">B</Lang><Lang id=\"3\" x-source=\"C\" x-state=\"new\">C</Lang>"}),
     "new\t2\tB\nfr.xml: 1 new, 0 needing review, 0 gone from the base\n"},
    {"UpToDateStaysByteIdentical",
     labels({"<Lang id=\"1\">A</Lang>"}),
     "\xEF\xBB\xBF" + labels({"<Lang  id = '1'  x-source='A' x-state='final' >A</Lang>"}, "\r"), {},
     "\xEF\xBB\xBF" + labels({"<Lang  id = '1'  x-source='A' x-state='final' >A</Lang>"}, "\r"),
     "fr.xml: 0 new, 0 needing review, 0 gone from the base\n"},
};

void PrintTo(const MergeCase& c, std::ostream* os) { *os << c.m_szName; }

class Merge : public ::testing::TestWithParam<MergeCase> {};

TEST_P(Merge, ChangesOnlyTheLabelsItReports) {
    const MergeCase& c = GetParam();
    xmltest::CScratchDir dir;
    dir.write("en.xml", c.m_base);
    dir.write("fr.xml", c.m_translation);
    // The same arguments serve both runs, options included, so the second run repeats precisely
    // the first command on the file it has written.
    std::vector<std::string> args = {"merge", "en.xml", "fr.xml"};
    args.insert(args.end(), c.m_options.begin(), c.m_options.end());
    const CRun merge = runTool(args);
    ASSERT_EQ(merge.m_nCode, 0) << merge.m_err;
    EXPECT_EQ(merge.m_out, c.m_report);
    EXPECT_EQ(xmltest::readFile(dir.path() / "fr.xml"), c.m_expected);
    // Merged again, nothing changes.
    EXPECT_EQ(runTool(args).m_nCode, 0);
    // The second report is not compared, because it may rightly differ: a label added by the first
    // run is no longer new. The bytes must stay the same, so merging repeatedly cannot pile up
    // attributes or labels.
    EXPECT_EQ(xmltest::readFile(dir.path() / "fr.xml"), c.m_expected);
}

INSTANTIATE_TEST_SUITE_P(Labeltool, Merge, ::testing::ValuesIn(kMergeCases),
                         [](const auto& info) { return std::string(info.param.m_szName); });

TEST(MergeRefuses, LayoutItCannotEditInPlaceAndLeavesTheFile) {
    xmltest::CScratchDir dir;
    dir.write("en.xml", labels({"<Lang id=\"1\">A</Lang>", "<Lang id=\"2\">B</Lang>"}));
    // The parser reads an unquoted value; labeltool does not edit what it
    // cannot locate exactly.
    const std::string unquoted = labels({"<Lang id=1>a</Lang>"});
    dir.write("fr.xml", unquoted);
    const CRun merge = runTool({"merge", "en.xml", "fr.xml"});
    EXPECT_EQ(merge.m_nCode, 1);
    // Status 1 alone would also fit other failures, so the message is searched for the reason
    // given: the file cannot be edited in place.
    EXPECT_NE(merge.m_err.find("in place"), std::string::npos) << merge.m_err;
    EXPECT_EQ(xmltest::readFile(dir.path() / "fr.xml"), unquoted);

    // The root element is not closed. A file that is there but cannot be parsed ends with 1, while
    // one that does not exist ends with kExitUnreadable, so a script can tell the two apart.
    dir.write("broken.xml", "<SingleLang><Lang id=\"1\">a</Lang>");
    EXPECT_EQ(runTool({"merge", "en.xml", "broken.xml"}).m_nCode, 1);
    EXPECT_EQ(runTool({"merge", "en.xml", "none.xml"}).m_nCode, labeltool::kExitUnreadable);
}

TEST(MergeOutput, WritesElsewhereAndKeepsTheTranslation) {
    xmltest::CScratchDir dir;
    dir.write("en.xml", labels({"<Lang id=\"1\">A</Lang>", "<Lang id=\"2\">B</Lang>"}));
    const std::string translation = labels({"<Lang id=\"1\" x-source=\"A\" x-state=\"translated\">a</Lang>"});
    dir.write("fr.xml", translation);
    // With -o, fr.xml is read but the merged file goes elsewhere, and it is the whole translation:
    // label 1 as it was and label 2 added with the base's text.
    ASSERT_EQ(runTool({"merge", "en.xml", "fr.xml", "-o", "out.xml"}).m_nCode, 0);
    EXPECT_EQ(xmltest::readFile(dir.path() / "fr.xml"), translation);
    EXPECT_EQ(loaded(dir, "out.xml"), (std::map<int, std::u16string>{{1, u"a"}, {2, u"B"}}));
}

// ---- diff -------------------------------------------------------------------------

const std::string kDiffBase = labels({"<Lang id=\"1\">Open</Lang>", "<Lang id=\"2\">OK</Lang>",
                                      "<Lang id=\"3\">Close</Lang>", "<Lang id=\"4\">Print</Lang>",
                                      "<Lang id=\"5\">Cancel</Lang>", "<Lang id=\"6\">Save</Lang>",
                                      "<Lang id=\"8\">COM1</Lang>"});
// Set against kDiffBase, each label stands for one outcome: 1 is translated; 2 equals the base but
// is marked final; 3 was made from "Close it" and the base now says "Close"; 4 is still new; 5 is
// empty; 6 is absent; 7 is unknown to the base; 8 equals the base without a mark.
const std::string kDiffTranslation =
    labels({"<Lang id=\"1\" x-source=\"Open\" x-state=\"translated\">Ouvrir</Lang>",
            "<Lang id=\"2\" x-source=\"OK\" x-state=\"final\">OK</Lang>",
            "<Lang id=\"3\" x-source=\"Close it\" x-state=\"translated\">Fermer</Lang>",
            "<Lang id=\"4\" x-source=\"Print\" x-state=\"new\">Print</Lang>", "<Lang id=\"5\"></Lang>",
            "<Lang id=\"7\">Extra</Lang>", "<Lang id=\"8\">COM1</Lang>"});

TEST(Diff, ReportsEveryKindAndHonoursFinal) {
    xmltest::CScratchDir dir;
    dir.write("en.xml", kDiffBase);
    dir.write("fr.xml", kDiffTranslation);
    const CRun diff = runTool({"diff", "en.xml", "fr.xml"});
    // Status 1 comes from the missing label 6, as a missing label is among the kinds diff fails on
    // by default.
    EXPECT_EQ(diff.m_nCode, 1);
    // Rows are grouped by kind, not sorted by ID. Label 1 is in order and gets no row; label 2 has
    // the same text as the base, yet is counted as final and not as identical, so no row asks for
    // it either.
    EXPECT_EQ(diff.m_out,
              "missing\t6\tSave\n"
              "empty\t5\tCancel\n"
              "stale\t3\tClose\n"
              "new\t4\tPrint\n"
              "added\t7\tExtra\n"
              "identical\t8\tCOM1\n"
              "fr.xml: 1 missing, 1 added, 1 empty, 1 stale, 1 new, 1 final, 0 with other placeholders, 1 identical to en.xml (7 labels)\n");
}

struct FailOnCase {
    const char* m_szName;
    std::string m_base;
    std::string m_translation;
    std::vector<std::string> m_options;
    // 0 when none of the chosen kinds occurs, 1 when one does, and 2 when the list names an
    // unknown kind.
    int m_nCode;
};

// There is no x-source to compare with the base, so the label is stale by its needs-review state
// alone.
const std::string kOnlyStale = labels({"<Lang id=\"1\" x-state=\"needs-review\">Ouvrir</Lang>"});

const std::string kOneBase = labels({"<Lang id=\"1\">Open</Lang>"});
// The second label is absent from kOnlyStale. That makes a missing label, which a list naming only
// "empty" has to let pass.
const std::string kTwoBase = labels({"<Lang id=\"1\">Open</Lang>", "<Lang id=\"2\">Close</Lang>"});

// A list given with --fail-on takes the place of the default instead of adding to it: with "empty"
// alone, the missing label 2 no longer fails the run. One row passes the option and its value as
// two arguments, the others join them with an equals sign, so both forms are covered.
const FailOnCase kFailOnCases[] = {
    {"DefaultFailsOnMissing", kDiffBase, kDiffTranslation, {}, 1},
    {"DefaultPassesStale", kOneBase, kOnlyStale, {}, 0},
    {"StaleMarkedForReview", kOneBase, kOnlyStale, {"--fail-on=stale"}, 1},
    {"ListWithoutTheKind", kOneBase, kOnlyStale, {"--fail-on=missing,empty,new"}, 0},
    {"ListReplacesTheDefault", kTwoBase, kOnlyStale, {"--fail-on=empty"}, 0},
    {"EmptyInAList", kDiffBase, kDiffTranslation, {"--fail-on", "empty,identical"}, 1},
    {"UnknownKind", kOneBase, kOnlyStale, {"--fail-on=stal"}, 2},
};

void PrintTo(const FailOnCase& c, std::ostream* os) { *os << c.m_szName; }

class DiffFailOn : public ::testing::TestWithParam<FailOnCase> {};

TEST_P(DiffFailOn, SetsTheExitStatus) {
    xmltest::CScratchDir dir;
    dir.write("en.xml", GetParam().m_base);
    dir.write("fr.xml", GetParam().m_translation);
    std::vector<std::string> args = {"diff", "en.xml", "fr.xml"};
    args.insert(args.end(), GetParam().m_options.begin(), GetParam().m_options.end());
    const CRun diff = runTool(args);
    // Both output streams go into the failure message, since the status alone does not say which
    // kind was found.
    EXPECT_EQ(diff.m_nCode, GetParam().m_nCode) << diff.m_out << diff.m_err;
}

INSTANTIATE_TEST_SUITE_P(Labeltool, DiffFailOn, ::testing::ValuesIn(kFailOnCases),
                         [](const auto& info) { return std::string(info.param.m_szName); });

// ---- stats --------------------------------------------------------------------------

class Stats : public ::testing::Test {
protected:
    // The base counts behind the expected totals: the texts have 3, 1, 3, 1 and 2 words, together
    // 10, and 15, 1, 12, 1 and 3 characters, together 32. The comma in "it,now" separates two
    // words, and the emoji is a word of its own and one character, though it takes two UTF-16
    // units.
    void SetUp() override {
        m_dir.write("en.xml", labels({"<Lang id=\"1\">Open the drawer</Lang>", "<Lang id=\"2\">B</Lang>",
                                      "<Lang id=\"3\">Close it,now</Lang>", "<Lang id=\"4\">D</Lang>",
                                      "<Lang id=\"5\">E " + kSmile + "</Lang>"}));
        // Fully translated: four texts differ from the base, and label 4, the same as the base,
        // counts because it is marked final.
        m_dir.write("de.xml", labels({"<Lang id=\"1\">a</Lang>", "<Lang id=\"2\">b</Lang>", "<Lang id=\"3\">c</Lang>",
                                      "<Lang id=\"4\" x-state=\"final\">D</Lang>", "<Lang id=\"5\">e</Lang>"}));
        // One label for each column: 1 translated, 2 marked new, 3 stale because its recorded text
        // is not the base's, 4 empty, and 5 missing from the file.
        m_dir.write("fr.xml", labels({"<Lang id=\"1\">a</Lang>", "<Lang id=\"2\" x-state=\"new\">B</Lang>",
                                      "<Lang id=\"3\" x-source=\"old C\">c</Lang>", "<Lang id=\"4\"/>"}));
    }
    // Each test gets its own fixture object, so the directory is made before SetUp() writes into
    // it and files left by one test are not there for the next.
    xmltest::CScratchDir m_dir;
};

TEST_F(Stats, CountsEachLanguageInEveryFormat) {
    const CRun table = runTool({"stats", "en.xml", "de.xml", "fr.xml"});
    EXPECT_EQ(table.m_nCode, 0) << table.m_err;
    // Words and characters are those of the base text, sorted by the state of the label. For
    // fr.xml, label 1 gives 3 of 10 words, 30.0%, and 15 of 32 characters. That is 46.875%,
    // printed as 46.8%: the share is cut off, not rounded up, so it does not claim more than was
    // done.
    EXPECT_EQ(table.m_out,
              "file    count       translated  new  stale  empty  missing  percent\n"
              "de.xml  labels               5    0      0      0        0   100.0%\n"
              "de.xml  words               10    0      0      0        0   100.0%\n"
              "de.xml  characters          32    0      0      0        0   100.0%\n"
              "fr.xml  labels               1    1      1      1        1    20.0%\n"
              "fr.xml  words                3    1      3      1        2    30.0%\n"
              "fr.xml  characters          15    1     12      1        3    46.8%\n"
              "en.xml: 5 labels, 10 words, 32 characters\n");
    // CSV has one row a file, with the total in front of each group of counts. The percentage
    // appears once and refers to labels; the base has no row of its own.
    EXPECT_EQ(runTool({"stats", "en.xml", "de.xml", "fr.xml", "--format=csv"}).m_out,
              "file,labels,translated,new,stale,empty,missing,percent,"
              "words,translated_words,new_words,stale_words,empty_words,missing_words,"
              "characters,translated_characters,new_characters,stale_characters,empty_characters,missing_characters\n"
              "de.xml,5,5,0,0,0,0,100.0,10,10,0,0,0,0,32,32,0,0,0,0\n"
              "fr.xml,5,1,1,1,1,1,20.0,10,3,1,3,1,2,32,15,1,12,1,3\n");
    // In JSON the base's totals stand at the top, before the list of files, so an entry repeats
    // none of them.
    EXPECT_EQ(runTool({"stats", "en.xml", "fr.xml", "--format=json"}).m_out,
              "{\n  \"base\": \"en.xml\",\n  \"labels\": 5,\n  \"words\": 10,\n  \"characters\": 32,\n  \"files\": [\n"
              "    {\n      \"file\": \"fr.xml\",\n      \"readable\": true,\n      \"translated\": 1,\n      \"new\": 1,\n"
              "      \"stale\": 1,\n      \"empty\": 1,\n      \"missing\": 1,\n      \"percent\": 20.0,\n"
              "      \"words\": {\n        \"translated\": 3,\n        \"new\": 1,\n        \"stale\": 3,\n"
              "        \"empty\": 1,\n        \"missing\": 2\n      },\n"
              "      \"characters\": {\n        \"translated\": 15,\n        \"new\": 1,\n        \"stale\": 12,\n"
              "        \"empty\": 1,\n        \"missing\": 3\n      }\n    }\n  ]\n}\n");
}

// However large a count, the columns stay apart; a file that cannot be read
// gets no row of counts it does not have.
TEST(StatsTable, ColumnsStayApartAndUnreadableFilesGetNoRow) {
    xmltest::CScratchDir dir;
    const std::string text = repeat("w ", 49);   // 49 words, 98 characters
    std::vector<std::string> lines;
    // With the closing "w" a text has 50 words and 99 characters, just within the host's limit.
    // 10204 labels then make 510200 words and 1010196 characters, seven digits in a column that is
    // otherwise narrower.
    for (int i = 1; i <= 10204; ++i) lines.push_back("<Lang id=\"" + std::to_string(i) + "\">" + text + "w</Lang>");
    dir.write("en.xml", labels(lines));
    // The base is also given as a translation of itself. Its texts equal the base's and carry no
    // state, so they count as new, and the large numbers all fall into that one column, which has
    // to widen.
    const CRun stats = runTool({"stats", "en.xml", "en.xml", "missing.xml"});
    // The unreadable file decides the status, but the table for the readable one is still printed.
    // The reason for the failure goes to the error stream, so the output stays fit for further
    // processing.
    EXPECT_EQ(stats.m_nCode, labeltool::kExitUnreadable);
    EXPECT_EQ(stats.m_out,
              "file    count       translated      new  stale  empty  missing  percent\n"
              "en.xml  labels               0    10204      0      0        0     0.0%\n"
              "en.xml  words                0   510200      0      0        0     0.0%\n"
              "en.xml  characters           0  1010196      0      0        0     0.0%\n"
              "en.xml: 10204 labels, 510200 words, 1010196 characters\n");
    EXPECT_NE(stats.m_err.find("missing.xml: cannot be read"), std::string::npos) << stats.m_err;
    EXPECT_EQ(runTool({"stats", "en.xml", "missing.xml", "--format=csv"}).m_out.find("missing.xml"), std::string::npos);
}

TEST_F(Stats, MinPercentIsAGate) {
    EXPECT_EQ(runTool({"stats", "en.xml", "de.xml", "--min-percent=100"}).m_nCode, 0);
    // Exactly the minimum is enough: fr.xml has 1 of 5 labels translated, which is 20.0%.
    EXPECT_EQ(runTool({"stats", "en.xml", "fr.xml", "--min-percent=20"}).m_nCode, 0);
    // A fraction is accepted as a minimum. Of the two files only fr.xml falls below it, and the
    // message names that file alone.
    const CRun below = runTool({"stats", "en.xml", "de.xml", "fr.xml", "--min-percent=20.5"});
    EXPECT_EQ(below.m_nCode, 1);
    EXPECT_EQ(below.m_err, "labeltool: fr.xml: 20.0% translated, below the minimum of 20.5%\n");
    EXPECT_EQ(runTool({"stats", "en.xml", "none.xml"}).m_nCode, labeltool::kExitUnreadable);
    // Above the range, no number, below the range, and a number with something behind it. They end
    // with 2, the status of wrong usage, so a mistyped gate cannot be taken for a missed one,
    // which gives 1.
    for (const char* szBad : {"--min-percent=101", "--min-percent=abc", "--min-percent=-1", "--min-percent=5x"}) {
        const CRun bad = runTool({"stats", "en.xml", "de.xml", szBad});
        EXPECT_EQ(bad.m_nCode, 2) << szBad;
        EXPECT_NE(bad.m_err.find("' is not a percentage from 0 to 100"), std::string::npos) << bad.m_err;
    }
}

// ---- a translation edited by hand after init -------------------------------------

// init marks every label new; a translator who then edits the file's texts
// has translated them, and every command counts them so.
TEST(HandEdited, CountsAsTranslatedEverywhere) {
    xmltest::CScratchDir dir;
    dir.write("en.xml", labels({"<Lang id=\"1\">Open</Lang>", "<Lang id=\"2\">Close</Lang>"}));
    ASSERT_EQ(runTool({"init", "en.xml", "-o", "fr.xml"}).m_nCode, 0);
    std::string translation = xmltest::readFile(dir.path() / "fr.xml");
    // The search includes the angle brackets, so it hits the element's content and not
    // x-source="Open", which must stay. The 6 is the length of ">Open<". The state attribute still
    // says new afterwards, as it would after editing by hand.
    translation.replace(translation.find(">Open<"), 6, ">Ouvrir<");
    dir.write("fr.xml", translation);

    const std::string csv = runTool({"stats", "en.xml", "fr.xml", "--format=csv"}).m_out;
    EXPECT_NE(csv.find("\nfr.xml,2,1,1,0,0,0,50.0"), std::string::npos) << csv;
    // The ID stands between tabs in each row of diff, so this finds a row for label 1 of whatever
    // kind. A changed text is enough for it to need none.
    EXPECT_EQ(runTool({"diff", "en.xml", "fr.xml"}).m_out.find("\t1\t"), std::string::npos);
    ASSERT_EQ(runTool({"export", "en.xml", "fr.xml", "--format=po", "-o", "fr.po"}).m_nCode, 0);
    std::vector<labeltool::CPoMessage> messages;
    std::string error;
    ASSERT_TRUE(labeltool::readPoFile("fr.po", &messages, &error)) << error;
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[0].m_str, "Ouvrir");
    EXPECT_FALSE(messages[0].m_bFuzzy);
    // Label 2 was not touched and still holds the base's text. It is exported with an empty
    // msgstr, so translation programs show it as open work.
    EXPECT_EQ(messages[1].m_str, "");
    ASSERT_EQ(runTool({"export", "en.xml", "fr.xml", "--format=xliff", "-o", "fr.xlf"}).m_nCode, 0);
    EXPECT_NE(xmltest::readFile(dir.path() / "fr.xlf").find("approved=\"yes\">\n        <source>Open</source>\n"
                                                            "        <target state=\"translated\">Ouvrir</target>"),
              std::string::npos);
    // Taking the unchanged export back changes nothing.
    for (const char* szFile : {"fr.po", "fr.xlf"}) {
        const CRun imported = runTool({"import", "fr.xml", szFile});
        EXPECT_NE(imported.m_out.find("0 texts taken, 0 marked for review"), std::string::npos) << imported.m_out;
        // Label 1 keeps x-state="new" although the export called it translated. Import compares
        // what comes back with what the label already counts as, finds no difference, and so
        // leaves the attribute alone.
        EXPECT_EQ(xmltest::readFile(dir.path() / "fr.xml"), translation) << szFile;
    }
}

// ---- languages ----------------------------------------------------------------------

TEST(LanguageTag, IsCheckedAsBcp47) {
    // Some refusals are less obvious: "de-1901-1901" repeats a variant, "en-a-bbb-a-ccc" repeats
    // the extension letter a, and "en-x" announces a private part that does not follow.
    // "x-klingon" is private as a whole and needs no language before it.
    struct {
        const char* szTag;
        bool bWellFormed;
    } const cases[] = {
        {"fr", true},          {"fr-CA", true},      {"zh-Hant-TW", true},   {"es-419", true},
        {"sr-Latn-RS", true},  {"de-CH-1901", true}, {"en-US-x-pos", true},  {"x-klingon", true},
        {"ast", true},         {"zh-yue-HK", true},  {"en-a-bbb-x-ccc", true},
        {"", false},           {"f", false},         {"fr_CA", false},       {"fr-", false},
        {"-fr", false},        {"fr--CA", false},    {"toolonglanguage", false}, {"de-1901-1901", false},
        {"en-a-bbb-a-ccc", false}, {"en-x", false},  {"fr-CA.UTF-8", false}, {"1fr", false},
    };
    for (const auto& c : cases) EXPECT_EQ(labeltool::isLanguageTag(c.szTag), c.bWellFormed) << c.szTag;
    // The hint is derived from a POSIX locale name: the encoding behind the dot is dropped and the
    // underscore becomes a hyphen.
    EXPECT_EQ(labeltool::languageTagProblem("fr_CA.UTF-8"),
              "'fr_CA.UTF-8' is not a BCP 47 language tag (did you mean 'fr-CA'?)");
}

// init and merge record the languages once, on the root, where the library
// does not look; export writes them where translation tools look.
TEST(Languages, AreRecordedOnceAndExported) {
    xmltest::CScratchDir dir;
    dir.write("en.xml", labels({"<Lang id=\"1\">Open</Lang>"}));
    for (const char* szCommand : {"init", "export", "merge"}) {
        // The same arguments go to all three commands, so the status alone would not tell which of
        // them was refused; the hint shows that it was the language. fr.xml does not exist yet at
        // this point, and the run still ends as wrong usage, not as an unreadable file.
        const CRun bad = runTool({szCommand, "en.xml", "fr.xml", "-o", "x", "--format=po", "--language=fr_FR"});
        EXPECT_EQ(bad.m_nCode, labeltool::kExitUsage) << szCommand;
        EXPECT_NE(bad.m_err.find("did you mean 'fr-FR'?"), std::string::npos) << bad.m_err;
    }
    ASSERT_EQ(runTool({"init", "en.xml", "-o", "fr.xml", "--language=fr-FR", "--source-language=en"}).m_nCode, 0);
    // The expected file is built by exchanging the root tag. It starts after the declaration and
    // its line break, hence size() + 1, and "<SingleLang>" is 12 characters long. Nothing else in
    // the file may differ from an init without languages.
    EXPECT_EQ(xmltest::readFile(dir.path() / "fr.xml"),
              labels({"<Lang id=\"1\" x-source=\"Open\" x-state=\"new\">Open</Lang>"})
                  .replace(kDeclaration.size() + 1, 12, "<SingleLang x-language=\"fr-FR\" x-source-language=\"en\">"));
    EXPECT_EQ(loaded(dir, "fr.xml"), (std::map<int, std::u16string>{{1, u"Open"}}));
    // Merge replaces the recorded language, so the attribute stands once afterwards. The source
    // language was not given and has to remain.
    ASSERT_EQ(runTool({"merge", "en.xml", "fr.xml", "--language=fr-CA"}).m_nCode, 0);
    const std::string merged = xmltest::readFile(dir.path() / "fr.xml");
    EXPECT_NE(merged.find("<SingleLang x-language=\"fr-CA\" x-source-language=\"en\">"), std::string::npos) << merged;

    ASSERT_EQ(runTool({"export", "en.xml", "fr.xml", "--format=xliff", "-o", "fr.xlf"}).m_nCode, 0);
    EXPECT_NE(xmltest::readFile(dir.path() / "fr.xlf").find("source-language=\"en\" target-language=\"fr-CA\""),
              std::string::npos);
    // A language given to export goes before the recorded one: the header says fr-BE although the
    // file says fr-CA. The XLIFF export above, without the option, takes both languages from the
    // root.
    ASSERT_EQ(runTool({"export", "en.xml", "fr.xml", "--format=po", "-o", "fr.po", "--language=fr-BE"}).m_nCode, 0);
    const std::string po = xmltest::readFile(dir.path() / "fr.po");
    // The revision date changes with each run, so only its first digits are compared. One plural
    // form is declared because a label has a single text.
    for (const char* szField : {"\"Project-Id-Version: en.xml\\n\"", "\"Language: fr-BE\\n\"",
                                "\"Content-Type: text/plain; charset=UTF-8\\n\"",
                                "\"Content-Transfer-Encoding: 8bit\\n\"", "\"Plural-Forms: nplurals=1; plural=0;\\n\"",
                                "\"PO-Revision-Date: 20", "\"Last-Translator: \\n\"", "\"Language-Team: \\n\""}) {
        EXPECT_NE(po.find(szField), std::string::npos) << szField << "\n" << po;
    }
}

// ---- placeholders -------------------------------------------------------------------

TEST(Placeholders, DifferencesAreNamed) {
    // A placeholder is matched by the argument it stands for and by its kind. Unnumbered printf
    // conversions are numbered in order of appearance, so swapping "%d of %s" is reported twice,
    // while "%2$d ... %1$s" is fine. Width and precision are ignored, but the format of an item
    // such as {0:N2} counts. A text like "50% off" has no conversion, although printf itself could
    // read "% o" as one.
    struct {
        const char16_t* wzBase;
        const char16_t* wzTranslation;
        std::vector<std::string> problems;
    } const cases[] = {
        {u"%d items", u"%d articles", {}},
        {u"%s has %d", u"%2$d chez %1$s", {}},                       // reordered by number
        {u"Total %5.2f", u"Total %.2f", {}},                         // width and precision are the translator's
        {u"50%% off, %ld left", u"50 %% de remise, %ld", {}},
        {u"50% off", u"50 % de remise", {}},                         // no conversion: text
        {u"{0} of {1}", u"{1} sur {0}", {}},
        {u"{{literal}} {0:N2}", u"{{lit\u00E9ral}} {0:N2}", {}},
        {u"Hello {name}", u"Bonjour {name}", {}},
        {u"%d items", u"articles", {"%d is missing"}},
        {u"items", u"%s articles", {"%s is not in the base text"}},
        {u"%d of %s", u"%s de %d", {"%d moved from argument 1 to 2", "%s moved from argument 2 to 1"}},
        {u"{0} left", u"{1} restants", {"{0} renumbered to {1}"}},
        {u"%1$s", u"%2$s", {"%1$s renumbered to %2$s"}},
        {u"{0:N2}", u"{0}", {"{0:N2} is missing", "{0} is not in the base text"}},
        {u"Hello {name}", u"Bonjour {nom}", {"{name} is missing", "{nom} is not in the base text"}},
        {u"100%%", u"100", {"%% is missing"}},
        {u"%99999999999$d", u"%99999999999$d", {}},                 // no argument number: text
        {u"%", u"{", {}},
        {u"{0", u"%1$", {}},
    };
    for (const auto& c : cases) {
        // The order of the problems is compared too. The texts are converted for the message
        // because googletest would print UTF-16 strings as numbers.
        EXPECT_EQ(labeltool::placeholderProblems(c.wzBase, c.wzTranslation), c.problems)
            << labeltool::utf8Text(c.wzBase) << " / " << labeltool::utf8Text(c.wzTranslation);
    }
}

TEST(Placeholders, CheckAndDiffReportATranslationThatLosesThem) {
    xmltest::CScratchDir dir;
    dir.write("en.xml", labels({"<Lang id=\"1\">%d items</Lang>", "<Lang id=\"2\">{0} of {1}</Lang>",
                                "<Lang id=\"3\">Plain</Lang>"}));
    // Label 1 loses its placeholder, label 2 swaps {0} for {2} while keeping {1}, and label 3 has
    // none, so it must not be reported. The base texts are repeated in x-source, since check is
    // given this file alone and compares with that record.
    dir.write("fr.xml", labels({"<Lang id=\"1\" x-source=\"%d items\" x-state=\"translated\">articles</Lang>",
                                "<Lang id=\"2\" x-source=\"{0} of {1}\" x-state=\"translated\">{1} sur {2}</Lang>",
                                "<Lang id=\"3\" x-source=\"Plain\" x-state=\"translated\">Simple</Lang>"}));
    const CRun check = runTool({"check", "fr.xml", "--werror"});
    EXPECT_EQ(check.m_nCode, 1);
    EXPECT_NE(check.m_out.find("fr.xml:3:"), std::string::npos) << check.m_out;
    EXPECT_NE(check.m_out.find("warning: the placeholders of label ID 1 differ from its base text's (x-source): "
                               "%d is missing"),
              std::string::npos)
        << check.m_out;
    EXPECT_NE(check.m_out.find("(x-source): {0} renumbered to {2}"), std::string::npos) << check.m_out;
    // The same findings without --werror leave the status at 0, which shows that they are warnings
    // and that the option alone made the first run fail.
    EXPECT_EQ(runTool({"check", "fr.xml"}).m_nCode, 0) << "a warning: the host shows the text as written";

    const CRun diff = runTool({"diff", "en.xml", "fr.xml", "--fail-on=placeholders"});
    EXPECT_EQ(diff.m_nCode, 1);
    // Rows of this kind have a fourth column that says what differs. Here the comparison is with
    // en.xml, not with the recorded x-source.
    EXPECT_EQ(diff.m_out, "placeholders\t1\tarticles\t%d is missing\n"
                          "placeholders\t2\t{1} sur {2}\t{0} renumbered to {2}\n"
                          "fr.xml: 0 missing, 0 added, 0 empty, 0 stale, 0 new, 0 final, 2 with other placeholders, "
                          "0 identical to en.xml (3 labels)\n");
    // Differing placeholders are reported but are not among the kinds that fail diff by default.
    EXPECT_EQ(runTool({"diff", "en.xml", "fr.xml"}).m_nCode, 0);

    ASSERT_EQ(runTool({"export", "en.xml", "fr.xml", "--format=po", "-o", "fr.po"}).m_nCode, 0);
    const std::string po = xmltest::readFile(dir.path() / "fr.po");
    // The flag makes gettext's programs compare the C conversions of both texts. Label 1 has %d
    // and gets it; label 2 has {0}, which is no C conversion, and must not.
    EXPECT_NE(po.find("#, c-format\nmsgctxt \"1\""), std::string::npos) << po;
    EXPECT_EQ(po.find("#, c-format\nmsgctxt \"2\""), std::string::npos) << po;
}

// ---- export and import ----------------------------------------------------------------

const std::string kExchangeBase =
    labels({"  <Lang id=\"1\">Open &amp; close</Lang>", "  <!-- between -->", "  <Lang id=\"2\">&lt;Back</Lang>",
            "  <Lang id=\"3\">Smile " + kSmile + "</Lang>", "  <Lang id=\"4\">" + repeat("a", 99) + "</Lang>",
            "  <Lang IO_Type=\"5\">New one</Lang>", "  <Lang id=\"6\">Changed now</Lang>", "  <Lang id=\"7\">OK</Lang>"},
           "\r\n");
// Labels 1 to 4 are translated, 5 is new, 6 needs review and 7 is final. The tests pick messages
// by position, so messages[4] is label 5; inserting a label here shifts them all. Label 4 is
// exactly as long as the host allows, and the CR LF line ends must survive each import.
const std::string kExchangeTranslation = labels(
    {"  <Lang id=\"1\" x-source=\"Open &amp; close\" x-state=\"translated\">Ouvrir &amp; fermer</Lang>",
     "  <!-- between -->", "  <Lang id=\"2\" x-source=\"&lt;Back\" x-state=\"translated\">&lt;Retour</Lang>",
     "  <Lang id=\"3\" x-source=\"Smile " + kSmile + "\" x-state=\"translated\">Sourire " + kSmile + "</Lang>",
     "  <Lang id=\"4\" x-source=\"" + repeat("a", 99) + "\" x-state=\"translated\">" + repeat("b", 99) + "</Lang>",
     "  <Lang IO_Type=\"5\" x-source=\"New one\" x-state=\"new\">New one</Lang>",
     "  <Lang id=\"6\" x-source=\"Changed now\" x-state=\"needs-review\" x-previous=\"Changed\">Chang\xC3\xA9</Lang>",
     "  <Lang id=\"7\" x-source=\"OK\" x-state=\"final\">OK</Lang>"},
    "\r\n");

class Exchange : public ::testing::Test {
protected:
    void SetUp() override {
        m_dir.write("en.xml", kExchangeBase);
        m_dir.write("fr.xml", kExchangeTranslation);
    }
    // The texts as labeltool decodes them, one "ID, tab, text" line each. This compares what a
    // reader sees, beside the tests that compare raw bytes.
    std::string list() const { return runTool({"list", "fr.xml"}).m_out; }
    xmltest::CScratchDir m_dir;
};

TEST_F(Exchange, PoCarriesContextCommentsReferenceAndFuzzy) {
    const CRun exported = runTool({"export", "en.xml", "fr.xml", "--format=po", "-o", "fr.po"});
    ASSERT_EQ(exported.m_nCode, 0) << exported.m_err;
    // The final label counts as translated: 1 to 4 and 7 make five, and with one to review and one
    // untranslated that gives seven.
    EXPECT_EQ(exported.m_out, "fr.po: 7 labels of fr.xml, 5 translated, 1 needing review, 1 untranslated\n");
    // Read back with the reader import uses.
    std::vector<labeltool::CPoMessage> messages;
    std::string error;
    ASSERT_TRUE(labeltool::readPoText(xmltest::readFile(m_dir.path() / "fr.po"), &messages, &error)) << error;
    // One message a label: the header, itself an entry with an empty msgid in the file, is not
    // among them.
    ASSERT_EQ(messages.size(), 7u);
    const labeltool::CPoMessage& first = messages[0];
    EXPECT_EQ(first.m_context, "1");
    EXPECT_EQ(first.m_id, "Open & close");
    EXPECT_EQ(first.m_str, "Ouvrir & fermer");
    EXPECT_EQ(first.m_comments, (std::vector<std::string>{"label attribute id", "at most 99 UTF-16 units reach the host"}));
    EXPECT_EQ(first.m_file, "fr.xml");
    EXPECT_EQ(first.m_nLine, 3u);
    EXPECT_EQ(messages[2].m_str, "Sourire " + kSmile);
    EXPECT_EQ(messages[3].m_str, repeat("b", 99));
    EXPECT_EQ(messages[4].m_comments[0], "label attribute IO_Type");
    // The file holds the base's text for this label, but its state is new, so the translator gets
    // an empty field and not the English text as if it were a translation.
    EXPECT_EQ(messages[4].m_str, "");
    EXPECT_TRUE(messages[5].m_bFuzzy);
    EXPECT_EQ(messages[5].m_previousId, "Changed");
    // The two source texts are kept apart: msgid has the present one, and the previous msgid has
    // the one the translation was made from, taken from x-previous.
    EXPECT_EQ(messages[5].m_id, "Changed now");
    EXPECT_FALSE(messages[6].m_bFuzzy);
    EXPECT_EQ(messages[6].m_str, "OK");
}

TEST_F(Exchange, UnchangedRoundTripIsByteIdentical) {
    for (const char* szFormat : {"po", "xliff"}) {
        const std::string name = std::string("fr.") + szFormat;
        ASSERT_EQ(runTool({"export", "en.xml", "fr.xml", std::string("--format=") + szFormat, "-o", name}).m_nCode, 0);
        const CRun imported = runTool({"import", "fr.xml", name});
        EXPECT_EQ(imported.m_nCode, 0) << imported.m_out << imported.m_err;
        EXPECT_NE(imported.m_out.find("0 texts taken, 0 marked for review, 0 refused"), std::string::npos)
            << imported.m_out;
        // The second format works on the file the first has left, so an unwanted change by the PO
        // import is caught before XLIFF is tried.
        EXPECT_EQ(xmltest::readFile(m_dir.path() / "fr.xml"), kExchangeTranslation) << szFormat;
    }
}

TEST_F(Exchange, TranslatedPoComesBackExactly) {
    ASSERT_EQ(runTool({"export", "en.xml", "fr.xml", "--format=po", "-o", "fr.po"}).m_nCode, 0);
    std::vector<labeltool::CPoMessage> messages;
    std::string error;
    ASSERT_TRUE(labeltool::readPoFile("fr.po", &messages, &error)) << error;
    // Three kinds of edit: a new text for an untranslated label, the fuzzy mark taken off without
    // touching the text, and a text with spaces at both ends. The summary counts them as three
    // texts taken, so clearing the mark counts as well.
    messages[4].m_str = "Nouveau & <un> " + kSmile;   // new: translated
    messages[5].m_bFuzzy = false;                     // reviewed
    messages[1].m_str = "  <Retour  ";                // white space kept as written
    ASSERT_TRUE(labeltool::writePoFile("fr.po", messages, &error)) << error;

    const CRun imported = runTool({"import", "fr.xml", "fr.po"});
    EXPECT_EQ(imported.m_nCode, 0) << imported.m_err;
    EXPECT_NE(imported.m_out.find("fr.xml: 3 texts taken, 0 marked for review, 0 refused, 0 unknown IDs from PO fr.po; "
                                  "check: 0 errors, 0 warnings"),
              std::string::npos)
        << imported.m_out;
    EXPECT_EQ(list(), "1\tOuvrir & fermer\n2\t  <Retour  \n3\tSourire " + kSmile + "\n4\t" + repeat("b", 99) +
                          "\n5\tNouveau & <un> " + kSmile + "\n6\tChang\xC3\xA9\n7\tOK\n");
    const std::string after = xmltest::readFile(m_dir.path() / "fr.xml");
    EXPECT_NE(after.find("<Lang IO_Type=\"5\" x-source=\"New one\" x-state=\"translated\">Nouveau &amp; &lt;un&gt; " +
                         kSmile + "</Lang>\r\n"),
              std::string::npos)
        << after;
    // The approval changes the state from needs-review to translated and leaves x-previous in
    // place. x-source already has the present base text, so diff no longer calls the label stale.
    EXPECT_NE(after.find("<Lang id=\"6\" x-source=\"Changed now\" x-state=\"translated\" x-previous=\"Changed\">"),
              std::string::npos)
        << after;
    EXPECT_NE(after.find("  <!-- between -->\r\n"), std::string::npos);
    // Label 5 was the new one and label 6 the stale one; with both settled, none of the four kinds
    // is left.
    EXPECT_EQ(runTool({"diff", "en.xml", "fr.xml", "--fail-on=missing,empty,stale,new"}).m_nCode, 0);
}

TEST_F(Exchange, AddsLabelsTheTranslationLacks) {
    std::string translation = kExchangeTranslation;
    // The line is removed together with its CR LF, so no blank line stays behind that would upset
    // the comparison at the end.
    const std::string line = "  <Lang IO_Type=\"5\" x-source=\"New one\" x-state=\"new\">New one</Lang>\r\n";
    const std::size_t nLine = translation.find(line);
    ASSERT_NE(nLine, std::string::npos);
    translation.erase(nLine, line.size());
    m_dir.write("fr.xml", translation);
    ASSERT_EQ(runTool({"export", "en.xml", "fr.xml", "--format=po", "-o", "fr.po"}).m_nCode, 0);
    std::vector<labeltool::CPoMessage> messages;
    std::string error;
    ASSERT_TRUE(labeltool::readPoFile("fr.po", &messages, &error)) << error;
    EXPECT_EQ(messages[4].m_file, "en.xml");   // where the base has it
    messages[4].m_str = "Nouveau & <un>";
    ASSERT_TRUE(labeltool::writePoFile("fr.po", messages, &error)) << error;
    const CRun imported = runTool({"import", "fr.xml", "fr.po"});
    EXPECT_EQ(imported.m_nCode, 0) << imported.m_err;
    EXPECT_NE(imported.m_out.find("1 text taken, 0 marked for review (1 of them added as new labels)"),
              std::string::npos)
        << imported.m_out;
    std::string expected = kExchangeTranslation;
    // Its base text is recorded by merge, from the base.
    expected.replace(nLine, line.size(),
                     "  <Lang IO_Type=\"5\" x-state=\"translated\">Nouveau &amp; &lt;un&gt;</Lang>\r\n");
    EXPECT_EQ(xmltest::readFile(m_dir.path() / "fr.xml"), expected);
}

TEST_F(Exchange, RefusesTextsTheHostWouldCut) {
    ASSERT_EQ(runTool({"export", "en.xml", "fr.xml", "--format=po", "-o", "fr.po"}).m_nCode, 0);
    std::vector<labeltool::CPoMessage> messages;
    std::string error;
    ASSERT_TRUE(labeltool::readPoFile("fr.po", &messages, &error)) << error;
    // The limit counts UTF-16 units, not characters or bytes. 98 letters plus a pair are 100 units
    // in 99 characters and are refused. 49 pairs plus a letter are 99 units and fit, though they
    // take 197 bytes in UTF-8.
    messages[3].m_str = repeat("c", 98) + kSmile;   // 100 units
    messages[0].m_str = repeat(kSmile, 49) + "d";   // 99 units
    ASSERT_TRUE(labeltool::writePoFile("fr.po", messages, &error)) << error;
    const CRun imported = runTool({"import", "fr.xml", "fr.po"});
    EXPECT_EQ(imported.m_nCode, 1);
    EXPECT_NE(imported.m_err.find("label ID 4: the text has 100 UTF-16 units and the host shows at most 99"),
              std::string::npos)
        << imported.m_err;
    EXPECT_NE(imported.m_err.find("fr.xml: not written: 1 unit of fr.po refused"), std::string::npos) << imported.m_err;
    // All or nothing: the 99-unit text that fits is not taken either.
    EXPECT_EQ(xmltest::readFile(m_dir.path() / "fr.xml"), kExchangeTranslation);
    // With the one text that was too long shortened, the same file is accepted, and the text of
    // label 1 that was held back before is now taken.
    messages[3].m_str = repeat("c", 98);
    ASSERT_TRUE(labeltool::writePoFile("fr.po", messages, &error)) << error;
    EXPECT_EQ(runTool({"import", "fr.xml", "fr.po"}).m_nCode, 0);
    EXPECT_EQ(runTool({"get", "fr.xml", "1"}).m_out, repeat(kSmile, 49) + "d\n");
}

TEST_F(Exchange, MsgfilterTranslationComesBack) {
    // A macro set by the build. Empty means the test does not apply here and is skipped; a value
    // with NOTFOUND, as CMake leaves after a search without success, means it should have run and
    // fails.
    const std::string msgfilter = LABELTOOL_MSGFILTER;
    if (msgfilter.empty()) GTEST_SKIP() << "gettext's msgfilter runs on the build machine only";
    ASSERT_EQ(msgfilter.find("NOTFOUND"), std::string::npos) << "gettext's msgfilter was not found (install gettext)";
    ASSERT_EQ(runTool({"export", "en.xml", "fr.xml", "--format=po", "-o", "fr.po"}).m_nCode, 0);
    // The filter reads the whole msgstr before it answers, so that msgfilter
    // never writes into a closed pipe.
    ASSERT_EQ(std::system((msgfilter + " --keep-header -i fr.po -o out.po sh -c "
                                       "'cat > /dev/null; printf \"%s\" \"[$MSGFILTER_MSGID] & <x>\"'")
                              .c_str()),
              0);
    const CRun imported = runTool({"import", "fr.xml", "out.po"});
    // The filter answers with the source text in brackets and a tail: for label 4 that is 99 + 2 +
    // 6 = 107 units. That refuses the whole import, so the texts that would fit are not written
    // either.
    EXPECT_EQ(imported.m_nCode, 1) << "the 99-unit text grows beyond the host's limit";
    EXPECT_EQ(xmltest::readFile(m_dir.path() / "fr.xml"), kExchangeTranslation);
    ASSERT_EQ(std::system("msgfilter --keep-header -i fr.po -o out.po sh -c "
                          "'cat > /dev/null; printf \"%s\" \"[$MSGFILTER_MSGCTXT] & <x>\"'"),
              0);
    // Now the answer is built from the context, which is the label ID, so the texts are short and
    // all are taken. That each one comes back under its own ID shows that msgctxt has survived the
    // other program's rewriting.
    EXPECT_EQ(runTool({"import", "fr.xml", "out.po"}).m_nCode, 0);
    EXPECT_EQ(list(), "1\t[1] & <x>\n2\t[2] & <x>\n3\t[3] & <x>\n4\t[4] & <x>\n5\t[5] & <x>\n6\t[6] & <x>\n"
                      "7\t[7] & <x>\n");
}

TEST_F(Exchange, TranslatedXliffComesBackExactly) {
    ASSERT_EQ(runTool({"export", "en.xml", "fr.xml", "--format=xliff", "-o", "fr.xlf"}).m_nCode, 0);
    std::string xliff = xmltest::readFile(m_dir.path() / "fr.xlf");
    // The exported unit, character for character. It serves as the place to edit, so a change in
    // how the export lays out a unit makes the search below fail before anything is imported.
    const std::string unit =
        "      <trans-unit id=\"5\" resname=\"IO_Type\" maxwidth=\"99\" size-unit=\"char\" xml:space=\"preserve\">\n"
        "        <source>New one</source>\n"
        "        <target state=\"needs-translation\"></target>\n";
    const std::size_t nUnit = xliff.find(unit);
    ASSERT_NE(nUnit, std::string::npos) << xliff;
    // The new target mixes references, two spaces and a CDATA section. Import has to join the
    // pieces into one text and keep both spaces, as the unit asks for with xml:space.
    xliff.replace(nUnit, unit.size(),
                  "      <trans-unit id=\"5\" resname=\"IO_Type\" maxwidth=\"99\" size-unit=\"char\" xml:space=\"preserve\">\n"
                  "        <source>New one</source>\n"
                  "        <target state=\"translated\">Nouveau &amp; &lt;un&gt;  "
                  "<![CDATA[" + kSmile + "]]></target>\n");
    EXPECT_NE(xliff.find("<target state=\"needs-review-translation\">Chang\xC3\xA9</target>"), std::string::npos);
    EXPECT_NE(xliff.find("<target state=\"final\">OK</target>"), std::string::npos);
    m_dir.write("fr.xlf", xliff);
    const CRun imported = runTool({"import", "fr.xml", "fr.xlf", "-o", "out.xml"});
    EXPECT_EQ(imported.m_nCode, 0) << imported.m_err;
    EXPECT_EQ(runTool({"get", "out.xml", "5"}).m_out, "Nouveau & <un>  " + kSmile + "\n");
    // With -o the result goes to out.xml and the translation itself stays as it was.
    EXPECT_EQ(xmltest::readFile(m_dir.path() / "fr.xml"), kExchangeTranslation);
}

// Each state as XLIFF 1.2 tools read it: approved only when done, the base
// text a label needing review was made from as an alternative, white space
// kept.
TEST_F(Exchange, XliffUnitsSayTheirStateAsTranslationToolsReadIt) {
    ASSERT_EQ(runTool({"export", "en.xml", "fr.xml", "--format=xliff", "-o", "fr.xlf"}).m_nCode, 0);
    const std::string xliff = xmltest::readFile(m_dir.path() / "fr.xlf");
    struct {
        int nID;
        bool bApproved;
        const char* szState;
        const char* szAlternative;
    } const cases[] = {
        {1, true, "translated", nullptr},
        {5, false, "needs-translation", nullptr},
        {6, false, "needs-review-translation", "<alt-trans><source>Changed</source><target>Chang\xC3\xA9</target></alt-trans>"},
        {7, true, "final", nullptr},
    };
    for (const auto& c : cases) {
        const std::size_t nBegin = xliff.find("<trans-unit id=\"" + std::to_string(c.nID) + "\"");
        ASSERT_NE(nBegin, std::string::npos) << c.nID;
        // The unit from its start tag up to, but without, its end tag, so that what is found below
        // belongs to this label and not to a later one.
        const std::string unit = xliff.substr(nBegin, xliff.find("</trans-unit>", nBegin) - nBegin);
        // The attributes are looked for in the start tag only. The unit's children have attributes
        // of their own, which must not count as the unit's.
        const std::string start = unit.substr(0, unit.find('>'));
        EXPECT_NE(start.find("xml:space=\"preserve\""), std::string::npos) << unit;
        // Compares presence with expectation in both directions: an approval on a label that is
        // new or needs review fails as much as one that is absent from a finished label.
        EXPECT_EQ(start.find("approved=\"yes\"") != std::string::npos, c.bApproved) << unit;
        EXPECT_NE(unit.find(std::string("<target state=\"") + c.szState + "\">"), std::string::npos) << unit;
        EXPECT_EQ(unit.find("<alt-trans>") != std::string::npos, c.szAlternative != nullptr) << unit;
        if (c.szAlternative) EXPECT_NE(unit.find(c.szAlternative), std::string::npos) << unit;
        EXPECT_NE(unit.find("at most 99 UTF-16 units reach the host</note>"), std::string::npos) << unit;
    }
}

// A PO file converted to XLIFF keeps each label ID as the unit's location and
// numbers the units itself; its header is no label.
TEST_F(Exchange, XliffFromPoIsKeyedByItsLocation) {
    // The unit numbers are set to mislead. Unit 1 is the header and unit 2 carries label 5 in its
    // location, while the translation has labels 1 and 2 of its own.
    const std::string xliff =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<xliff version=\"1.1\"><file><body>\n"
        "<trans-unit id=\"1\" restype=\"x-gettext-domain-header\"><source>MIME-Version: 1.0</source>"
        "<target>MIME-Version: 1.0</target></trans-unit>\n"
        "<trans-unit id=\"2\" approved=\"yes\"><source>New one</source><target state=\"translated\">Nouveau</target>"
        "<context-group name=\"po-reference\" purpose=\"location\"><context context-type=\"sourcefile\">5</context>"
        "</context-group></trans-unit>\n</body></file></xliff>\n";
    m_dir.write("po.xlf", xliff);
    const CRun imported = runTool({"import", "fr.xml", "po.xlf", "-o", "out.xml"});
    EXPECT_EQ(imported.m_nCode, 0) << imported.m_err;
    EXPECT_NE(imported.m_out.find("1 text taken"), std::string::npos) << imported.m_out;
    EXPECT_EQ(runTool({"get", "out.xml", "5"}).m_out, "Nouveau\n");
    // Labels 1 and 2 must keep their texts. Taking the unit's own id for the label would have put
    // the header into label 1 and "Nouveau" into label 2.
    EXPECT_EQ(runTool({"get", "out.xml", "1"}).m_out, "Ouvrir & fermer\n");
    EXPECT_EQ(runTool({"get", "out.xml", "2"}).m_out, "<Retour\n");
}

// --only: an agency gets only what is to be done, and importing its work
// back touches only those labels.
TEST_F(Exchange, OnlyExportsTheKindsAskedFor) {
    // The kinds do not overlap: label 5 is new and does not count as untranslated, so that kind
    // alone yields an empty but valid file. In a list the order of the kinds does not matter;
    // labels come in the file's order.
    struct {
        const char* szOnly;
        std::vector<std::string> ids;
    } const cases[] = {
        {"new", {"5"}},
        {"stale", {"6"}},
        {"untranslated", {}},
        {"untranslated,stale,new", {"5", "6"}},
        {"translated,final", {"1", "2", "3", "4", "7"}},
    };
    for (const auto& c : cases) {
        // The cases write the same file one after the other, hence --force.
        ASSERT_EQ(runTool({"export", "en.xml", "fr.xml", "--format=po", "-o", "fr.po", "--force",
                           std::string("--only=") + c.szOnly})
                      .m_nCode,
                  0)
            << c.szOnly;
        std::vector<labeltool::CPoMessage> messages;
        std::string error;
        ASSERT_TRUE(labeltool::readPoFile("fr.po", &messages, &error)) << error;
        std::vector<std::string> ids;
        for (const labeltool::CPoMessage& m : messages) ids.push_back(m.m_context);
        EXPECT_EQ(ids, c.ids) << c.szOnly;
    }
    // One unknown kind spoils the whole list, although "stale" before it is valid. Exporting just
    // the known part would hand out too little without a word.
    EXPECT_EQ(runTool({"export", "en.xml", "fr.xml", "--format=po", "-o", "fr.po", "--only=stale,old"}).m_nCode, 2);

    ASSERT_EQ(runTool({"export", "en.xml", "fr.xml", "--format=xliff", "-o", "fr.xlf", "--only=new,stale"}).m_nCode, 0);
    std::string xliff = xmltest::readFile(m_dir.path() / "fr.xlf");
    const std::string empty = "<target state=\"needs-translation\"></target>";
    // Of the two units exported, label 5 alone has an empty target waiting for translation; label
    // 6 has a text that needs review. The first match is therefore the right one.
    xliff.replace(xliff.find(empty), empty.size(), "<target state=\"translated\">Nouveau</target>");
    m_dir.write("fr.xlf", xliff);
    const CRun imported = runTool({"import", "fr.xml", "fr.xlf"});
    // Label 6 came back as it went out and is not counted. The five labels that were never
    // exported are not reported as lacking and keep their texts.
    EXPECT_NE(imported.m_out.find("1 text taken, 0 marked for review"), std::string::npos) << imported.m_out;
    EXPECT_EQ(list(), "1\tOuvrir & fermer\n2\t<Retour\n3\tSourire " + kSmile + "\n4\t" + repeat("b", 99) +
                          "\n5\tNouveau\n6\tChang\xC3\xA9\n7\tOK\n");
}

TEST_F(Exchange, ReportsIdsTheTranslationLacks) {
    std::string error;
    // The fields in order: context, msgid, msgstr, previous msgid, comments, source file, line and
    // the fuzzy flag.
    ASSERT_TRUE(labeltool::writePoFile("x.po", {{"42", "Hello", "Bonjour", "", {}, "", 0, false}}, &error)) << error;
    const CRun imported = runTool({"import", "fr.xml", "x.po"});
    // An unknown ID is told on the error stream but is no failure: the status stays 0 and the file
    // is not touched.
    EXPECT_EQ(imported.m_nCode, 0);
    EXPECT_NE(imported.m_err.find("label ID 42 is not in fr.xml"), std::string::npos) << imported.m_err;
    EXPECT_EQ(xmltest::readFile(m_dir.path() / "fr.xml"), kExchangeTranslation);
    // PO tells messages apart by context and msgid together, so these two make a valid file
    // although both name label 5. The repetition is found on import, and the first text, "Un", is
    // the one kept.
    ASSERT_TRUE(labeltool::writePoFile("twice.po", {{"5", "New one", "Un", "", {}, "", 0, false},
                                                    {"5", "Old one", "Deux", "", {}, "", 0, false}},
                                       &error))
        << error;
    const CRun twice = runTool({"import", "fr.xml", "twice.po"});
    EXPECT_NE(twice.m_err.find("label ID 5 comes more than once"), std::string::npos) << twice.m_err;
    EXPECT_EQ(runTool({"get", "fr.xml", "5"}).m_out, "Un\n");
    // Files that are not valid PO: text behind the closing quote, and a message repeated with the
    // same context and the same msgid. The latter is an error of the file, unlike the pair above.
    for (const char* szBad : {"msgid \"a\"\nmsgstr \"b\" junk\n",
                              "msgctxt \"1\"\nmsgid \"a\"\nmsgstr \"b\"\n\nmsgctxt \"1\"\nmsgid \"a\"\nmsgstr \"c\"\n"}) {
        m_dir.write("bad.po", szBad);
        EXPECT_EQ(runTool({"import", "fr.xml", "bad.po"}).m_nCode, 1) << szBad;
    }
}

TEST_F(Exchange, ReadsTheExchangeFileFromStandardInput) {
    std::string error;
    ASSERT_TRUE(labeltool::writePoFile("new.po", {{"5", "New one", "Nouveau", "", {}, "", 0, false}}, &error)) << error;
    // Written by hand with little more than a unit needs: no approval, no size limit and no
    // xml:space. The import has to make do with the ID, the source and the target.
    const std::string xliff =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<xliff version=\"1.2\"><file><body>\n"
        "<trans-unit id=\"5\"><source>New one</source><target state=\"translated\">Nouveau</target></trans-unit>\n"
        "</body></file></xliff>\n";
    for (const auto& [szFormat, bytes] : {std::pair<const char*, std::string>{"PO", xmltest::readFile(m_dir.path() / "new.po")},
                                          std::pair<const char*, std::string>{"XLIFF", xliff}}) {
        // One output a format: import replaces no -o output without --force.
        const std::string output = std::string("out-") + szFormat + ".xml";
        // A dash names standard input, which is given the bytes as the last argument. There is no
        // file extension to go by and no format is named, so it must be recognised from the
        // content; the summary then says which one was found.
        const CRun imported = runTool({"import", "fr.xml", "-", "-o", output}, false, bytes);
        EXPECT_EQ(imported.m_nCode, 0) << szFormat << ": " << imported.m_err;
        EXPECT_NE(imported.m_out.find("1 text taken, 0 marked for review, 0 refused, 0 unknown IDs from " +
                                      std::string(szFormat) + " -;"),
                  std::string::npos)
            << imported.m_out;
        EXPECT_EQ(runTool({"get", output, "5"}).m_out, "Nouveau\n") << szFormat;
    }
    EXPECT_EQ(xmltest::readFile(m_dir.path() / "fr.xml"), kExchangeTranslation);
}

// The exchange file is read beside the translation, a piece at a time: a
// file that opens and then cannot be read (a folder, on Linux) is told as
// unreadable, never as a file that reads short; and a translation that
// cannot be read ends the import at once, however large the exchange file
// whose reading it stops, with the translation's reason only.
TEST_F(Exchange, ExchangeFileReadBesideTheTranslationFailsWithTheSystemsReason) {
    std::filesystem::create_directory(m_dir.path() / "folder.po");
    const CRun folder = runTool({"import", "fr.xml", "folder.po"});
    EXPECT_EQ(folder.m_nCode, labeltool::kExitUnreadable) << folder.m_err;
    // rfind() with position 0 can match only at the very start, so this asks whether the message
    // begins that way. The system's reason behind it is left open, since it varies.
    EXPECT_EQ(folder.m_err.rfind("labeltool: folder.po: cannot be read: ", 0), 0u) << folder.m_err;
    // The first line break is also the last character, so the error output is exactly one line and
    // no second complaint follows the first.
    EXPECT_EQ(folder.m_err.find('\n'), folder.m_err.size() - 1) << folder.m_err;
    EXPECT_EQ(xmltest::readFile(m_dir.path() / "fr.xml"), kExchangeTranslation);

    std::string large;
    // Each message takes 33 bytes and the digits of its number, which makes about 23 MB in all:
    // enough that reading it is likely still under way when the missing translation is noticed.
    for (int i = 1; i <= 600000; ++i) large += "msgctxt \"" + std::to_string(i) + "\"\nmsgid \"a\"\nmsgstr \"b\"\n\n";
    m_dir.write("large.po", large);
    const CRun missing = runTool({"import", "missing.xml", "large.po"});
    EXPECT_EQ(missing.m_nCode, labeltool::kExitUnreadable);
    // The whole error output is compared, so a word about large.po, whose reading was broken off,
    // would fail the test.
    EXPECT_EQ(missing.m_err, "labeltool: missing.xml: cannot be read: " + std::string(std::strerror(ENOENT)) + "\n");
}

TEST_F(Exchange, MissingExchangeFileIsUnreadableWithTheReason) {
    const CRun imported = runTool({"import", "fr.xml", "missing.po"});
    EXPECT_EQ(imported.m_nCode, labeltool::kExitUnreadable);
    // strerror() supplies the wording, so the expected text follows the platform the test runs on.
    EXPECT_EQ(imported.m_err, "labeltool: missing.po: cannot be read: " + std::string(std::strerror(ENOENT)) + "\n");
    EXPECT_EQ(imported.m_out, "");
    EXPECT_EQ(xmltest::readFile(m_dir.path() / "fr.xml"), kExchangeTranslation);
}

// labeltool's PO text, as the file functions write and read it.
TEST(PoText, AgreesWithTheFileFunctions) {
    xmltest::CScratchDir dir;
    // Chosen for what PO has to escape or may wrap: line breaks, a tab, quotes and a backslash, an
    // emoji, and a msgid of 150 characters. One message has a negative ID, a previous msgid and
    // the fuzzy flag; the last has several comments and no source file.
    const std::vector<labeltool::CPoMessage> messages = {
        {"1", "Line\none", "Ligne\nune", "", {"label attribute id"}, "fr.xml", 3, false},
        {"-2", "Tab\t\"q\" \\", "Tab\t\"q\" \\ " + kSmile, "Old\nid", {}, "fr.xml", 4, true},
        {"3", repeat("long ", 30), "", "", {"a", "b"}, "", 0, false},
    };
    std::string error;
    // The two passes are crossed: text made in memory is read by the file function, and a file
    // written by the file function is read from memory. A peculiarity shared by a writer and its
    // own reader would not show otherwise.
    dir.write("own.po", labeltool::poText(messages));
    std::vector<labeltool::CPoMessage> read;
    ASSERT_TRUE(labeltool::readPoFile("own.po", &read, &error)) << error;
    ASSERT_TRUE(labeltool::writePoFile("file.po", messages, &error)) << error;
    std::vector<labeltool::CPoMessage> reread;
    ASSERT_TRUE(labeltool::readPoText(xmltest::readFile(dir.path() / "file.po"), &reread, &error)) << error;
    for (const std::vector<labeltool::CPoMessage>* pRead : {&read, &reread}) {
        // Stops the test when the numbers differ, because the loop below indexes the messages read
        // by the positions of those written.
        ASSERT_EQ(pRead->size(), messages.size());
        for (std::size_t i = 0; i < messages.size(); ++i) {
            const labeltool::CPoMessage& a = messages[i];
            const labeltool::CPoMessage& b = (*pRead)[i];
            EXPECT_EQ(a.m_context, b.m_context);
            EXPECT_EQ(a.m_id, b.m_id);
            EXPECT_EQ(a.m_str, b.m_str);
            EXPECT_EQ(a.m_previousId, b.m_previousId);
            EXPECT_EQ(a.m_comments, b.m_comments);
            EXPECT_EQ(a.m_file, b.m_file);
            EXPECT_EQ(a.m_nLine, b.m_nLine);
            EXPECT_EQ(a.m_bFuzzy, b.m_bFuzzy);
        }
    }
}

// ---- pseudo -----------------------------------------------------------------------------

struct PseudoCase {
    const char* m_szName;
    std::string m_text;
    // In percent of the original length: 130 asks for 1.3 times as much. The length is rounded up
    // and includes the two brackets. "Open drawer" has 11 units, 14.3 asked for, so 15: brackets,
    // 11 letters and two tildes. "Open" asks for 5.2, so 6, which the brackets alone fill.
    unsigned m_nRatio;
    std::string m_expected;
};

// Two bytes in UTF-8 but one UTF-16 unit, which is why the counts in the table are counts of
// units. It is used in building the table below and has to be defined before it.
const std::string kA = "\xC3\xA0";   // à
// The brackets leave 97 of the 99 units for text, and placeholders are kept before letters. 97
// letters and "%d" thus become 95 letters and "%d". After 96 letters an emoji would need units 97
// and 98, so it is dropped whole, the text ends there and a tilde fills the gap. An empty text
// stays empty, without brackets.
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
    {"Empty", "", 200, ""},
};

void PrintTo(const PseudoCase& c, std::ostream* os) { *os << c.m_szName; }

class Pseudo : public ::testing::TestWithParam<PseudoCase> {};

TEST_P(Pseudo, TextStaysWithinTheHostsLimit) {
    const std::u16string text = labeltool::pseudoText(labeltool::utf16Text(GetParam().m_text), GetParam().m_nRatio);
    EXPECT_EQ(xmltest::utf8(text), GetParam().m_expected);
    // The limit is asserted apart from the expected text, so a row added with an expectation that
    // is itself too long fails too.
    EXPECT_LE(text.size(), 99u);
}

INSTANTIATE_TEST_SUITE_P(Labeltool, Pseudo, ::testing::ValuesIn(kPseudoCases),
                         [](const auto& info) { return std::string(info.param.m_szName); });

TEST(PseudoFile, LoadsCleanlyWithEveryLabel) {
    xmltest::CScratchDir dir;
    dir.write("en.xml", kExchangeBase);
    const CRun pseudo = runTool({"pseudo", "en.xml", "-o", "qps.xml", "--ratio=1.5"});
    ASSERT_EQ(pseudo.m_nCode, 0) << pseudo.m_err;
    const std::map<int, std::u16string> base = loaded(dir, "en.xml");
    const std::map<int, std::u16string> texts = loaded(dir, "qps.xml");
    ASSERT_EQ(texts.size(), base.size());
    for (const auto& [nID, text] : texts) {
        // The command's --ratio=1.5 and the function's 150 mean the same. The expected text is
        // made from what the library reads from the base, so decoding, lengthening and writing are
        // all covered by this comparison.
        EXPECT_EQ(text, labeltool::pseudoText(base.at(nID), 150)) << nID;
        EXPECT_LE(text.size(), 99u);
    }
    const labeltool::CCheckResult check = labeltool::checkLabelFile("qps.xml");
    // front() would be undefined on an empty list, but googletest evaluates what is streamed
    // behind an expectation only when it fails, and then there is at least one finding.
    EXPECT_TRUE(check.m_findings.empty()) << check.m_findings.front().m_message;
    // The copy keeps what lies between the labels, comments and CR LF line ends included; the
    // texts alone are exchanged.
    EXPECT_NE(xmltest::readFile(dir.path() / "qps.xml").find("  <!-- between -->\r\n"), std::string::npos);
}

}  // namespace
