// labeltool stats: each language counted in every format, the columns apart,
// --min-percent as a gate; and a translation edited by hand after init
// counted as translated by every command.
#include "exchange/po.hpp"
#include "labeltool.hpp"
#include "labeltool_run.h"
#include "test_support.h"
#include "text/unicode.hpp"
#include "text/words.hpp"
#include "workflow.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

using xmltest::repeat;
using xmltest::CRun;
using xmltest::runTool;
using wftest::kSmile;
using wftest::labels;

// ---- stats --------------------------------------------------------------------------

class Stats : public ::testing::Test {
protected:
    // Each text of the base is chosen for its counts: 3+1+2+1+2 make 9 words, and 15+1+12+1+3 make
    // 32 characters. The smile in label 5 counts as a word and as one character although it takes
    // two UTF-16 units, so counting units would give 33.
    void SetUp() override {
        m_dir.write("en.xml", labels({"<Lang id=\"1\">Open the drawer</Lang>", "<Lang id=\"2\">B</Lang>",
                                      "<Lang id=\"3\">Close it,now</Lang>", "<Lang id=\"4\">D</Lang>",
                                      "<Lang id=\"5\">E " + kSmile + "</Lang>"}));
        // Label 4 has the very text of the base, "D", and counts as translated only because its
        // state is final. The other four carry no state and count because their texts differ from
        // the base's.
        m_dir.write("de.xml", labels({"<Lang id=\"1\">a</Lang>", "<Lang id=\"2\">b</Lang>", "<Lang id=\"3\">c</Lang>",
                                      "<Lang id=\"4\" x-state=\"final\">D</Lang>", "<Lang id=\"5\">e</Lang>"}));
        // One label for each column: 1 is translated, 2 is marked new, 3 records a source other
        // than the base's present text and so is stale, 4 is empty, and 5 is left out and so
        // missing.
        m_dir.write("fr.xml", labels({"<Lang id=\"1\">a</Lang>", "<Lang id=\"2\" x-state=\"new\">B</Lang>",
                                      "<Lang id=\"3\" x-source=\"old C\">c</Lang>", "<Lang id=\"4\"/>"}));
    }
    // The tests pass bare file names to the tool, which find these files because the scratch
    // directory is the current one while this member lives. Each test gets a fixture, and so a
    // directory, of its own.
    xmltest::CScratchDir m_dir;
};

// "Close it,now" is two words, as pocount counts them.
TEST_F(Stats, CountsEachLanguageInEveryFormat) {
    const CRun table = runTool({"stats", "en.xml", "de.xml", "fr.xml"});
    EXPECT_EQ(table.m_nCode, 0) << table.m_err;
    // The whole output is compared, so spacing counts too. Each row weighs the same labels by
    // another unit: fr.xml has 1 of 5 labels, 3 of 9 words and 15 of 32 characters translated. The
    // last is 46.875, shown as 46.8, so a percentage is cut and not rounded up. The base comes
    // last, as a plain total.
    EXPECT_EQ(table.m_out,
              "file    count       translated  new  stale  empty  missing  percent\n"
              "de.xml  labels               5    0      0      0        0   100.0%\n"
              "de.xml  words                9    0      0      0        0   100.0%\n"
              "de.xml  characters          32    0      0      0        0   100.0%\n"
              "fr.xml  labels               1    1      1      1        1    20.0%\n"
              "fr.xml  words                3    1      2      1        2    33.3%\n"
              "fr.xml  characters          15    1     12      1        3    46.8%\n"
              "en.xml: 5 labels, 9 words, 32 characters\n");
    // In CSV each file is a single row and the base has none. Every group starts with the base's
    // total, and the five counts after it add up to that total: for the words of fr.xml, 3+1+2+1+2
    // make 9.
    EXPECT_EQ(runTool({"stats", "en.xml", "de.xml", "fr.xml", "--format=csv"}).m_out,
              "file,labels,translated,new,stale,empty,missing,percent,"
              "words,translated_words,new_words,stale_words,empty_words,missing_words,"
              "characters,translated_characters,new_characters,stale_characters,empty_characters,missing_characters\n"
              "de.xml,5,5,0,0,0,0,100.0,9,9,0,0,0,0,32,32,0,0,0,0\n"
              "fr.xml,5,1,1,1,1,1,20.0,9,3,1,2,1,2,32,15,1,12,1,3\n");
    // In JSON the base's totals stand once at the top. Each file has its label counts directly in
    // its object and those of words and characters in nested objects; the percentage is given for
    // labels alone.
    EXPECT_EQ(runTool({"stats", "en.xml", "fr.xml", "--format=json"}).m_out,
              "{\n  \"base\": \"en.xml\",\n  \"labels\": 5,\n  \"words\": 9,\n  \"characters\": 32,\n  \"files\": [\n"
              "    {\n      \"file\": \"fr.xml\",\n      \"readable\": true,\n      \"translated\": 1,\n      \"new\": 1,\n"
              "      \"stale\": 1,\n      \"empty\": 1,\n      \"missing\": 1,\n      \"percent\": 20.0,\n"
              "      \"words\": {\n        \"translated\": 3,\n        \"new\": 1,\n        \"stale\": 2,\n"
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
    // With the closing "w" a label has 50 words and 99 characters, so 10204 labels make 510200
    // words and 1010196 characters. The seven digits are wider than the "new" column is with small
    // counts.
    for (int i = 1; i <= 10204; ++i) lines.push_back("<Lang id=\"" + std::to_string(i) + "\">" + text + "w</Lang>");
    dir.write("en.xml", labels(lines));
    // The base is given as its own translation: its labels have no state and the base's own texts,
    // so all of them count as new. The second file does not exist.
    const CRun stats = runTool({"stats", "en.xml", "en.xml", "missing.xml"});
    // An unreadable file decides the exit code, yet the table is still printed for the file that
    // could be read.
    EXPECT_EQ(stats.m_nCode, labeltool::kExitUnreadable);
    EXPECT_EQ(stats.m_out,
              "file    count       translated      new  stale  empty  missing  percent\n"
              "en.xml  labels               0    10204      0      0        0     0.0%\n"
              "en.xml  words                0   510200      0      0        0     0.0%\n"
              "en.xml  characters           0  1010196      0      0        0     0.0%\n"
              "en.xml: 10204 labels, 510200 words, 1010196 characters\n");
    EXPECT_NE(stats.m_err.find("missing.xml: cannot be read"), std::string::npos) << stats.m_err;
    // The CSV has no row for the unreadable file either; a row of zeros could be taken for real
    // counts.
    EXPECT_EQ(runTool({"stats", "en.xml", "missing.xml", "--format=csv"}).m_out.find("missing.xml"), std::string::npos);
}

// The gate looks at the percentage of labels, not of words or characters: fr.xml has 33.3% of its
// words translated and still fails at 20.5.
TEST_F(Stats, MinPercentIsAGate) {
    EXPECT_EQ(runTool({"stats", "en.xml", "de.xml", "--min-percent=100"}).m_nCode, 0);
    // The minimum itself passes: exactly 20.0% is enough for 20.
    EXPECT_EQ(runTool({"stats", "en.xml", "fr.xml", "--min-percent=20"}).m_nCode, 0);
    const CRun below = runTool({"stats", "en.xml", "de.xml", "fr.xml", "--min-percent=20.5"});
    EXPECT_EQ(below.m_nCode, 1);
    // Comparing the whole error output also shows that de.xml, which is above the minimum, is not
    // mentioned.
    EXPECT_EQ(below.m_err, "labeltool: fr.xml: 20.0% translated, below the minimum of 20.5%\n");
    // A file that cannot be read has its own exit code even when no minimum is asked for.
    EXPECT_EQ(runTool({"stats", "en.xml", "none.xml"}).m_nCode, labeltool::kExitUnreadable);
    // One value above the range, one that is no number, one below the range, and one that starts
    // as a number but has a letter after it. Each is a usage error with exit code 2, apart from
    // the 1 of a translation that falls short.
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
    // The brackets are part of the search so that it finds the label's text and not the x-source
    // attribute, which holds "Open" as well. Only the text changes: the label keeps the state new
    // that init gave it, which is the case under test.
    translation.replace(translation.find(">Open<"), 6, ">Ouvrir<");
    dir.write("fr.xml", translation);

    const std::string csv = runTool({"stats", "en.xml", "fr.xml", "--format=csv"}).m_out;
    // The line break before the name ties the match to the start of a row. Of 2 labels, the edited
    // one is translated and the untouched one new, hence 50.0.
    EXPECT_NE(csv.find("\nfr.xml,2,1,1,0,0,0,50.0"), std::string::npos) << csv;
    // The output of diff has a label's ID between tabs, so label 1 is not listed as needing work.
    EXPECT_EQ(runTool({"diff", "en.xml", "fr.xml"}).m_out.find("\t1\t"), std::string::npos);
    ASSERT_EQ(runTool({"export", "en.xml", "fr.xml", "--format=po", "-o", "fr.po"}).m_nCode, 0);
    std::vector<labeltool::CPoMessage> messages;
    std::string error;
    ASSERT_TRUE(labeltool::readPoFile("fr.po", &messages, &error)) << error;
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[0].m_str, "Ouvrir");
    EXPECT_FALSE(messages[0].m_bFuzzy);
    // Label 2 still has the base's text and the state new; it is exported without a translation,
    // so that "Close" does not come back as one.
    EXPECT_EQ(messages[1].m_str, "");
    ASSERT_EQ(runTool({"export", "en.xml", "fr.xml", "--format=xliff", "-o", "fr.xlf"}).m_nCode, 0);
    EXPECT_NE(xmltest::readFile(dir.path() / "fr.xlf").find("approved=\"yes\">\n        <source>Open</source>\n"
                                                            "        <target state=\"translated\">Ouvrir</target>"),
              std::string::npos);
    // Taking the unchanged export back changes nothing.
    for (const char* szFile : {"fr.po", "fr.xlf"}) {
        const CRun imported = runTool({"import", "fr.xml", szFile});
        EXPECT_NE(imported.m_out.find("0 texts taken, 0 marked for review"), std::string::npos) << imported.m_out;
        // The file stays the same to the byte, so label 1 even keeps its state new: import does
        // not tidy the state of a text it has not taken.
        EXPECT_EQ(xmltest::readFile(dir.path() / "fr.xml"), translation) << szFile;
    }
}


// ---- words --------------------------------------------------------------------------

// Texts in several scripts and their words as pocount counts them.
const struct {
    // Text outside ASCII is given as UTF-8 bytes in hex escapes. A literal is split where the next
    // letter would be read as one more hex digit, as between \x9F and "e".
    const char* m_szText;
    // Both tests below hold to this number, one through wordCount and one through pocount, so a
    // new case needs the count that pocount itself gives.
    std::size_t m_nWords;
} kWordCases[] = {
    {"Open the drawer", 3},
    {"don't", 1},
    {"e-mail", 1},
    {"Close it,now", 2},
    {"Save  \t file\n", 2},
    {"- Page 1 of 10 -", 4},
    {"(optional)", 1},
    {"1.5 kg, 2,000.75", 3},
    {"setup.exe", 2},                                  // a dot between letters parts them
    {"e.g. this", 1},                                  // "e.g" and its dot go, then "." is punctuation
    {"<b>Bold</b> text", 2},
    {"Line<br/>break", 2},
    {"<a href=\"x.html\">link</a>", 1},
    {"%d files in {0}", 4},
    {"&File", 1},
    {"\xE2\x80\x94", 1},                               // an em dash is no punctuation here
    {"\xE2\x80\xA6", 0},                               // an ellipsis alone is
    {"\xC2\xBFQu\xC3\xA9 tal?", 2},                    // ¿Qué tal?
    {"\xC2\xAB Bonjour \xC2\xBB", 1},                  // « Bonjour »
    {"Gr\xC3\xBC\xC3\x9F" "e an alle", 3},             // Grüße an alle
    {"\xD0\x9E\xD1\x82\xD0\xBA\xD1\x80\xD1\x8B\xD1\x82\xD1\x8C \xD1\x8F\xD1\x89\xD0\xB8\xD0\xBA", 2},   // Открыть ящик
    {"\xD8\xA7\xD9\x81\xD8\xAA\xD8\xAD \xD8\xA7\xD9\x84\xD8\xAF\xD8\xB1\xD8\xAC\xD8\x9F", 2},           // افتح الدرج؟
    {"\xE6\x89\x93\xE5\xBC\x80\xE6\x8A\xBD\xE5\xB1\x89\xE3\x80\x82", 1},                                 // 打开抽屉。
    {"\xE5\xBC\x95\xE3\x81\x8D\xE5\x87\xBA\xE3\x81\x97\xE3\x82\x92 \xE9\x96\x8B\xE3\x81\x8F", 2},       // 引き出しを 開く
    {"\xE0\xA4\xA6\xE0\xA4\xB0\xE0\xA4\xBE\xE0\xA4\x9C\xE0\xA4\xBC \xE0\xA4\x96\xE0\xA5\x8B\xE0\xA4\xB2\xE0\xA5\x87\xE0\xA4\x82\xE0\xA5\xA4", 2},   // दराज़ खोलें।
    {"\xE0\xB9\x80\xE0\xB8\x9B\xE0\xB8\xB4\xE0\xB8\x94\xE0\xB8\xA5\xE0\xB8\xB4\xE0\xB9\x89\xE0\xB8\x99\xE0\xB8\x8A\xE0\xB8\xB1\xE0\xB8\x81", 1},   // เปิดลิ้นชัก
    {"\xCE\x86\xCE\xBD\xCE\xBF\xCE\xB9\xCE\xB3\xCE\xBC\xCE\xB1;", 1},                                   // Άνοιγμα;
    {"", 0},
};

TEST(Words, CountedAsPocountCountsThem) {
    for (const auto& c : kWordCases) {
        // The table is in UTF-8 and is converted first, since wordCount is given UTF-16.
        EXPECT_EQ(labeltool::wordCount(labeltool::utf16Text(c.m_szText)), c.m_nWords) << c.m_szText;
    }
}

// The same table through pocount itself: a catalogue a text, its total of
// source words from the CSV report.
TEST(Words, PocountCountsTheTableAlike) {
    const std::string program = LABELTOOL_POCOUNT;
    // The build sets the path; it is empty or contains NOTFOUND where the program was not found,
    // and the test is then skipped, not failed.
    if (program.empty() || program.find("NOTFOUND") != std::string::npos) {
        GTEST_SKIP() << "pocount is not installed (Debian package translate-toolkit)";
    }
    xmltest::CScratchDir dir;
    std::string command = program + " --csv";
    for (std::size_t i = 0; i < std::size(kWordCases); ++i) {
        std::string id;
        for (const char* p = kWordCases[i].m_szText; *p != 0; ++p) {
            // A quote, a line break or a tab would end or break the one-line PO string, so each is
            // written as its escape. Other characters go in unchanged, a backslash too, so a case
            // with a backslash would need a branch of its own here.
            id += *p == '"' ? "\\\"" : *p == '\n' ? "\\n" : *p == '\t' ? "\\t" : std::string(1, *p);
        }
        const std::string name = "t" + std::to_string(i) + ".po";
        // The entry with the empty msgid is the PO header, which declares the bytes to be UTF-8.
        // The text follows as the only message, untranslated, since only source words are
        // compared.
        dir.write(name, "msgid \"\"\nmsgstr \"\"\n\"Content-Type: text/plain; charset=UTF-8\\n\"\n\nmsgid \"" + id +
                            "\"\nmsgstr \"\"\n");
        command += " " + name;
    }
    // The error output goes to a file of its own, which keeps it out of the CSV and lets a failure
    // show it.
    ASSERT_EQ(std::system((command + " > counts.csv 2> err.txt").c_str()), 0) << xmltest::readFile(dir.path() / "err.txt");
    std::istringstream lines(xmltest::readFile(dir.path() / "counts.csv"));
    std::string header;
    ASSERT_TRUE(std::getline(lines, header));
    // The column by its name in the header.
    const auto fields = [](const std::string& line) {
        std::vector<std::string> all;
        std::istringstream in(line);
        // Splits at commas and trims spaces, so "t0.po, 3" gives "t0.po" and "3". Quoted fields
        // are not understood, which is enough for these file names and numbers.
        for (std::string field; std::getline(in, field, ',');) {
            const std::size_t nBegin = field.find_first_not_of(' ');
            const std::size_t nEnd = field.find_last_not_of(' ');
            all.push_back(nBegin == std::string::npos ? "" : field.substr(nBegin, nEnd - nBegin + 1));
        }
        return all;
    };
    const std::vector<std::string> names = fields(header);
    const auto itTotal = std::find(names.begin(), names.end(), "Total Source Words");
    ASSERT_NE(itTotal, names.end()) << header;
    const std::size_t nColumn = static_cast<std::size_t>(itTotal - names.begin());
    std::map<std::string, std::size_t> counted;
    for (std::string line; std::getline(lines, line);) {
        const std::vector<std::string> row = fields(line);
        // Lines too short to have the column, such as blank ones, are passed over. Counts are kept
        // by file name, so the order of the report does not matter.
        if (row.size() > nColumn) counted[row[0]] = std::stoul(row[nColumn]);
    }
    for (std::size_t i = 0; i < std::size(kWordCases); ++i) {
        const std::string name = "t" + std::to_string(i) + ".po";
        // Asked before the lookup below, because operator[] would add a missing file with the
        // count 0, and a text of no words would then pass without having been counted.
        ASSERT_EQ(counted.count(name), 1u) << name;
        EXPECT_EQ(counted[name], kWordCases[i].m_nWords) << kWordCases[i].m_szText;
    }
}

// ---- a base label with an empty text -----------------------------------------------

// An empty base text has nothing to translate: never exported, and done once
// the translation has it empty too, so that a translation reaches 100%.
TEST(EmptyBaseLabel, IsDoneLeftEmptySoThatEveryLabelCanBeDone) {
    xmltest::CScratchDir dir;
    dir.write("en.xml", labels({"<Lang id=\"1\">Open</Lang>", "<Lang id=\"2\"></Lang>"}));
    ASSERT_EQ(runTool({"init", "en.xml", "-o", "fr.xml"}).m_nCode, 0);
    // init records the empty source and the state new for the empty label as for any other, so it
    // is not the state that makes this label done below.
    ASSERT_NE(xmltest::readFile(dir.path() / "fr.xml").find("<Lang id=\"2\" x-source=\"\" x-state=\"new\"></Lang>"),
              std::string::npos);
    // Before any translation one of the two labels is done already: label 2, empty in both files.
    // Label 1 is still new.
    EXPECT_NE(runTool({"stats", "en.xml", "fr.xml", "--format=csv"}).m_out.find("\nfr.xml,2,1,1,0,0,0,50.0"),
              std::string::npos);
    const CRun exported = runTool({"export", "en.xml", "fr.xml", "--format=po", "-o", "fr.po"});
    EXPECT_NE(exported.m_out.find("fr.po: 1 label of fr.xml"), std::string::npos) << exported.m_out;
    std::string error;
    // What a translator would send back: label 1 alone, with the source "Open" that fr.xml
    // records, as import refuses a source that differs.
    ASSERT_TRUE(labeltool::writePoFile("done.po", {{"1", "Open", "Ouvrir", "", {}, "", 0, false}}, &error));
    ASSERT_EQ(runTool({"import", "fr.xml", "done.po"}).m_nCode, 0);
    // Importing label 1 is enough to go from 50.0 to 100.0; label 2 was never in the exchange
    // file.
    EXPECT_NE(runTool({"stats", "en.xml", "fr.xml", "--format=csv"}).m_out.find("\nfr.xml,2,2,0,0,0,0,100.0"),
              std::string::npos);
    EXPECT_EQ(runTool({"stats", "en.xml", "fr.xml", "--min-percent=100"}).m_nCode, 0);
    // Asked to fail on all four kinds of open label, diff must still exit with 0 and must not list
    // label 2, in agreement with stats.
    const CRun diff = runTool({"diff", "en.xml", "fr.xml", "--fail-on=missing,empty,stale,new"});
    EXPECT_EQ(diff.m_nCode, 0) << diff.m_out;
    EXPECT_EQ(diff.m_out.find("\t2\t"), std::string::npos) << diff.m_out;
}

}  // namespace
