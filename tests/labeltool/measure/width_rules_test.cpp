// Width budgets and the rules over measured widths: the width file's format
// and its errors by line, the findings as a table, and what a build that
// cannot measure answers.
#include "measure/text_measure.hpp"
#include "measure/width_rules.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

using labeltool::CMeasuredText;
using labeltool::CWidthFileError;
using labeltool::CWidthRules;
using labeltool::EWidthFinding;

// Starts with a byte order mark, mixes CRLF, LF and a lone CR, and ends without a line end. If a
// lone CR did not end a line, the last two entries would run together as one line of four values.
TEST(WidthFile, ReadsIDsAndWidthsPastCommentsBlankLinesAndAnyLineEnds) {
    const std::string bytes =
        "\xEF\xBB\xBF# drawer screen\r\n"
        "101 120\r\n"
        "\r\n"
        "\t102\t96   # status line\n"
        "   # only a comment\n"
        "-7 1\r"
        "2147483647 100000";
    std::map<int, int> budgets;
    std::vector<CWidthFileError> errors;
    EXPECT_TRUE(labeltool::parseWidthFile(bytes, &budgets, &errors));
    EXPECT_TRUE(errors.empty());
    // The last pair puts both values at their upper limits: the largest 32-bit ID and the widest
    // budget, 100000. The ID -7 shows that negative IDs are legal, while widths start at 1.
    const std::map<int, int> expected = {{101, 120}, {102, 96}, {-7, 1}, {2147483647, 100000}};
    EXPECT_EQ(budgets, expected);
}

// A line in error costs that line alone: parsing goes on, the errors come in file order, and the
// good lines still reach the map although the call returns false.
TEST(WidthFile, EveryLineInErrorIsReportedWithItsNumber) {
    const std::string bytes =
        "101 120\n"             // 1
        "102\n"                 // 2
        "103 80 extra\n"        // 3
        "abc 80\n"              // 4
        "2147483648 80\n"       // 5
        "104 0\n"               // 6
        "105 12.5\n"            // 7
        "106 100001\n"          // 8
        "107 -3\n"              // 9
        "101 90\n"              // 10
        "108 +80\n"             // 11
        "109 64\n";             // 12
    std::map<int, int> budgets;
    std::vector<CWidthFileError> errors;
    EXPECT_FALSE(labeltool::parseWidthFile(bytes, &budgets, &errors));
    // Starts with the closing quote of the value, so a row below needs just an opening quote and
    // the text as it stood in the file.
    const std::string kNotWidth = "' is not a width (a whole number of pixels from 1 to 100000)";
    const std::vector<std::pair<int, std::string>> expected = {
        {2, "expected a label ID and a width in pixels, found 1 value"},
        {3, "expected a label ID and a width in pixels, found 3 values"},
        {4, "'abc' is not a label ID (a decimal number within the 32-bit range)"},
        {5, "'2147483648' is not a label ID (a decimal number within the 32-bit range)"},
        {6, "'0" + kNotWidth},
        {7, "'12.5" + kNotWidth},
        {8, "'100001" + kNotWidth},
        {9, "'-3" + kNotWidth},
        {10, "label ID 101 already has a width, on line 1"},
        {11, "'+80" + kNotWidth},
    };
    // Fatal, because the loop below indexes the errors by the length of the expected list.
    ASSERT_EQ(errors.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(errors[i].m_nLine, expected[i].first);
        EXPECT_EQ(errors[i].m_message, expected[i].second);
    }
    // The good lines are still read.
    const std::map<int, int> good = {{101, 120}, {109, 64}};
    EXPECT_EQ(budgets, good);
}

TEST(WidthFile, ABudgetIsAWholeNumberOfPixelsAlone) {
    // A 0 in the second place marks text that must be refused. It can serve as the marker because
    // 0 is no legal width, as the row for "0" itself shows. "007" is accepted as decimal 7, while
    // a leading space or a unit is not.
    const std::vector<std::pair<std::string, int>> cases = {
        {"120", 120}, {"1", 1}, {"100000", 100000}, {"007", 7},
        {"", 0}, {"0", 0}, {" 120", 0}, {"120px", 0}, {"1e3", 0}, {"9999999999", 0},
    };
    for (const auto& [text, nExpected] : cases) {
        int nWidth = 0;
        EXPECT_EQ(labeltool::parseBudget(text, &nWidth), nExpected != 0) << "'" << text << "'";
        if (nExpected != 0) EXPECT_EQ(nWidth, nExpected);
    }
    // Pins the attribute's spelling, since changing the constant would change which attribute name
    // label files have to use.
    EXPECT_STREQ(labeltool::kWidthAttribute, "x-width");
}

TEST(WidthFindings, EachRuleFiresOnlyWhereItApplies) {
    struct CCase {
        const char* m_szName;
        CMeasuredText m_text;
        CWidthRules m_rules;
        std::vector<EWidthFinding> m_kinds;
        // Compared only when there is a finding, so rows that expect none leave it empty.
        std::string m_firstMessage;
    };
    // A budget of 0 stands for no budget, which lets the growth and widest rules apply. The
    // missing glyphs stay empty, so the rows exercise the width rules alone.
    const auto text = [](int nWidth, int nBudget, bool bTranslation, int nBaseWidth) {
        CMeasuredText measured;
        measured.m_nWidth = nWidth;
        measured.m_nBudget = nBudget;
        measured.m_bTranslation = bTranslation;
        measured.m_nBaseWidth = nBaseWidth;
        return measured;
    };
    // The members are the growth factor, the widest base width and the margin; left out, the
    // margin takes nothing off, as 120 px in a budget of 120 px passes.
    const CWidthRules widest300{labeltool::kDefaultMaxGrowth, 300};
    // A widest width of 0 means it is not known, and the rule is then skipped rather than finding
    // every text too wide.
    const CWidthRules noWidest{labeltool::kDefaultMaxGrowth, 0};
    const CWidthRules growth2{2.0, 300};
    const CWidthRules margin4{labeltool::kDefaultMaxGrowth, 300, 4};
    using E = EWidthFinding;
    // Limits are inclusive. With a factor of 1.5 and a base of 40 px the limit is 60 px: 60 passes
    // and 61 does not, its ratio of 1.525 shown as 1.52. With a margin of 4 the limits become 120
    // - 4 = 116 and 300 - 4 = 296, so 117 and 297 are each 1 px over.
    const std::vector<CCase> cases = {
        {"within its budget", text(120, 120, true, 40), widest300, {}, ""},
        {"over its budget", text(133, 120, false, 0), widest300, {E::kOverBudget},
         "is 133 px wide, 13 px wider than its budget of 120 px"},
        // A budget is the whole answer: no growth or widest rule beside it.
        {"budget beats growth", text(110, 120, true, 40), widest300, {}, ""},
        {"budget beats widest", text(310, 320, true, 300), widest300, {}, ""},
        {"grew within the factor", text(60, 0, true, 40), widest300, {}, ""},
        {"grew by the factor exactly", text(60, 0, true, 40), CWidthRules{1.5, 300}, {}, ""},
        {"grew past the factor", text(61, 0, true, 40), widest300, {E::kGrewTooMuch},
         "is 61 px wide, 1.52 times its base text's 40 px (at most 1.50)"},
        {"a larger factor", text(61, 0, true, 40), growth2, {}, ""},
        {"wider than any base", text(301, 0, true, 250), widest300, {E::kWiderThanAnyBase},
         "is 301 px wide, 1 px wider than the widest base text (300 px)"},
        {"widest wins over growth", text(400, 0, true, 100), widest300, {E::kWiderThanAnyBase},
         "is 400 px wide, 100 px wider than the widest base text (300 px)"},
        {"widest unknown", text(400, 0, true, 300), noWidest, {}, ""},
        {"an empty base does not grow", text(50, 0, true, 0), widest300, {}, ""},
        {"a base text is no translation", text(500, 0, false, 0), widest300, {}, ""},
        // The margin is kept free of the budget and of the widest base text.
        {"within its budget less the margin", text(116, 120, false, 0), margin4, {}, ""},
        {"into the margin", text(117, 120, false, 0), margin4, {E::kOverBudget},
         "is 117 px wide, 1 px wider than its budget of 120 px less a margin of 4 px"},
        {"into the widest base text's margin", text(297, 0, true, 250), margin4, {E::kWiderThanAnyBase},
         "is 297 px wide, 1 px wider than the widest base text (300 px) less a margin of 4 px"},
        {"growth keeps no margin", text(60, 0, true, 40), margin4, {}, ""},
        {"a margin as wide as the budget", text(1, 3, false, 0), CWidthRules{1.5, 0, 3}, {E::kOverBudget},
         "is 1 px wide, 1 px wider than its budget of 3 px less a margin of 3 px"},
    };
    for (const CCase& c : cases) {
        const auto findings = labeltool::widthFindings(c.m_text, c.m_rules);
        std::vector<EWidthFinding> kinds;
        for (const auto& finding : findings) kinds.push_back(finding.m_kind);
        // The whole list is compared, so a second finding beside the expected one fails too; that
        // is how "widest wins over growth" is held.
        EXPECT_EQ(kinds, c.m_kinds) << c.m_szName;
        if (!findings.empty()) EXPECT_EQ(findings[0].m_message, c.m_firstMessage) << c.m_szName;
    }
    const auto over = labeltool::widthFindings(text(133, 120, false, 0), widest300);
    ASSERT_EQ(over.size(), 1u);
    EXPECT_EQ(over[0].m_nOverflow, 13);
    EXPECT_EQ(over[0].m_nLimit, 120);
    const auto grew = labeltool::widthFindings(text(61, 0, true, 40), widest300);
    ASSERT_EQ(grew.size(), 1u);
    // For growth the limit is derived, 1.5 times 40 px, and the overflow counts from it: 61 - 60 =
    // 1.
    EXPECT_EQ(grew[0].m_nLimit, 60);
    EXPECT_EQ(grew[0].m_nOverflow, 1);
    EXPECT_EQ(grew[0].m_nBaseWidth, 40);
    const auto margined = labeltool::widthFindings(text(117, 120, false, 0), margin4);
    ASSERT_EQ(margined.size(), 1u);
    // The overflow counts from the budget less the margin, 117 - 116 = 1, although the text is
    // narrower than the budget itself.
    EXPECT_EQ(margined[0].m_nOverflow, 1);
    EXPECT_EQ(margined[0].m_nMargin, 4);
}

// One finding names every character the text lacks, after the width's.
TEST(WidthFindings, OneFindingNamesEveryMissingCharacter) {
    CMeasuredText text;
    text.m_nWidth = 130;
    text.m_nBudget = 120;
    // The flag is set for the combining accent U+0301, which the message prints on a dotted circle
    // (U+25CC) so that it has something to sit on. The control character U+0007 is named by its
    // code alone.
    text.m_missing = {{U'\u4E2D', false}, {U'\u0301', true}, {U'\U0001F9FE', false}, {U'\u0007', false}};
    const auto findings = labeltool::widthFindings(text, CWidthRules{});
    ASSERT_EQ(findings.size(), 2u);
    EXPECT_EQ(findings[0].m_kind, EWidthFinding::kOverBudget);
    EXPECT_EQ(findings[1].m_kind, EWidthFinding::kMissingGlyph);
    EXPECT_EQ(findings[1].m_message,
              "needs 4 characters the font has no glyph for: U+4E2D \xE4\xB8\xAD, U+0301 \xE2\x97\x8C\xCC\x81, "
              "U+1F9FE \xF0\x9F\xA7\xBE and U+0007");
    // The finding carries the bare characters, in the order of the text's list and without the
    // flags.
    const std::vector<char32_t> missing = {U'\u4E2D', U'\u0301', U'\U0001F9FE', U'\u0007'};
    EXPECT_EQ(findings[1].m_missing, missing);

    // Cut down to the first character, the finding switches to the singular wording, with no count
    // and no list.
    text.m_missing.resize(1);
    const auto one = labeltool::widthFindings(text, CWidthRules{});
    ASSERT_EQ(one.size(), 2u);
    EXPECT_EQ(one[1].m_message, "needs U+4E2D \xE4\xB8\xAD, which the font has no glyph for");
}

TEST(TextMeasureBuild, OpeningAFontSaysWhyNot) {
    labeltool::CTextMeasure measure;
    std::string error;
    std::string notFont;
    // Makes 1100 bytes of plain text, so there is content to look at and the refusal is about its
    // format.
    for (int i = 0; i < 100; ++i) notFont += "not a font\n";
    EXPECT_FALSE(measure.open(std::make_shared<const std::string>(notFont), "notes.ttf", 16, &error));
    // The same call fails in either kind of build, but for different reasons: one that can measure
    // reports the file by name, the other reports that it cannot measure at all.
    if (labeltool::CTextMeasure::available()) {
        EXPECT_EQ(error, "notes.ttf: unknown file format");
    } else {
        EXPECT_EQ(error, labeltool::kMeasureUnavailable);
    }
    // Measuring after a failed open is allowed and gives a width of 0.
    EXPECT_EQ(measure.measure(u"Open drawer").m_nPixels, 0);
}

}  // namespace
