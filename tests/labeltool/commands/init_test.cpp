// labeltool init: a translation started from its base, every label marked
// new; an output never overwritten by accident.
#include "labeltool_run.h"
#include "test_support.h"
#include "workflow.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace {

using xmltest::repeat;
using xmltest::CRun;
using xmltest::runTool;
using wftest::joined;
using wftest::kDeclaration;
using wftest::kSmile;
using wftest::labels;
using wftest::loaded;

// ---- init -----------------------------------------------------------------------

struct InitCase {
    // Also the suffix of the generated test name, so it must be unique in the table and made of
    // letters and digits.
    const char* m_szName;
    std::string m_base;
    std::string m_expected;
};

// In x-source the decoded text is escaped afresh for an attribute, while the element's content
// keeps its own spelling: the CDATA text a <b> & c stays CDATA but gives x-source="a &lt;b&gt;
// &amp; c". An empty element gets an empty x-source and stays self-closed. Of two elements with id
// 1, the later alone is marked.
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

// googletest finds this overload by the parameter's type, so it must stand in the same namespace
// as InitCase; without it a failure would dump the struct's raw bytes.
void PrintTo(const InitCase& c, std::ostream* os) { *os << c.m_szName; }

class Init : public ::testing::TestWithParam<InitCase> {};

TEST_P(Init, CopiesTheBaseWithEveryLabelMarkedNew) {
    // Must come before the tool runs: the relative names handed to runTool are looked up in this
    // directory.
    xmltest::CScratchDir dir;
    dir.write("en.xml", GetParam().m_base);
    const CRun init = runTool({"init", "en.xml", "-o", "fr.xml"});
    ASSERT_EQ(init.m_nCode, 0) << init.m_err;
    // Compared byte for byte, so that a changed line ending, comment or indent fails too.
    EXPECT_EQ(xmltest::readFile(dir.path() / "fr.xml"), GetParam().m_expected);
    // The added attributes must not alter what the library reads from the file.
    EXPECT_EQ(loaded(dir, "fr.xml"), loaded(dir, "en.xml"));
}

INSTANTIATE_TEST_SUITE_P(Labeltool, Init, ::testing::ValuesIn(kInitCases),
                         [](const auto& info) { return std::string(info.param.m_szName); });

TEST(InitOutput, NeverOverwritesByAccident) {
    xmltest::CScratchDir dir;
    dir.write("en.xml", labels({"<Lang id=\"1\">A</Lang>"}));
    const CRun init = runTool({"init", "en.xml", "-o", "fr.xml"});
    EXPECT_EQ(init.m_out, "fr.xml: 1 label from en.xml, all marked new\n");
    // Not a label file, so finding these bytes again after the refused run shows that nothing was
    // written.
    dir.write("fr.xml", "mine");
    EXPECT_EQ(runTool({"init", "en.xml", "-o", "fr.xml"}).m_nCode, 1);
    EXPECT_EQ(xmltest::readFile(dir.path() / "fr.xml"), "mine");
    EXPECT_EQ(runTool({"init", "en.xml", "-o", "fr.xml", "--force"}).m_nCode, 0);
    // The forced run has replaced "mine" with a copy of the base, which loads as its one label.
    EXPECT_EQ(loaded(dir, "fr.xml"), (std::map<int, std::u16string>{{1, u"A"}}));
}

}  // namespace
