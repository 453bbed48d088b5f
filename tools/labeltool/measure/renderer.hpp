// The renderers a text can be measured as: how the host's screen will draw
// it. Their names, as --renderer takes them and the help and the manual list
// them, are here alone.
#ifndef LABELTOOL_MEASURE_RENDERER_HPP
#define LABELTOOL_MEASURE_RENDERER_HPP

#include <string>
#include <vector>

namespace labeltool {

enum class ERenderer {
    kWindows,     // DrawTextW: kUniscribe for runs of complex scripts, kGdi for the rest
    kGdi,         // ExtTextOutW, GetTextExtentPoint32W: hinted whole-pixel advances, no shaping
    kUniscribe,   // ScriptString*: shaped, OpenType positions, hinted whole-pixel advances
    kBrowser,     // a browser's layout: shaped, kerned, fractional advances
};

struct CRendererName {
    ERenderer m_eRenderer;
    const char* m_szName;
    const char* m_szAbout;   // one line, for the help
};

// Every renderer, the default first.
const std::vector<CRendererName>& rendererNames();
const char* rendererName(ERenderer eRenderer);

}  // namespace labeltool

#endif
