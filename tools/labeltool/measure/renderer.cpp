/*
 * A single table pairs each renderer with its name and help line, and the name lookup scans that
 * same table.
 */
#include "measure/renderer.hpp"

namespace labeltool {

const std::vector<CRendererName>& rendererNames() {
    // Built on the first call and kept afterwards, so callers may hold the reference; kWindows
    // stays first, as the header promises the default there.
    static const std::vector<CRendererName> kNames = {
        {ERenderer::kWindows, "windows", "as DrawTextW draws: uniscribe for runs of complex scripts, gdi for the rest"},
        {ERenderer::kGdi, "gdi", "as GDI draws simple scripts: hinted whole-pixel advances, no kerning, no shaping"},
        {ERenderer::kUniscribe, "uniscribe", "as Uniscribe shapes: OpenType shaping and positions, hinted advances"},
        {ERenderer::kBrowser, "browser", "as a browser lays text out: shaped, kerned, fractional advances"},
    };
    return kNames;
}

const char* rendererName(ERenderer eRenderer) {
    for (const CRendererName& name : rendererNames()) {
        if (name.m_eRenderer == eRenderer) return name.m_szName;
    }
    // Reached when an enumerator has no row in the table; the result is empty, never null.
    return "";
}

}  // namespace labeltool
