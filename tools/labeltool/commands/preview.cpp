// labeltool preview BASE TRANSLATION --font FILE -o page.html: one page, with
// the font in it, that shows each label as the screen draws it: base and
// translation side by side in a box of the label's budget (or its base
// text's width), what does not fit or has no glyph marked, filters, and a
// chart of the labels by the width they use.
#include "commands/command.hpp"
#include "commands/font_options.hpp"

#include "check/width_check.hpp"
#include "label_file/label_file.hpp"
#include "measure/font_subset.hpp"
#include "text/unicode.hpp"

#include "utf8_text.hpp"

#include <array>
#include <cstdio>
#include <map>
#include <memory>
#include <ostream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace labeltool {

namespace {

struct COptions {
    std::string m_base;
    std::string m_translation;
    std::string m_output;
    CFontOptions m_font;
    bool m_bForce = false;
};

std::string base64(const std::string& bytes) {
    static const char kDigits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    out.reserve((bytes.size() + 2) / 3 * 4);
    for (std::size_t i = 0; i < bytes.size(); i += 3) {
        const std::size_t n = bytes.size() - i < 3 ? bytes.size() - i : 3;
        unsigned long u = 0;
        for (std::size_t k = 0; k < 3; ++k) {
            u = (u << 8) | (k < n ? static_cast<unsigned char>(bytes[i + k]) : 0u);
        }
        for (std::size_t k = 0; k < 4; ++k) out += k <= n ? kDigits[(u >> (18 - 6 * k)) & 63] : '=';
    }
    return out;
}

// The font's media type, by its first bytes.
const char* fontType(const std::string& bytes) {
    const std::string tag = bytes.substr(0, 4);
    if (tag == "OTTO") return "font/otf";
    if (tag == "ttcf") return "font/collection";
    if (tag == "wOFF") return "font/woff";
    if (tag == "wOF2") return "font/woff2";
    return "font/ttf";
}

// Text as XML character data (the page is XHTML as much as HTML): the
// characters XML forbids become U+FFFD.
std::string escaped(const std::string& text) {
    std::string out;
    for (char c : text) {
        const unsigned char u = static_cast<unsigned char>(c);
        if (c == '&') {
            out += "&amp;";
        } else if (c == '<') {
            out += "&lt;";
        } else if (c == '>') {
            out += "&gt;";
        } else if (c == '"') {
            out += "&quot;";
        } else if (u < 0x20 && c != '\t' && c != '\n' && c != '\r') {
            out += "\xEF\xBF\xBD";
        } else {
            out += c;
        }
    }
    return out;
}
std::string escaped(const std::u16string& text) { return escaped(utf8Text(text)); }

// A piece of a text drawn in the font, each character without a glyph
// marked.
std::string markedText(const std::u16string& text, const CTextWidth& width) {
    std::string out;
    std::size_t nAt = 0;   // the start of what is not yet written
    for (std::size_t i = 0; i < text.size();) {
        const bool bPair = i + 1 < text.size() && text[i] >= 0xD800 && text[i] < 0xDC00 && text[i + 1] >= 0xDC00 &&
                           text[i + 1] < 0xE000;
        const std::size_t nUnits = bPair ? 2 : 1;
        const char32_t c = bPair ? 0x10000 + ((char32_t(text[i]) - 0xD800) << 10) + (text[i + 1] - 0xDC00) : text[i];
        for (const CMissingGlyph& g : width.m_missing) {
            if (g.m_c != c) continue;
            char szCode[16];
            std::snprintf(szCode, sizeof szCode, "U+%04X", static_cast<unsigned>(c));
            out += escaped(text.substr(nAt, i - nAt)) + "<span class=\"missing\" title=\"" + szCode +
                   ": no glyph in the font\">" + escaped(text.substr(i, nUnits)) + "</span>";
            nAt = i + nUnits;
            break;
        }
        i += nUnits;
    }
    return out + escaped(text.substr(nAt));
}

// A text drawn as the measure lays it out: a line each, each piece between
// tabs from its tab stop (left to right, as DrawTextW places them), as wide
// as the measure says, its own direction that of its text.
std::string drawnText(const std::u16string& text, const CTextWidth& width) {
    std::string out = "<span class=\"text\" dir=\"ltr\">";
    for (const CTextLine& line : width.m_lines) {
        out += "<span class=\"line\">";
        for (std::size_t i = 0; i < line.m_segments.size(); ++i) {
            const CTextSegment& segment = line.m_segments[i];
            const int nEnd = i + 1 < line.m_segments.size() ? line.m_segments[i + 1].m_nX : line.m_nPixels;
            out += "<span class=\"piece\" dir=\"auto\" style=\"width:" + std::to_string(nEnd - segment.m_nX) + "px\">" +
                   markedText(text.substr(segment.m_nBegin, segment.m_nEnd - segment.m_nBegin), width) + "</span>";
        }
        out += "</span>";
    }
    return out + "</span>";
}

// A label's box: its budget, else its base text's width, else its own.
int boxWidth(const CMeasuredLabel& m) {
    if (m.m_nBudget > 0) return m.m_nBudget;
    if (m.m_baseWidth.m_nPixels > 0) return m.m_baseWidth.m_nPixels;
    return m.m_width.m_nPixels;
}

// Whether check reports the translation's width.
bool tooWide(const CMeasuredLabel& m) {
    for (const CWidthFinding& f : m.m_findings) {
        if (f.m_kind != EWidthFinding::kMissingGlyph) return true;
    }
    return false;
}

// The widest of a row's texts, base and translation: what its column must
// hold, and what the chart counts it by.
int widestText(const CMeasuredLabel& m) {
    const int nBase = m.m_pBase != nullptr ? m.m_baseWidth.m_nPixels : 0;
    return nBase > m.m_width.m_nPixels ? nBase : m.m_width.m_nPixels;
}

// Whether either text is drawn past its box: each such text is marked.
bool overflows(const CMeasuredLabel& m) { return widestText(m) > boxWidth(m); }

// Pixels a cell gives beyond its row's widest text, for a browser that
// draws a text a little wider than the measure.
constexpr int kCellSlack = 4;

// The chart: labels by the share of their box that their wider text uses;
// the bars past 100% count exactly the rows with a mark.
constexpr std::array<int, 6> kShares = {50, 75, 90, 100, 125, 150};   // upper bounds, in percent
constexpr std::size_t kFirstOverBar = 4;                                // the first bar past 100%

std::size_t shareBucket(const CMeasuredLabel& m) {
    const int nBox = boxWidth(m);
    const int nWidest = widestText(m);
    if (nWidest <= nBox) {
        const double dShare = nBox > 0 ? 100.0 * nWidest / nBox : 0.0;
        std::size_t i = 0;
        while (i < kFirstOverBar - 1 && dShare > kShares[i]) ++i;
        return i;
    }
    const double dShare = 100.0 * nWidest / nBox;
    std::size_t i = kFirstOverBar;
    while (i < kShares.size() && dShare > kShares[i]) ++i;
    return i;
}

std::string chart(const std::vector<CMeasuredLabel>& labels) {
    std::array<std::size_t, kShares.size() + 1> counts{};
    for (const CMeasuredLabel& m : labels) ++counts[shareBucket(m)];
    std::size_t nMost = 1;
    for (std::size_t n : counts) nMost = n > nMost ? n : nMost;
    const int nBarWidth = 60;
    const int nHeight = 120;
    std::ostringstream svg;
    svg << "<svg id=\"chart\" width=\"" << nBarWidth * counts.size() + 20 << "\" height=\"" << nHeight + 60
        << "\" role=\"img\"><title>labels by the width they use</title>";
    for (std::size_t i = 0; i < counts.size(); ++i) {
        const int nBar = static_cast<int>(counts[i] * nHeight / nMost);
        const int nX = 10 + static_cast<int>(i) * nBarWidth;
        const std::string range = i == 0                 ? "up to " + std::to_string(kShares[0]) + "%"
                                  : i == kShares.size() ? "over " + std::to_string(kShares.back()) + "%"
                                                         : std::to_string(kShares[i - 1]) + "-" +
                                                               std::to_string(kShares[i]) + "%";
        const char* szClass = i >= kFirstOverBar ? "over" : "fits";
        svg << "<g class=\"bar " << szClass << "\" data-count=\"" << counts[i] << "\"><rect x=\"" << nX + 5
            << "\" y=\"" << 20 + nHeight - nBar << "\" width=\"" << nBarWidth - 10 << "\" height=\"" << nBar
            << "\" class=\"" << szClass << "\"/><text x=\"" << nX + nBarWidth / 2 << "\" y=\"" << 15 + nHeight - nBar
            << "\" text-anchor=\"middle\">" << counts[i] << "</text><text x=\"" << nX + nBarWidth / 2 << "\" y=\""
            << nHeight + 40 << "\" text-anchor=\"middle\">" << range << "</text></g>";
    }
    svg << "</svg>";
    return svg.str();
}

// One text in its cell: the box of the label's width, the text drawn in it,
// and past the box's edge, where the text is wider, a band to the text's
// end (reported: check reports it; else it is within --max-growth); the
// last nMargin pixels of a budget's box, which --margin keeps free, striped. The
// cell holds the widest text of its row and clips anything drawn past it,
// so that nothing reaches the next column.
std::string textCell(const char* szWhich, const std::u16string& text, const CTextWidth& width, int nBox, int nCell,
                     bool bReported, int nMargin) {
    std::ostringstream out;
    out << "<div class=\"cell\" style=\"width:" << nCell << "px\"><div class=\"box " << szWhich
        << "\" style=\"width:" << nBox << "px\">" << drawnText(text, width);
    if (nMargin > 0) {
        const int nFrom = nBox > nMargin ? nBox - nMargin : 0;
        out << "<span class=\"margin\" style=\"left:" << nFrom << "px;width:" << nBox - nFrom
            << "px\" title=\"the margin kept free (--margin)\"></span>";
    }
    if (width.m_nPixels > nBox) {
        out << "<span class=\"overflow" << (bReported ? "" : " within") << "\" style=\"left:" << nBox
            << "px;width:" << width.m_nPixels - nBox << "px\" title=\"" << width.m_nPixels - nBox << " px past the box"
            << (bReported ? "" : ", within --max-growth") << "\"></span>";
    }
    out << "</div></div>";
    return out.str();
}

// The characters the page draws in the font: those of every text shown.
std::vector<char32_t> drawnCharacters(const std::vector<CMeasuredLabel>& labels) {
    std::set<char32_t> characters;
    const auto add = [&](const std::u16string& text) {
        xmultilang::forEachCodePoint(text, [&](char32_t c, bool bUnpaired) { characters.insert(bUnpaired ? 0xFFFD : c); });
    };
    for (const CMeasuredLabel& m : labels) {
        add(m.m_host);
        if (m.m_pBase != nullptr) add(hostText(m.m_pBase->m_text));
    }
    return std::vector<char32_t>(characters.begin(), characters.end());
}

const char* const kStyle =
    "body{font-family:sans-serif;margin:1em}"
    "table{border-collapse:collapse}td,th{border-bottom:1px solid #ccc;padding:4px 8px;text-align:left;"
    "vertical-align:top}"
    ".cell{overflow:hidden;padding:2px 0}"
    ".box{position:relative;outline:1px solid #888;white-space:pre;font-family:labelfont;line-height:1.4}"
    ".text{white-space:pre;font-family:labelfont;display:inline-block;vertical-align:top}"
    ".line{display:block}.piece{display:inline-block;vertical-align:top}"
    ".overflow{position:absolute;box-sizing:border-box;top:0;bottom:0;background:rgba(220,0,0,0.25);border-left:2px solid #d00}"
    ".margin{position:absolute;top:0;bottom:0;"
    "background:repeating-linear-gradient(135deg,rgba(0,0,0,0.12) 0 2px,transparent 2px 5px)}"
    ".overflow.within{background:rgba(230,140,0,0.25);border-left-color:#e80}"
    ".missing{outline:2px solid #d00;background:#fdd}"
    "td.figures{white-space:nowrap}tr.too-wide td.figures{color:#b00;font-weight:bold}"
    "#chart rect.fits{fill:#4a8}#chart rect.over{fill:#d44}#chart text{font-size:11px}";

// Shows only the rows that have one of the checked classes, all when none is.
const char* const kScript =
    "const boxes=Array.from(document.querySelectorAll('#filters input'));"
    "function apply(){const on=boxes.filter(b=>b.checked).map(b=>b.value);"
    "document.querySelectorAll('tr.label').forEach(r=>{"
    "r.hidden=on.length>0&&!on.some(c=>r.classList.contains(c));});}"
    "boxes.forEach(b=>b.addEventListener('change',apply));apply();";

std::string page(const COptions& o, const std::string& fontBytes, const CTextMeasure& measure,
                 const std::vector<CMeasuredLabel>& labels) {
    std::size_t nOverflowing = 0;
    std::size_t nTooWide = 0;
    std::size_t nReview = 0;
    std::size_t nNew = 0;
    std::size_t nMissing = 0;
    for (const CMeasuredLabel& m : labels) {
        nTooWide += tooWide(m) ? 1 : 0;
        nOverflowing += overflows(m) ? 1 : 0;
        nReview += m.m_pLabel->m_state == kStateNeedsReview ? 1 : 0;
        nNew += m.m_pLabel->m_state == kStateNew ? 1 : 0;
        nMissing += m.m_width.m_missing.empty() ? 0 : 1;
    }
    char szPixels[32];
    std::snprintf(szPixels, sizeof szPixels, "%g", measure.pixelsPerEm());
    std::ostringstream html;
    html << "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n"
         << "<meta charset=\"utf-8\"/>\n<title>" << escaped(o.m_translation) << ": how the labels fit</title>\n"
         << "<style>/*<![CDATA[*/\n@font-face{font-family:labelfont;src:url(\"data:" << fontType(fontBytes)
         << ";base64," << base64(fontBytes) << "\")}\n"
         << kStyle << ".box,.text{font-size:" << szPixels << "px"
         // GDI kerns nothing.
         << (measure.renderer() == ERenderer::kBrowser ? "" : ";font-kerning:none")
         << "}\n/*]]>*/</style>\n</head>\n<body>\n"
         << "<h1>" << escaped(o.m_translation) << "</h1>\n"
         << "<p id=\"summary\">" << labelCount(labels.size()) << " of " << escaped(o.m_translation)
         << " against " << escaped(o.m_base) << ", in " << escaped(measure.familyName()) << " at " << szPixels
         << " px: " << nTooWide << " too wide, " << nOverflowing << " drawn past their box, " << nMissing << " with characters the font lacks, " << nReview
         << " needing review, " << nNew << " new.</p>\n"
         << "<form id=\"filters\">"
         << "<label><input type=\"checkbox\" value=\"too-wide\"/> too wide (" << nTooWide << ")</label> "
         << "<label><input type=\"checkbox\" value=\"overflows\"/> drawn past the box (" << nOverflowing
         << ")</label> "
         << "<label><input type=\"checkbox\" value=\"needs-review\"/> needs review (" << nReview << ")</label> "
         << "<label><input type=\"checkbox\" value=\"new\"/> new (" << nNew << ")</label>"
         << "</form>\n"
         << chart(labels) << "\n"
         << "<table id=\"labels\">\n<thead><tr><th>ID</th><th>base</th><th>translation</th><th>width</th>"
            "<th>findings</th></tr></thead>\n<tbody>\n";
    for (const CMeasuredLabel& m : labels) {
        const CLabel& label = *m.m_pLabel;
        const int nBox = boxWidth(m);
        std::string classes = "label";
        if (overflows(m)) classes += " overflows";
        if (tooWide(m)) classes += " too-wide";
        if (!m.m_width.m_missing.empty()) classes += " missing-glyph";
        if (label.m_state == kStateNeedsReview) classes += " needs-review";
        if (label.m_state == kStateNew) classes += " new";
        html << "<tr class=\"" << classes << "\" id=\"label-" << label.m_nID << "\" data-id=\"" << label.m_nID
             << "\" data-width=\"" << m.m_width.m_nPixels << "\" data-box=\"" << nBox << "\">";
        html << "<td>" << label.m_nID << "</td><td class=\"column-base\">";
        const int nCell = (widestText(m) > nBox ? widestText(m) : nBox) + kCellSlack;
        // The margin is kept of budgets, not of a base text's width.
        const int nMargin = m.m_nBudget > 0 ? o.m_font.m_nMargin : 0;
        if (m.m_pBase != nullptr) {
            html << textCell("base", hostText(m.m_pBase->m_text), m.m_baseWidth, nBox, nCell, true, nMargin);
        }
        html << "</td><td class=\"column-translation\">"
             << textCell("translation", m.m_host, m.m_width, nBox, nCell, tooWide(m), nMargin);
        html << "</td><td class=\"figures\">" << m.m_width.m_nPixels << " / " << nBox << " px"
             << (m.m_nBudget > 0 ? "" : m.m_pBase != nullptr ? " (base)" : " (own)");
        if (m.m_pBase != nullptr && m.m_baseWidth.m_nPixels > nBox) {
            html << "<br/>base " << m.m_baseWidth.m_nPixels << " / " << nBox << " px";
        }
        html << "</td><td>";
        for (std::size_t i = 0; i < m.m_findings.size(); ++i) {
            html << (i ? "<br/>" : "") << escaped(m.m_findings[i].m_message);
        }
        html << "</td></tr>\n";
    }
    html << "</tbody>\n</table>\n<script>//<![CDATA[\n" << kScript << "\n//]]></script>\n</body>\n</html>\n";
    return html.str();
}

int runPreview(CCommandContext& c, const COptions& o) {
    if (const int nCode = standardInputOnce(c.m_err, o.m_base, o.m_translation)) return nCode;
    for (const std::string& file : {o.m_base, o.m_translation, o.m_font.m_widths}) {
        if (const int nCode = standardInputOnce(c.m_err, o.m_font.m_font, file)) return nCode;
    }
    CTextMeasure measure;
    std::map<int, int> budgets;
    if (const int nCode = openMeasure(c.m_inputs, o.m_font, measure, &budgets, c.m_err)) return nCode;
    // The font's bytes as the measure opened them: read once.
    const CInput& font = c.m_inputs.get(o.m_font.m_font);
    CLabelFile base;
    CLabelFile translation;
    std::string error;
    if (!base.read(c.m_inputs, o.m_base, &error, false)) return readFailure(c.m_err, base, error);
    if (!translation.read(c.m_inputs, o.m_translation, &error, false)) return readFailure(c.m_err, translation, error);
    const std::vector<CMeasuredLabel> labels =
        measureLabels(translation, &base, budgets, o.m_font.rules(), measure);
    // The page holds the face measured, cut down to the glyphs it draws.
    std::string face;
    if (!subsetFont(font.m_bytes, o.m_font.m_nFace, drawnCharacters(labels), &face, &error)) {
        return fail(c.m_err, "--font: " + o.m_font.m_font + ": " + error, kExitUnreadable);
    }
    if (const int nCode = writeOutput(c.m_out, c.m_err, o.m_output, page(o, face, measure, labels),
                                      outputOptions(false, o.m_bForce))) {
        return nCode;
    }
    std::size_t nTooWide = 0;
    for (const CMeasuredLabel& m : labels) nTooWide += tooWide(m) ? 1 : 0;
    reportStream(c.m_out, c.m_err, o.m_output) << o.m_output << ": " << labelCount(labels.size()) << ", " << nTooWide
                                              << " too wide\n";
    return kExitOk;
}

}  // namespace

void setupPreview(CLI::App& app, CCommandContext& context) {
    const auto o = std::make_shared<COptions>();
    CLI::App* pPreview = app.add_subcommand(
        "preview", "Write one HTML page that shows each label of a translation in the host's font, beside its base, "
                   "at its budget, with what does not fit marked.");
    addBaseAndTranslation(*pPreview, o->m_base, o->m_translation);
    addFontOptions(*pPreview, o->m_font, true);
    pPreview->add_option("-o,--output", o->m_output, "the page (- for standard output)")->required();
    addForce(*pPreview, o->m_bForce);
    pPreview->footer("The page holds the font's face (--face), cut down to the glyphs it draws, and needs nothing\n"
                     "else: open it in a browser. Each label's box is its budget (x-width on the base's label,\n"
                     "or --widths), else its base text's width; every text drawn past the box is marked from\n"
                     "the box's edge to its end (red where check reports it, amber for a translation within\n"
                     "--max-growth), a character without a glyph is outlined, and no text reaches another\n"
                     "column. Filters show the labels too wide, drawn past the box, needing review or new; the\n"
                     "chart counts the labels by the share of their box their wider text uses.\n"
                     "Exit status: 0 on success, 1 on failure, 2 for a usage error, 3 when a file or the font\n"
                     "cannot be read.");
    runWith(*pPreview, context, [&context, o] { return runPreview(context, *o); });
}

}  // namespace labeltool
