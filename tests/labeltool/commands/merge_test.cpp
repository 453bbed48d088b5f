// labeltool merge: only the changed labels' bytes change; a layout it cannot
// edit in place is refused, the file left as it was; an output elsewhere.
#include "labeltool.hpp"
#include "labeltool_run.h"
#include "test_support.h"
#include "workflow.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

using xmltest::CRun;
using xmltest::runTool;
using wftest::joined;
using wftest::kDeclaration;
using wftest::kSmile;
using wftest::labels;
using wftest::loaded;

// ---- merge: only the changed labels' bytes change -------------------------------

struct MergeCase {
    // Also the last part of the test's name, so it must be unique in the table and hold only
    // letters, digits and underscores, as GoogleTest requires.
    const char* m_szName;
    // Written as en.xml. Its order decides where new labels go, and its texts are compared with
    // each x-source to find what changed.
    std::string m_base;
    // Written as fr.xml before the run. Its style governs what is inserted: a new label takes its
    // neighbour's indentation, quotes and line end, not the base's. In the single-quoted case It's
    // "B" becomes It&apos;s &quot;B&quot; in x-source but stays as it is in the element's text.
    std::string m_translation;
    // Added after the file names in both runs. With --remove, every element of a gone label goes:
    // id 9 stands twice, the first takes its whole line with it, and the second leaves the comment
    // that shares its line. The report counts one label and shows the later text, "older".
    std::vector<std::string> m_options;
    // When the base text changes, the state decides. A translated "Ouvrir" is kept, x-source
    // becomes "Open drawer", the old "Open" moves to x-previous and the state to needs-review. A
    // label still "new" simply takes the new base text. A label without a record gets one:
    // "translated" if its text differs from the base, "new" if it is equal.
    std::string m_expected;   // the translation afterwards, every byte
    // Standard output of the first run: state, number and unescaped text split by tabs, then a
    // summary. Labels that follow the base or are newly recorded appear only as counts in the
    // summary, and those counts are left out when zero.
    std::string m_report;
};


// Placement, traced on the first case: the base has 1, 2, 3, 4 and the translation 1, 3, so 2 goes
// right after 1's line, before the "keep" comment, and 4 after 3. A comment on the neighbour's own
// line stays with the neighbour, even one with a line end inside it. If two elements share a line,
// the new label starts a line after the first and the second follows it directly. The number may
// stand in an attribute other than id, such as Decive_Port.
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

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// MergeCase. A failure then shows the case's name instead of a dump of its fields.
void PrintTo(const MergeCase& c, std::ostream* os) { *os << c.m_szName; }

// Holds no state: each case makes its own scratch directory in the test body, so no case sees
// another's files.
class Merge : public ::testing::TestWithParam<MergeCase> {};

TEST_P(Merge, ChangesOnlyTheLabelsItReports) {
    const MergeCase& c = GetParam();
    xmltest::CScratchDir dir;
    dir.write("en.xml", c.m_base);
    dir.write("fr.xml", c.m_translation);
    std::vector<std::string> args = {"merge", "en.xml", "fr.xml"};
    args.insert(args.end(), c.m_options.begin(), c.m_options.end());
    const CRun merge = runTool(args);
    // Stops the case here, since the report and the bytes say nothing useful after a failed run;
    // the tool's own message is shown instead.
    ASSERT_EQ(merge.m_nCode, 0) << merge.m_err;
    EXPECT_EQ(merge.m_out, c.m_report);
    // Compared as raw bytes, so the order of attributes, odd spacing such as "id = '1'", a byte
    // order mark and the line ends all count.
    EXPECT_EQ(xmltest::readFile(dir.path() / "fr.xml"), c.m_expected);
    // Merged again, nothing changes.
    EXPECT_EQ(runTool(args).m_nCode, 0);
    // Holds because the first run brought each x-source up to the base text, which leaves nothing
    // to insert or mark. The second report is not compared, as it no longer lists what the first
    // run did.
    EXPECT_EQ(xmltest::readFile(dir.path() / "fr.xml"), c.m_expected);
}

// The name generator gives readable names, such as
// Labeltool/Merge.ChangesOnlyTheLabelsItReports/GoneLabelKept, which can be used in a test filter.
INSTANTIATE_TEST_SUITE_P(Labeltool, Merge, ::testing::ValuesIn(kMergeCases),
                         [](const auto& info) { return std::string(info.param.m_szName); });

TEST(MergeRefuses, LayoutItCannotEditInPlaceAndLeavesTheFile) {
    xmltest::CScratchDir dir;
    // Label 2 is missing from the translation, so merge has something to write and cannot succeed
    // merely by finding nothing to do.
    dir.write("en.xml", labels({"<Lang id=\"1\">A</Lang>", "<Lang id=\"2\">B</Lang>"}));
    // The parser reads an unquoted value; labeltool does not edit what it
    // cannot locate exactly.
    const std::string unquoted = labels({"<Lang id=1>a</Lang>"});
    dir.write("fr.xml", unquoted);
    const CRun merge = runTool({"merge", "en.xml", "fr.xml"});
    EXPECT_EQ(merge.m_nCode, 1);
    // Exit code 1 is also what a malformed file gives, so the message is needed to show that the
    // layout was the reason.
    EXPECT_NE(merge.m_err.find("in place"), std::string::npos) << merge.m_err;
    EXPECT_EQ(xmltest::readFile(dir.path() / "fr.xml"), unquoted);

    // The closing root tag is missing. This file is there but malformed and gives 1, while
    // none.xml is never written and gives the separate code for an unreadable file.
    dir.write("broken.xml", "<SingleLang><Lang id=\"1\">a</Lang>");
    EXPECT_EQ(runTool({"merge", "en.xml", "broken.xml"}).m_nCode, 1);
    EXPECT_EQ(runTool({"merge", "en.xml", "none.xml"}).m_nCode, labeltool::kExitUnreadable);
}

TEST(MergeOutput, WritesElsewhereAndKeepsTheTranslation) {
    xmltest::CScratchDir dir;
    dir.write("en.xml", labels({"<Lang id=\"1\">A</Lang>", "<Lang id=\"2\">B</Lang>"}));
    // Lacks label 2, so the merged result must differ from this text; if merge wrote to fr.xml
    // despite -o, the comparison below would show it.
    const std::string translation = labels({"<Lang id=\"1\" x-source=\"A\" x-state=\"translated\">a</Lang>"});
    dir.write("fr.xml", translation);
    ASSERT_EQ(runTool({"merge", "en.xml", "fr.xml", "-o", "out.xml"}).m_nCode, 0);
    EXPECT_EQ(xmltest::readFile(dir.path() / "fr.xml"), translation);
    // The output is a complete translation, not just the additions: label 1 keeps its translated
    // "a" and label 2 carries the base's "B" until it is translated.
    EXPECT_EQ(loaded(dir, "out.xml"), (std::map<int, std::u16string>{{1, u"a"}, {2, u"B"}}));
}

}  // namespace
