// Lookups in the label text table.
#include "label_format.h"
#include "test_support.h"
#include "xmultilang.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace {

using xmultilang::CXMultiLang;

// Exercises the label table from both ends: text lookups through getText after a label file has
// been loaded, and the store underneath, fed directly. The lookup tests share a fixture that
// writes and loads one file, then fills an oversized buffer with a marker unit, so a test can
// check the returned length, the text copied and how many units were written. The debug capture
// tells a miss, which sends a line, from an empty text, which returns the same 0 in silence. The
// store tests need no file: they pass bytes with explicit lengths and compare the entries with the
// expected ones.
constexpr char16_t kSentinel = 0xAAAA;

class TableLookup : public ::testing::Test {
protected:
    void SetUp() override {
        // Each label serves a particular lookup. ID 7 has no text, ID 8 is one character outside
        // the BMP, ID 9 is longer than kOutCapacity, and ID 10 is 98 + 2 = 100 units with a
        // surrogate pair at its end. No text may contain U+AAAA, which touched() would take for an
        // unwritten unit.
        m_dir.write("Initial.xml", xmltest::labelDocument(
                                       "<Lang id=\"1\">ab</Lang>"
                                       "<Lang id=\"0\">zero</Lang>"
                                       "<Lang id=\"-5\">minus</Lang>"
                                       "<Lang id=\"2147483647\">max</Lang>"
                                       "<Lang id=\"-2147483648\">min</Lang>"
                                       "<Lang id=\"7\"/>"
                                       "<Lang id=\"8\">&#x1F600;</Lang>"
                                       "<Lang id=\"9\">" + std::string(150, 'x') + "</Lang>"
                                       "<Lang id=\"10\">" + std::string(98, 'x') + "&#x1F600;</Lang>"));
        m_table.loadXml(m_dir.labelFile().c_str());
        std::fill(std::begin(m_wzOut), std::end(m_wzOut), kSentinel);
    }

    // Units of m_wzOut that are no longer the sentinel.
    std::size_t touched() const {
        // Counts over the whole array, not just up to the terminator, so a stray write behind the
        // text raises the number too.
        return static_cast<std::size_t>(
            std::count_if(std::begin(m_wzOut), std::end(m_wzOut), [](char16_t c) { return c != kSentinel; }));
    }

    xmltest::CScratchDir m_dir;
    CXMultiLang m_table;
    // The ten units beyond the largest capacity passed keep a small overrun inside the array,
    // where touched() can count it.
    char16_t m_wzOut[xmultilang::kTextCapacity + 10];
};

TEST_F(TableLookup, HitCopiesTextAndTerminatorOnly) {
    xmltest::CDebugCapture capture;
    EXPECT_EQ(m_table.getText(1, m_wzOut, xmultilang::kOutCapacity), 2);
    EXPECT_EQ(std::u16string(m_wzOut), u"ab");
    // Two units of text and the terminator; the rest of the buffer must not be cleared or padded.
    EXPECT_EQ(touched(), 3u);
    EXPECT_EQ(capture.text(), "");
}

TEST_F(TableLookup, ZeroNegativeAndExtremeIdsAreOrdinaryKeys) {
    struct {
        int m_nID;
        std::u16string m_text;
    } const cases[] = {{0, u"zero"}, {-5, u"minus"}, {INT_MAX, u"max"}, {INT_MIN, u"min"}};
    for (const auto& c : cases) {
        EXPECT_EQ(m_table.getText(c.m_nID, m_wzOut, xmultilang::kOutCapacity), static_cast<int>(c.m_text.size()));
        EXPECT_EQ(std::u16string(m_wzOut), c.m_text) << c.m_nID;
    }
}

TEST_F(TableLookup, MissEmptiesBufferAndSendsOneLinePerMiss) {
    xmltest::CDebugCapture capture;
    // ID 7 is in the table and -7 is not, so a lookup that lost the sign would hit.
    EXPECT_EQ(m_table.getText(-7, m_wzOut, xmultilang::kOutCapacity), 0);
    EXPECT_EQ(m_wzOut[0], 0);
    EXPECT_EQ(touched(), 1u);
    EXPECT_EQ(capture.text(), "CXMultiLang::getText - ID:-7 not found.\n");

    // A miss must not add an entry for the ID it sought, so the size stays the same. The second
    // call also shows that a null buffer still gets its line, and the capture then holds both
    // lines.
    const std::size_t nBefore = m_table.texts().size();
    EXPECT_EQ(m_table.getText(-7, nullptr, 0), 0);
    EXPECT_EQ(m_table.texts().size(), nBefore);
    EXPECT_EQ(capture.text(), "CXMultiLang::getText - ID:-7 not found.\n"
                              "CXMultiLang::getText - ID:-7 not found.\n");
}

TEST_F(TableLookup, NotFoundLineHoldsMostNegativeId) {
    xmltest::CDebugCapture capture;
    // INT_MIN itself is a key of the fixture and would hit. Its neighbour misses and is just as
    // long in print, 11 characters with the sign.
    m_table.getText(INT_MIN + 1, m_wzOut, xmultilang::kOutCapacity);
    EXPECT_EQ(capture.text(), "CXMultiLang::getText - ID:-2147483647 not found.\n");
}

TEST_F(TableLookup, NullBufferAsksForLengthAlone) {
    xmltest::CDebugCapture capture;
    EXPECT_EQ(m_table.getText(1, nullptr, 0), 2);
    // The length is not cut to any capacity: 150 is more than kOutCapacity lets through.
    EXPECT_EQ(m_table.getText(9, nullptr, 0), 150);
    EXPECT_EQ(capture.text(), "");
}

TEST_F(TableLookup, EmptyTextIsAHitWithoutLine) {
    xmltest::CDebugCapture capture;
    // The return value is the same as for a miss; only the missing debug line tells them apart.
    EXPECT_EQ(m_table.getText(7, m_wzOut, xmultilang::kOutCapacity), 0);
    EXPECT_EQ(m_wzOut[0], 0);
    EXPECT_EQ(touched(), 1u);
    EXPECT_EQ(capture.text(), "");
}

TEST_F(TableLookup, AstralCharacterCountsTwoUnits) {
    EXPECT_EQ(m_table.getText(8, m_wzOut, xmultilang::kOutCapacity), 2);
    EXPECT_EQ(std::u16string(m_wzOut), u"\U0001F600");
}

TEST_F(TableLookup, CopyIsBoundedByCapacityAndKeepsPairsWhole) {
    // 150 units into 100: 99 and the terminator; the length is the whole text's.
    EXPECT_EQ(m_table.getText(9, m_wzOut, xmultilang::kOutCapacity), 150);
    EXPECT_EQ(std::u16string(m_wzOut), std::u16string(99, u'x'));
    EXPECT_EQ(touched(), 100u);

    // 98 units and a pair: the pair would straddle the bound, so it is left out.
    std::fill(std::begin(m_wzOut), std::end(m_wzOut), kSentinel);
    // Without the refill, the units written by the previous call would still count as touched. Of
    // 100 units, 99 can hold text: 98 letters and half a pair would fit, so the copy stops at 98
    // and the terminator makes 99 touched, while the return value stays 100.
    EXPECT_EQ(m_table.getText(10, m_wzOut, xmultilang::kOutCapacity), 100);
    EXPECT_EQ(std::u16string(m_wzOut), std::u16string(98, u'x'));
    EXPECT_EQ(touched(), 99u);

    // With room for it, the whole text.
    EXPECT_EQ(m_table.getText(10, m_wzOut, xmultilang::kTextCapacity), 100);
    EXPECT_EQ(std::u16string(m_wzOut), std::u16string(98, u'x') + u"\U0001F600");
}

// Insert-or-replace in every order the IDs can come in: the text stored last
// for an ID is its text, and the table is in ascending signed ID.
TEST(TextTableStore, LastTextOfEachIdInAscendingOrder) {
    using Texts = std::map<int, std::string>;
    using Stores = std::vector<std::pair<int, std::string>>;
    struct {
        const char* m_szName;
        Stores m_stores;
        Texts m_expected;
    } const cases[] = {
        {"ascending", {{1, "a"}, {2, "b"}, {3, "c"}}, {{1, "a"}, {2, "b"}, {3, "c"}}},
        {"repeat of an earlier ID", {{1, "a"}, {2, "b"}, {1, "x"}}, {{1, "x"}, {2, "b"}}},
        {"repeat of the last ID", {{1, "a"}, {1, "x"}}, {{1, "x"}}},
        {"new ID below the last", {{5, "a"}, {3, "b"}, {9, "c"}}, {{3, "b"}, {5, "a"}, {9, "c"}}},
        {"repeats below the last",
         {{5, "a"}, {3, "b"}, {3, "c"}, {4, "d"}, {3, "e"}, {5, "f"}},
         {{3, "e"}, {4, "d"}, {5, "f"}}},
        {"descending", {{3, "c"}, {2, "b"}, {1, "a"}, {2, "x"}}, {{1, "a"}, {2, "x"}, {3, "c"}}},
        {"extremes", {{INT_MAX, "a"}, {0, "b"}, {INT_MIN, "c"}, {0, "d"}}, {{INT_MIN, "c"}, {0, "d"}, {INT_MAX, "a"}}},
        {"emptied", {{1, "a"}, {1, ""}, {0, ""}}, {{0, ""}, {1, ""}}},
    };
    // A stored text: its bytes and their terminator, or null when empty.
    const auto text = [](const xmultilang::CTextTable::CEntry& entry) {
        // The bracketed markers match no expected text, so a broken entry shows up as an ordinary
        // mismatch that names what is wrong with it.
        if (entry.m_szText == nullptr) return std::string(entry.m_nBytes == 0 ? "" : "(null text with bytes)");
        return std::string(entry.m_szText, entry.m_nBytes) + (entry.m_szText[entry.m_nBytes] == 0 ? "" : "(unterminated)");
    };
    for (const auto& c : cases) {
        xmultilang::CTextTable table;
        // An empty string is stored like any other: in the "emptied" case ID 1 keeps its entry and
        // only loses its text, so two entries are expected.
        for (const auto& [nID, s] : c.m_stores) table.store(nID, s.data(), s.size());
        Texts found;
        for (const auto& entry : table.entries()) {
            // emplace refuses a key it already holds, so a superseded entry left in the table
            // fails here instead of vanishing in the map.
            ASSERT_TRUE(found.emplace(entry.m_nID, text(entry)).second) << c.m_szName << ": ID " << entry.m_nID << " twice";
        }
        EXPECT_EQ(found, c.m_expected) << c.m_szName;
        EXPECT_EQ(table.size(), c.m_expected.size()) << c.m_szName;
        for (const auto& [nID, s] : c.m_expected) {
            const auto* pEntry = table.find(nID);
            ASSERT_NE(pEntry, nullptr) << c.m_szName << ": ID " << nID;
            EXPECT_EQ(text(*pEntry), s) << c.m_szName;
        }
        // Storing after a lookup goes on from the settled table.
        table.store(-1, "late", 4);
        ASSERT_NE(table.find(-1), nullptr) << c.m_szName;
        // No case uses -1, and each has a larger ID, so this store adds an entry below the last
        // one: "ascending" goes from 3 entries to 4.
        EXPECT_EQ(table.size(), c.m_expected.size() + (c.m_expected.count(-1) ? 0 : 1)) << c.m_szName;
    }
}

// Texts of every length up to the longest stored, many of them, given
// without a terminator of their own: each comes back whole and terminated,
// wherever the table has put it.
TEST(TextTableStore, ManyLongTextsStayWhole) {
    using xmultilang::CTextTable;
    CTextTable table;
    std::vector<std::string> texts;
    for (int i = 0; i < 2000; ++i) {
        texts.emplace_back(static_cast<std::size_t>(i % (CTextTable::kLongestText + 1)), static_cast<char>('A' + i % 26));
        // The "#" stands where a terminator would, so a copy that relied on one would pick it up.
        // The string dies with each pass, so the table needs its own copy of the bytes.
        std::string unterminated = texts.back() + "#";
        // Odd numbers keep their sign and even ones are negated (0, 1, -2, 3, -4), so the IDs are
        // distinct and new ones land at both ends of the order by turns.
        table.store(i % 2 ? i : -i, unterminated.data(), texts.back().size());
    }
    for (int i = 0; i < 2000; ++i) {
        const auto* pEntry = table.find(i % 2 ? i : -i);
        ASSERT_NE(pEntry, nullptr) << i;
        // Read up to the terminator rather than by m_nBytes, so a missing or misplaced one changes
        // the text. Null stands for the empty text.
        EXPECT_EQ(pEntry->m_szText == nullptr ? std::string() : std::string(pEntry->m_szText),
                  texts[static_cast<std::size_t>(i)]) << i;
    }
}

TEST(EmptyTable, EveryLookupMisses) {
    CXMultiLang table;
    xmltest::CDebugCapture capture;
    // The first unit starts as non-zero, so the check below proves that the miss wrote the
    // terminator.
    char16_t wzOut[xmultilang::kOutCapacity] = {u'x'};
    EXPECT_EQ(table.getText(0, wzOut, xmultilang::kOutCapacity), 0);
    EXPECT_EQ(wzOut[0], 0);
    EXPECT_EQ(capture.text(), "CXMultiLang::getText - ID:0 not found.\n");
}

}  // namespace
