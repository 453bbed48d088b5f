// labeltool export and import: a translation round-trips through PO and
// XLIFF, byte for byte on files of every odd shape; what each format carries,
// what import adds, refuses and reports, and where it reads from.
#include "exchange/po.hpp"
#include "exchange/xliff_reader.hpp"
#include "label_file/label_file.hpp"
#include "labeltool.hpp"
#include "labeltool_run.h"
#include "test_support.h"
#include "workflow.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace {

using xmltest::repeat;
using xmltest::CRun;
using xmltest::runTool;
using wftest::readLabelFile;
using wftest::kSmile;
using wftest::labels;
using wftest::oddFiles;
using wftest::kExchangeBase;

// Odd translations, translated from a pseudo-translated base, exported and
// imported unchanged: every byte stays, through PO and XLIFF alike.
TEST(ExchangeRoundTrip, LeavesOddFilesByteIdentical) {
    // Counts only the files that can be read as label files; the check after the loop keeps the
    // test from passing on a handful of files, or on none, if reading starts to refuse them.
    std::size_t nFiles = 0;
    for (const auto& [name, bytes] : oddFiles()) {
        xmltest::CScratchDir dir;
        dir.write("fr.xml", bytes);
        labeltool::CLabelFile file;
        std::string error;
        if (!readLabelFile(file, "fr.xml", &error)) continue;
        // Bounds the running time, as each file costs five runs of the tool. The count is raised
        // before the test, so a 61st readable file ends the loop without being tried.
        if (++nFiles > 60) break;
        ASSERT_EQ(runTool({"pseudo", "fr.xml", "-o", "en.xml"}).m_nCode, 0) << name;
        for (const char* szFormat : {"po", "xliff"}) {
            // One exchange file a format: export replaces no file without --force.
            const std::string exchange = std::string("x.") + szFormat;
            const CRun exported =
                runTool({"export", "en.xml", "fr.xml", std::string("--format=") + szFormat, "-o", exchange});
            ASSERT_EQ(exported.m_nCode, 0) << name << exported.m_err;
            // Without -o the import works on fr.xml itself, so the comparison below sees what it
            // left there. The XLIFF pass starts from the file the PO pass left, which is why both
            // have to leave it unchanged.
            runTool({"import", "fr.xml", exchange});
            EXPECT_EQ(xmltest::readFile(dir.path() / "fr.xml"), bytes) << name << " " << szFormat;
        }
    }
    EXPECT_GT(nFiles, 50u);
}

// ---- export and import ----------------------------------------------------------------

const std::string kExchangeTranslation = labels(
    {"  <Lang id=\"1\" x-source=\"Open &amp; close\" x-state=\"translated\">Ouvrir &amp; fermer</Lang>",
     "  <!-- between -->", "  <Lang id=\"2\" x-source=\"&lt;Back\" x-state=\"translated\">&lt;Retour</Lang>",
     "  <Lang id=\"3\" x-source=\"Smile " + kSmile + "\" x-state=\"translated\">Sourire " + kSmile + "</Lang>",
     "  <Lang id=\"4\" x-source=\"" + repeat("a", 99) + "\" x-state=\"translated\">" + repeat("b", 99) + "</Lang>",
     "  <Lang IO_Type=\"5\" x-source=\"New one\" x-state=\"new\">New one</Lang>",
     "  <Lang id=\"6\" x-source=\"Changed now\" x-state=\"needs-review\" x-previous=\"Changed\">Chang\xC3\xA9</Lang>",
     "  <Lang id=\"7\" x-source=\"OK\" x-state=\"final\">OK</Lang>"},
    "\r\n");

// Gives each test a fresh base and translation of its own, so a test may overwrite fr.xml freely.
// The translation has a label in each state: 1 to 4 translated, 5 new, 6 needing review and 7
// final.
class Exchange : public ::testing::Test {
protected:
    void SetUp() override {
        m_dir.write("en.xml", kExchangeBase);
        m_dir.write("fr.xml", kExchangeTranslation);
    }
    // One line a label, ID, tab and text, in file order and with entities decoded; tests compare
    // it whole to see that no other label moved or changed.
    std::string list() const { return runTool({"list", "fr.xml"}).m_out; }
    // The tests pass bare names such as "fr.po" to the tool, to the PO functions and to the shell,
    // so they count on the scratch directory being the current one for as long as this member
    // lives.
    xmltest::CScratchDir m_dir;
};

TEST_F(Exchange, PoCarriesContextCommentsReferenceAndFuzzy) {
    const CRun exported = runTool({"export", "en.xml", "fr.xml", "--format=po", "-o", "fr.po"});
    ASSERT_EQ(exported.m_nCode, 0) << exported.m_err;
    // The final label 7 counts as translated, with 1 to 4, which makes five; label 6 is the one
    // needing review and label 5, in state new, the untranslated one.
    EXPECT_EQ(exported.m_out, "fr.po: 7 labels of fr.xml, 5 translated, 1 needing review, 1 untranslated\n");
    // Read back with the reader import uses.
    std::vector<labeltool::CPoMessage> messages;
    std::string error;
    ASSERT_TRUE(labeltool::readPoText(xmltest::readFile(m_dir.path() / "fr.po"), &messages, &error)) << error;
    ASSERT_EQ(messages.size(), 7u);
    // Messages come in the order of the labels, so index n holds label ID n + 1 here and in the
    // tests below.
    const labeltool::CPoMessage& first = messages[0];
    EXPECT_EQ(first.m_context, "1");
    EXPECT_EQ(first.m_id, "Open & close");
    EXPECT_EQ(first.m_str, "Ouvrir & fermer");
    // The first comment names the attribute that holds the ID, which is not the same for every
    // label: ID 5 has it in IO_Type.
    EXPECT_EQ(first.m_comments, (std::vector<std::string>{"label attribute id", "at most 99 UTF-16 units reach the host"}));
    EXPECT_EQ(first.m_file, "fr.xml");
    EXPECT_EQ(first.m_nLine, 3u);
    EXPECT_EQ(messages[2].m_str, "Sourire " + kSmile);
    EXPECT_EQ(messages[3].m_str, repeat("b", 99));
    EXPECT_EQ(messages[4].m_comments[0], "label attribute IO_Type");
    // The label holds "New one", the same as its source, but its state is new, so the text is left
    // out and a PO editor sees an entry still to be translated.
    EXPECT_EQ(messages[4].m_str, "");
    // The needs-review state becomes the fuzzy flag and x-previous the previous msgid, while the
    // msgid itself is the newer text. That lets a translator see what changed between the two.
    EXPECT_TRUE(messages[5].m_bFuzzy);
    EXPECT_EQ(messages[5].m_previousId, "Changed");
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
        // The counts matter beside the byte comparison: a text taken and written back the same
        // would leave equal bytes too, but would show up here as taken.
        EXPECT_NE(imported.m_out.find("0 texts taken, 0 marked for review, 0 refused"), std::string::npos)
            << imported.m_out;
        EXPECT_EQ(xmltest::readFile(m_dir.path() / "fr.xml"), kExchangeTranslation) << szFormat;
    }
}

TEST_F(Exchange, TranslatedPoComesBackExactly) {
    ASSERT_EQ(runTool({"export", "en.xml", "fr.xml", "--format=po", "-o", "fr.po"}).m_nCode, 0);
    std::vector<labeltool::CPoMessage> messages;
    std::string error;
    ASSERT_TRUE(labeltool::readPoFile("fr.po", &messages, &error)) << error;
    // The three edits take different paths: a new label gets its first text, a fuzzy one is only
    // confirmed with its text unchanged, and a finished one gets another text.
    messages[4].m_str = "Nouveau & <un> " + kSmile;   // new: translated
    messages[5].m_bFuzzy = false;                     // reviewed
    messages[1].m_str = "  <Retour  ";                // white space kept as written
    ASSERT_TRUE(labeltool::writePoFile("fr.po", messages, &error)) << error;

    const CRun imported = runTool({"import", "fr.xml", "fr.po"});
    EXPECT_EQ(imported.m_nCode, 0) << imported.m_err;
    // The check's reviews see the white space and the "<un>" its base lacks.
    EXPECT_NE(imported.m_out.find("fr.xml: 3 texts taken, 0 marked for review, 0 refused, 0 unknown IDs from PO fr.po; "
                                  "check: 0 errors, 3 warnings"),
              std::string::npos)
        << imported.m_out;
    EXPECT_EQ(list(), "1\tOuvrir & fermer\n2\t  <Retour  \n3\tSourire " + kSmile + "\n4\t" + repeat("b", 99) +
                          "\n5\tNouveau & <un> " + kSmile + "\n6\tChang\xC3\xA9\n7\tOK\n");
    const std::string after = xmltest::readFile(m_dir.path() / "fr.xml");
    // The ampersand and angle brackets are escaped again, the ID stays in IO_Type, x-source is
    // kept, and the line still ends in CR LF; only the state and the text differ from before.
    EXPECT_NE(after.find("<Lang IO_Type=\"5\" x-source=\"New one\" x-state=\"translated\">Nouveau &amp; &lt;un&gt; " +
                         kSmile + "</Lang>\r\n"),
              std::string::npos)
        << after;
    // Confirming a review moves the state to translated but leaves x-previous where it was.
    EXPECT_NE(after.find("<Lang id=\"6\" x-source=\"Changed now\" x-state=\"translated\" x-previous=\"Changed\">"),
              std::string::npos)
        << after;
    EXPECT_NE(after.find("  <!-- between -->\r\n"), std::string::npos);
    // No label is left missing, empty, stale or new, so the review that made label 6 stale is
    // settled for diff as well.
    EXPECT_EQ(runTool({"diff", "en.xml", "fr.xml", "--fail-on=missing,empty,stale,new"}).m_nCode, 0);
}

TEST_F(Exchange, AddsLabelsTheTranslationLacks) {
    std::string translation = kExchangeTranslation;
    const std::string line = "  <Lang IO_Type=\"5\" x-source=\"New one\" x-state=\"new\">New one</Lang>\r\n";
    const std::size_t nLine = translation.find(line);
    ASSERT_NE(nLine, std::string::npos);
    // Removes the whole line with its CR LF, so that the offset kept in nLine is also where the
    // expected file gets the new line below.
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
    // The added label is counted within the texts taken, not on top of them.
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
    // The limit counts UTF-16 units, and kSmile takes two of them: 98 + 2 = 100 is one too many,
    // while 49 * 2 + 1 = 99 just fits. Counting characters would let both pass, as they have 99
    // and 50.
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
    // With the long text cut to 98 units nothing is refused, and the same file now goes in,
    // including the 99-unit text held back before.
    messages[3].m_str = repeat("c", 98);
    ASSERT_TRUE(labeltool::writePoFile("fr.po", messages, &error)) << error;
    EXPECT_EQ(runTool({"import", "fr.xml", "fr.po"}).m_nCode, 0);
    EXPECT_EQ(runTool({"get", "fr.xml", "1"}).m_out, repeat(kSmile, 49) + "d\n");
}

TEST_F(Exchange, MsgfilterTranslationComesBack) {
    const std::string msgfilter = LABELTOOL_MSGFILTER;
    // An empty path means this build has no msgfilter to run, so the test is skipped; a path with
    // NOTFOUND in it means the build looked for one in vain, which fails the test rather than
    // hiding it.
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
    // The filter puts brackets round the msgid and adds " & <x>", so the 99 letters of label 4
    // become 99 + 2 + 6 = 107 units. That one refusal keeps all seven texts out.
    EXPECT_EQ(imported.m_nCode, 1) << "the 99-unit text grows beyond the host's limit";
    EXPECT_EQ(xmltest::readFile(m_dir.path() / "fr.xml"), kExchangeTranslation);
    // Built from the msgctxt, which is the label ID, each text is short: "[4] & <x>" has 9 units,
    // so none is refused this time.
    ASSERT_EQ(std::system("msgfilter --keep-header -i fr.po -o out.po sh -c "
                          "'cat > /dev/null; printf \"%s\" \"[$MSGFILTER_MSGCTXT] & <x>\"'"),
              0);
    EXPECT_EQ(runTool({"import", "fr.xml", "out.po"}).m_nCode, 0);
    // Label 7 takes the new text as well: the state final does not keep an import from replacing
    // it.
    EXPECT_EQ(list(), "1\t[1] & <x>\n2\t[2] & <x>\n3\t[3] & <x>\n4\t[4] & <x>\n5\t[5] & <x>\n6\t[6] & <x>\n"
                      "7\t[7] & <x>\n");
}

TEST_F(Exchange, TranslatedXliffComesBackExactly) {
    ASSERT_EQ(runTool({"export", "en.xml", "fr.xml", "--format=xliff", "-o", "fr.xlf"}).m_nCode, 0);
    std::string xliff = xmltest::readFile(m_dir.path() / "fr.xlf");
    // Has to match the export to the byte, indentation included, as the edit replaces this exact
    // text. It also pins how an untranslated label is written: an empty target in state
    // needs-translation.
    const std::string unit =
        "      <trans-unit id=\"5\" resname=\"IO_Type\" maxwidth=\"99\" size-unit=\"char\" xml:space=\"preserve\">\n"
        "        <source>New one</source>\n"
        "        <target state=\"needs-translation\"></target>\n";
    const std::size_t nUnit = xliff.find(unit);
    ASSERT_NE(nUnit, std::string::npos) << xliff;
    // The new target mixes entities, two blanks in a row and a CDATA section; import has to join
    // them into one text with both blanks kept, as the get below shows.
    xliff.replace(nUnit, unit.size(),
                  "      <trans-unit id=\"5\" resname=\"IO_Type\" maxwidth=\"99\" size-unit=\"char\" xml:space=\"preserve\">\n"
                  "        <source>New one</source>\n"
                  "        <target state=\"translated\">Nouveau &amp; &lt;un&gt;  "
                  "<![CDATA[" + kSmile + "]]></target>\n");
    // The edit touches only label 5, so these two still show how export writes the needs-review
    // and final states.
    EXPECT_NE(xliff.find("<target state=\"needs-review-translation\">Chang\xC3\xA9</target>"), std::string::npos);
    EXPECT_NE(xliff.find("<target state=\"final\">OK</target>"), std::string::npos);
    m_dir.write("fr.xlf", xliff);
    const CRun imported = runTool({"import", "fr.xml", "fr.xlf", "-o", "out.xml"});
    EXPECT_EQ(imported.m_nCode, 0) << imported.m_err;
    EXPECT_EQ(runTool({"get", "out.xml", "5"}).m_out, "Nouveau & <un>  " + kSmile + "\n");
    // With -o the result goes to out.xml only, and the translation that was read stays as it was.
    EXPECT_EQ(xmltest::readFile(m_dir.path() / "fr.xml"), kExchangeTranslation);
}

// Each state as XLIFF 1.2 tools read it: approved only when done, the base
// text a label needing review was made from as an alternative, white space
// kept.
TEST_F(Exchange, XliffUnitsSayTheirStateAsTranslationToolsReadIt) {
    ASSERT_EQ(runTool({"export", "en.xml", "fr.xml", "--format=xliff", "-o", "fr.xlf"}).m_nCode, 0);
    const std::string xliff = xmltest::readFile(m_dir.path() / "fr.xlf");
    // One label for each state in the fixture. A null szAlternative means that the unit must have
    // no alt-trans element at all.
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
        // Cuts out the one unit, so that a match below cannot come from a neighbour; the
        // attributes are then looked for in its start tag alone.
        const std::string unit = xliff.substr(nBegin, xliff.find("</trans-unit>", nBegin) - nBegin);
        const std::string start = unit.substr(0, unit.find('>'));
        EXPECT_NE(start.find("xml:space=\"preserve\""), std::string::npos) << unit;
        // Compares both ways: approved has to be there for labels 1 and 7, and has to be absent
        // for 5 and 6, which still need work.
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
    // Unit 2 names label 5 in its sourcefile context and has to go there, not to label 2. Unit 1
    // is the PO header, and its target must not end up as the text of label 1.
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
    // Label 5 has the text of unit 2, while labels 1 and 2, whose IDs equal the unit numbers, keep
    // their own texts.
    EXPECT_EQ(runTool({"get", "out.xml", "5"}).m_out, "Nouveau\n");
    EXPECT_EQ(runTool({"get", "out.xml", "1"}).m_out, "Ouvrir & fermer\n");
    EXPECT_EQ(runTool({"get", "out.xml", "2"}).m_out, "<Retour\n");
}

// --only: an agency gets only what is to be done, and importing its work
// back touches only those labels.
TEST_F(Exchange, OnlyExportsTheKindsAskedFor) {
    // A label counts under one kind here: label 5 is in state new, so "new" selects it and
    // "untranslated" alone selects nothing, although the export summary calls it untranslated.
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
        // Every pass writes the same fr.po, and export replaces an existing file only with
        // --force.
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
    // One unknown kind makes the whole list a usage error, even beside a known one such as stale.
    EXPECT_EQ(runTool({"export", "en.xml", "fr.xml", "--format=po", "-o", "fr.po", "--only=stale,old"}).m_nCode, 2);

    ASSERT_EQ(runTool({"export", "en.xml", "fr.xml", "--format=xliff", "-o", "fr.xlf", "--only=new,stale"}).m_nCode, 0);
    std::string xliff = xmltest::readFile(m_dir.path() / "fr.xlf");
    const std::string empty = "<target state=\"needs-translation\"></target>";
    xliff.replace(xliff.find(empty), empty.size(), "<target state=\"translated\">Nouveau</target>");
    m_dir.write("fr.xlf", xliff);
    // The file holds units for labels 5 and 6 only. Label 6 comes back unchanged and is not
    // counted, and the five labels left out of the file keep their texts.
    const CRun imported = runTool({"import", "fr.xml", "fr.xlf"});
    EXPECT_NE(imported.m_out.find("1 text taken, 0 marked for review"), std::string::npos) << imported.m_out;
    EXPECT_EQ(list(), "1\tOuvrir & fermer\n2\t<Retour\n3\tSourire " + kSmile + "\n4\t" + repeat("b", 99) +
                          "\n5\tNouveau\n6\tChang\xC3\xA9\n7\tOK\n");
}

TEST_F(Exchange, ReportsIdsTheTranslationLacks) {
    std::string error;
    // The initialiser gives, in order, the context (the label ID), msgid, msgstr, previous msgid,
    // comments, file, line and fuzzy flag. An ID the translation lacks is reported, but does not
    // make the import fail.
    ASSERT_TRUE(labeltool::writePoFile("x.po", {{"42", "Hello", "Bonjour", "", {}, "", 0, false}}, &error)) << error;
    const CRun imported = runTool({"import", "fr.xml", "x.po"});
    EXPECT_EQ(imported.m_nCode, 0);
    EXPECT_NE(imported.m_err.find("label ID 42 is not in fr.xml"), std::string::npos) << imported.m_err;
    EXPECT_EQ(xmltest::readFile(m_dir.path() / "fr.xml"), kExchangeTranslation);
    // The two entries share a context but not a msgid, so they are distinct messages to PO and the
    // file reads well. Only import, which goes by the ID, sees the clash; it reports it and keeps
    // the first text.
    ASSERT_TRUE(labeltool::writePoFile("twice.po", {{"5", "New one", "Un", "", {}, "", 0, false},
                                                    {"5", "Old one", "Deux", "", {}, "", 0, false}},
                                       &error))
        << error;
    const CRun twice = runTool({"import", "fr.xml", "twice.po"});
    EXPECT_NE(twice.m_err.find("label ID 5 comes more than once"), std::string::npos) << twice.m_err;
    EXPECT_EQ(runTool({"get", "fr.xml", "5"}).m_out, "Un\n");
    // Both files are refused as PO: the first has text after a closing quote, the second repeats a
    // message with the same context and the same msgid, unlike twice.po above.
    for (const char* szBad : {"msgid \"a\"\nmsgstr \"b\" junk\n",
                              "msgctxt \"1\"\nmsgid \"a\"\nmsgstr \"b\"\n\nmsgctxt \"1\"\nmsgid \"a\"\nmsgstr \"c\"\n"}) {
        m_dir.write("bad.po", szBad);
        EXPECT_EQ(runTool({"import", "fr.xml", "bad.po"}).m_nCode, 1) << szBad;
    }
}

TEST_F(Exchange, ReadsTheExchangeFileFromStandardInput) {
    std::string error;
    ASSERT_TRUE(labeltool::writePoFile("new.po", {{"5", "New one", "Nouveau", "", {}, "", 0, false}}, &error)) << error;
    const std::string xliff =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<xliff version=\"1.2\"><file><body>\n"
        "<trans-unit id=\"5\"><source>New one</source><target state=\"translated\">Nouveau</target></trans-unit>\n"
        "</body></file></xliff>\n";
    // Standard input has no file name to go by and no format is given, so import has to tell PO
    // from XLIFF by the bytes; its summary names the format it found.
    for (const auto& [szFormat, bytes] : {std::pair<const char*, std::string>{"PO", xmltest::readFile(m_dir.path() / "new.po")},
                                          std::pair<const char*, std::string>{"XLIFF", xliff}}) {
        // One output a format: import replaces no -o output without --force.
        const std::string output = std::string("out-") + szFormat + ".xml";
        // The "-" stands for standard input, and the last argument is what the tool reads there.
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
    // rfind with position 0 asks whether the message begins with this text. The system's reason
    // after it is left open, and the next check wants a single line, its only newline at the very
    // end.
    EXPECT_EQ(folder.m_err.rfind("labeltool: folder.po: cannot be read: ", 0), 0u) << folder.m_err;
    EXPECT_EQ(folder.m_err.find('\n'), folder.m_err.size() - 1) << folder.m_err;
    EXPECT_EQ(xmltest::readFile(m_dir.path() / "fr.xml"), kExchangeTranslation);

    std::string large;
    // 600000 messages keep the reader of the exchange file busy while the translation turns out to
    // be missing.
    for (int i = 1; i <= 600000; ++i) large += "msgctxt \"" + std::to_string(i) + "\"\nmsgid \"a\"\nmsgstr \"b\"\n\n";
    m_dir.write("large.po", large);
    const CRun missing = runTool({"import", "missing.xml", "large.po"});
    EXPECT_EQ(missing.m_nCode, labeltool::kExitUnreadable);
    // The whole of the error output is compared, so a second message about large.po, whose reading
    // was cut off, would fail here.
    EXPECT_EQ(missing.m_err, "labeltool: missing.xml: cannot be read: " + std::string(std::strerror(ENOENT)) + "\n");
}

TEST_F(Exchange, MissingExchangeFileIsUnreadableWithTheReason) {
    const CRun imported = runTool({"import", "fr.xml", "missing.po"});
    EXPECT_EQ(imported.m_nCode, labeltool::kExitUnreadable);
    EXPECT_EQ(imported.m_err, "labeltool: missing.po: cannot be read: " + std::string(std::strerror(ENOENT)) + "\n");
    // A failed read leaves no summary on standard output, which a script might otherwise take for
    // a finished import.
    EXPECT_EQ(imported.m_out, "");
    EXPECT_EQ(xmltest::readFile(m_dir.path() / "fr.xml"), kExchangeTranslation);
}

// labeltool's PO text, as the file functions write and read it.
TEST(PoText, AgreesWithTheFileFunctions) {
    xmltest::CScratchDir dir;
    // The messages cover what PO has to escape or fold: line breaks, tabs, quotes, a backslash, a
    // negative ID, a previous msgid with a line break, a text of 150 characters, and an entry with
    // no reference.
    const std::vector<labeltool::CPoMessage> messages = {
        {"1", "Line\none", "Ligne\nune", "", {"label attribute id"}, "fr.xml", 3, false},
        {"-2", "Tab\t\"q\" \\", "Tab\t\"q\" \\ " + kSmile, "Old\nid", {}, "fr.xml", 4, true},
        {"3", repeat("long ", 30), "", "", {"a", "b"}, "", 0, false},
    };
    std::string error;
    // The pairs are crossed on purpose: what poText writes is read by readPoFile, and what
    // writePoFile writes is read by readPoText, so neither form can drift from the other unseen.
    dir.write("own.po", labeltool::poText(messages));
    std::vector<labeltool::CPoMessage> read;
    ASSERT_TRUE(labeltool::readPoFile("own.po", &read, &error)) << error;
    ASSERT_TRUE(labeltool::writePoFile("file.po", messages, &error)) << error;
    std::vector<labeltool::CPoMessage> reread;
    ASSERT_TRUE(labeltool::readPoText(xmltest::readFile(dir.path() / "file.po"), &reread, &error)) << error;
    for (const std::vector<labeltool::CPoMessage>* pRead : {&read, &reread}) {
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

// ---- the translator's comments ------------------------------------------------------

// A translator's comments (PO "# " lines, XLIFF notes from the translator)
// are kept beside their label in an attribute the library does not read,
// and exported again: through PO and XLIFF and back, nothing changes.
TEST(TranslatorComments, AreKeptBesideTheLabelAndExportedAgain) {
    xmltest::CScratchDir dir;
    dir.write("en.xml", labels({"<Lang id=\"1\">Open</Lang>", "<Lang id=\"2\">Close</Lang>"}));
    ASSERT_EQ(runTool({"init", "en.xml", "-o", "fr.xml", "--language=fr"}).m_nCode, 0);
    // The empty last line, the double blank and both kinds of quotes are what an XML attribute or
    // a split into lines could easily lose.
    const std::vector<std::string> kComment1 = {"Line one", "Fish & <chips> \"now\"  'ok'", ""};
    labeltool::CPoMessage m1{"1", "Open", "Ouvrir", "", {}, "", 0, false};
    m1.m_translatorComments = kComment1;
    // On a label left untranslated: a question for the developer.
    labeltool::CPoMessage m2{"2", "Close", "", "", {}, "", 0, false};
    m2.m_translatorComments = {"Close the drawer, or the window?"};
    std::string error;
    ASSERT_TRUE(labeltool::writePoFile("in.po", {m1, m2}, &error)) << error;
    const CRun imported = runTool({"import", "fr.xml", "in.po"});
    EXPECT_EQ(imported.m_nCode, 0) << imported.m_err;
    // Two comments are kept but only one text is taken: label 2 has an empty msgstr, yet its
    // comment is stored all the same.
    EXPECT_NE(imported.m_out.find("1 text taken, 0 marked for review, 2 translator's comments kept, 0 refused"),
              std::string::npos)
        << imported.m_out;
    const std::string kept = xmltest::readFile(dir.path() / "fr.xml");
    EXPECT_NE(kept.find(" x-comment=\"Close the drawer, or the window?\""), std::string::npos) << kept;
    // The library reads the texts as ever, and the file checks clean.
    EXPECT_EQ(wftest::loaded(dir, "fr.xml"), (std::map<int, std::u16string>{{1, u"Ouvrir"}, {2, u"Close"}}));
    EXPECT_EQ(runTool({"check", "fr.xml"}).m_nCode, 0);

    ASSERT_EQ(runTool({"export", "en.xml", "fr.xml", "--format=po", "-o", "out.po"}).m_nCode, 0);
    std::vector<labeltool::CPoMessage> messages;
    ASSERT_TRUE(labeltool::readPoFile("out.po", &messages, &error)) << error;
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[0].m_translatorComments, kComment1);
    EXPECT_EQ(messages[1].m_translatorComments, m2.m_translatorComments);
    ASSERT_EQ(runTool({"export", "en.xml", "fr.xml", "--format=xliff", "-o", "out.xlf"}).m_nCode, 0);
    std::vector<labeltool::CXliffUnit> units;
    ASSERT_TRUE(labeltool::readXliffUnits(xmltest::readFile(dir.path() / "out.xlf"), &units, &error)) << error;
    ASSERT_EQ(units.size(), 2u);
    // XLIFF has one note where PO has several lines, so the lines are joined with line breaks; the
    // empty third line shows as the break at the end.
    EXPECT_EQ(units[0].m_translatorNote, "Line one\nFish & <chips> \"now\"  'ok'\n");
    EXPECT_EQ(units[1].m_translatorNote, m2.m_translatorComments[0]);
    for (const char* szFile : {"out.po", "out.xlf"}) {
        const CRun again = runTool({"import", "fr.xml", szFile});
        // Comments equal to the stored ones are not counted as kept again, so this summary goes
        // from "marked for review" straight to "refused".
        EXPECT_NE(again.m_out.find("0 texts taken, 0 marked for review, 0 refused"), std::string::npos) << again.m_out;
        EXPECT_EQ(xmltest::readFile(dir.path() / "fr.xml"), kept) << szFile;
    }
    // labeltool's own note for the developer, which a tool handed back as the
    // translator's, is no comment of the translator's.
    std::string xliff = xmltest::readFile(dir.path() / "out.xlf");
    const std::string kDeveloper = "<note from=\"developer\" annotates=\"source\">";
    const std::size_t nNote = xliff.find(kDeveloper);
    ASSERT_NE(nNote, std::string::npos) << xliff;
    // Only the first developer note, that of label 1, is turned into a translator's.
    xliff.replace(nNote, kDeveloper.size(), "<note from=\"translator\">");
    // Drops the translator's real note and all that follows, label 2 included; the closing tags
    // added below make the rest well-formed again. The relabelled note is then the only one import
    // could take for a comment.
    xliff.erase(xliff.find("        <note from=\"translator\">Line one"), std::string::npos);
    dir.write("qt.xlf", xliff + "      </trans-unit>\n    </body>\n  </file>\n</xliff>\n");
    const CRun qt = runTool({"import", "fr.xml", "qt.xlf"});
    EXPECT_EQ(qt.m_nCode, 0) << qt.m_err;
    // The stored comment of label 1 is neither replaced by labeltool's own note nor removed, and
    // label 2, absent from this file, keeps its comment too.
    EXPECT_EQ(xmltest::readFile(dir.path() / "fr.xml"), kept);
}

}  // namespace
