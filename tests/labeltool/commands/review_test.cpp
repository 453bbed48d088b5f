// check's reviews of a translation against its base text: a table of pairs
// with planted faults and lookalikes in several scripts, checked as check
// reads them from a translation, and where translate-toolkit's pofilter
// means the same, held against it; a label's x-skip and --checks.
#include "check/consistency.hpp"
#include "check/label_check.hpp"
#include "labeltool_run.h"
#include "test_support.h"
#include "text/review.hpp"
#include "text/unicode.hpp"
#include "workflow.h"
#include "xml/escaping.hpp"
#include "xmultilang.hpp"

#include "label_walk.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

using xmltest::CRun;
using xmltest::runTool;
using wftest::labels;

struct CReviewPair {
    const char* m_szBase;
    const char* m_szTranslation;
    // In the order check reports them, since the test compares the joined string: "Total 5:"
    // against "Total 6" expects "end-punctuation,numbers", not the reverse.
    const char* m_szFindings;   // the rule names check gives, comma-separated; "" for none
    // False leaves the row out of the comparison with pofilter; it does not claim that pofilter
    // says something else in a particular way.
    bool m_bPofilterAgrees;     // pofilter's tests of the same notions say the same
};

// A row's place is its label ID, so rows can be added or moved freely, as long as every use counts
// from the table. Some literals are split after a hex escape, as in "\x89" "crire": the escape
// would otherwise take the following c as a further hex digit.
const CReviewPair kReviewPairs[] = {
    // Planted faults.
    {" Total", "Total", "leading-space", false},   // pofilter also calls it unchanged
    {"Total", " Total", "leading-space", false},
    {"Total ", "Total", "trailing-space", false},
    {"Total", "Totaux ", "trailing-space", true},
    {"Total", "Totaux  ", "trailing-space", false},   // pofilter: a doubled space too
    {"Save the file", "Enregistrer  le fichier", "doubled-space", true},
    {"Name:", "Nom", "end-punctuation", true},
    {"Open\xE2\x80\xA6", "Ouvrir", "end-punctuation", true},
    {"Delete?", "Supprimer", "end-punctuation", true},
    {"Stop!", "Arr\xC3\xAAt", "end-punctuation", true},
    {"Saved.", "Enregistr\xC3\xA9", "end-punctuation", true},
    {"Saved", "Enregistr\xC3\xA9.", "end-punctuation", true},
    {"Name:", "Nom.", "end-punctuation", true},
    {"Page 1 of 10", "Page 1 sur 100", "numbers", false},   // pofilter: 10 is in 100
    {"Wait 5 seconds", "Attendez quelques secondes", "numbers", true},
    {"(optional)", "(facultatif", "brackets", true},
    {"[beta] build", "[b\xC3\xAAta version", "brackets", true},
    {"Click \"Save\" now", "Cliquez sur \"Enregistrer maintenant", "quotes", true},
    {"&File", "Fichier", "accelerator", true},
    {"File", "&Fichier", "accelerator", true},
    {"&Save && exit", "Enregistrer && quitter", "accelerator", true},
    {"<b>Bold</b> text", "<b>Texte gras", "tags", true},
    {"<br/>Next page", "Page suivante", "tags", true},
    {"See https://example.com/help", "Voir https://example.com/aide", "urls", true},
    {"Mail help@example.com", "\xC3\x89" "crire \xC3\xA0 aide@example.com", "urls", true},
    {"Cancel", "Cancel", "unchanged", true},
    {"Open drawer", "Open drawer", "unchanged", true},
    {"Total 5:", "Total 6", "end-punctuation,numbers", true},
    // Lookalikes: each script's own punctuation, digits and spacing.
    {"Name:", "Nom\xC2\xA0:", "", false},                            // pofilter: not without --language
    {"Name:", "\xE5\x90\x8D\xE5\x89\x8D\xEF\xBC\x9A", "", false},    // 名前：
    {"Delete?", "\xE5\x88\xA0\xE9\x99\xA4\xEF\xBC\x9F", "", false},  // 删除？
    {"Delete?", "\xD8\xAD\xD8\xB0\xD9\x81\xD8\x9F", "", false},      // حذف؟
    {"Delete?", "\xCE\x94\xCE\xB9\xCE\xB1\xCE\xB3\xCF\x81\xCE\xB1\xCF\x86\xCE\xAE;", "", false},   // Διαγραφή;
    {"Done.", "\xE5\xAE\x8C\xE6\x88\x90\xE3\x80\x82", "", false},    // 完成。
    {"Done.", "\xE0\xB9\x80\xE0\xB8\xAA\xE0\xB8\xA3\xE0\xB9\x87\xE0\xB8\x88", "", false},   // Thai, no full stop
    {"Done.", "\xE0\xA4\xB9\xE0\xA5\x8B \xE0\xA4\x97\xE0\xA4\xAF\xE0\xA4\xBE\xE0\xA5\xA4", "", false},   // हो गया।
    {"Open\xE2\x80\xA6", "Ouvrir...", "", false},
    {"Pay 1,000.50 now", "Payer 1\xE2\x80\xAF" "000,50 maintenant", "", false},
    {"Step 3 of 4", "\xD8\xA7\xD9\x84\xD8\xAE\xD8\xB7\xD9\x88\xD8\xA9 \xD9\xA3 \xD9\x85\xD9\x86 \xD9\xA4", "", false},
    {"Say \"Hi\" now", "Dites \xC2\xAB Salut \xC2\xBB maintenant", "", false},
    {"Say \"Hi\" now", "Sag \xE2\x80\x9EHallo\xE2\x80\x9C jetzt", "", false},   // pofilter counts '"' alone
    {"&File", "&Fichier", "", true},
    {"File (&F)", "\xE3\x83\x95\xE3\x82\xA1\xE3\x82\xA4\xE3\x83\xAB(&F)", "", true},
    {"Save && exit", "Enregistrer && quitter", "", true},
    {"Tom & Jerry", "Tom et Jerry", "", true},
    {"R&D", "R&D", "", false},
    {"USB", "USB", "", true},
    {"COM1", "COM1", "", true},
    {"OK", "OK", "", true},
    {"v2.0", "v2.0", "", false},             // pofilter: unchanged
    {"setup.exe", "setup.exe", "", false},   // pofilter: unchanged
    {"<b>Bold</b> text", "Texte <b>gras</b>", "", true},
    {"Visit www.example.com today", "Visitez www.example.com aujourd'hui", "", true},
    {"{0} of {1} (done)", "{1} sur {0} (fait)", "", true},
    {"%d%% done", "%d%% fait", "", true},
    {"Smile :)", "Souris :)", "", true},
    {"Open the drawer", "Ouvrir le tiroir", "", true},
};

// The translation of the table, with its base: label N+1 for row N.
void writePairs(const xmltest::CScratchDir& dir) {
    std::vector<std::string> base;
    std::vector<std::string> translated;
    for (std::size_t i = 0; i < std::size(kReviewPairs); ++i) {
        const std::string id = std::to_string(i + 1);
        // The escaping works on UTF-16 text, and the same source is written twice under different
        // rules: as element content in the base file, and as an attribute value in the
        // translation, where the quotes of a text such as Click "Save" now would end the
        // attribute.
        const std::u16string source = labeltool::utf16Text(kReviewPairs[i].m_szBase);
        base.push_back("<Lang id=\"" + id + "\">" + labeltool::labelContent(source) + "</Lang>");
        translated.push_back("<Lang id=\"" + id + "\" x-source=\"" + labeltool::attributeValue(source) +
                             "\" x-state=\"translated\">" +
                             labeltool::labelContent(labeltool::utf16Text(kReviewPairs[i].m_szTranslation)) + "</Lang>");
    }
    dir.write("en.xml", labels(base));
    dir.write("fr.xml", labels(translated));
}

// The review findings of a check, by label ID: their rule names, joined.
std::map<int, std::string> reviewFindings(const labeltool::CCheckResult& result) {
    std::map<int, std::string> byLabel;
    for (const labeltool::CFinding& f : result.m_findings) {
        // A finding about the file as a whole has no label ID, and the dereference below needs
        // one.
        if (!f.m_nLabelId) continue;
        // The first finding of a label creates its empty entry here. A label without findings gets
        // none, which lets callers compare the whole map.
        std::string& names = byLabel[*f.m_nLabelId];
        // A comma goes before each name but the first. The std::string conversion is what makes
        // the + a concatenation, as two character pointers cannot be added.
        names += (names.empty() ? "" : ",") + std::string(labeltool::ruleInfo(f.m_eRule).m_szName);
    }
    return byLabel;
}

TEST(Review, EachPlantedFaultIsFoundAndNoLookalike) {
    xmltest::CScratchDir dir;
    writePairs(dir);
    const labeltool::CCheckResult result = labeltool::checkLabelFile("fr.xml");
    // Not const, because operator[] below adds an empty string for a label without findings, which
    // is just what a lookalike's "" expects.
    std::map<int, std::string> found = reviewFindings(result);
    for (std::size_t i = 0; i < std::size(kReviewPairs); ++i) {
        EXPECT_EQ(found[static_cast<int>(i + 1)], kReviewPairs[i].m_szFindings)
            << kReviewPairs[i].m_szBase << " / " << kReviewPairs[i].m_szTranslation;
    }
    // Goes through the findings themselves and not the map, so that those without a label ID,
    // which reviewFindings leaves out, are held to the same severity.
    for (const labeltool::CFinding& f : result.m_findings) {
        EXPECT_EQ(f.m_eSeverity, labeltool::ESeverity::kWarning) << f.m_message;
    }
}

TEST(Review, MessagesSayWhatDiffers) {
    // Each pair is chosen to break one rule only. "Total" with a no-break space after it, for
    // example, counts as trailing white space and not as unchanged too. The messages name the mark
    // that differs and show the character itself.
    struct {
        const char* m_szBase;
        const char* m_szTranslation;
        const char* m_szMessage;
    } const cases[] = {
        {"Name:", "Nom", "ends without the colon of its base text (\":\")"},
        {"Saved", "Enregistr\xC3\xA9.", "ends with a full stop (\".\"), which its base text does not"},
        {"Delete?", "Supprimer !", "ends with an exclamation mark (\"!\") where its base text ends with a question mark (\"?\")"},
        {"Total", "Total\xC2\xA0", "ends with white space (\"\\u00A0\") that its base text lacks"},
        {"Page 1 of 10", "Page 1 sur 100", "holds other numbers than its base text: 10 is missing; 100 is not in the base text"},
        {"(optional)", "facultatif)", "has an unbalanced \")\""},
        {"&Save && exit", "Enregistrer && quitter", "lacks the accelerator of its base text (&S)"},
        {"&Open &file", "&Ouvrir", "has 1 accelerator where its base text has 2"},
        {"<b>Bold</b>", "<i>Gras</i>", "holds other tags than its base text: <b> is missing; </b> is missing; <i> is not in the base text; </i> is not in the base text"},
        {"Cancel", "Cancel", "is its base text unchanged (mark it x-state=\"final\" if it is meant to be)"},
    };
    for (const auto& c : cases) {
        // Calls the review directly on two texts, without a file, a label or a state, so only the
        // wording depends on it here.
        const std::vector<labeltool::CReviewProblem> problems =
            labeltool::reviewProblems(labeltool::utf16Text(c.m_szBase), labeltool::utf16Text(c.m_szTranslation));
        // ASSERT guards front() below, which needs an element. It ends the test at the first case
        // with none or with several problems, so the later cases are then not run.
        ASSERT_EQ(problems.size(), 1u) << c.m_szBase << " / " << c.m_szTranslation;
        EXPECT_EQ(problems.front().m_message, c.m_szMessage);
    }
}

// A text left as its base is meant to be so when the label is final, or
// not yet translated when it is new; a code or a number always is.
TEST(Review, UnchangedCountsOnlyForATranslationThatShouldDiffer) {
    xmltest::CScratchDir dir;
    // The first four labels hold the same text and differ only in their state, so the state alone
    // decides. Needs-review and no state at all count as translated. IO_Type is marked translated
    // and still passes, being a code.
    dir.write("fr.xml", labels({"<Lang id=\"1\" x-source=\"Cancel\" x-state=\"final\">Cancel</Lang>",
                                "<Lang id=\"2\" x-source=\"Cancel\" x-state=\"new\">Cancel</Lang>",
                                "<Lang id=\"3\" x-source=\"Cancel\" x-state=\"needs-review\">Cancel</Lang>",
                                "<Lang id=\"4\" x-source=\"Cancel\">Cancel</Lang>",
                                "<Lang id=\"5\" x-source=\"IO_Type\" x-state=\"translated\">IO_Type</Lang>"}));
    const std::map<int, std::string> found = reviewFindings(labeltool::checkLabelFile("fr.xml"));
    // The whole map is compared, so a finding for label 1, 2 or 5 would fail the test as well.
    EXPECT_EQ(found, (std::map<int, std::string>{{3, "unchanged"}, {4, "unchanged"}}));
}

// x-skip leaves out the reviews a label names; the library reads the label
// as before, since it reads no attribute but the label attributes.
TEST(Review, XSkipLeavesOutWhatItNamesAndTheLibraryIgnoresIt) {
    // A negative index means that the library knows no label attribute of that name.
    EXPECT_LT(xmultilang::labelAttributeIndex("x-skip"), 0);
    xmltest::CScratchDir dir;
    // Labels 1 and 2 both lose the colon and turn 10 into 100. Label 1 names both rules and is
    // left with no finding; label 2 names only numbers and keeps end-punctuation. Names may be
    // separated by spaces or commas, as label 3 shows. Label 4 misspells a name, which is a
    // finding of its own, and label 5 has no base text to be reviewed against.
    dir.write("Initial.xml",
              labels({"<Lang id=\"1\" x-source=\"Page 1 of 10:\" x-skip=\"numbers end-punctuation\">Page 1 sur 100</Lang>",
                      "<Lang id=\"2\" x-source=\"Page 1 of 10:\" x-skip=\"numbers\">Page 1 sur 100</Lang>",
                      "<Lang id=\"3\" x-source=\"%d items\" x-skip=\"placeholder-mismatch,unchanged\">articles</Lang>",
                      "<Lang id=\"4\" x-source=\"Open\" x-skip=\"numbrs\">Ouvrir</Lang>",
                      "<Lang id=\"5\" x-skip=\"numbers\">Plain</Lang>"}));
    const std::map<int, std::u16string> expected = {
        {1, u"Page 1 sur 100"}, {2, u"Page 1 sur 100"}, {3, u"articles"}, {4, u"Ouvrir"}, {5, u"Plain"}};
    // The texts load as they stand in the file, whatever x-skip names, the misspelt name included.
    EXPECT_EQ(wftest::loaded(dir, "Initial.xml"), expected);
    const labeltool::CCheckResult result = labeltool::checkLabelFile("Initial.xml");
    EXPECT_EQ(reviewFindings(result), (std::map<int, std::string>{{2, "end-punctuation"}, {4, "unknown-skip"}}));
    const CRun check = runTool({"check", "Initial.xml"});
    EXPECT_NE(check.m_out.find("warning: 'x-skip' of label ID 4 names \"numbrs\", which is no finding it can skip (did "
                               "you mean \"numbers\"?)"),
              std::string::npos)
        << check.m_out;
}

TEST(Review, ChecksChoosesOrLeavesOutFindingsByName) {
    xmltest::CScratchDir dir;
    writePairs(dir);
    // Runs check with the given arguments added and returns the rule names in its JSON output,
    // each once, however many labels it was found for.
    const auto rules = [](const std::vector<std::string>& args) {
        std::vector<std::string> all = {"check", "fr.xml", "--format=json"};
        all.insert(all.end(), args.begin(), args.end());
        const CRun run = runTool(all);
        std::set<std::string> names;
        const std::string key = "\"rule\": \"";
        // A plain search is enough: inside a JSON string the quotes are escaped, so no message
        // text can contain this key. From "rule": "urls" it takes what lies between the end of the
        // key and the next quote.
        for (std::size_t n = run.m_out.find(key); n != std::string::npos; n = run.m_out.find(key, n + 1)) {
            const std::size_t nBegin = n + key.size();
            names.insert(run.m_out.substr(nBegin, run.m_out.find('"', nBegin) - nBegin));
        }
        return names;
    };
    // Names without a minus choose: nothing else is reported, and the table has faults for both,
    // so both have to appear.
    EXPECT_EQ(rules({"--checks=numbers,urls"}), (std::set<std::string>{"numbers", "urls"}));
    const std::set<std::string> all = rules({});
    std::set<std::string> without = all;
    without.erase("end-punctuation");
    without.erase("unchanged");
    // A leading minus leaves a finding out and keeps the rest, so the result is the full set less
    // these two.
    EXPECT_EQ(rules({"--checks=-end-punctuation,-unchanged"}), without);
    // The same choice given as separate arguments: a value that starts with '-' has to be taken as
    // the value of --checks and not as an option, and a second --checks adds to the first instead
    // of replacing it.
    EXPECT_EQ(rules({"--checks", "-end-punctuation", "--checks", "-unchanged"}), without);
    // An unknown name is a usage error with exit code 2 and a message on the error stream, so a
    // misspelling cannot silently turn the checks off.
    const CRun wrong = runTool({"check", "fr.xml", "--checks=numbrs"});
    EXPECT_EQ(wrong.m_nCode, 2);
    EXPECT_NE(wrong.m_err.find("--checks: no finding is named 'numbrs' (did you mean 'numbers'?)"), std::string::npos)
        << wrong.m_err;
    // What is left out counts for nothing: the warnings are gone with it.
    EXPECT_EQ(runTool({"check", "fr.xml", "--werror", "--checks=-" + std::string("leading-space")}).m_nCode, 1);
    // The table holds no text-cut finding, so with that rule alone no warning is left for --werror
    // to count.
    EXPECT_EQ(runTool({"check", "fr.xml", "--werror", "--checks=text-cut"}).m_nCode, 0);
}

// pofilter's tests of the notions check shares, by the rule each maps to.
const std::map<std::string, std::string> kPofilterTests = {
    {"startwhitespace", "leading-space"}, {"endwhitespace", "trailing-space"}, {"doublespacing", "doubled-space"},
    {"endpunc", "end-punctuation"},       {"numbers", "numbers"},             {"brackets", "brackets"},
    {"doublequoting", "quotes"},          {"accelerators", "accelerator"},    {"xmltags", "tags"},
    {"urls", "urls"},                     {"emails", "urls"},                 {"unchanged", "unchanged"},
};

// Writes one line of text as a PO string: quotes and backslashes get a backslash, and UTF-8 bytes
// pass unchanged.
std::string poString(const std::string& text) {
    std::string out = "\"";
    // The conditional covers the whole || expression, and both of its branches are std::string, so
    // either can be appended: a quote becomes a backslash and a quote, an a stays an a.
    for (const char c : text) out += c == '"' || c == '\\' ? std::string("\\") + c : std::string(1, c);
    return out + "\"";
}

TEST(Review, AgreesWithPofilterWhereTheyMeanTheSame) {
    const std::string program = LABELTOOL_POFILTER;
    // As for msgfmt, a build that found no pofilter leaves an empty path or one with NOTFOUND, and
    // the test is skipped.
    if (program.empty() || program.find("NOTFOUND") != std::string::npos) {
        GTEST_SKIP() << "pofilter is not installed (Debian package translate-toolkit)";
    }
    xmltest::CScratchDir dir;
    writePairs(dir);
    // The entry with the empty msgid is the PO header. It declares UTF-8, which the accented and
    // non-Latin texts of the table need in order to be read correctly.
    std::string po = "msgid \"\"\nmsgstr \"\"\n\"Content-Type: text/plain; charset=UTF-8\\n\"\n";
    for (std::size_t i = 0; i < std::size(kReviewPairs); ++i) {
        // msgctxt carries the label ID. It keeps apart the entries that share a msgid, such as the
        // several rows with "Name:", and it is how the results are matched to the rows further
        // down.
        po += "\nmsgctxt \"" + std::to_string(i + 1) + "\"\nmsgid " + poString(kReviewPairs[i].m_szBase) +
              "\nmsgstr " + poString(kReviewPairs[i].m_szTranslation) + "\n";
    }
    dir.write("pairs.po", po);
    // --wx: accelerators marked with '&', as Windows controls mark them.
    std::string command = program + " --wx --progress=none";
    // Only the tests in the map are run, so pofilter's other tests cannot flag a unit for
    // something check has no rule for.
    for (const auto& test : kPofilterTests) command += " -t " + test.first;
    ASSERT_EQ(std::system((command + " pairs.po flagged.po 2> err.txt").c_str()), 0)
        << xmltest::readFile(dir.path() / "err.txt");
    // Its output: each failing unit, after comments "# (pofilter) TEST: ...".
    std::map<int, std::set<std::string>> theirs;
    // The comments of a unit stand before its msgctxt, so the rules are collected here until the
    // ID they belong to is known.
    std::set<std::string> pending;
    std::istringstream lines(xmltest::readFile(dir.path() / "flagged.po"));
    for (std::string line; std::getline(lines, line);) {
        const std::string mark = "# (pofilter) ";
        if (line.compare(0, mark.size(), mark) == 0) {
            // The name runs from the end of the mark to the first colon: in "# (pofilter) endpunc:
            // ..." the mark is 13 characters long and the colon is at 20, which leaves the 7 of
            // endpunc.
            const std::string test = line.substr(mark.size(), line.find(':') - mark.size());
            const auto it = kPofilterTests.find(test);
            // A set, because urls and emails both map to the rule urls and may flag the same unit.
            if (it != kPofilterTests.end()) pending.insert(it->second);
        } else if (line.compare(0, 9, "msgctxt \"") == 0) {
            // The 9 characters of msgctxt and its opening quote are skipped, and stoi stops at the
            // closing quote: 12" gives 12.
            theirs[std::stoi(line.substr(9))] = pending;
            // Without this the next unit would inherit the rules of this one.
            pending.clear();
        }
    }
    std::map<int, std::string> ours = reviewFindings(labeltool::checkLabelFile("fr.xml"));
    std::size_t nAgreeing = 0;
    for (std::size_t i = 0; i < std::size(kReviewPairs); ++i) {
        if (!kReviewPairs[i].m_bPofilterAgrees) continue;
        ++nAgreeing;
        std::set<std::string> mine;
        // The joined names are split again into a set, since pofilter reports its tests in an
        // order of its own. An empty string gives no name, and so the empty set.
        std::istringstream names(ours[static_cast<int>(i + 1)]);
        for (std::string name; std::getline(names, name, ',');) mine.insert(name);
        // A unit that pofilter did not flag is absent from its output; operator[] then gives an
        // empty set, which has to match a row without findings.
        EXPECT_EQ(mine, theirs[static_cast<int>(i + 1)])
            << kReviewPairs[i].m_szBase << " / " << kReviewPairs[i].m_szTranslation;
    }
    // Keeps the comparison from becoming hollow: if rows were marked as not agreeing until half or
    // fewer were left, the test would fail although each remaining row passes.
    EXPECT_GT(nAgreeing, std::size(kReviewPairs) / 2);
}


// ---- consistency ----------------------------------------------------------------------

// One base text translated two ways, and one translation given to two base
// texts, in one file and across the files of a language, each at the later
// label naming the earlier; texts compared without case, accelerators and
// end punctuation; another language, x-skip and labels not translated kept
// apart.
TEST(Consistency, TwoWaysAndOneForTwoAreReportedWithTheLabels) {
    xmltest::CScratchDir dir;
    const std::string fr = "<SingleLang x-language=\"fr\">";
    // The raw string starts with the line break that ends the SingleLang line, so label N is on
    // line N + 2. Label 2 agrees with label 1 once case, accelerator and colon are set aside.
    // Label 3 gives Save a second translation, and label 5 reuses that of label 4. Label 6 is new
    // and does not count, so Fermer in label 7 contradicts nothing, and label 8 skips its finding.
    dir.write("fr1.xml", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n" + fr + R"(
<Lang id="1" x-source="Save" x-state="translated">Enregistrer</Lang>
<Lang id="2" x-source="&amp;Save:" x-state="translated">&amp;Enregistrer :</Lang>
<Lang id="3" x-source="Save" x-state="translated">Sauver</Lang>
<Lang id="4" x-source="Open" x-state="translated">Ouvrir</Lang>
<Lang id="5" x-source="Open file" x-state="translated">Ouvrir</Lang>
<Lang id="6" x-source="Close" x-state="new">Close</Lang>
<Lang id="7" x-source="Close" x-state="translated">Fermer</Lang>
<Lang id="8" x-source="Save" x-state="translated" x-skip="inconsistent-translation">Sauvegarder</Lang>
</SingleLang>
)");
    // Both conflicts here are with labels of fr1.xml: Close was Fermer there, and Ouvrir already
    // stood for Open.
    dir.write("fr2.xml", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n" + fr + R"(
<Lang id="1" x-source="Close" x-state="translated">Quitter</Lang>
<Lang id="2" x-source="Exit" x-state="translated">Ouvrir</Lang>
</SingleLang>
)");
    // Save is Speichern here and Enregistrer in the French files, which is no conflict between two
    // languages. Only the second use of Speichern, within this file, is one.
    dir.write("de.xml", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<SingleLang x-language=\"de\">" R"(
<Lang id="1" x-source="Save" x-state="translated">Speichern</Lang>
<Lang id="2" x-source="Open" x-state="translated">Speichern</Lang>
</SingleLang>
)");
    const CRun one = runTool({"check", "fr1.xml"});
    // The whole output is compared, so it also proves that labels 2, 6, 7 and 8 give no warning.
    EXPECT_EQ(one.m_out,
              "fr1.xml:5: warning: label ID 3 translates \"Save\" as \"Sauver\", where label ID 1 (fr1.xml, line 3) "
              "translates it as \"Enregistrer\"\n"
              "fr1.xml:7: warning: label ID 5 translates \"Open file\" as \"Ouvrir\", as label ID 4 (fr1.xml, line 6) "
              "translates \"Open\"\n"
              "fr1.xml: 8 labels, 0 errors, 2 warnings\n");
    const CRun together = runTool({"check", "fr1.xml", "fr2.xml", "de.xml", "--checks=inconsistent-translation,shared-translation"});
    EXPECT_NE(together.m_out.find("fr2.xml:3: warning: label ID 1 translates \"Close\" as \"Quitter\", where label ID 7 "
                                  "(fr1.xml, line 9) translates it as \"Fermer\"\n"
                                  "fr2.xml:4: warning: label ID 2 translates \"Exit\" as \"Ouvrir\", as label ID 4 "
                                  "(fr1.xml, line 6) translates \"Open\"\n"),
              std::string::npos)
        << together.m_out;
    EXPECT_NE(together.m_out.find("de.xml:4: warning: label ID 2 translates \"Open\" as \"Speichern\", as label ID 1 "
                                  "(de.xml, line 3) translates \"Save\"\n"),
              std::string::npos)
        << together.m_out;
    // Two warnings within fr1.xml, two in fr2.xml against it and one in de.xml make five.
    EXPECT_NE(together.m_out.find("3 files: 0 errors, 5 warnings"), std::string::npos) << together.m_out;
}

// ---- glossary -------------------------------------------------------------------------

TEST(Glossary, ReadAsRfc4180) {
    struct {
        const char* m_szName;
        std::string m_bytes;
        std::vector<std::pair<std::string, std::string>> m_terms;   // "" for keep
        const char* m_szError;
    } const cases[] = {
        {"CrLf", "drawer,tiroir\r\nUSB,keep\r\n", {{"drawer", "tiroir"}, {"USB", ""}}, ""},
        {"LfAndHeader", "term,translation\ndrawer,tiroir\n\n", {{"drawer", "tiroir"}}, ""},
        {"Quoted", "\"cash, drawer\",\"tiroir-caisse \"\"pro\"\"\"\n\"two\nlines\",x", {{"cash, drawer", "tiroir-caisse \"pro\""}, {"two\nlines", "x"}}, ""},
        {"ByteOrderMark", "\xEF\xBB\xBF" "drawer,tiroir", {{"drawer", "tiroir"}}, ""},
        {"ThreeFields", "a,b\nc,d,e\n", {}, "2: 3 fields, where a row has two: a term and its translation (or keep)"},
        {"OneField", "drawer\n", {}, "1: 1 fields, where a row has two: a term and its translation (or keep)"},
        {"Unclosed", "a,b\n\"c,d\n", {}, "2: a quoted field is not closed"},
        {"QuoteInside", "a\"b,c\n", {}, "1: a quote inside a field that is not quoted"},
        {"TextAfterQuote", "\"a\"b,c\n", {}, "1: text after a quoted field"},
        {"NoTranslation", "a,\n", {}, "1: no translation (or keep)"},
    };
    for (const auto& c : cases) {
        std::vector<labeltool::CGlossaryTerm> terms;
        std::string error;
        const bool bRead = labeltool::readGlossary(c.m_bytes, &terms, &error);
        // The return value and the message have to agree: reading succeeds exactly where no error
        // is expected.
        EXPECT_EQ(bRead, std::string(c.m_szError).empty()) << c.m_szName;
        EXPECT_EQ(error, c.m_szError) << c.m_szName;
        std::vector<std::pair<std::string, std::string>> read;
        for (const auto& t : terms) read.emplace_back(labeltool::utf8Text(t.m_term), labeltool::utf8Text(t.m_translation));
        // The terms are compared only after a successful read. ThreeFields fails on its second
        // row, after a valid first one, and what the list then holds is left open.
        if (bRead) EXPECT_EQ(read, c.m_terms) << c.m_szName;
    }
}

TEST(Glossary, TermsTranslatedAsItSaysAndKeptTermsKept) {
    xmltest::CScratchDir dir;
    // Label 3 shows that a term is found whatever its case, and label 4 that it is not found
    // inside a longer word. Label 6 breaks up the USB that has to be kept. Label 7 skips
    // glossary-keep only, so Tiroir still has to satisfy the term drawer, and label 8 is new and
    // not yet held to the glossary.
    dir.write("fr.xml", labels({
        "<Lang id=\"1\" x-source=\"Open the drawer\" x-state=\"translated\">Ouvrir le tiroir</Lang>",
        "<Lang id=\"2\" x-source=\"Drawers\" x-state=\"translated\">Les tiroirs</Lang>",   // an ending of its own
        "<Lang id=\"3\" x-source=\"Close the DRAWER\" x-state=\"translated\">Fermer la caisse</Lang>",
        "<Lang id=\"4\" x-source=\"Drawerless\" x-state=\"translated\">Sans caisse</Lang>",   // no such word
        "<Lang id=\"5\" x-source=\"USB port\" x-state=\"translated\">Port USB</Lang>",
        "<Lang id=\"6\" x-source=\"USB port\" x-state=\"translated\">Port U.S.B.</Lang>",
        "<Lang id=\"7\" x-source=\"USB drawer\" x-state=\"translated\" x-skip=\"glossary-keep\">Tiroir usb</Lang>",
        "<Lang id=\"8\" x-source=\"The drawer\" x-state=\"new\">The drawer</Lang>",
    }));
    dir.write("glossary.csv", "term,translation\r\ndrawer,tiroir\r\nUSB,keep\r\n");
    // Limited to the two glossary rules, because other reviews would find something as well: "Port
    // U.S.B." ends with a full stop that its base text lacks.
    const CRun run = runTool({"check", "fr.xml", "--glossary", "glossary.csv", "--checks=glossary-term,glossary-keep"});
    EXPECT_EQ(run.m_nCode, 0) << run.m_err;
    EXPECT_EQ(run.m_out,
              "fr.xml:5: warning: the translation of label ID 3 lacks \"tiroir\", the glossary's translation of "
              "\"drawer\" (glossary.csv line 2)\n"
              "fr.xml:8: warning: the translation of label ID 6 does not keep \"USB\", which the glossary keeps "
              "(glossary.csv line 3)\n"
              "fr.xml: 8 labels, 0 errors, 2 warnings\n");
    // A row with three fields makes the whole glossary unusable: the run ends with exit code 2 and
    // names the file and line, where a glossary that does not exist gives 3.
    dir.write("bad.csv", "drawer,tiroir,x\n");
    const CRun bad = runTool({"check", "fr.xml", "--glossary", "bad.csv"});
    EXPECT_EQ(bad.m_nCode, 2);
    EXPECT_EQ(bad.m_err, "labeltool: --glossary: bad.csv:1: 3 fields, where a row has two: a term and its translation (or keep)\n");
    EXPECT_EQ(runTool({"check", "fr.xml", "--glossary", "none.csv"}).m_nCode, 3);
}

}  // namespace
