// What check and preview measure texts with: the font options they share,
// the font opened from its file and the budgets of a width file, both read
// through the inputs (system/inputs.hpp), so that "-" is standard input and
// a name may have any characters; a file that cannot be used stops the
// command with its message.
#ifndef LABELTOOL_COMMANDS_FONT_OPTIONS_HPP
#define LABELTOOL_COMMANDS_FONT_OPTIONS_HPP

#include "measure/text_measure.hpp"
#include "measure/width_rules.hpp"

#include <CLI/CLI.hpp>

#include <iosfwd>
#include <map>
#include <string>

namespace labeltool {

class CInputs;

// The default size of the font: 12 pt, 16 CSS pixels at 96 DPI.
inline constexpr double kDefaultPoints = 12.0;

struct CFontOptions {
    std::string m_font;           // the font file; empty: no measure
    unsigned m_nFace = 0;         // the face of a collection
    double m_dPoints = kDefaultPoints;
    double m_dPixels = 0;         // > 0: given in pixels, overriding points
    double m_dDpi = kDefaultDpi;
    double m_dMaxGrowth = kDefaultMaxGrowth;
    std::string m_widths;         // a width file; empty for none
    std::string m_renderer = rendererName(ERenderer::kWindows);   // a name of rendererNames()
    int m_nMargin = 0;            // pixels kept free of each budget

    double pixels() const { return m_dPixels > 0 ? m_dPixels : pixelsFromPoints(m_dPoints, m_dDpi); }
    ERenderer renderer() const {
        for (const CRendererName& name : rendererNames()) {
            if (m_renderer == name.m_szName) return name.m_eRenderer;
        }
        return ERenderer::kWindows;
    }
    // The width rules these options set: the growth factor and the margin.
    CWidthRules rules() const {
        CWidthRules rules;
        rules.m_dMaxGrowth = m_dMaxGrowth;
        rules.m_nMargin = m_nMargin;
        return rules;
    }
};

// --font (required or not), --face, --size, --pixels, --dpi, --renderer, --max-growth,
// --widths, --margin.
void addFontOptions(CLI::App& command, CFontOptions& options, bool bFontRequired);

// Opens the font and takes the budgets of the width file, when one is given:
// kExitOk, or kExitUnreadable after "labeltool: --font: REASON" on err for a
// font that cannot be used, or after each line of the width file in error
// as "FILE:LINE: error: MESSAGE" (or its read failure) for the width file.
int openMeasure(CInputs& inputs, const CFontOptions& options, CTextMeasure& measure, std::map<int, int>* pBudgets,
                std::ostream& err);

}  // namespace labeltool

#endif
