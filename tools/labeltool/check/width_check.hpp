// Whether each label text fits, measured in the host's font: the font
// options that check and preview share, the budgets (x-width, a width file),
// and each label's measured text with the width rules' findings about it.
#ifndef LABELTOOL_CHECK_WIDTH_CHECK_HPP
#define LABELTOOL_CHECK_WIDTH_CHECK_HPP

#include "check/findings.hpp"
#include "label_file/label_file.hpp"
#include "measure/text_measure.hpp"
#include "measure/width_rules.hpp"

#include <CLI/CLI.hpp>

#include <iosfwd>
#include <map>
#include <string>
#include <vector>

namespace labeltool {

// The default size of the font: 12 pt, 16 CSS pixels at 96 DPI.
inline constexpr double kDefaultPoints = 12.0;

struct CFontOptions {
    std::string m_font;           // the font file; empty: no measure
    double m_dPoints = kDefaultPoints;
    double m_dPixels = 0;         // > 0: given in pixels, overriding points
    double m_dDpi = kDefaultDpi;
    double m_dMaxGrowth = kDefaultMaxGrowth;
    std::string m_widths;         // a width file; empty for none

    double pixels() const { return m_dPixels > 0 ? m_dPixels : pixelsFromPoints(m_dPoints, m_dDpi); }
};

// --font (required or not), --size, --pixels, --dpi, --max-growth, --widths.
void addFontOptions(CLI::App& command, CFontOptions& options, bool bFontRequired);

// Opens the font: kExitOk, or after "labeltool: --font: REASON" on err,
// kExitUnreadable.
int openFont(const CFontOptions& options, CTextMeasure& measure, std::ostream& err);

// Reads the width file, when one is given, through inputs: kExitOk, or after
// each line in error as "FILE:LINE: error: MESSAGE" (or the file's read
// failure) on err, kExitUnreadable.
int readWidths(CInputs& inputs, const CFontOptions& options, std::map<int, int>* pBudgets, std::ostream& err);

// A label's budget: the width file's, else its base label's x-width, else
// its own x-width; 0 when none is known (or x-width is not a budget).
int budgetOf(const CLabel& label, const CLabel* pBase, const std::map<int, int>& budgets);

// One label of a file as measured: the text the host gets, its width and
// the width rules' findings.
struct CMeasuredLabel {
    const CLabel* m_pLabel = nullptr;
    const CLabel* m_pBase = nullptr;   // the base's label of the same ID
    std::u16string m_host;
    CTextWidth m_width;
    CTextWidth m_baseWidth;            // of the base label's host text
    int m_nBudget = 0;
    std::vector<CWidthFinding> m_findings;
};

// Each label of file measured, in the file's order. pBase: the base the
// file translates (null when file is checked as a base of its own).
std::vector<CMeasuredLabel> measureLabels(const CLabelFile& file, const CLabelFile* pBase,
                                          const std::map<int, int>& budgets, double dMaxGrowth,
                                          CTextMeasure& measure);

// The measured labels' findings as check's warnings, at their labels' lines.
void addWidthFindings(const std::vector<CMeasuredLabel>& labels, std::vector<CFinding>* pFindings);

}  // namespace labeltool

#endif
