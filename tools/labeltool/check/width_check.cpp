/*
 * Measures the label texts of a file and turns what the width rules say about them into check's
 * warnings. measureEach does the work: it first measures the base texts to find the widest, then
 * builds one measured label at a time, with its budget from budgetOf, and hands it to a visitor.
 * measureLabels collects these in a vector, while checkWidths passes each through
 * addWidthFindings, lets it go and finally sorts the whole list.
 */
#include "check/width_check.hpp"

#include "text/unicode.hpp"

#include <algorithm>
#include <functional>

namespace labeltool {

int budgetOf(const CLabel& label, const CLabel* pBase, const std::map<int, int>& budgets) {
    // An entry in budgets wins even when it is 0, since it is returned before an x-width is
    // parsed.
    const auto it = budgets.find(label.m_nID);
    if (it != budgets.end()) return it->second;
    int nWidth = 0;
    if (pBase != nullptr && parseBudget(pBase->m_width, &nWidth)) return nWidth;
    if (parseBudget(label.m_width, &nWidth)) return nWidth;
    return 0;
}

void measureEach(const CLabelFile& file, const CLabelFile* pBase, const std::map<int, int>& budgets,
                 const CWidthRules& given, CTextMeasure& measure, const std::function<void(CMeasuredLabel&&)>& visit) {
    CWidthRules rules = given;
    // The value in given is discarded. All labels of the base count, also those the file lacks,
    // and the maximum must be complete before the first label is judged against it.
    rules.m_nWidestBase = 0;
    if (pBase != nullptr) {
        for (const CLabel& base : pBase->labels()) {
            rules.m_nWidestBase = std::max(rules.m_nWidestBase, measure.measure(hostText(base.m_text)).m_nPixels);
        }
    }
    for (const CLabel& label : file.labels()) {
        CMeasuredLabel m;
        // This pointer and the next lead into file and pBase, which must outlive whatever visit
        // keeps.
        m.m_pLabel = &label;
        m.m_pBase = pBase != nullptr ? pBase->find(label.m_nID) : nullptr;
        m.m_host = hostText(label.m_text);
        m.m_width = measure.measure(m.m_host);
        // Without the base, the base text the translation was made from.
        const bool bRecorded = pBase == nullptr && label.m_bHasSource && !label.m_source.empty();
        // At most one of these two measurements is made, as bRecorded is false whenever a base is
        // given.
        if (m.m_pBase != nullptr) m.m_baseWidth = measure.measure(hostText(m.m_pBase->m_text));
        if (bRecorded) m.m_baseWidth = measure.measure(hostText(label.m_source));
        m.m_nBudget = budgetOf(label, m.m_pBase, budgets);
        CMeasuredText text;
        text.m_nWidth = m.m_width.m_nPixels;
        text.m_nBudget = m.m_nBudget;
        // With a base given, a label whose ID the base lacks still counts as a translation.
        text.m_bTranslation = pBase != nullptr || bRecorded;
        text.m_nBaseWidth = m.m_baseWidth.m_nPixels;
        for (const CMissingGlyph& g : m.m_width.m_missing) text.m_missing.emplace_back(g.m_c, g.m_bMark);
        m.m_findings = widthFindings(text, rules);
        visit(std::move(m));
    }
}

std::vector<CMeasuredLabel> measureLabels(const CLabelFile& file, const CLabelFile* pBase,
                                          const std::map<int, int>& budgets, const CWidthRules& rules,
                                          CTextMeasure& measure) {
    std::vector<CMeasuredLabel> out;
    out.reserve(file.labels().size());
    measureEach(file, pBase, budgets, rules, measure, [&](CMeasuredLabel&& m) { out.push_back(std::move(m)); });
    return out;
}

void addWidthFindings(const CMeasuredLabel& m, std::vector<CFinding>* pFindings) {
    for (const CWidthFinding& w : m.m_findings) {
        CFinding f;
        f.m_nLine = m.m_pLabel->m_nLine;
        f.m_eSeverity = ESeverity::kWarning;
        switch (w.m_kind) {
        case EWidthFinding::kOverBudget: f.m_eRule = ERule::kTextTooWide; break;
        case EWidthFinding::kWiderThanAnyBase: f.m_eRule = ERule::kWiderThanAnyBase; break;
        case EWidthFinding::kGrewTooMuch: f.m_eRule = ERule::kGrewTooMuch; break;
        case EWidthFinding::kMissingGlyph: f.m_eRule = ERule::kMissingGlyph; break;
        }
        f.m_message = "the text of label ID " + std::to_string(m.m_pLabel->m_nID) + " " + w.m_message;
        about(f, m.m_pLabel->m_nID, &m.m_host);
        CWidthFigures figures;
        figures.m_nWidth = w.m_nWidth;
        // This is the limit the finding itself reports, not the label's m_nBudget.
        figures.m_nBudget = w.m_nLimit;
        figures.m_nOverflow = w.m_nOverflow;
        figures.m_nMargin = w.m_nMargin;
        figures.m_nBaseWidth = w.m_nBaseWidth;
        figures.m_missing = w.m_missing;
        f.m_figures = std::move(figures);
        pFindings->push_back(std::move(f));
    }
}

void checkWidths(const CLabelFile& file, const CLabelFile* pBase, const std::map<int, int>& budgets,
                 const CWidthRules& rules, CTextMeasure& measure, std::vector<CFinding>* pFindings) {
    measureEach(file, pBase, budgets, rules, measure, [&](CMeasuredLabel&& m) { addWidthFindings(m, pFindings); });
    std::stable_sort(pFindings->begin(), pFindings->end(), [](const CFinding& a, const CFinding& b) {
        return a.m_nLine != b.m_nLine ? a.m_nLine < b.m_nLine : a.m_nColumn < b.m_nColumn;
    });
}

}  // namespace labeltool
