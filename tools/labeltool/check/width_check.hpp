// Whether each label text fits, measured in the host's font: the budgets
// (x-width, a width file), and each label's measured text with the width
// rules' findings about it.
#ifndef LABELTOOL_CHECK_WIDTH_CHECK_HPP
#define LABELTOOL_CHECK_WIDTH_CHECK_HPP

#include "check/findings.hpp"
#include "label_file/label_file.hpp"
#include "measure/text_measure.hpp"
#include "measure/width_rules.hpp"

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace labeltool {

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
    CTextWidth m_baseWidth;            // of the base label's host text, else of the recorded base text
    int m_nBudget = 0;
    std::vector<CWidthFinding> m_findings;
};

// Each label of a file measured, in the file's order, handed to visit one
// at a time. pBase: the base the file translates; null when it is not
// given, and then a label that records the base text it was made from
// (x-source) grows against that text. rules: the growth factor and the
// margin (the widest base text is measured here).
void measureEach(const CLabelFile& file, const CLabelFile* pBase, const std::map<int, int>& budgets,
                 const CWidthRules& rules, CTextMeasure& measure, const std::function<void(CMeasuredLabel&&)>& visit);

// The same, all at once.
std::vector<CMeasuredLabel> measureLabels(const CLabelFile& file, const CLabelFile* pBase,
                                          const std::map<int, int>& budgets, const CWidthRules& rules,
                                          CTextMeasure& measure);

// The file's labels measured, and their findings added to *pFindings as
// check's warnings at their labels' lines, which are then sorted by place;
// no label's measure is kept.
void checkWidths(const CLabelFile& file, const CLabelFile* pBase, const std::map<int, int>& budgets,
                 const CWidthRules& rules, CTextMeasure& measure, std::vector<CFinding>* pFindings);

}  // namespace labeltool

#endif
