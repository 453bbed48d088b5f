#include "check/width_check.hpp"

#include "exit_status.hpp"
#include "system/inputs.hpp"
#include "text/unicode.hpp"

#include <algorithm>
#include <ostream>

namespace labeltool {

void addFontOptions(CLI::App& command, CFontOptions& options, bool bFontRequired) {
    CLI::Option* pFont = command.add_option("--font", options.m_font,
                                            "the host's font file (TrueType, OpenType): measure each text in it");
    if (bFontRequired) pFont->required();
    CLI::Option* pSize = command.add_option("--size", options.m_dPoints, "the font's size in points")
                             ->check(CLI::Range(0.01, 10000.0))
                             ->capture_default_str();
    command.add_option("--pixels", options.m_dPixels, "the font's size in pixels per em, in place of --size")
        ->check(CLI::Range(0.01, 1000.0))
        ->excludes(pSize);
    command.add_option("--dpi", options.m_dDpi, "the screen's dots per inch, for --size")
        ->check(CLI::Range(1.0, 10000.0))
        ->capture_default_str();
    command.add_option("--max-growth", options.m_dMaxGrowth,
                       "without a budget: how many times its base text's width a translation may be")
        ->check(CLI::Range(1.0, 1000.0))
        ->capture_default_str();
    command.add_option("--widths", options.m_widths, "a width file: one label ID and its budget in pixels a line");
}

int openFont(const CFontOptions& options, CTextMeasure& measure, std::ostream& err) {
    std::string error;
    if (measure.open(options.m_font, options.pixels(), &error)) return kExitOk;
    return fail(err, "--font: " + error, kExitUnreadable);
}

int readWidths(CInputs& inputs, const CFontOptions& options, std::map<int, int>* pBudgets, std::ostream& err) {
    if (options.m_widths.empty()) return kExitOk;
    const CInput& input = inputs.get(options.m_widths);
    if (!input.readable()) return fail(err, "--widths: " + options.m_widths + ": " + input.failure(), kExitUnreadable);
    std::vector<CWidthFileError> errors;
    if (parseWidthFile(input.m_bytes, pBudgets, &errors)) return kExitOk;
    for (const CWidthFileError& e : errors) {
        err << options.m_widths << ":" << e.m_nLine << ": error: " << e.m_message << "\n";
    }
    return fail(err, "--widths: " + options.m_widths + ": not a width file", kExitUnreadable);
}

int budgetOf(const CLabel& label, const CLabel* pBase, const std::map<int, int>& budgets) {
    const auto it = budgets.find(label.m_nID);
    if (it != budgets.end()) return it->second;
    int nWidth = 0;
    if (pBase != nullptr && parseBudget(pBase->m_width, &nWidth)) return nWidth;
    if (parseBudget(label.m_width, &nWidth)) return nWidth;
    return 0;
}

std::vector<CMeasuredLabel> measureLabels(const CLabelFile& file, const CLabelFile* pBase,
                                          const std::map<int, int>& budgets, double dMaxGrowth,
                                          CTextMeasure& measure) {
    CWidthRules rules;
    rules.m_dMaxGrowth = dMaxGrowth;
    if (pBase != nullptr) {
        for (const CLabel& base : pBase->labels()) {
            rules.m_nWidestBase = std::max(rules.m_nWidestBase, measure.measure(hostText(base.m_text)).m_nPixels);
        }
    }
    std::vector<CMeasuredLabel> out;
    for (const CLabel& label : file.labels()) {
        CMeasuredLabel m;
        m.m_pLabel = &label;
        m.m_pBase = pBase != nullptr ? pBase->find(label.m_nID) : nullptr;
        m.m_host = hostText(label.m_text);
        m.m_width = measure.measure(m.m_host);
        if (m.m_pBase != nullptr) m.m_baseWidth = measure.measure(hostText(m.m_pBase->m_text));
        m.m_nBudget = budgetOf(label, m.m_pBase, budgets);
        CMeasuredText text;
        text.m_nWidth = m.m_width.m_nPixels;
        text.m_nBudget = m.m_nBudget;
        text.m_bTranslation = pBase != nullptr;
        text.m_nBaseWidth = m.m_baseWidth.m_nPixels;
        for (const CMissingGlyph& g : m.m_width.m_missing) text.m_missing.emplace_back(g.m_c, g.m_bMark);
        m.m_findings = widthFindings(text, rules);
        out.push_back(std::move(m));
    }
    return out;
}

void addWidthFindings(const std::vector<CMeasuredLabel>& labels, std::vector<CFinding>* pFindings) {
    for (const CMeasuredLabel& m : labels) {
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
            pFindings->push_back(std::move(f));
        }
    }
    std::stable_sort(pFindings->begin(), pFindings->end(), [](const CFinding& a, const CFinding& b) {
        return a.m_nLine != b.m_nLine ? a.m_nLine < b.m_nLine : a.m_nColumn < b.m_nColumn;
    });
}

}  // namespace labeltool
