// labeltool's edits of a label file: the library ignores the workflow's
// attributes; texts are written as the loader reads them back; the editor
// edits only the labels it changes, on files of every odd shape, and the last
// edit of a label decides.
#include "check/label_check.hpp"
#include "label_file/editor.hpp"
#include "label_file/label_file.hpp"
#include "label_file/read_back.hpp"
#include "test_support.h"
#include "text/unicode.hpp"
#include "workflow.h"
#include "xml/escaping.hpp"
#include "xmultilang.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

namespace {

using xmltest::repeat;
using wftest::readLabelFile;
using wftest::kSmile;
using wftest::labels;
using wftest::loaded;
using wftest::findingsText;
using wftest::oddFiles;

// ---- the library ignores the workflow's attributes ---------------------------

TEST(WorkflowAttributes, AreIgnoredByTheLibrary) {
    // Integer values, so that a loader reading them as label attributes
    // would show it.
    xmltest::CScratchDir dir;
    dir.write("Initial.xml",
              xmltest::labelDocument("<Lang x-state=\"5\" x-source=\"7\" id=\"1\" x-previous=\"8\">One</Lang>\n"
                                     "<Lang x-source=\"2\" x-state=\"final\">Two</Lang>\n"
                                     "<Lang IO_Type=\"3\" x-source=\"Three\" x-state=\"needs-review\">Drei</Lang>"));
    const XMultiLangInitialXmlFn pfnEntry = xmltest::libraryEntry();
    const auto lookup = [&](int nID) {
        xmultilang_unit wzOut[XMULTILANG_TEXT_CAPACITY];
        const bool bFound = pfnEntry(wzOut, 0, nID);
        std::u16string text;
        for (const xmultilang_unit* p = wzOut; *p; ++p) text += static_cast<char16_t>(*p);
        return bFound ? xmltest::utf8(text) : std::string("(none)");
    };
    xmltest::CDebugCapture capture;
    EXPECT_EQ(lookup(1), "One");
    EXPECT_EQ(lookup(3), "Drei");
    for (int nID : {2, 5, 7, 8}) EXPECT_EQ(lookup(nID), "(none)") << nID;
}

// ---- texts written as the loader reads them back ------------------------------

TEST(LabelContent, ReadsBackExactly) {
    const std::vector<std::string> texts = {
        "plain", "A & B", "<tag>", "]]>", "  leading", "trailing  ", "inner  two", "tab\there", "line\nbreak",
        "cr\r\nlf", "\"quoted\" 'single'", "Smile " + kSmile, repeat("x", 99), repeat(kSmile, 49) + "z",
        "\xC3\xA9t\xC3\xA9", " ", "\t\n", "&amp; literal",
    };
    xmltest::CScratchDir dir;
    std::string body;
    for (std::size_t i = 0; i < texts.size(); ++i) {
        const std::u16string text = labeltool::utf16Text(texts[i]);
        body += "<Lang id=\"" + std::to_string(i) + "\" x-source=\"" + labeltool::attributeValue(text) + "\">" +
                labeltool::labelContent(text) + "</Lang>\n";
    }
    dir.write("a.xml", xmltest::labelDocument(body));
    const std::map<int, std::u16string> labels = loaded(dir, "a.xml");
    labeltool::CLabelFile file;
    std::string error;
    ASSERT_TRUE(readLabelFile(file, "a.xml", &error)) << error;
    for (std::size_t i = 0; i < texts.size(); ++i) {
        const int nID = static_cast<int>(i);
        EXPECT_EQ(xmltest::utf8(labels.at(nID)), texts[i]) << i;
        EXPECT_EQ(xmltest::utf8(file.find(nID)->m_source), texts[i]) << i;
    }
}

// The file's bytes with its label elements cut out.
std::string outsideLabels(const labeltool::CLabelFile& file) {
    std::vector<const labeltool::CElementSpan*> spans;
    for (const labeltool::CLabel& label : file.labels()) spans.push_back(&file.elements()[label.m_nElement]);
    std::sort(spans.begin(), spans.end(), [](auto* a, auto* b) { return a->m_nBegin < b->m_nBegin; });
    std::string out;
    std::size_t nDone = 0;
    for (const labeltool::CElementSpan* e : spans) {
        out += file.bytes().substr(nDone, e->m_nBegin - nDone) + "<>";
        nDone = e->m_nEnd;
    }
    return out + file.bytes().substr(nDone);
}

// Every label of every file that labeltool edits given a new text and state,
// or a new neighbour: the library then reads exactly those texts, and the
// bytes outside the label elements are the file's own.
TEST(LabelEditor, HoldsOnOddFiles) {
    std::size_t nEdited = 0;
    for (const auto& [name, bytes] : oddFiles()) {
        const std::string* entry = &name;
        xmltest::CScratchDir dir;
        dir.write("in.xml", bytes);
        labeltool::CLabelFile file;
        std::string error;
        if (!readLabelFile(file, "in.xml", &error)) continue;
        ++nEdited;
        const std::map<int, std::u16string> original = loaded(dir, "in.xml");

        labeltool::CLabelEditor editor(file);
        std::map<int, std::u16string> expected;
        for (const labeltool::CLabel& label : file.labels()) {
            const std::u16string text = u"T" + labeltool::utf16Text(std::to_string(label.m_nID)) + u" & <x>  ";
            editor.setText(label, text);
            editor.setAttribute(label, labeltool::kStateAttribute, u"translated");
            expected[label.m_nID] = text;
        }
        dir.write("out.xml", editor.result());
        EXPECT_EQ(loaded(dir, "out.xml"), expected) << *entry;
        // The read-back's parse, handed on to the check, finds what a check
        // of its own finds.
        std::string edited;
        labeltool::CParsedBytes parsed;
        ASSERT_TRUE(editor.verifiedResult(&edited, &error, nullptr, &parsed)) << *entry << ": " << error;
        EXPECT_EQ(findingsText(labeltool::checkParsedLabelBytes(edited, parsed)),
                  findingsText(labeltool::checkLabelBytes(edited)))
            << *entry;
        labeltool::CLabelFile result;
        ASSERT_TRUE(readLabelFile(result, "out.xml", &error)) << *entry << ": " << error;
        EXPECT_EQ(outsideLabels(result), outsideLabels(file)) << *entry;

        const int nLast = file.labels().back().m_nID;
        const int nNew = nLast == 2147483647 ? nLast - 1 : nLast + 1;
        if (original.count(nNew) != 0) continue;
        labeltool::CLabelEditor inserter(file);
        inserter.insertLabel(&file.labels().back(), 0, nNew, u"new", {});
        dir.write("new.xml", inserter.result());
        std::map<int, std::u16string> grown = original;
        grown[nNew] = u"new";
        EXPECT_EQ(loaded(dir, "new.xml"), grown) << *entry;
    }
    EXPECT_GT(nEdited, 50u);
}

// Edits of labels, a label removed and added again among them: the last
// edit of a label decides what the library reads, and the read-back expects
// just that, texts the loader stores otherwise than given included (an
// unpaired surrogate becomes U+FFFD; a text too long for its buffer is
// stored empty).
TEST(LabelEditor, LastEditOfALabelDecides) {
    using EOp = int;
    constexpr EOp kSet = 0, kRemove = 1, kInsert = 2;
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
    const std::u16string kLong(300, u'x');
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
        for (const COp& op : c.m_ops) {
            if (op.m_eOp == kSet) editor.setText(*file.find(op.m_nID), op.m_text);
            if (op.m_eOp == kRemove) editor.removeLabel(*file.find(op.m_nID));
            if (op.m_eOp == kInsert) editor.insertLabel(file.find(1), 0, op.m_nID, op.m_text, {});
        }
        std::string edited;
        ASSERT_TRUE(editor.verifiedResult(&edited, &error)) << c.m_szName << ": " << error;
        dir.write("out.xml", edited);
        std::map<int, std::u16string> expected = c.m_expected;
        expected.emplace(1, u"one");
        expected.emplace(3, u"three");
        EXPECT_EQ(loaded(dir, "out.xml"), expected) << c.m_szName;
    }
}

}  // namespace
