// How wide a label text is drawn in a given font, as a renderer draws it
// (measure/renderer.hpp), from a font file's bytes that FreeType opens (the
// caller reads the file):
// - gdi: each character's nominal glyph from the font's character map,
//   advanced by its hinted width in whole pixels at the whole pixel size
//   (FreeType's hinting at that size); no kerning, no shaping, no
//   composition; a character the map lacks is a box, the advance of the
//   font's .notdef glyph.
// - uniscribe: shaped with HarfBuzz (GSUB and GPOS, without Unicode
//   composition or decomposition), each glyph advanced by its hinted width
//   plus its OpenType adjustment, rounded to a whole pixel.
// - windows: uniscribe for the runs of complex scripts (those that need
//   shaping: Arabic, Hebrew, the Indic scripts, Thai and the like, any base
//   with a combining mark, and the directional controls), gdi for the rest.
// - browser: shaped with HarfBuzz in 1/65536 px, kerned, unhinted.
// A line break (CR, LF, CR LF) starts a new line: the width is the widest
// line's. A tab advances to the next tab stop: every 8 average character
// widths (the font's OS/2 figure) for the Windows renderers, as DrawTextW's
// DT_EXPANDTABS does; every 8 spaces in the browser (CSS's tab-size).
// Also which characters the font has no glyph for, which a screen draws as a
// box.
//
// A build without FreeType compiles text_measure_unavailable.cpp in place of
// text_measure.cpp: there available() is false and open() fails with
// kMeasureUnavailable.
#ifndef LABELTOOL_MEASURE_TEXT_MEASURE_HPP
#define LABELTOOL_MEASURE_TEXT_MEASURE_HPP

#include "measure/renderer.hpp"

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace labeltool {

// What open() says in a build that cannot measure.
inline constexpr char kMeasureUnavailable[] = "measuring texts in a font is not available in this build";

// The CSS pixel size of a font given in points at a resolution (96 dots per
// inch is the CSS pixel; 12 pt at 96 DPI is 16 px).
inline constexpr double kDefaultDpi = 96.0;
inline double pixelsFromPoints(double dPoints, double dDpi = kDefaultDpi) { return dPoints * dDpi / 72.0; }

// A character the font lacks, once per text, in the order of the text.
struct CMissingGlyph {
    char32_t m_c = 0;
    bool m_bMark = false;          // a combining mark (shown on a dotted circle)
    std::size_t m_nOffset = 0;     // its first place in the text, in UTF-16 units
};

// A piece of a line between tabs: [m_nBegin, m_nEnd) in UTF-16 units of the
// text, drawn from m_nX whole pixels (a tab stop).
struct CTextSegment {
    std::size_t m_nBegin = 0;
    std::size_t m_nEnd = 0;
    int m_nX = 0;
};

struct CTextLine {
    std::vector<CTextSegment> m_segments;   // at least one; one per tab, plus one
    int m_nPixels = 0;                      // the line's width in whole pixels, rounded up
};

struct CTextWidth {
    // The widest line's advances in pixels (in 1/65536 px, as a browser's
    // shaper computes them; whole pixels for the Windows renderers).
    double m_dPixels = 0;
    // The same in whole pixels, rounded up: the narrowest box of whole pixels
    // that holds the text. A browser's own measure (which keeps 1/64 px)
    // lies within the pixel below it.
    int m_nPixels = 0;
    std::vector<CMissingGlyph> m_missing;
    std::vector<CTextLine> m_lines;   // at least one; the line breaks are in none
};

class CTextMeasure {
public:
    CTextMeasure();
    ~CTextMeasure();
    CTextMeasure(const CTextMeasure&) = delete;
    CTextMeasure& operator=(const CTextMeasure&) = delete;

    // Whether this build can measure at all.
    static bool available();
    // Whether a font can be opened at dPixels CSS pixels per em: false, with
    // the reason, in a build that cannot measure or when dPixels is not a
    // size (0 < px <= 1000). Told before any font file is read.
    static bool canOpen(double dPixels, std::string* pError);

    // Opens face nFace of a font file's bytes at dPixels CSS pixels per em,
    // holding the bytes, which FreeType and HarfBuzz read in place, while it
    // is open; name: the file's name, as the messages give it. language: a
    // BCP 47 tag for the fonts' language-specific forms; empty for none,
    // whatever the machine's locale. The Windows renderers draw at dPixels
    // rounded to a whole pixel (a font's height in GDI is whole pixels).
    // False, with canOpen's reason, or with FreeType's when the bytes are no
    // font.
    bool open(std::shared_ptr<const std::string> font, const std::string& name, double dPixels, std::string* pError,
              unsigned nFace = 0, const std::string& language = std::string(),
              ERenderer eRenderer = ERenderer::kWindows);
    bool isOpen() const { return m_pFont != nullptr; }

    // The text's width, lines and missing glyphs. For shaping, the text is
    // split into runs of one script (marks and common characters such as
    // digits and spaces going with their neighbours); each run's script,
    // direction and language are guessed and the run is shaped on its own. An unpaired surrogate, or
    // ill-formed UTF-8, counts as U+FFFD. Results are kept per text for the
    // life of the object; the reference stays valid until the next open().
    const CTextWidth& measure(const std::u16string& text);
    const CTextWidth& measureUtf8(const std::string& text);

    double pixelsPerEm() const { return m_dPixels; }
    ERenderer renderer() const { return m_eRenderer; }
    // The face's family name as the font gives it.
    const std::string& familyName() const { return m_family; }

    struct CFont;   // the implementation's

private:
    const CTextWidth& measureCodePoints(const std::u32string& codePoints);
    std::int64_t measurePiece(const std::u32string& codePoints, std::size_t nBegin, std::size_t nEnd,
                              CTextWidth* pResult);
    std::int64_t shapeRuns(const std::u32string& codePoints, std::size_t nBegin, std::size_t nEnd, bool bHinted,
                           CTextWidth* pResult);
    bool lacksLetter(const std::u32string& codePoints, std::size_t nBegin, std::size_t nEnd) const;
    std::int64_t gdiAdvances(const std::u32string& codePoints, std::size_t nBegin, std::size_t nEnd,
                             CTextWidth* pResult);

    std::unique_ptr<CFont> m_pFont;
    double m_dPixels = 0;
    ERenderer m_eRenderer = ERenderer::kWindows;
    std::string m_family;
    std::unordered_map<std::u32string, CTextWidth> m_cache;
};

}  // namespace labeltool

#endif
