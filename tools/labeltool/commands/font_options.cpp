/*
 * Defines the font options on a command and later turns their values into an open text measure and
 * a map of width budgets. addFontOptions binds each option to a field of CFontOptions, and the
 * parser fills these in. openMeasure must run after parsing, since it works from the final values.
 * It stops at the first input it cannot use and returns kExitUnreadable, and the caller must then
 * not rely on the measure or the budgets.
 */
#include "commands/font_options.hpp"

#include "exit_status.hpp"
#include "system/inputs.hpp"

#include <cstring>
#include <memory>
#include <ostream>
#include <vector>

namespace labeltool {

// The options are bound by reference, so the struct must outlive the parsing. Its defaults must be
// set before this call, because capture_default_str takes them for the help text now.
void addFontOptions(CLI::App& command, CFontOptions& options, bool bFontRequired) {
    CLI::Option* pFont = command.add_option("--font", options.m_font,
                                            "the host's font file (TrueType, OpenType): measure each text in it");
    if (bFontRequired) pFont->required();
    command.add_option("--face", options.m_nFace, "the face of a font collection (.ttc), from 0")
        ->check(CLI::Range(0, 0xFFFF))
        ->capture_default_str();
    CLI::Option* pSize = command.add_option("--size", options.m_dPoints, "the font's size in points")
                             ->check(CLI::Range(0.01, 10000.0))
                             ->capture_default_str();
    // Giving both sizes is a usage error, while the default of --size does not count as given. The
    // range starts above 0, so a given value always overrides the points in
    // CFontOptions::pixels().
    command.add_option("--pixels", options.m_dPixels, "the font's size in pixels per em, in place of --size")
        ->check(CLI::Range(0.01, 1000.0))
        ->excludes(pSize);
    // Matters only for a size in points: 12 points are 16 pixels at 96 DPI and 24 at 144.
    command.add_option("--dpi", options.m_dDpi, "the screen's dots per inch, for --size")
        ->check(CLI::Range(1.0, 10000.0))
        ->capture_default_str();
    // Help text and accepted names come from the same table, so a renderer added there appears in
    // both.
    std::string about = "how the host draws its texts, as they are measured:";
    std::vector<std::string> names;
    for (const CRendererName& name : rendererNames()) {
        names.push_back(name.m_szName);
        about += std::string("\n  ") + name.m_szName + ": " + name.m_szAbout;
    }
    command.add_option("--renderer", options.m_renderer, about)->check(CLI::IsMember(names))->capture_default_str();
    command.add_option("--max-growth", options.m_dMaxGrowth,
                       "without a budget: how many times its base text's width a translation may be")
        ->check(CLI::Range(1.0, 1000.0))
        ->capture_default_str();
    command.add_option("--widths", options.m_widths, "a width file: one label ID and its budget in pixels a line");
    command.add_option("--margin", options.m_nMargin,
                       "pixels a text must leave free of its budget (and of the widest base text)")
        ->check(CLI::Range(0, kMaxBudget))
        ->capture_default_str();
}

int openMeasure(CInputs& inputs, const CFontOptions& options, CTextMeasure& measure, std::map<int, int>* pBudgets,
                std::ostream& err) {
    // Read first, and told in the order in which they are used: the size,
    // the font, the width file.
    const std::shared_ptr<const CInput> font = inputs.share(options.m_font);
    const std::shared_ptr<const CInput> widths = options.m_widths.empty() ? nullptr : inputs.share(options.m_widths);
    std::string error;
    if (!CTextMeasure::canOpen(options.pixels(), &error)) return fail(err, "--font: " + error, kExitUnreadable);
    if (!font->readable()) {
        return fail(err, "--font: " + options.m_font + ": " + std::strerror(font->m_nError), kExitUnreadable);
    }
    // The measure holds the input's bytes, not a copy of them.
    if (!measure.open(std::shared_ptr<const std::string>(font, &font->m_bytes), options.m_font, options.pixels(),
                      &error, options.m_nFace, std::string(), options.renderer())) {
        return fail(err, "--font: " + error, kExitUnreadable);
    }
    // Without a width file the budgets are left as the caller passed them.
    if (widths == nullptr) return kExitOk;
    if (!widths->readable()) {
        return fail(err, "--widths: " + options.m_widths + ": " + widths->failure(), kExitUnreadable);
    }
    std::vector<CWidthFileError> errors;
    if (parseWidthFile(widths->m_bytes, pBudgets, &errors)) return kExitOk;
    // Every error the parser collected is printed with its line before the command fails, so the
    // file can be corrected in one go.
    for (const CWidthFileError& e : errors) {
        err << options.m_widths << ":" << e.m_nLine << ": error: " << e.m_message << "\n";
    }
    return fail(err, "--widths: " + options.m_widths + ": not a width file", kExitUnreadable);
}

}  // namespace labeltool
