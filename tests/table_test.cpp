// Lookups in the label text table.
#include "label_format.h"
#include "test_support.h"
#include "xmultilang.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <string>
#include <utility>
#include <vector>

namespace {

using xmultilang::CXMultiLang;

// Occurs in none of the label texts here, so a unit that still holds it was not written.
constexpr char16_t kSentinel = 0xAAAA;

class TableLookup : public ::testing::Test {
protected:
    void SetUp() override {
        // ID 9 is longer than the 100 units of kOutCapacity. ID 10 is 98 letters plus a surrogate
        // pair, exactly 100 units, so with the terminator it needs one more than fits.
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
        // Counts over the whole array, not just up to the terminator, so a stray write further on
        // shows up too.
        return static_cast<std::size_t>(
            std::count_if(std::begin(m_wzOut), std::end(m_wzOut), [](char16_t c) { return c != kSentinel; }));
    }

    // Declared before the table, so the directory is already current when the table is constructed
    // and is removed only after the table is gone.
    xmltest::CScratchDir m_dir;
    CXMultiLang m_table;
    // The ten spare units let touched() notice a copy that runs slightly past even the larger
    // capacity.
    char16_t m_wzOut[xmultilang::kTextCapacity + 10];
};

TEST_F(TableLookup, HitCopiesTextAndTerminatorOnly) {
    // Created after SetUp() has loaded the table, so only output from the lookup itself is
    // captured.
    xmltest::CDebugCapture capture;
    EXPECT_EQ(m_table.getText(1, m_wzOut, xmultilang::kOutCapacity), 2);
    EXPECT_EQ(std::u16string(m_wzOut), u"ab");
    // Two letters and the terminator; the rest of the buffer must stay as it was.
    EXPECT_EQ(touched(), 3u);
    EXPECT_EQ(capture.text(), "");
}

TEST_F(TableLookup, ZeroNegativeAndExtremeIdsAreOrdinaryKeys) {
    struct {
        int m_nID;
        std::u16string m_text;
    } const cases[] = {{0, u"zero"}, {-5, u"minus"}, {INT_MAX, u"max"}, {INT_MIN, u"min"}};
    for (const auto& c : cases) {
        // The buffer is not refilled between rounds, so the terminator matters: "max" written over
        // "minus" leaves the old "s" behind it.
        EXPECT_EQ(m_table.getText(c.m_nID, m_wzOut, xmultilang::kOutCapacity), static_cast<int>(c.m_text.size()));
        EXPECT_EQ(std::u16string(m_wzOut), c.m_text) << c.m_nID;
    }
}

TEST_F(TableLookup, MissEmptiesBufferAndSendsOneLinePerMiss) {
    xmltest::CDebugCapture capture;
    EXPECT_EQ(m_table.getText(-7, m_wzOut, xmultilang::kOutCapacity), 0);
    EXPECT_EQ(m_wzOut[0], 0);
    EXPECT_EQ(touched(), 1u);
    EXPECT_EQ(capture.text(), "CXMultiLang::getText - ID:-7 not found.\n");

    // A miss must not add the ID to the table, as a map's operator[] would.
    const std::size_t nBefore = m_table.texts().size();
    EXPECT_EQ(m_table.getText(-7, nullptr, 0), 0);
    EXPECT_EQ(m_table.texts().size(), nBefore);
    // The capture accumulates, so the line from the first miss is still there before the second.
    EXPECT_EQ(capture.text(), "CXMultiLang::getText - ID:-7 not found.\n"
                              "CXMultiLang::getText - ID:-7 not found.\n");
}

TEST_F(TableLookup, NotFoundLineHoldsMostNegativeId) {
    xmltest::CDebugCapture capture;
    // INT_MIN itself is a stored label and would be a hit. Its neighbour is absent and prints just
    // as many characters.
    m_table.getText(INT_MIN + 1, m_wzOut, xmultilang::kOutCapacity);
    EXPECT_EQ(capture.text(), "CXMultiLang::getText - ID:-2147483647 not found.\n");
}

TEST_F(TableLookup, NullBufferAsksForLengthAlone) {
    xmltest::CDebugCapture capture;
    EXPECT_EQ(m_table.getText(1, nullptr, 0), 2);
    // The length asked for is that of the whole text, not the 99 units a kOutCapacity buffer could
    // take.
    EXPECT_EQ(m_table.getText(9, nullptr, 0), 150);
    EXPECT_EQ(capture.text(), "");
}

TEST_F(TableLookup, EmptyTextIsAHitWithoutLine) {
    xmltest::CDebugCapture capture;
    // A hit on an empty text returns 0 just as a miss does; only the missing debug line tells the
    // two apart.
    EXPECT_EQ(m_table.getText(7, m_wzOut, xmultilang::kOutCapacity), 0);
    EXPECT_EQ(m_wzOut[0], 0);
    EXPECT_EQ(touched(), 1u);
    EXPECT_EQ(capture.text(), "");
}

TEST_F(TableLookup, AstralCharacterCountsTwoUnits) {
    // U+1F600 lies beyond U+FFFF and so takes a surrogate pair in UTF-16.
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
    // The result stays 100 although 98 units are copied, so a caller cannot use it as the number
    // of units in the buffer.
    EXPECT_EQ(m_table.getText(10, m_wzOut, xmultilang::kOutCapacity), 100);
    EXPECT_EQ(std::u16string(m_wzOut), std::u16string(98, u'x'));
    // 98 letters and the terminator: the hundredth unit is left untouched rather than given half a
    // pair.
    EXPECT_EQ(touched(), 99u);

    // With room for it, the whole text.
    EXPECT_EQ(m_table.getText(10, m_wzOut, xmultilang::kTextCapacity), 100);
    EXPECT_EQ(std::u16string(m_wzOut), std::u16string(98, u'x') + u"\U0001F600");
}

// Insert-or-replace in every order the IDs can come in: the text stored last
// for an ID is its text, and the table is in ascending signed ID.
TEST(TextTableStore, LastTextOfEachIdInAscendingOrder) {
    using Stores = std::vector<std::pair<int, std::u16string>>;
    struct {
        const char* m_szName;
        Stores m_stores;
        CXMultiLang::TextMap m_expected;
    } const cases[] = {
        {"ascending", {{1, u"a"}, {2, u"b"}, {3, u"c"}}, {{1, u"a"}, {2, u"b"}, {3, u"c"}}},
        {"repeat of an earlier ID", {{1, u"a"}, {2, u"b"}, {1, u"x"}}, {{1, u"x"}, {2, u"b"}}},
        {"repeat of the last ID", {{1, u"a"}, {1, u"x"}}, {{1, u"x"}}},
        {"new ID below the last", {{5, u"a"}, {3, u"b"}, {9, u"c"}}, {{3, u"b"}, {5, u"a"}, {9, u"c"}}},
        {"repeats below the last",
         {{5, u"a"}, {3, u"b"}, {3, u"c"}, {4, u"d"}, {3, u"e"}, {5, u"f"}},
         {{3, u"e"}, {4, u"d"}, {5, u"f"}}},
        {"descending", {{3, u"c"}, {2, u"b"}, {1, u"a"}, {2, u"x"}}, {{1, u"a"}, {2, u"x"}, {3, u"c"}}},
        {"extremes", {{INT_MAX, u"a"}, {0, u"b"}, {INT_MIN, u"c"}, {0, u"d"}}, {{INT_MIN, u"c"}, {0, u"d"}, {INT_MAX, u"a"}}},
        {"emptied", {{1, u"a"}, {1, u""}, {0, u""}}, {{0, u""}, {1, u""}}},
    };
    for (const auto& c : cases) {
        xmultilang::CTextTable table;
        for (const auto& [nID, text] : c.m_stores) table.store(nID, text.data(), text.size());
        CXMultiLang::TextMap found;
        for (const auto& entry : table.entries()) {
            // The text is rebuilt from pointer and length, without relying on a terminator.
            // emplace() reports false for an ID already seen, so a duplicate entry fails here
            // instead of vanishing into the map.
            ASSERT_TRUE(found.emplace(entry.m_nID, std::u16string(entry.m_wzText, entry.m_wzText + entry.m_nLength)).second)
                << c.m_szName << ": ID " << entry.m_nID << " twice";
        }
        EXPECT_EQ(found, c.m_expected) << c.m_szName;
        EXPECT_EQ(table.size(), c.m_expected.size()) << c.m_szName;
        for (const auto& [nID, text] : c.m_expected) {
            const auto* pEntry = table.find(nID);
            // An assertion that ends the test, because the next line dereferences the pointer.
            ASSERT_NE(pEntry, nullptr) << c.m_szName << ": ID " << nID;
            EXPECT_EQ(std::u16string(pEntry->m_wzText, pEntry->m_wzText + pEntry->m_nLength), text) << c.m_szName;
        }
        // Storing after a lookup goes on from the settled table.
        table.store(-1, u"late", 4);
        ASSERT_NE(table.find(-1), nullptr) << c.m_szName;
        // None of the cases uses ID -1, so the size grows by one; the count() term keeps the sum
        // right should a case include it.
        EXPECT_EQ(table.size(), c.m_expected.size() + (c.m_expected.count(-1) ? 0 : 1)) << c.m_szName;
    }
}

// Texts of every length up to the longest stored, many of them: each comes
// back whole, wherever the table has put it.
TEST(TextTableStore, ManyLongTextsStayWhole) {
    xmultilang::CTextTable table;
    std::vector<std::u16string> texts;
    for (int i = 0; i < 2000; ++i) {
        // Lengths run from 0 to kTextCapacity - 1 and start over, and the letter changes with each
        // text.
        texts.emplace_back(static_cast<std::size_t>(i % xmultilang::kTextCapacity), static_cast<char16_t>(u'A' + i % 26));
        // Odd numbers keep their sign and even ones are negated, giving 0, 1, -2, 3, -4 and so on:
        // 2000 distinct IDs that arrive alternately at either end of the order.
        table.store(i % 2 ? i : -i, texts.back().data(), texts.back().size());
    }
    // Checked only after all the stores, so a text damaged by a later one is caught.
    for (int i = 0; i < 2000; ++i) {
        const auto* pEntry = table.find(i % 2 ? i : -i);
        ASSERT_NE(pEntry, nullptr) << i;
        EXPECT_EQ(std::u16string(pEntry->m_wzText, pEntry->m_wzText + pEntry->m_nLength), texts[static_cast<std::size_t>(i)]) << i;
    }
}

TEST(EmptyTable, EveryLookupMisses) {
    CXMultiLang table;
    xmltest::CDebugCapture capture;
    // Starts with a letter so that the zero found afterwards must have been written by the miss.
    char16_t wzOut[xmultilang::kOutCapacity] = {u'x'};
    EXPECT_EQ(table.getText(0, wzOut, xmultilang::kOutCapacity), 0);
    EXPECT_EQ(wzOut[0], 0);
    EXPECT_EQ(capture.text(), "CXMultiLang::getText - ID:0 not found.\n");
}

}  // namespace
