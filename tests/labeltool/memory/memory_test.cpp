// Translation memories: the near-match measure and its index against a
// comparison of every pair; merge --memory filling and suggesting; the
// suggestions through export and back through import; TMX written, read,
// and through translate-toolkit's converters.
#include "labeltool.hpp"
#include "labeltool_run.h"
#include "memory/memory.hpp"
#include "memory/similarity.hpp"
#include "memory/tmx.hpp"
#include "test_support.h"
#include "workflow.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace {

using xmltest::CRun;
using xmltest::runTool;
using wftest::labels;
using wftest::loaded;

// ---- the measure ---------------------------------------------------------------

struct ScoreCase {
    // The source text held in the memory; m_b is the text looked up against it.
    std::u16string m_a;
    std::u16string m_b;
    // The expected percentage, rounded down; 0 means that no match was found.
    int m_nScore;
};

// The score of two texts, as the memory's match gives it.
int scoreOf(const std::u16string& a, const std::u16string& b) {
    // A memory of a single entry, so the score returned can come from no other text. The order
    // matters: the origin is added before the entry that belongs to it, and the index is built
    // after the last entry and before the lookup.
    labeltool::CTranslationMemory memory;
    memory.addOrigin("m", false);
    memory.add({a, u"x", -1, false, 0, 0, 0});
    // The argument is the lowest score to be found. At 1, weak matches still show their real score
    // instead of dropping to 0.
    memory.index(1);
    return memory.match(b, -1).m_nScore;
}

TEST(MemoryMeasure, ScoresWordsAndCjkCharactersAsDocumented) {
    // The scores fit one rule: the tokens of the longer text less the edits, over the tokens of
    // the longer text. One word replaced of three gives 2/3, so 66; one inserted to make four
    // gives 3/4, so 75. In the mixed row three characters and a word stand against three
    // characters and two words, so 4/5 gives 80.
    const ScoreCase cases[] = {
        {u"Save the file", u"Save the file", 100},
        {u"Save the file", u"Save this file", 66},                 // one word of three replaced
        {u"Save\u1680the file", u"Save this file", 66},           // any white space parts words,
        {u"Save\u200Bthe file", u"Save this file", 66},           // and so does the zero-width space
        {u"Device not responding", u"Device is not responding", 75},   // one of four inserted
        {u"Saved.", u"Saved", 99},                                  // punctuation only: never 100
        {u"Open", u"open", 0},                                      // words compare as written
        {u"设备未响应", u"设备无响应", 80},                           // one character of five
        {u"打印机 ready", u"打印机 not ready", 80},                   // mixed: 3 characters and words
        {u"File {0} of {1}", u"File {1} of {2}", 100},              // placeholders apart from numbering
        {u"Copied %d files", u"Copied %s files", 66},               // another conversion is another token
    };
    for (const ScoreCase& c : cases) {
        // The first text is stored and the second looked up, and both are printed on failure,
        // since a bare score would not tell which row broke.
        EXPECT_EQ(scoreOf(c.m_a, c.m_b), c.m_nScore) << labeltool::utf8Text(c.m_a) << " / " << labeltool::utf8Text(c.m_b);
    }
}

// A memory's translation carries the numbers of the memory's own source. renumbered pairs the
// placeholders of that source with those of the new source and rewrites the translation to suit,
// whatever order the translation puts them in.
TEST(MemoryMeasure, RenumbersPlaceholdersThatDifferOnlyInNumbering) {
    struct Case {
        std::u16string m_translation, m_memorySource, m_source, m_expected;
    };
    // In the first row {0} becomes {1} and {1} becomes {2}, which has to happen in one pass: one
    // after the other, the first would be changed twice and give "Datei {2} von {2}". The second
    // row swaps two numbers, and the third does the same kind of mapping for printf positions. A
    // name or another conversion is no renumbering, so the translation comes back untouched.
    const Case cases[] = {
        {u"Datei {0} von {1}", u"File {0} of {1}", u"File {1} of {2}", u"Datei {1} von {2}"},
        {u"{1} von {0}", u"{0} of {1}", u"{1} of {0}", u"{0} von {1}"},
        {u"%2$s nach %1$s", u"Copy %1$s to %2$s", u"Copy %2$s to %3$s", u"%3$s nach %2$s"},
        // Not a numbering apart: left as it is.
        {u"Datei {0}", u"File {0}", u"File {name}", u"Datei {0}"},
        {u"%d Dateien", u"%d files", u"%s files", u"%d Dateien"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(labeltool::renumbered(c.m_translation, c.m_memorySource, c.m_source), c.m_expected)
            << labeltool::utf8Text(c.m_translation);
    }
}

// The index finds what a comparison of every pair finds: the best score at
// or above the minimum, on texts of a small vocabulary so that many are near.
// TMX's dates (YYYYMMDDThhmmssZ) read back as the seconds they were written
// from, before 1970 too, where a day's seconds count on from midnight.
TEST(TmxDates, ReadBackAsTheSecondsTheyWereWrittenFrom) {
    // The values sit on edges: the epoch, the last second of a day, the leap day of 2000, and two
    // times before 1970. The last goes back the 365 days of 1969 and then forward 3661 seconds,
    // which is one hour, one minute and one second into that year.
    const struct {
        std::int64_t m_nSeconds;
        const char* m_szText;
    } kCases[] = {
        {0, "19700101T000000Z"},
        {1767225600 + 86399, "20260101T235959Z"},
        {951782400, "20000229T000000Z"},
        {-1, "19691231T235959Z"},
        {-86400 * 365 + 3661, "19690101T010101Z"},
    };
    for (const auto& c : kCases) {
        EXPECT_EQ(labeltool::tmxDateText(c.m_nSeconds), c.m_szText) << c.m_nSeconds;
        // Reading back is checked for times after the epoch; zero and the negative times are
        // checked as written text alone.
        if (c.m_nSeconds > 0) EXPECT_EQ(labeltool::tmxDate(c.m_szText), c.m_nSeconds) << c.m_szText;
    }
}

// Holds the index to a plain search as its reference: each query is scored against all 1500 texts
// with the same tokens, distance and score functions, and the index must report the same best
// score. A failure therefore points at how the index picks its candidates, not at the measure.
TEST(MemoryIndex, FindsTheBestNearMatchThatComparingEveryPairFinds) {
    // Thirteen entries, two of them Chinese characters that count as tokens of their own. So few
    // words make near matches and repeated texts frequent.
    const std::vector<std::u16string> words = {u"the", u"device", u"port", u"cable", u"is", u"not", u"open",
                                               u"closed", u"drawer", u"a", u"check", u"设", u"备"};
    // The fixed seed makes a failure repeatable. The standard fixes this generator's output, and
    // the code below takes remainders instead of using a library distribution, whose results may
    // differ between libraries.
    std::mt19937 rng(11);
    // One to seven vocabulary entries joined by single spaces. Texts and queries draw from the
    // same generator, so adding a draw anywhere shifts everything that follows.
    const auto text = [&] {
        std::u16string t;
        const std::size_t n = 1 + rng() % 7;
        for (std::size_t i = 0; i < n; ++i) t += (i ? u" " : u"") + words[rng() % words.size()];
        return t;
    };
    std::vector<std::u16string> texts;
    for (int i = 0; i < 1500; ++i) texts.push_back(text());
    // The minimum is given when the index is built, so each minimum gets a memory of its own,
    // filled with the same texts.
    for (const int nMin : {50, 75, 90}) {
        labeltool::CTranslationMemory memory;
        memory.addOrigin("m", false);
        for (const std::u16string& t : texts) memory.add({t, u"x" + t, -1, false, 0, 0, 0});
        memory.index(nMin);
        for (int q = 0; q < 300; ++q) {
            const std::u16string query = text();
            // Stays 0 when no text reaches the minimum, which is also the score the memory gives
            // when it finds nothing.
            int nBest = 0;
            bool bExact = false;
            for (const std::u16string& t : texts) {
                if (t == query) bExact = true;
                std::vector<unsigned> a, b;
                // Shared by both texts, so that equal tokens get equal numbers. emplace leaves an
                // existing entry alone, so a repeated word keeps its first number: "open the open"
                // becomes 0, 1, 0.
                std::map<std::u16string, unsigned> ids;
                for (const auto& w : labeltool::tokensOf(query)) a.push_back(ids.emplace(w, ids.size()).first->second);
                for (const auto& w : labeltool::tokensOf(t)) b.push_back(ids.emplace(w, ids.size()).first->second);
                const int n = labeltool::similarityScore(a.size(), b.size(), labeltool::tokenDistance(a, b), false);
                // Scores below the minimum are dropped here because the index was built to leave
                // them out; counting them would demand matches it must not return.
                if (n >= nMin) nBest = std::max(nBest, n);
            }
            const labeltool::CMatch match = memory.match(query, -1);
            // A text equal to the query has to come back as an exact match, so its kind is checked
            // instead of the near score.
            if (bExact) {
                EXPECT_EQ(match.m_eKind, labeltool::EMatch::kExact);
            } else {
                EXPECT_EQ(match.m_nScore, nBest) << labeltool::utf8Text(query) << " at " << nMin;
                // The kind is checked only where a near match exists; without one, the score of 0
                // above is the whole expectation.
                if (nBest > 0) EXPECT_EQ(match.m_eKind, labeltool::EMatch::kNear);
            }
        }
    }
}

// ---- merge --memory --------------------------------------------------------------

const std::string kBase = labels({"  <Lang id=\"1\">Open</Lang>", "  <Lang id=\"2\">Close</Lang>",
                                  "  <Lang id=\"3\">Device not responding</Lang>",
                                  "  <Lang id=\"4\">File {1} of {2}</Lang>", "  <Lang SMBUS=\"5\">Open</Lang>",
                                  "  <Lang id=\"6\">Print</Lang>"});

// A translation with label 1 alone done, so merging it with kBase leaves labels 2 to 6 as new. Its
// own pair, Open and Ouvrir, also serves as a memory entry, which several expectations below
// depend on. It is the reference for a file that must stay unchanged as well.
std::string frTranslation() {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<SingleLang x-language=\"fr\" x-source-language=\"en\">\n"
           "  <Lang id=\"1\" x-source=\"Open\" x-state=\"translated\">Ouvrir</Lang>\n</SingleLang>\n";
}

// Wraps finished units in a TMX 1.4 document whose header names English as the source language.
// The target language is the one each unit states on its second variant.
std::string tmx(const std::string& language, const std::vector<std::string>& units) {
    std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE tmx SYSTEM \"tmx14.dtd\">\n"
                      "<tmx version=\"1.4\"><header srclang=\"en\" creationtool=\"t\" creationtoolversion=\"1\" "
                      "segtype=\"sentence\" o-tmf=\"t\" adminlang=\"en\" datatype=\"plaintext\"/><body>\n";
    for (const std::string& u : units) out += u + "\n";
    (void)language;
    return out + "</body></tmx>\n";
}

// The texts go in as they are, so markup characters must already be escaped. The extra text is put
// straight after "<tu" and before its closing bracket: it may be an attribute with a leading
// space, or it may close the tag itself and leave a child element's end tag open for that bracket
// to finish.
std::string tu(const std::string& source, const std::string& target, const std::string& language = "fr",
               const std::string& extra = "") {
    return "<tu" + extra + "><tuv xml:lang=\"en\"><seg>" + source + "</seg></tuv><tuv xml:lang=\"" + language +
           "\"><seg>" + target + "</seg></tuv></tu>";
}

TEST(MergeMemory, FillsExactMatchesForReviewAndKeepsNearOnesAsSuggestionsTheLibraryIgnores) {
    xmltest::CScratchDir dir;
    dir.write("en.xml", kBase);
    dir.write("fr.xml", frTranslation());
    // One unit for each outcome: the same text, a near text, a text apart only in its numbering,
    // and one tied to the SMBUS attribute. Print has no unit, so it is the label without a match.
    dir.write("m.tmx", tmx("fr", {tu("Close", "Fermer"), tu("Device is not responding", "L'appareil ne répond pas"),
                                  tu("File {0} of {1}", "Fichier {0} sur {1}"),
                                  tu("Open", "Menu ouvrir", "fr", "><prop type=\"x-label-attribute\">SMBUS</prop")}));
    const CRun merge = runTool({"merge", "en.xml", "fr.xml", "--memory", "m.tmx"});
    ASSERT_EQ(merge.m_nCode, 0) << merge.m_err;
    // Label 3 scores 75 because one word of four is missing. Label 4 is exact once its
    // placeholders are renumbered from {0} and {1} to {1} and {2}. Label 5 takes the unit made for
    // its SMBUS attribute, not the translation's own Ouvrir for the same source, and no
    // disagreement is reported.
    EXPECT_EQ(merge.m_out,
              "new\t2\tClose\nexact\t2\tFermer\tfrom m.tmx\n"
              "new\t3\tDevice not responding\nnear\t3\t75%\tL'appareil ne répond pas\tfrom m.tmx\n"
              "new\t4\tFile {1} of {2}\nexact\t4\tFichier {1} sur {2}\tfrom m.tmx\n"
              "new\t5\tOpen\nexact\t5\tMenu ouvrir\tfrom m.tmx\n"
              "new\t6\tPrint\n"
              "fr.xml: 5 new, 0 needing review, 0 gone from the base; memory: 3 exact, 1 near, 1 no match\n");
    const std::string result = xmltest::readFile(dir.path() / "fr.xml");
    // An exact match is written as the label's text but marked for review, because
    // --exact-as-translated was not given.
    EXPECT_NE(result.find("<Lang id=\"2\" x-source=\"Close\" x-state=\"needs-review\">Fermer</Lang>"), std::string::npos)
        << result;
    // A near match leaves the text and the new state alone and is kept in attributes: the
    // suggested text, the source it belongs to, its score and the memory it came from.
    EXPECT_NE(result.find("<Lang id=\"3\" x-source=\"Device not responding\" x-state=\"new\" x-suggestion=\"L&apos;appareil "
                          "ne répond pas\" x-suggestion-source=\"Device is not responding\" x-suggestion-score=\"75\" "
                          "x-suggestion-origin=\"m.tmx\">Device not responding</Lang>"),
              std::string::npos)
        << result;
    // The library reads the file, and the suggestion shows nowhere.
    EXPECT_EQ(loaded(dir, "fr.xml"), (std::map<int, std::u16string>{{1, u"Ouvrir"},
                                                                     {2, u"Fermer"},
                                                                     {3, u"Device not responding"},
                                                                     {4, u"Fichier {1} sur {2}"},
                                                                     {5, u"Menu ouvrir"},
                                                                     {6, u"Print"}}));
    EXPECT_EQ(runTool({"check", "fr.xml"}).m_nCode, 0);
    // Merged again, nothing changes.
    const CRun again = runTool({"merge", "en.xml", "fr.xml", "--memory", "m.tmx"});
    // The suggestion is written again with the same values, so a repeated merge leaves the file
    // identical byte for byte.
    EXPECT_EQ(xmltest::readFile(dir.path() / "fr.xml"), result);
    // The three filled labels are no longer new and are not looked up again; labels 3 and 6 still
    // are, and give the same near match and the same miss.
    EXPECT_NE(again.m_out.find("memory: 0 exact, 1 near, 1 no match"), std::string::npos) << again.m_out;
}

TEST(MergeMemory, ExactAsTranslatedAndTheWinnerWhereMemoriesDisagree) {
    xmltest::CScratchDir dir;
    dir.write("en.xml", labels({"  <Lang id=\"1\">Open</Lang>", "  <Lang id=\"2\">Close</Lang>",
                                "  <Lang id=\"3\">Open</Lang>"}));
    dir.write("fr.xml", frTranslation());
    // Gives both source texts a translation that differs from another candidate: Close against the
    // newer memory, Open against the translation file itself.
    dir.write("old.tmx", tmx("fr", {tu("Close", "Clore", "fr", " changedate=\"20200101T000000Z\""),
                                    tu("Open", "Ouvre")}));
    dir.write("new.tmx", tmx("fr", {tu("Close", "Fermer", "fr", " changedate=\"20240101T000000Z\"")}));
    const CRun merge =
        runTool({"merge", "en.xml", "fr.xml", "--memory", "new.tmx", "old.tmx", "--exact-as-translated"});
    ASSERT_EQ(merge.m_nCode, 0) << merge.m_err;
    // For Close the later change date wins, 2024 over 2020. For Open the pair already in fr.xml
    // wins over a memory file. The losing text is still printed with its origin, and the summary
    // counts both labels as exact and as disagreeing.
    EXPECT_EQ(merge.m_out,
              "new\t2\tClose\nexact\t2\tFermer\tfrom new.tmx\n"
              "disagree\t2\tFermer (the most recent) over Clore from old.tmx\n"
              "new\t3\tOpen\nexact\t3\tOuvrir\tfrom fr.xml\n"
              "disagree\t3\tOuvrir (the translation's own) over Ouvre from old.tmx\n"
              "fr.xml: 2 new, 0 needing review, 0 gone from the base; memory: 2 exact (2 disagreeing), 0 near, 0 no match\n");
    // With --exact-as-translated the filled label is written as translated, not as needing review.
    EXPECT_NE(xmltest::readFile(dir.path() / "fr.xml").find("x-state=\"translated\">Fermer<"), std::string::npos);
}

TEST(MergeMemory, RefusesAMemoryOfAnotherLanguageAndWritesNothing) {
    struct Case {
        const char* m_szName;
        std::string m_memory;
    };
    // The same German pair in three formats, each stating its language in its own way: on the
    // variant in TMX, in the header entry in PO, on the root element in a label file.
    const Case cases[] = {
        {"m.tmx", tmx("de", {tu("Close", "Schließen", "de")})},
        {"m.po", "msgid \"\"\nmsgstr \"Language: de\\nContent-Type: text/plain; charset=UTF-8\\n\"\n\n"
                 "msgid \"Close\"\nmsgstr \"Schließen\"\n"},
        {"m.xml", "<?xml version=\"1.0\"?>\n<SingleLang x-language=\"de\">\n  <Lang id=\"2\" x-source=\"Close\" "
                  "x-state=\"translated\">Schließen</Lang>\n</SingleLang>\n"},
    };
    for (const Case& c : cases) {
        xmltest::CScratchDir dir;
        dir.write("en.xml", kBase);
        dir.write("fr.xml", frTranslation());
        dir.write(c.m_szName, c.m_memory);
        const CRun merge = runTool({"merge", "en.xml", "fr.xml", "--memory", c.m_szName});
        EXPECT_EQ(merge.m_nCode, 1) << c.m_szName;
        EXPECT_NE(merge.m_err.find("the translation is of fr: refused"), std::string::npos) << merge.m_err;
        // The refusal comes before any writing, so even the labels that were merely new in the
        // base are not added.
        EXPECT_EQ(xmltest::readFile(dir.path() / "fr.xml"), frTranslation());
    }
    // A translation whose language is not known takes no memory.
    xmltest::CScratchDir dir;
    dir.write("en.xml", kBase);
    // This file states no language and the command gives none, so there is nothing to hold the
    // memory's language against.
    dir.write("fr.xml", labels({"  <Lang id=\"1\">Ouvrir</Lang>"}));
    dir.write("m.tmx", tmx("fr", {}));
    EXPECT_EQ(runTool({"merge", "en.xml", "fr.xml", "--memory", "m.tmx"}).m_nCode, 1);
    // With the language given on the command line that obstacle is gone, and the missing memory
    // file is reported with its own exit code.
    EXPECT_EQ(runTool({"merge", "en.xml", "fr.xml", "--memory", "none.tmx", "--language", "fr"}).m_nCode,
              labeltool::kExitUnreadable);
}

TEST(MergeMemory, PoAndLabelFileMemoriesAndAStaleLabel) {
    xmltest::CScratchDir dir;
    // Label 1 now reads "Open the drawer", while fr.xml still records "Open" as the source of its
    // translation, which makes that translation stale.
    dir.write("en.xml", labels({"  <Lang id=\"1\">Open the drawer</Lang>", "  <Lang id=\"2\">Close</Lang>"}));
    dir.write("fr.xml", frTranslation());
    // The fuzzy entry for Close must not be used: if it were, it would compete with the label
    // file's Fermer and a disagreement would be printed.
    dir.write("m.po", "msgid \"\"\nmsgstr \"Language: fr\\nContent-Type: text/plain; charset=UTF-8\\n\"\n\n"
                      "#, fuzzy\nmsgid \"Close\"\nmsgstr \"Fermer peut-être\"\n\n"
                      "msgid \"Open the drawer\"\nmsgstr \"Ouvrir le tiroir\"\n");
    // Canadian French serves a French translation, so a region does not count as another language.
    // The pair sits under ID 9 and is still used for label 2, since matching goes by source text.
    dir.write("other.xml", "<?xml version=\"1.0\"?>\n<SingleLang x-language=\"fr-CA\">\n  <Lang id=\"9\" "
                           "x-source=\"Close\" x-state=\"translated\">Fermer</Lang>\n</SingleLang>\n");
    const CRun merge = runTool({"merge", "en.xml", "fr.xml", "--memory", "m.po", "other.xml"});
    ASSERT_EQ(merge.m_nCode, 0) << merge.m_err;
    // A stale label is looked up as a new one is: it is listed first as needing review and then
    // with its exact match, which replaces the old text.
    EXPECT_EQ(merge.m_out, "needs-review\t1\tOpen the drawer\nexact\t1\tOuvrir le tiroir\tfrom m.po\n"
                           "new\t2\tClose\nexact\t2\tFermer\tfrom other.xml\n"
                           "fr.xml: 1 new, 1 needing review, 0 gone from the base; memory: 2 exact, 0 near, 0 no match\n");
    EXPECT_EQ(loaded(dir, "fr.xml"), (std::map<int, std::u16string>{{1, u"Ouvrir le tiroir"}, {2, u"Fermer"}}));
    // Taken as translated, the stale label needs no review.
    dir.write("fr.xml", frTranslation());
    // Starts again from the original translation, because the merge above has already brought
    // label 1 up to date.
    const CRun translated = runTool({"merge", "en.xml", "fr.xml", "--memory", "m.po", "--exact-as-translated"});
    // The output now begins with the match itself, as no line announces a review for label 1.
    EXPECT_EQ(translated.m_out.substr(0, translated.m_out.find('\n')), "exact\t1\tOuvrir le tiroir\tfrom m.po");
    EXPECT_NE(translated.m_out.find("1 new, 0 needing review"), std::string::npos) << translated.m_out;
    // The label keeps the source it had before in x-previous, so the change of the base text can
    // still be seen.
    EXPECT_NE(xmltest::readFile(dir.path() / "fr.xml").find("x-state=\"translated\" x-previous=\"Open\">Ouvrir le tiroir<"),
              std::string::npos);
}

// stats looks the untranslated labels up as merge does, but only counts them, grouping labels and
// words by how well the memory covers them.
TEST(StatsMemory, CountsTheWordsAMemoryCoversOfWhatIsLeftToTranslate) {
    xmltest::CScratchDir dir;
    dir.write("en.xml", kBase);
    dir.write("fr.xml", frTranslation());
    dir.write("m.tmx", tmx("fr", {tu("Close", "Fermer"), tu("Device is not responding", "L'appareil ne répond pas")}));
    const CRun stats = runTool({"stats", "en.xml", "fr.xml", "--memory", "m.tmx", "--format=json"});
    ASSERT_EQ(stats.m_nCode, 0) << stats.m_err;
    // Left: Close (exact), Device not responding (75), File {1} of {2} and
    // Print (none); Open (id 5) is the translation's own exact match.
    EXPECT_NE(stats.m_out.find("\"memory\": {\n        \"exact\": {\n          \"labels\": 2,\n          \"words\": 2,"),
              std::string::npos)
        << stats.m_out;
    // A score of 75 falls in the band that starts there, and the words counted are the label's own
    // three, not the four of the memory's text.
    EXPECT_NE(stats.m_out.find("\"75-84%\": {\n          \"labels\": 1,\n          \"words\": 3,"), std::string::npos);
    // The five words are the four of "File {1} of {2}", placeholders included, and the one of
    // Print.
    EXPECT_NE(stats.m_out.find("\"no match\": {\n          \"labels\": 2,\n          \"words\": 5,"), std::string::npos);
    // Asking for CSV together with a memory is refused as a usage error.
    EXPECT_EQ(runTool({"stats", "en.xml", "fr.xml", "--memory", "m.tmx", "--format=csv"}).m_nCode, labeltool::kExitUsage);
}

// The guide's example (docs/labeltool.md): a memory made of the German
// example translation serves the kiosk's new base.
TEST(MemoryGuide, TheExampleMemoryServesTheKioskBase) {
    // Works on copies in a scratch directory, so the example files in the source tree are read but
    // not changed. The numbers expected below depend on their content: editing an example means
    // updating this test and the guide together.
    xmltest::CScratchDir dir;
    const std::string examples = LABELTOOL_SOURCE_DIR "/examples/";
    dir.write("Initial.xml", xmltest::readFile(examples + "Initial.xml"));
    std::filesystem::create_directories(dir.path() / "de");
    std::filesystem::create_directories(dir.path() / "kiosk");
    dir.write("de/Initial.xml", xmltest::readFile(examples + "de/Initial.xml"));
    dir.write("kiosk/Initial.xml", xmltest::readFile(examples + "kiosk/Initial.xml"));
    // There are fewer units than labels because labels that share both source and translation go
    // into one unit.
    EXPECT_EQ(runTool({"export", "Initial.xml", "de/Initial.xml", "--format=tmx", "--language", "de",
                       "--source-language", "en", "-o", "de.tmx"})
                  .m_out,
              "de.tmx: 46 units, the translated 66 labels of de/Initial.xml\n");
    // Creates the kiosk's translation with its labels listed but not translated, in German from
    // English, so the merge below knows which language to accept.
    ASSERT_EQ(runTool({"init", "kiosk/Initial.xml", "-o", "kiosk/de.xml", "--language", "de", "--source-language", "en"})
                  .m_nCode,
              0);
    // init has already listed the base's labels, so the merge reports none as new, yet the memory
    // is still applied to those left untranslated.
    EXPECT_EQ(runTool({"merge", "kiosk/Initial.xml", "kiosk/de.xml", "--memory", "de.tmx"}).m_out,
              "exact\t1\tLade öffnen\tfrom de.tmx\nexact\t2\tGeräteanschluss\tfrom de.tmx\n"
              "near\t4\t85%\tGerät antwortet nicht — Kabel & Anschluss prüfen.\tfrom de.tmx\n"
              "kiosk/de.xml: 0 new, 0 needing review, 0 gone from the base; memory: 2 exact, 1 near, 2 no match\n");
}

// ---- suggestions through export and import -----------------------------------------

TEST(MemorySuggestions, ExportOffersThemAndImportNeverTakesThemUnaccepted) {
    xmltest::CScratchDir dir;
    dir.write("en.xml", kBase);
    dir.write("fr.xml", frTranslation());
    // Holds the near match alone, so label 3 is the one label given a suggestion.
    dir.write("m.tmx", tmx("fr", {tu("Device is not responding", "L'appareil ne répond pas")}));
    ASSERT_EQ(runTool({"merge", "en.xml", "fr.xml", "--memory", "m.tmx"}).m_nCode, 0);
    // Kept to show later that importing the untouched exports changes no byte of the translation.
    const std::string merged = xmltest::readFile(dir.path() / "fr.xml");
    ASSERT_EQ(runTool({"export", "en.xml", "fr.xml", "--format=xliff", "-o", "fr.xlf"}).m_nCode, 0);
    const std::string xliff = xmltest::readFile(dir.path() / "fr.xlf");
    // The target stays empty, and the suggestion goes in an alternative translation beside it with
    // its score and origin. A tool that ignores alternatives therefore cannot take it for finished
    // text.
    EXPECT_NE(xliff.find("<target state=\"needs-translation\"></target>\n        <alt-trans match-quality=\"75\" "
                         "origin=\"m.tmx\"><source>Device is not responding</source><target>L'appareil ne répond "
                         "pas</target></alt-trans>"),
              std::string::npos)
        << xliff;
    ASSERT_EQ(runTool({"export", "en.xml", "fr.xml", "--format=po", "-o", "fr.po"}).m_nCode, 0);
    const std::string po = xmltest::readFile(dir.path() / "fr.po");
    // PO has no element for alternatives, so the suggestion stands as the translation, held back
    // by the fuzzy flag. The comment with the previous msgid records the source it was made for;
    // the score is not written.
    EXPECT_NE(po.find("#, fuzzy\n#| msgid \"Device is not responding\"\nmsgctxt \"3\"\nmsgid \"Device not "
                      "responding\"\nmsgstr \"L'appareil ne répond pas\"\n"),
              std::string::npos)
        << po;
    // Back unchanged: nothing taken, not a byte changed.
    for (const char* szFile : {"fr.xlf", "fr.po"}) {
        // Each import runs against the same fr.xml, and what it must leave alone is both the text
        // and the suggestion attributes.
        const CRun import = runTool({"import", "fr.xml", szFile});
        EXPECT_EQ(import.m_nCode, 0) << import.m_err;
        EXPECT_NE(import.m_out.find(": 0 texts taken, 0 marked for review"), std::string::npos) << import.m_out;
        EXPECT_EQ(xmltest::readFile(dir.path() / "fr.xml"), merged);
    }
    // Accepted in XLIFF, written as the target: taken.
    std::string written = xliff;
    // Includes the source line because other untranslated labels have the same empty target;
    // searching for the target alone could find a different label.
    const std::string empty = "<source>Device not responding</source>\n        <target state=\"needs-translation\"></target>";
    ASSERT_NE(written.find(empty), std::string::npos);
    written.replace(written.find(empty), empty.size(),
                    "<source>Device not responding</source>\n        <target state=\"translated\">L'appareil ne "
                    "répond pas</target>");
    dir.write("accepted.xlf", written);
    // Writes to another file, so fr.xml still carries its suggestion when the PO import below
    // needs it.
    ASSERT_EQ(runTool({"import", "fr.xml", "accepted.xlf", "-o", "from-xliff.xml"}).m_nCode, 0);
    EXPECT_EQ(loaded(dir, "from-xliff.xml").at(3), u"L'appareil ne répond pas");
    // Accepted, the fuzzy flag removed: taken.
    std::string accepted = po;
    // Removes the flag and the previous msgid together, as an editor does when a translator
    // accepts the entry; the msgid and the msgstr stay as exported.
    accepted.replace(accepted.find("#, fuzzy\n#| msgid \"Device is not responding\"\n"),
                     std::string("#, fuzzy\n#| msgid \"Device is not responding\"\n").size(), "");
    dir.write("accepted.po", accepted);
    const CRun import = runTool({"import", "fr.xml", "accepted.po"});
    ASSERT_EQ(import.m_nCode, 0) << import.m_err;
    EXPECT_EQ(loaded(dir, "fr.xml").at(3), u"L'appareil ne répond pas");
    // Taken, the suggestion has served.
    EXPECT_EQ(xmltest::readFile(dir.path() / "fr.xml").find("x-suggestion"), std::string::npos);
}

// A translation begun, of none of the base's labels.
const std::string kUnrelated = labels({"  <Lang id=\"99\">-</Lang>"});

// ---- TMX -------------------------------------------------------------------------

TEST(Tmx, ExportWritesOneUnitPerDistinctPairAndMergeReadsItBack) {
    xmltest::CScratchDir dir;
    // Labels 1 and 2 share their source so that they can share a unit; label 3 checks the escaping
    // of the ampersand.
    dir.write("en.xml", labels({"  <Lang id=\"1\">Open</Lang>", "  <Lang id=\"2\">Open</Lang>",
                                "  <Lang id=\"3\">A &amp; B</Lang>", "  <Lang id=\"4\">Close</Lang>"}));
    dir.write("fr.xml", "<?xml version=\"1.0\"?>\n<SingleLang x-language=\"fr\" x-source-language=\"en\">\n"
                        "  <Lang id=\"1\" x-source=\"Open\" x-state=\"translated\">Ouvrir</Lang>\n"
                        "  <Lang id=\"2\" x-source=\"Open\" x-state=\"translated\">Ouvrir</Lang>\n"
                        "  <Lang id=\"3\" x-source=\"A &amp; B\" x-state=\"translated\">A &amp; B fr</Lang>\n"
                        "  <Lang id=\"4\" x-source=\"Close\" x-state=\"new\">Close</Lang>\n</SingleLang>\n");
    dir.write("de.xml", "<?xml version=\"1.0\"?>\n<SingleLang x-language=\"de\" x-source-language=\"en\">\n"
                        "  <Lang id=\"1\" x-source=\"Open\" x-state=\"translated\">Öffnen</Lang>\n</SingleLang>\n");
    const CRun run = runTool({"export", "en.xml", "fr.xml", "de.xml", "--format=tmx", "-o", "all.tmx"});
    ASSERT_EQ(run.m_nCode, 0) << run.m_err;
    // The four translated labels give three units: Open with Ouvrir for labels 1 and 2, A & B, and
    // Open with Öffnen. Label 4 is still new, so it is left out.
    EXPECT_EQ(run.m_out, "all.tmx: 3 units, the translated 4 labels of fr.xml, de.xml\n");
    const std::string written = xmltest::readFile(dir.path() / "all.tmx");
    // The merged unit lists the IDs of both its labels, then the attribute they are keyed by, then
    // the two texts.
    EXPECT_NE(written.find("<tu>\n      <prop type=\"x-label-id\">1</prop>\n      <prop type=\"x-label-id\">2</prop>\n"
                           "      <prop type=\"x-label-attribute\">id</prop>\n"
                           "      <tuv xml:lang=\"en\"><seg>Open</seg></tuv>\n"
                           "      <tuv xml:lang=\"fr\"><seg>Ouvrir</seg></tuv>\n    </tu>"),
              std::string::npos)
        << written;
    EXPECT_NE(written.find("<tuv xml:lang=\"de\"><seg>Öffnen</seg></tuv>"), std::string::npos);
    // Read back as a memory, for French: exact matches, the German refused
    // for no unit (it has French units too).
    dir.write("new.xml", kUnrelated);
    // new.xml states no language, so it has to come from the command line.
    const CRun merge = runTool({"merge", "en.xml", "new.xml", "--memory", "all.tmx", "--language", "fr"});
    // Labels 1, 2 and 3 are exact, the first two from the same unit. Close was never exported, so
    // it has no match.
    EXPECT_NE(merge.m_out.find("memory: 3 exact, 0 near, 1 no match"), std::string::npos) << merge.m_out << merge.m_err;
    EXPECT_EQ(loaded(dir, "new.xml").at(3), u"A & B fr");
    // Without languages known, nothing is written.
    dir.write("plain.xml", labels({"  <Lang id=\"1\" x-source=\"Open\" x-state=\"translated\">Ouvrir</Lang>"}));
    // Without both languages the variants could not be labelled, so the export fails; a PO file
    // holds one translation, which makes the two given below a usage error instead.
    EXPECT_EQ(runTool({"export", "en.xml", "plain.xml", "--format=tmx", "-o", "p.tmx"}).m_nCode, 1);
    EXPECT_EQ(runTool({"export", "en.xml", "fr.xml", "de.xml", "--format=po", "-o", "p.po"}).m_nCode, labeltool::kExitUsage);
}

// TMX as other tools write it: each file gives label 2 ("Close") its French.
TEST(Tmx, ReadsWhatOtherToolsWrite) {
    // Ends inside the srclang attribute, so each use goes on with the value and the closing quote.
    // It also fixes the line and columns expected for the broken files further down.
    const std::string kHead = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<tmx version=\"1.4\"><header srclang=\"";
    struct Case {
        const char* m_szName;
        std::string m_bytes;
        // The text label 2 must have after the merge; "Close", the base's own, means that the unit
        // was not used.
        const char16_t* m_szExpected;
    };
    // Little-endian UTF-16 with its byte order mark. Adding a zero byte after each character is
    // enough here because the document is pure ASCII; an accented letter would need real
    // conversion.
    std::string utf16 = "\xFF\xFE";
    for (const char c : std::string("<?xml version=\"1.0\" encoding=\"UTF-16\"?><tmx version=\"1.4\"><header "
                                    "srclang=\"en\"/><body><tu><tuv xml:lang=\"en\"><seg>Close</seg></tuv><tuv "
                                    "xml:lang=\"fr\"><seg>Fermer</seg></tuv></tu></body></tmx>")) {
        utf16 += c;
        utf16 += '\0';
    }
    const Case cases[] = {
        // TMX 1.1 to 1.3 name a variant's language by lang; regions.
        {"lang", kHead + "EN-US\"/><body><tu><tuv lang=\"EN-US\"><seg>Close</seg></tuv><tuv lang=\"FR-FR\">"
                         "<seg>Fermer</seg></tuv></tu></body></tmx>", u"Fermer"},
        // Many languages, none the source by the header: the translation's.
        {"all", kHead + "*all*\"/><body><tu><tuv xml:lang=\"de\"><seg>Schließen</seg></tuv><tuv xml:lang=\"en\">"
                        "<seg>Close</seg></tuv><tuv xml:lang=\"fr\"><seg>Fermer</seg></tuv></tu></body></tmx>", u"Fermer"},
        {"utf16", utf16, u"Fermer"},
        // Inline markup is no label text: passed over.
        {"markup", kHead + "en\"/><body><tu><tuv xml:lang=\"en\"><seg>Close</seg></tuv><tuv xml:lang=\"fr\"><seg>"
                           "<bpt i=\"1\">&lt;b&gt;</bpt>Fermer<ept i=\"1\">&lt;/b&gt;</ept></seg></tuv></tu></body></tmx>",
         u"Close"},
    };
    for (const Case& c : cases) {
        xmltest::CScratchDir dir;
        dir.write("en.xml", kBase);
        dir.write("fr.xml", frTranslation());
        dir.write("m.tmx", c.m_bytes);
        const CRun merge = runTool({"merge", "en.xml", "fr.xml", "--memory", "m.tmx"});
        // A unit that cannot be used is no failure, so the merge has to succeed in the markup case
        // too.
        ASSERT_EQ(merge.m_nCode, 0) << c.m_szName << ": " << merge.m_err;
        EXPECT_EQ(loaded(dir, "fr.xml").at(2), c.m_szExpected) << c.m_szName;
    }
    // Not TMX, or not XML at all: refused, saying where.
    xmltest::CScratchDir dir;
    dir.write("en.xml", kBase);
    dir.write("fr.xml", frTranslation());
    // The column from 1, as check and the XLIFF reader count it: just past
    // the last character where the file ends too soon, at the end tag's
    // name where it closes the wrong element.
    const std::pair<std::string, std::string> brokenFiles[] = {
        {kHead + "en\"/><body><tu>", "broken.tmx:2:52: not well-formed XML: no element found"},
        {kHead + "en\"/><body><tu></body></tmx>", "broken.tmx:2:54: not well-formed XML: mismatched tag"},
    };
    for (const auto& [bytes, expected] : brokenFiles) {
        dir.write("broken.tmx", bytes);
        const CRun broken = runTool({"merge", "en.xml", "fr.xml", "--memory", "broken.tmx"});
        EXPECT_EQ(broken.m_nCode, 1);
        EXPECT_NE(broken.m_err.find(expected), std::string::npos) << broken.m_err;
    }
}

// Elements where TMX has none of them: read or refused, never a crash.
TEST(Tmx, OddNestingsAreReadOrRefused) {
    // Units inside variants, segments inside properties or outside any unit, and units inside
    // segments. The last nests correctly but has an ID too large for 32 bits, an unknown attribute
    // name and an empty translation.
    const std::string bodies[] = {
        "<tu><tuv xml:lang=\"fr\"><tu><seg>x</seg></tu></tuv></tu>",
        "<tu><tuv xml:lang=\"fr\"><prop type=\"a\"><seg>x</seg></prop></tuv></tu>",
        "<tuv xml:lang=\"fr\"><seg>x</seg></tuv><seg>y</seg><prop>z</prop>",
        "<tu><seg>x</seg><tuv><seg><tu><tuv xml:lang=\"fr\"><seg>y</seg></tuv></tu></seg></tuv></tu>",
        "<tu><prop type=\"x-label-id\">99999999999</prop><prop type=\"x-label-attribute\">nope</prop>"
        "<tuv xml:lang=\"en\"><seg>Close</seg></tuv><tuv xml:lang=\"fr\"><seg></seg></tuv></tu>",
    };
    for (const std::string& body : bodies) {
        xmltest::CScratchDir dir;
        dir.write("en.xml", kBase);
        dir.write("fr.xml", frTranslation());
        dir.write("m.tmx", "<tmx version=\"1.4\"><header srclang=\"en\"/><body>" + body + "</body></tmx>");
        const CRun merge = runTool({"merge", "en.xml", "fr.xml", "--memory", "m.tmx"});
        // Either outcome is accepted, but a crash or another exit code is not.
        EXPECT_TRUE(merge.m_nCode == 0 || merge.m_nCode == 1) << body << ": " << merge.m_err;
        // Whether the memory was read or refused, the finished label must keep its text, and the
        // file must still load.
        EXPECT_EQ(loaded(dir, "fr.xml").at(1), u"Ouvrir") << body;
    }
}

TEST(Tmx, RemovedLabelsKeptInAMemoryServeALaterBase) {
    xmltest::CScratchDir dir;
    dir.write("en.xml", labels({"  <Lang id=\"1\">Open</Lang>"}));
    // Labels 2 and 3 are not in the base. One is translated and the other is still new, to show
    // which of them is worth keeping.
    dir.write("fr.xml", "<?xml version=\"1.0\"?>\n<SingleLang x-language=\"fr\" x-source-language=\"en\">\n"
                        "  <Lang id=\"1\" x-source=\"Open\" x-state=\"translated\">Ouvrir</Lang>\n"
                        "  <Lang id=\"2\" x-source=\"Eject\" x-state=\"translated\">Éjecter</Lang>\n"
                        "  <Lang id=\"3\" x-source=\"Dim\" x-state=\"new\">Dim</Lang>\n</SingleLang>\n");
    const CRun merge = runTool({"merge", "en.xml", "fr.xml", "--remove", "--keep-in", "gone.tmx"});
    ASSERT_EQ(merge.m_nCode, 0) << merge.m_err;
    // Both labels are removed, but just Eject is kept: Dim was never translated, so it has no pair
    // to save.
    EXPECT_NE(merge.m_out.find("2 gone from the base (removed), 1 kept in gone.tmx"), std::string::npos) << merge.m_out;
    // Later, the label comes back under another ID.
    dir.write("en.xml", labels({"  <Lang id=\"1\">Open</Lang>", "  <Lang id=\"7\">Eject</Lang>"}));
    const CRun later = runTool({"merge", "en.xml", "fr.xml", "--memory", "gone.tmx"});
    ASSERT_EQ(later.m_nCode, 0) << later.m_err;
    // The kept unit came from label 2 and now fills label 7, because the source text decides the
    // match and the ID does not have to agree.
    EXPECT_EQ(loaded(dir, "fr.xml").at(7), u"Éjecter");
    // Keeping removed labels makes sense only when labels are removed, so --keep-in without
    // --remove is a usage error.
    EXPECT_EQ(runTool({"merge", "en.xml", "fr.xml", "--keep-in", "gone.tmx"}).m_nCode, labeltool::kExitUsage);
}

// A memory file that another tool keeps: what --keep-in adds goes to the
// end of its body, and every byte it had stays as it was (units of three
// languages, other properties, notes, inline markup, comments, its header).
TEST(Tmx, KeepingRemovedLabelsLeavesWhatTheFileHeldAsItStood) {
    // Kept apart because it is used twice: to build the translation, and to check that the label
    // is still there when the memory could not be written.
    const std::string kFrom = "<Lang id=\"2\" x-source=\"Eject\" x-state=\"translated\">Éjecter</Lang>\n";
    const auto translation = [&kFrom] {
        return "<?xml version=\"1.0\"?>\n<SingleLang x-language=\"fr\" x-source-language=\"en\">\n"
               "  <Lang id=\"1\" x-source=\"Open\" x-state=\"translated\">Ouvrir</Lang>\n  " +
               kFrom + "</SingleLang>\n";
    };
    const std::string kKept = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<!-- kept by hand -->\n"
                              "<tmx version=\"1.4\"><header srclang=\"en\" o-tmf=\"other\"><note>n</note></header>\n"
                              "<body>\n<tu tuid=\"7\"><prop type=\"client\">A</prop><note>why</note>"
                              "<tuv xml:lang=\"en\"><seg>Print <bpt i=\"1\">&lt;b&gt;</bpt>all</seg></tuv>"
                              "<tuv xml:lang=\"fr\"><seg>Tout</seg></tuv><tuv xml:lang=\"de\"><seg>Alle</seg></tuv></tu>\n"
                              "  </body>\n</tmx>\n";
    // The unit expected for the removed label, with a fixed date in place of the one from the run.
    const std::string kUnit = "    <tu changedate=\"20260101T000000Z\">\n      <prop type=\"x-label-id\">2</prop>\n"
                              "      <prop type=\"x-label-attribute\">id</prop>\n"
                              "      <tuv xml:lang=\"en\"><seg>Eject</seg></tuv>\n"
                              "      <tuv xml:lang=\"fr\"><seg>Éjecter</seg></tuv>\n    </tu>\n";
    // The position includes the two spaces before the end tag, so the new unit goes in ahead of
    // that indentation and the tag keeps its own.
    const std::size_t nBodyEnd = kKept.find("  </body>");
    struct Case {
        const char* m_szName;
        std::string m_held;
        std::string m_expected;   // empty: refused, the file left as it was
    };
    // The unit's date, as the reader reads it back, is the run's.
    const auto undated = [](std::string text) {
        // Both 16s are lengths, of the text up to the opening quote and of a TMX date. The unit
        // already in kKept starts with a tuid and so is not touched.
        const std::size_t nAt = text.find("<tu changedate=\"2");
        if (nAt != std::string::npos) text.replace(nAt + 16, 16, "20260101T000000Z");
        return text;
    };
    std::string utf16 = "\xFF\xFE";
    for (const char c : std::string("<tmx version=\"1.4\"><header srclang=\"en\"/><body/></tmx>")) {
        utf16 += c;
        utf16 += '\0';
    }
    // An empty body element is opened up to take the unit, a byte order mark stays in front, and a
    // pair already held is not added twice. Files in other encodings, or without a body, must be
    // refused rather than converted or rebuilt.
    const Case cases[] = {
        {"another tool's", kKept, kKept.substr(0, nBodyEnd) + kUnit + kKept.substr(nBodyEnd)},
        {"with a byte order mark", "\xEF\xBB\xBF" + kKept,
         "\xEF\xBB\xBF" + kKept.substr(0, nBodyEnd) + kUnit + kKept.substr(nBodyEnd)},
        {"an empty body", "<tmx version=\"1.4\"><header srclang=\"en\"/><body/></tmx>",
         "<tmx version=\"1.4\"><header srclang=\"en\"/><body>\n" + kUnit + "  </body></tmx>"},
        {"holding the pair", kKept.substr(0, nBodyEnd) + kUnit + kKept.substr(nBodyEnd),
         kKept.substr(0, nBodyEnd) + kUnit + kKept.substr(nBodyEnd)},
        {"UTF-16", utf16, ""},
        {"Latin-1", "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><tmx version=\"1.4\"><body></body></tmx>", ""},
        {"no body", "<tmx version=\"1.4\"><header srclang=\"en\"/></tmx>", ""},
    };
    for (const Case& c : cases) {
        xmltest::CScratchDir dir;
        dir.write("en.xml", labels({"  <Lang id=\"1\">Open</Lang>"}));
        dir.write("fr.xml", translation());
        dir.write("gone.tmx", c.m_held);
        const CRun merge = runTool({"merge", "en.xml", "fr.xml", "--remove", "--keep-in", "gone.tmx"});
        const std::string now = xmltest::readFile(dir.path() / "gone.tmx");
        // A refusal has to be complete: an error exit, a message naming the file, and both files
        // as they were.
        if (c.m_expected.empty()) {
            EXPECT_NE(merge.m_nCode, 0) << c.m_szName;
            EXPECT_NE(merge.m_err.find("gone.tmx: not written: "), std::string::npos) << c.m_szName << ": " << merge.m_err;
            EXPECT_EQ(now, c.m_held) << c.m_szName;
            // The label must still be in the translation. Had it been removed although the memory
            // was not written, its text would be lost from both.
            EXPECT_NE(xmltest::readFile(dir.path() / "fr.xml").find(kFrom), std::string::npos) << c.m_szName;
            continue;
        }
        ASSERT_EQ(merge.m_nCode, 0) << c.m_szName << ": " << merge.m_err;
        EXPECT_EQ(undated(now), c.m_expected) << c.m_szName;
    }
}

// translate-toolkit's po2tmx (and tmx2po, where installed) on labeltool's
// PO and TMX; the TMX written held to the DTD where Debian installs one.
TEST(Tmx, ThroughTranslateToolkitAndTheDtd) {
    // The tool paths come from the build and are empty where a tool is not installed. Without
    // po2tmx the whole test is skipped, while tmx2po and the DTD are optional steps further down.
    if (std::string(LABELTOOL_PO2TMX).empty()) GTEST_SKIP() << "translate-toolkit's po2tmx is not installed";
    xmltest::CScratchDir dir;
    dir.write("en.xml", labels({"  <Lang id=\"1\">Open &amp; close</Lang>", "  <Lang id=\"2\">Cut</Lang>"}));
    dir.write("fr.xml", "<?xml version=\"1.0\"?>\n<SingleLang x-language=\"fr\" x-source-language=\"en\">\n"
                        "  <Lang id=\"1\" x-source=\"Open &amp; close\" x-state=\"translated\">Ouvrir &amp; "
                        "fermer</Lang>\n  <Lang id=\"2\" x-source=\"Cut\" x-state=\"translated\">Couper</Lang>\n"
                        "</SingleLang>\n");
    ASSERT_EQ(runTool({"export", "en.xml", "fr.xml", "--format=po", "-o", "fr.po"}).m_nCode, 0);
    // The file names are relative, so the shell command relies on the scratch directory being the
    // current one, as the runs of labeltool do.
    ASSERT_EQ(std::system((std::string(LABELTOOL_PO2TMX) + " -l fr fr.po tt.tmx > /dev/null 2>&1").c_str()), 0);
    dir.write("new.xml", kUnrelated);
    const CRun merge = runTool({"merge", "en.xml", "new.xml", "--memory", "tt.tmx", "--language", "fr"});
    ASSERT_EQ(merge.m_nCode, 0) << merge.m_err;
    // Both labels are filled from the converted memory with the ampersand intact, and label 99,
    // which the base lacks, stays because removal was not asked for.
    EXPECT_EQ(loaded(dir, "new.xml"), (std::map<int, std::u16string>{{1, u"Ouvrir & fermer"}, {2, u"Couper"}, {99, u"-"}}));
    ASSERT_EQ(runTool({"export", "en.xml", "fr.xml", "--format=tmx", "-o", "fr.tmx"}).m_nCode, 0);
    // translate-toolkit's own TMX reader (which po2tmx comes with) reads
    // the pairs back.
    ASSERT_EQ(std::system("/usr/bin/python3 -c \"from translate.storage import tmx\n"
                          "f = tmx.tmxfile.parsefile(open('fr.tmx', 'rb'))\n"
                          "open('pairs.txt', 'w', encoding='utf-8').write(''.join(u.source + '|' + u.target + "
                          "'\\\\n' for u in f.units))\" 2> /dev/null"),
              0);
    EXPECT_EQ(xmltest::readFile(dir.path() / "pairs.txt"), "Open & close|Ouvrir & fermer\nCut|Couper\n");
    if (!std::string(LABELTOOL_TMX2PO).empty()) {
        ASSERT_EQ(std::system((std::string(LABELTOOL_TMX2PO) + " fr.tmx back.po > /dev/null 2>&1").c_str()), 0);
        // Starts again from a translation without these labels, so the text of label 1 can come
        // only from the file converted back to PO.
        dir.write("again.xml", kUnrelated);
        ASSERT_EQ(runTool({"merge", "en.xml", "again.xml", "--memory", "back.po", "--language", "fr"}).m_nCode, 0);
        EXPECT_EQ(loaded(dir, "again.xml").at(1), u"Ouvrir & fermer");
    }
    // Validation needs both the DTD and xmllint. Its exit code is the result: 0 only if the file
    // written is valid against that DTD.
    if (!std::string(LABELTOOL_TMX_DTD).empty() && !std::string(LABELTOOL_XMLLINT).empty()) {
        EXPECT_EQ(std::system((std::string(LABELTOOL_XMLLINT) + " --noout --dtdvalid " + LABELTOOL_TMX_DTD +
                               " fr.tmx").c_str()), 0);
    }
}

}  // namespace
