// Placeholders: their differences named, and a translation that loses them
// reported by check and diff.
#include "labeltool_run.h"
#include "test_support.h"
#include "text/placeholders.hpp"
#include "text/unicode.hpp"
#include "workflow.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using xmltest::CRun;
using xmltest::runTool;
using wftest::labels;

// ---- placeholders -------------------------------------------------------------------

TEST(Placeholders, DifferencesAreNamed) {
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
        EXPECT_EQ(labeltool::placeholderProblems(c.wzBase, c.wzTranslation), c.problems)
            << labeltool::utf8Text(c.wzBase) << " / " << labeltool::utf8Text(c.wzTranslation);
    }
}

TEST(Placeholders, CheckAndDiffReportATranslationThatLosesThem) {
    xmltest::CScratchDir dir;
    dir.write("en.xml", labels({"<Lang id=\"1\">%d items</Lang>", "<Lang id=\"2\">{0} of {1}</Lang>",
                                "<Lang id=\"3\">Plain</Lang>"}));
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
    EXPECT_EQ(runTool({"check", "fr.xml"}).m_nCode, 0) << "a warning: the host shows the text as written";

    const CRun diff = runTool({"diff", "en.xml", "fr.xml", "--fail-on=placeholders"});
    EXPECT_EQ(diff.m_nCode, 1);
    EXPECT_EQ(diff.m_out, "placeholders\t1\tarticles\t%d is missing\n"
                          "placeholders\t2\t{1} sur {2}\t{0} renumbered to {2}\n"
                          "fr.xml: 0 missing, 0 added, 0 empty, 0 stale, 0 new, 0 final, 2 with other placeholders, "
                          "0 identical to en.xml (3 labels)\n");
    EXPECT_EQ(runTool({"diff", "en.xml", "fr.xml"}).m_nCode, 0);

    ASSERT_EQ(runTool({"export", "en.xml", "fr.xml", "--format=po", "-o", "fr.po"}).m_nCode, 0);
    const std::string po = xmltest::readFile(dir.path() / "fr.po");
    EXPECT_NE(po.find("#, c-format\nmsgctxt \"1\""), std::string::npos) << po;
    EXPECT_EQ(po.find("#, c-format\nmsgctxt \"2\""), std::string::npos) << po;
}

}  // namespace
