// Width budgets of labels and the rules that tell, from measured widths,
// which texts will not fit. Pure: the widths come from CTextMeasure.
//
// A label's budget is the width in pixels its place on the screen gives its
// text. It comes from the base file, in the label element's x-width
// attribute (which the library ignores, like the translation records), or
// from a width file:
//
//     # budgets of the drawer screen, in pixels
//     101  120
//     102  96    # the status line
//
// One label per line: its ID and its width, separated by spaces or tabs.
// '#' starts a comment that runs to the end of the line; blank lines and
// lines that hold only a comment are passed over. The file is UTF-8 (a
// byte-order mark is allowed) with any line ends. An ID is a decimal number,
// optionally signed, within the 32-bit range; a width a whole number of
// pixels from 1 to kMaxBudget. An ID given twice is an error.
#ifndef LABELTOOL_MEASURE_WIDTH_RULES_HPP
#define LABELTOOL_MEASURE_WIDTH_RULES_HPP

#include <cstddef>
#include <map>
#include <string>
#include <vector>

namespace labeltool {

// The attribute of a base label element that gives its budget, in pixels.
inline constexpr char kWidthAttribute[] = "x-width";
inline constexpr int kMaxBudget = 100000;

// A translation may be this much wider than its base text before it is
// reported, where no budget is known.
inline constexpr double kDefaultMaxGrowth = 1.5;

// A budget as written (in a width file or an x-width value): a whole number
// of pixels from 1 to kMaxBudget, with nothing else. False otherwise.
bool parseBudget(const std::string& text, int* pWidth);
// What parseBudget takes, as the messages about a value it refuses say it:
// "a whole number of pixels from 1 to 100000".
std::string budgetRule();

struct CWidthFileError {
    int m_nLine = 0;        // 1-based
    std::string m_message;  // without the line
};

// Reads a width file's bytes into budgets by label ID. Every line in error is
// reported; false when there is any.
bool parseWidthFile(const std::string& bytes, std::map<int, int>* pBudgets, std::vector<CWidthFileError>* pErrors);

// "U+4E2D 中"; a control, a surrogate or a noncharacter as its number alone;
// a combining mark on a dotted circle.
std::string describeCharacter(char32_t c, bool bMark = false);

// What the rules know of one text: its width, its label's budget (0 when none
// is known), and for a translation the width of its base text.
struct CMeasuredText {
    int m_nWidth = 0;
    int m_nBudget = 0;
    bool m_bTranslation = false;   // a text of a translation, not of the base
    int m_nBaseWidth = 0;          // its base text's; 0 when that is empty or absent
    std::vector<std::pair<char32_t, bool>> m_missing;   // characters without a glyph, and whether a mark
};

enum class EWidthFinding {
    kOverBudget,         // wider than its budget
    kWiderThanAnyBase,   // no budget, and wider than the widest base text
    kGrewTooMuch,        // no budget, and wider than its base by more than the factor
    kMissingGlyph,       // a character the font lacks
};

struct CWidthFinding {
    EWidthFinding m_kind = EWidthFinding::kOverBudget;
    int m_nWidth = 0;
    // What the width is held to, in pixels: the budget, the widest base
    // text, or its base text's width times the growth factor (rounded
    // down); 0 for kMissingGlyph without a budget.
    int m_nLimit = 0;
    // Pixels the text must lose to fit: beyond the limit less the margin.
    int m_nOverflow = 0;
    int m_nMargin = 0;       // the rules' margin, where it applied
    double m_dGrowth = 0;    // width over base width, for kGrewTooMuch
    int m_nBaseWidth = 0;    // for kGrewTooMuch
    std::vector<char32_t> m_missing;   // for kMissingGlyph: each character once, in the order of the text
    std::string m_message;   // one sentence about the text, as a check prints it
};

struct CWidthRules {
    double m_dMaxGrowth = kDefaultMaxGrowth;
    int m_nWidestBase = 0;   // the widest base text of any label; 0 when not known
    // Pixels a text must leave free of its budget or the widest base text
    // (not of the growth factor, which is a share of its base text's
    // width): it fits within the limit less the margin.
    int m_nMargin = 0;
};

// The findings for one text: at most one about its width (the budget when it
// has one; otherwise the widest base text, then the growth over its own
// base), then one that names every character it lacks a glyph for, in the
// order of the text.
std::vector<CWidthFinding> widthFindings(const CMeasuredText& text, const CWidthRules& rules);

}  // namespace labeltool

#endif
