// Placeholders: their differences named, and a translation that loses them
// reported by check and diff.
#include "labeltool_run.h"
#include "test_support.h"
#include "text/placeholders.hpp"
#include "text/unicode.hpp"
#include "workflow.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <iterator>
#include <string>
#include <vector>

namespace {

using xmltest::CRun;
using xmltest::runTool;
using wftest::labels;

// ---- placeholders -------------------------------------------------------------------

// Base and translation, whether the translation breaks its family's rules,
// and what labeltool says: planted faults, lookalikes that are no fault, and
// correct reorderings.
struct CPair {
    const char16_t* m_wzBase;
    const char16_t* m_wzTranslation;
    // Stated apart from m_szProblems so that the two check each other: the test wants a non-empty
    // summary exactly where this is true, so a row whose flag and text disagree fails whatever the
    // library returns.
    bool m_bFault;
    const char* m_szProblems;   // placeholderSummary; "" for none
};

// Unnumbered printf conversions take their arguments in order from 1, so in "%s de %d" the %d has
// moved from argument 1 to 2. Automatic brace fields count from 0: the second {} of "{} of {}" is
// argument 1. Several problems of one row are joined by "; " in the order expected here.
const CPair kPairs[] = {
    // printf: the same conversions, reordered only by number.
    {u"%d items", u"%d articles", false, ""},
    {u"%s has %d", u"%2$d chez %1$s", false, ""},
    {u"%1$s %2$s", u"%2$s %1$s", false, ""},
    {u"%1$s", u"%1$s %1$s", false, ""},
    {u"%2$*1$d", u"%2$*1$d", false, ""},
    {u"%*d left", u"%*d restants", false, ""},
    {u"%-5s|", u"%-5s|", false, ""},
    {u"%d", u"%i", false, ""},
    {u"%i", u"%d", false, ""},
    {u"%-05d", u"%0-5d", false, ""},
    {u"50%% off, %ld left", u"50 %% de remise, %ld", false, ""},
    {u"%d%%", u"%d %%", false, ""},
    {u"%d", u"%d%%", false, ""},                                  // a percent sign added
    {u"100%%", u"100", false, ""},                                // one dropped: no placeholder
    {u"50% off", u"50 % de remise", false, ""},                   // no conversion: text
    {u"%99999999999$d", u"%99999999999$d", false, ""},            // no argument number: text
    {u"%", u"{", false, ""},
    {u"{0", u"%1$", false, ""},
    {u"%d items", u"articles", true, "%d is missing"},
    {u"items", u"%s articles", true, "%s is not in the base text"},
    {u"%d of %s", u"%s de %d", true, "%d moved from argument 1 to 2; %s moved from argument 2 to 1"},
    {u"%1$s", u"%2$s", true, "%1$s renumbered to %2$s"},
    {u"%*d", u"%d", true, "%*d changed to %d"},
    {u"%.*s", u"%s", true, "%.*s changed to %s"},
    {u"%-5.2f", u"%5.1f", true, "%-5.2f changed to %5.1f"},
    {u"Total %5.2f", u"Total %.2f", true, "%5.2f changed to %.2f"},
    {u"%04x", u"%x", true, "%04x changed to %x"},
    {u"%lld", u"%ld", true, "%lld changed to %ld"},
    {u"%d file", u"%u fichier", true, "%d changed to %u"},
    {u"%d of %d", u"%d", true, "%d (argument 2) is missing"},
    {u"%s", u"%s %s", true, "a further %s takes argument 2, which the base text does not pass"},
    {u"%1$s %2$s", u"%2$s %s", true,
     "numbered (%1$s) and unnumbered (%s) conversions mixed, which printf does not allow"},
    {u"%d%% done", u"%d% fait", true, "a lone % is read as a conversion: write %% for a percent sign"},
    {u"%d done", u"%d % fait", true, "a lone % is read as a conversion: write %% for a percent sign"},
    // Python, by name.
    {u"%(a)s %(b)s", u"%(b)s %(a)s", false, ""},
    {u"%(count)d files", u"%(count)i fichiers", false, ""},
    {u"%(name)s", u"%(name)s, %(name)s", false, ""},
    {u"%(name)s", u"%(nom)s", true, "%(name)s is missing; %(nom)s is not in the base text"},
    {u"%(name)s and %(count)d", u"%(name)s", true, "%(count)d is missing"},
    {u"%(count)d", u"%(count)s", true, "%(count)d changed to %(count)s"},
    {u"%(count)d%%", u"%(count)d%", true, "a lone % is read as a conversion: write %% for a percent sign"},
    // Composite formatting: numbers in any order and again, alignment and
    // format kept.
    {u"{0} of {1}", u"{1} sur {0}", false, ""},
    {u"{0} and {0}", u"{0} et {0}", false, ""},
    {u"{0}", u"{0} ({0})", false, ""},
    {u"{{literal}} {0:N2}", u"{{lit\u00E9ral}} {0:N2}", false, ""},
    {u"{0,-5:N2}", u"{0,-5:N2}", false, ""},
    {u"{0} left", u"{1} restants", true, "{0} renumbered to {1}"},
    {u"{0:N2}", u"{0}", true, "{0:N2} changed to {0}"},
    {u"{0,-5:N2}", u"{0,5:N2}", true, "{0,-5:N2} changed to {0,5:N2}"},
    {u"{0,-5:N2}", u"{0:N2}", true, "{0,-5:N2} changed to {0:N2}"},
    {u"{0:C}", u"{0:N}", true, "{0:C} changed to {0:N}"},
    {u"{0} of {1}", u"{0}", true, "{1} is missing"},
    // Python's automatic fields, numbered in order.
    {u"{} of {}", u"{} de {}", false, ""},
    {u"{} of {}", u"{1} de {0}", false, ""},
    {u"{} of {:>5}", u"{} de {:>5}", false, ""},
    {u"{} of {}", u"{} de", true, "{} (argument 1) is missing"},
    {u"{}", u"{} {}", true, "a further {} takes argument 1, which the base text does not pass"},
    {u"{:>5}", u"{:<5}", true, "{:>5} changed to {:<5}"},
    // Named items.
    {u"Hello {name}", u"Bonjour {name}", false, ""},
    {u"{name}", u"{name}, {name}", false, ""},
    {u"{a} {b}", u"{b} {a}", false, ""},
    {u"Hello {name}", u"Bonjour {nom}", true, "{name} is missing; {nom} is not in the base text"},
    {u"{total:>8}", u"{total:<8}", true, "{total:>8} changed to {total:<8}"},
    {u"{user!r}", u"{user}", true, "{user!r} changed to {user}"},
    // Families apart.
    {u"%d of {0}", u"{0} de %d", false, ""},
    {u"%s", u"{0}", true, "%s is missing; {0} is not in the base text"},
};

TEST(Placeholders, EachFamilysRulesHoldAndTheirBreachesAreNamed) {
    for (const CPair& c : kPairs) {
        // The base goes first, and the order matters: "%d items" against "articles" gives "%d is
        // missing", while the two swapped would make the same %d one that is not in the base text.
        const std::string summary = labeltool::placeholderSummary(c.m_wzBase, c.m_wzTranslation);
        // Compared by content, since the left side is a std::string. The rows have no names, so a
        // failure prints both texts to show which one it was, and EXPECT lets the remaining rows
        // run.
        EXPECT_EQ(summary, c.m_szProblems) << labeltool::utf8Text(c.m_wzBase) << " / " << labeltool::utf8Text(c.m_wzTranslation);
        EXPECT_EQ(!summary.empty(), c.m_bFault) << labeltool::utf8Text(c.m_wzBase) << " / "
                                                << labeltool::utf8Text(c.m_wzTranslation);
    }
}

// The flags are those of a single text, with no base to compare. A percent sign that starts no
// conversion gives none, and neither do doubled braces such as {{0}}.
TEST(Placeholders, EachFamilyHasItsFormatFlag) {
    struct {
        const char16_t* m_wzText;
        // Vectors compare element by element, so the order counts: c-format before csharp-format,
        // python-format before python-brace-format. In the last row {name} makes the braces
        // Python's, and {0} beside it adds no csharp-format, though {0} in the row above does.
        std::vector<std::string> m_flags;
    } const cases[] = {
        {u"Plain", {}},
        {u"50% off, 100%%", {}},
        {u"%d items", {"c-format"}},
        {u"%(count)d items", {"python-format"}},
        {u"{0,-5:N2}", {"csharp-format"}},
        {u"{total}", {"python-brace-format"}},
        {u"{} of {}", {"python-brace-format"}},
        {u"{{0}}", {}},
        {u"%d of {0}", {"c-format", "csharp-format"}},
        {u"%(n)s of {name} and {0}", {"python-format", "python-brace-format"}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(labeltool::formatFlags(c.m_wzText), c.m_flags) << labeltool::utf8Text(c.m_wzText);
    }
}

TEST(Placeholders, CheckAndDiffReportATranslationThatLosesThem) {
    // The commands below name their files without a directory, while readFile asks dir.path(), so
    // the scratch directory has to be the working directory for as long as this object lives.
    xmltest::CScratchDir dir;
    dir.write("en.xml", labels({"<Lang id=\"1\">%d items</Lang>", "<Lang id=\"2\">{0} of {1}</Lang>",
                                "<Lang id=\"3\">Plain</Lang>", "<Lang id=\"4\">%d of %s</Lang>"}));
    // x-source repeats the base text, which lets check judge fr.xml alone and keeps diff from
    // counting a label as stale. Label 1 loses its %d, label 2 has {2} for {0}, label 3 has no
    // placeholder to lose, and label 4 swaps two unnumbered conversions.
    dir.write("fr.xml", labels({"<Lang id=\"1\" x-source=\"%d items\" x-state=\"translated\">articles</Lang>",
                                "<Lang id=\"2\" x-source=\"{0} of {1}\" x-state=\"translated\">{1} sur {2}</Lang>",
                                "<Lang id=\"3\" x-source=\"Plain\" x-state=\"translated\">Simple</Lang>",
                                "<Lang id=\"4\" x-source=\"%d of %s\" x-state=\"translated\">%s de %d</Lang>"}));
    // There are only warnings here, so the exit code of 1 comes from --werror; the same check
    // without it is expected to return 0 further down.
    const CRun check = runTool({"check", "fr.xml", "--werror"});
    EXPECT_EQ(check.m_nCode, 1);
    EXPECT_NE(check.m_out.find("fr.xml:3:"), std::string::npos) << check.m_out;
    EXPECT_NE(check.m_out.find("warning: the placeholders of label ID 1 differ from its base text's (x-source): "
                               "%d is missing"),
              std::string::npos)
        << check.m_out;
    // {1} is in both texts and drops out of the comparison. That leaves {0} on one side and {2} on
    // the other, reported as one renumbering and not as one missing and one added.
    EXPECT_NE(check.m_out.find("(x-source): {0} renumbered to {2}"), std::string::npos) << check.m_out;
    // One finding a label, however many of its placeholders differ.
    EXPECT_NE(check.m_out.find("label ID 4 differ from its base text's (x-source): %d moved from argument 1 to 2; "
                               "%s moved from argument 2 to 1\n"),
              std::string::npos)
        << check.m_out;
    // Three warnings for four labels: label 3 is in order, and the two moved conversions of label
    // 4 count once.
    EXPECT_NE(check.m_out.find("fr.xml: 4 labels, 0 errors, 3 warnings"), std::string::npos) << check.m_out;
    EXPECT_EQ(runTool({"check", "fr.xml"}).m_nCode, 0) << "a warning: the host shows the text as written";

    // --fail-on=placeholders alone turns the differences into exit code 1; the plain diff of the
    // same files below returns 0.
    const CRun diff = runTool({"diff", "en.xml", "fr.xml", "--fail-on=placeholders"});
    EXPECT_EQ(diff.m_nCode, 1);
    // The whole output is compared, so a row for label 3 would fail the test too. Each row holds
    // the kind, the label ID, the translation and the summary, separated by tabs, and the totals
    // follow in the last line.
    EXPECT_EQ(diff.m_out, "placeholders\t1\tarticles\t%d is missing\n"
                          "placeholders\t2\t{1} sur {2}\t{0} renumbered to {2}\n"
                          "placeholders\t4\t%s de %d\t%d moved from argument 1 to 2; %s moved from argument 2 to 1\n"
                          "fr.xml: 0 missing, 0 added, 0 empty, 0 stale, 0 new, 0 final, 3 with other placeholders, "
                          "0 identical to en.xml (4 labels)\n");
    EXPECT_EQ(runTool({"diff", "en.xml", "fr.xml"}).m_nCode, 0);

    // ASSERT, since the searches below mean nothing without the exported file.
    ASSERT_EQ(runTool({"export", "en.xml", "fr.xml", "--format=po", "-o", "fr.po"}).m_nCode, 0);
    const std::string po = xmltest::readFile(dir.path() / "fr.po");
    // In a PO file a "#," line belongs to the entry that follows it, so the flag is looked for
    // directly above the msgctxt of its label.
    EXPECT_NE(po.find("#, c-format\nmsgctxt \"1\""), std::string::npos) << po;
    EXPECT_NE(po.find("#, csharp-format\nmsgctxt \"2\""), std::string::npos) << po;
    EXPECT_NE(po.find("fr.xml:5\nmsgctxt \"3\""), std::string::npos) << po;
}

// Export's format flags let gettext's msgfmt -c hold each family to its
// rules: the file passes as translated, and a fault of any one family fails.
TEST(Placeholders, MsgfmtChecksEveryFamilyByTheFlagsExportWrites) {
    // The path is fixed when the test is built. An empty value or one with NOTFOUND, as CMake's
    // find_program leaves it, means there is no msgfmt, and the test is skipped instead of
    // failing.
    const std::string program = LABELTOOL_MSGFMT;
    if (program.empty() || program.find("NOTFOUND") != std::string::npos) GTEST_SKIP() << "msgfmt is not installed (Debian package gettext)";
    // Each good translation reorders or repeats only as its family allows. Each fault breaks one
    // thing: the '*' and with it an argument, the type of count, the number {1}, or the name
    // total.
    struct {
        const char* m_szBase;
        const char* m_szGood;
        const char* m_szFault;
    } const families[] = {
        {"%*d of %-5.2f", "%*d sur %-5.2f", "%d sur %-5.2f"},
        {"%(name)s has %(count)d", "%(count)i chez %(name)s", "%(count)s chez %(name)s"},
        {"{0,-5:N2} of {1}", "{1} sur {0,-5:N2} {1}", "{0,-5:N2} sur {2}"},
        {"{total} for {user}", "{user} : {total}", "{user} : {totale}"},
    };
    xmltest::CScratchDir dir;
    std::vector<std::string> base;
    for (std::size_t i = 0; i < std::size(families); ++i) {
        // The texts go into the XML as they are, which works because none holds '&', '<' or a
        // quote; a row that does would have to be escaped first.
        base.push_back("<Lang id=\"" + std::to_string(i + 1) + "\">" + families[i].m_szBase + "</Lang>");
    }
    dir.write("en.xml", labels(base));
    // Builds the translation with the fault of family nFault and the good text of the others,
    // exports it and returns msgfmt's status. An index the loop never reaches plants no fault:
    // with four families, 2 breaks label 3 and 4 breaks none.
    const auto msgfmt = [&](std::size_t nFault) {
        std::vector<std::string> translated;
        for (std::size_t i = 0; i < std::size(families); ++i) {
            translated.push_back("<Lang id=\"" + std::to_string(i + 1) + "\" x-source=\"" + families[i].m_szBase +
                                 "\" x-state=\"translated\">" +
                                 (i == nFault ? families[i].m_szFault : families[i].m_szGood) + "</Lang>");
        }
        dir.write("fr.xml", labels(translated));
        // EXPECT and not ASSERT, because ASSERT returns without a value and this lambda returns an
        // int.
        EXPECT_EQ(runTool({"export", "en.xml", "fr.xml", "--format=po", "--language=fr", "--force", "-o", "fr.po"})
                      .m_nCode,
                  0);
        // -c turns on the format checks that the flags ask for. The messages go to err.txt, which
        // each call overwrites, so it has to be read before the next call.
        return std::system((program + " -c -o fr.mo fr.po 2> err.txt").c_str());
    };
    // The run without a fault comes first: only when all the good texts pass does a later failure
    // point to the planted one.
    EXPECT_EQ(msgfmt(std::size(families)), 0) << xmltest::readFile(dir.path() / "err.txt");
    for (std::size_t i = 0; i < std::size(families); ++i) {
        EXPECT_NE(msgfmt(i), 0) << families[i].m_szFault;
        // A non-zero status could also mean that the shell could not start the program. A message
        // that names fr.po shows that msgfmt read the file and rejected it.
        EXPECT_NE(xmltest::readFile(dir.path() / "err.txt").find("fr.po:"), std::string::npos);
    }
}

}  // namespace
