// CTextMeasure with FreeType and HarfBuzz.
#include "measure/text_measure.hpp"

#include "utf8_text.hpp"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H
#include <hb-ot.h>
#include <hb.h>

#include <algorithm>
#include <cmath>

namespace labeltool {

namespace {

// FreeType's own words for its error codes, from its error table.
std::string freeTypeReason(FT_Error nError) {
#undef FTERRORS_H_
#define FT_ERRORDEF(e, v, s) {v, s},
#define FT_ERROR_START_LIST {
#define FT_ERROR_END_LIST {0, nullptr}};
    static const struct {
        int m_nCode;
        const char* m_sz;
    } kErrors[] =
#include FT_ERRORS_H
    for (const auto& error : kErrors) {
        if (error.m_sz != nullptr && error.m_nCode == nError) return error.m_sz;
    }
    return "FreeType error " + std::to_string(nError);
}

constexpr std::int64_t kUnitsPerPixel = 65536;

// DrawTextW's DT_EXPANDTABS: a tab stop every this many average characters.
constexpr int kTabStopCharacters = 8;

bool isMark(hb_unicode_funcs_t* pUnicode, char32_t c) {
    const hb_unicode_general_category_t category = hb_unicode_general_category(pUnicode, c);
    return category == HB_UNICODE_GENERAL_CATEGORY_NON_SPACING_MARK ||
           category == HB_UNICODE_GENERAL_CATEGORY_SPACING_MARK ||
           category == HB_UNICODE_GENERAL_CATEGORY_ENCLOSING_MARK;
}

// The scripts that Windows draws without shaping; any other script is
// complex (it needs Uniscribe's shaping engines), as is a combining mark.
bool isSimpleScript(hb_script_t script) {
    switch (script) {
    case HB_SCRIPT_COMMON: case HB_SCRIPT_LATIN: case HB_SCRIPT_GREEK: case HB_SCRIPT_CYRILLIC:
    case HB_SCRIPT_ARMENIAN: case HB_SCRIPT_GEORGIAN: case HB_SCRIPT_HAN: case HB_SCRIPT_HIRAGANA:
    case HB_SCRIPT_KATAKANA: case HB_SCRIPT_BOPOMOFO: case HB_SCRIPT_HANGUL: case HB_SCRIPT_ETHIOPIC:
    case HB_SCRIPT_CHEROKEE: case HB_SCRIPT_YI: case HB_SCRIPT_CANADIAN_SYLLABICS: case HB_SCRIPT_UNKNOWN:
        return true;
    default:
        return false;
    }
}

// The directional marks, embeddings, overrides and isolates: a line with
// one needs the bidirectional algorithm, which Windows leaves to Uniscribe.
bool isBidiControl(char32_t c) {
    return c == 0x200E || c == 0x200F || c == 0x061C || (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069);
}

// The default-ignorable characters that Uniscribe draws as nothing, whether
// the font has them or not: the zero-width space, the directional marks,
// embeddings and isolates, the word joiner and the invisible operators, the
// byte-order mark, the soft hyphen and the Mongolian vowel separator; the
// joiners too, but in a run of a complex script, where they are drawn. Any
// other (a variation selector, the combining grapheme joiner) is drawn as
// the font's glyph, or a box.
bool isUniscribeInvisible(char32_t c, bool bComplexRun) {
    if (c == 0x200C || c == 0x200D) return !bComplexRun;
    return c == 0x200B || c == 0x200E || c == 0x200F || c == 0x180E || (c >= 0x202A && c <= 0x202E) ||
           (c >= 0x2060 && c <= 0x2064) || (c >= 0x2066 && c <= 0x2069) || c == 0xFEFF || c == 0x00AD;
}

// Uniscribe neither composes nor decomposes: a base and its marks are drawn
// as the characters they are. HarfBuzz's Unicode functions without either,
// and without telling HarfBuzz which characters are spaces (so that a space
// the font lacks is a box, not a space of the font's U+0020).
hb_unicode_funcs_t* uniscribeUnicode() {
    static hb_unicode_funcs_t* const pFuncs = [] {
        hb_unicode_funcs_t* p = hb_unicode_funcs_create(hb_unicode_funcs_get_default());
        hb_unicode_funcs_set_compose_func(
            p, [](hb_unicode_funcs_t*, hb_codepoint_t, hb_codepoint_t, hb_codepoint_t*, void*) -> hb_bool_t {
                return false;
            },
            nullptr, nullptr);
        hb_unicode_funcs_set_decompose_func(
            p, [](hb_unicode_funcs_t*, hb_codepoint_t, hb_codepoint_t*, hb_codepoint_t*, void*) -> hb_bool_t {
                return false;
            },
            nullptr, nullptr);
        hb_unicode_funcs_set_general_category_func(
            p, [](hb_unicode_funcs_t*, hb_codepoint_t c, void*) {
                const hb_unicode_general_category_t category =
                    hb_unicode_general_category(hb_unicode_funcs_get_default(), c);
                return category == HB_UNICODE_GENERAL_CATEGORY_SPACE_SEPARATOR && c != 0x20
                           ? HB_UNICODE_GENERAL_CATEGORY_OTHER_PUNCTUATION
                           : category;
            },
            nullptr, nullptr);
        hb_unicode_funcs_make_immutable(p);
        return p;
    }();
    return pFuncs;
}

}  // namespace

struct CTextMeasure::CFont {
    std::shared_ptr<const std::string> m_pBytes;   // the file, which FreeType and HarfBuzz read in place
    FT_Library m_library = nullptr;
    FT_Face m_face = nullptr;
    hb_blob_t* m_pBlob = nullptr;
    hb_face_t* m_pFace = nullptr;
    hb_font_t* m_pFont = nullptr;
    hb_buffer_t* m_pBuffer = nullptr;
    hb_language_t m_language = HB_LANGUAGE_INVALID;
    // The Windows renderers': the face sized to whole pixels, HarfBuzz's
    // font with FreeType's hinted advances, each glyph's hinted advance in
    // whole pixels.
    int m_nPixelHeight = 0;
    bool m_bHinted = false;   // sized for hinting; else a font of bitmaps, scaled
    hb_font_t* m_pHinted = nullptr;
    std::unordered_map<unsigned, int> m_advances;
    // The tab stops' spacing, in 1/65536 px.
    std::int64_t m_nTabUnits = 0;

    // A length in the font's units at the pixel height, rounded.
    int scaled(long nUnits) const {
        const long nPerEm = m_face->units_per_EM > 0 ? m_face->units_per_EM : 1000;
        return static_cast<int>(std::lround(static_cast<double>(nUnits) * m_nPixelHeight / nPerEm));
    }

    // The hinted advance of a glyph in whole pixels, as GDI gives it: the
    // glyph loaded with hinting at the pixel height, its advance rounded up.
    int hintedAdvance(unsigned nGlyph) {
        const auto found = m_advances.find(nGlyph);
        if (found != m_advances.end()) return found->second;
        int nAdvance = 0;
        if (!m_bHinted) {
            if (FT_Load_Glyph(m_face, nGlyph, FT_LOAD_NO_SCALE) == 0) nAdvance = scaled(m_face->glyph->advance.x);
        } else if (FT_Load_Glyph(m_face, nGlyph, FT_LOAD_DEFAULT) == 0) {
            nAdvance = static_cast<int>((m_face->glyph->advance.x + 63) >> 6);
        }
        m_advances.emplace(nGlyph, nAdvance);
        return nAdvance;
    }

    ~CFont() {
        hb_buffer_destroy(m_pBuffer);
        hb_font_destroy(m_pHinted);
        hb_font_destroy(m_pFont);
        hb_face_destroy(m_pFace);
        hb_blob_destroy(m_pBlob);
        if (m_face != nullptr) FT_Done_Face(m_face);
        if (m_library != nullptr) FT_Done_FreeType(m_library);
    }
};

namespace {

// The Windows renderers' font: the face at the whole pixel height GDI gives
// it, and a HarfBuzz font whose advances are FreeType's hinted ones in whole
// pixels (in 1/65536 px), its other functions (glyphs, OpenType tables) the
// unhinted font's.
void openHinted(CTextMeasure::CFont& font, double dPixels) {
    font.m_nPixelHeight = std::max(1, static_cast<int>(std::lround(dPixels)));
    // A font of bitmaps alone (colour emoji) has no outlines to hint at the
    // size: its advances are scaled from the font's units.
    font.m_bHinted = FT_IS_SCALABLE(font.m_face) &&
                     FT_Set_Pixel_Sizes(font.m_face, 0, static_cast<FT_UInt>(font.m_nPixelHeight)) == 0;
    const int nScale = static_cast<int>(font.m_nPixelHeight * kUnitsPerPixel);
    hb_font_set_scale(font.m_pFont, nScale, nScale);
    font.m_pHinted = hb_font_create_sub_font(font.m_pFont);
    static hb_font_funcs_t* const pFuncs = [] {
        hb_font_funcs_t* p = hb_font_funcs_create();
        hb_font_funcs_set_glyph_h_advance_func(
            p, [](hb_font_t*, void* pData, hb_codepoint_t nGlyph, void*) -> hb_position_t {
                return static_cast<CTextMeasure::CFont*>(pData)->hintedAdvance(nGlyph) *
                       static_cast<hb_position_t>(kUnitsPerPixel);
            },
            nullptr, nullptr);
        hb_font_funcs_make_immutable(p);
        return p;
    }();
    hb_font_set_funcs(font.m_pHinted, pFuncs, &font, nullptr);
    // tmAveCharWidth: the OS/2 table's average advance at the size.
    const auto* pOs2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(font.m_face, FT_SFNT_OS2));
    std::int64_t nAverage = 0;
    if (pOs2 != nullptr && pOs2->version != 0xFFFF && pOs2->xAvgCharWidth > 0) {
        nAverage = font.scaled(pOs2->xAvgCharWidth);
    } else {
        nAverage = font.hintedAdvance(FT_Get_Char_Index(font.m_face, 'x'));
    }
    font.m_nTabUnits = kTabStopCharacters * std::max<std::int64_t>(1, nAverage) * kUnitsPerPixel;
}

}  // namespace

CTextMeasure::CTextMeasure() = default;
CTextMeasure::~CTextMeasure() = default;

bool CTextMeasure::available() { return true; }

bool CTextMeasure::canOpen(double dPixels, std::string* pError) {
    if (dPixels > 0 && dPixels <= 1000) return true;
    *pError = "the font size must be more than 0 and at most 1000 pixels";
    return false;
}

bool CTextMeasure::open(std::shared_ptr<const std::string> font, const std::string& name, double dPixels,
                        std::string* pError, unsigned nFace, const std::string& language, ERenderer eRenderer) {
    m_pFont.reset();
    m_cache.clear();
    m_family.clear();
    m_dPixels = 0;
    if (!canOpen(dPixels, pError)) return false;
    auto pFont = std::make_unique<CFont>();
    if (font == nullptr || font->empty()) {
        *pError = name + ": the file is empty";
        return false;
    }
    pFont->m_pBytes = std::move(font);
    const std::string& bytes = *pFont->m_pBytes;
    if (FT_Error nError = FT_Init_FreeType(&pFont->m_library)) {
        *pError = "FreeType: " + freeTypeReason(nError);
        return false;
    }
    // FreeType tells whether the file is a font it can read, and why not.
    if (FT_Error nError = FT_New_Memory_Face(pFont->m_library,
                                             reinterpret_cast<const FT_Byte*>(bytes.data()),
                                             static_cast<FT_Long>(bytes.size()),
                                             static_cast<FT_Long>(nFace), &pFont->m_face)) {
        *pError = name + ": " + freeTypeReason(nError);
        return false;
    }
    if (pFont->m_face->family_name != nullptr) m_family = pFont->m_face->family_name;

    pFont->m_pBlob = hb_blob_create(bytes.data(), static_cast<unsigned>(bytes.size()),
                                    HB_MEMORY_MODE_READONLY, nullptr, nullptr);
    pFont->m_pFace = hb_face_create(pFont->m_pBlob, nFace);
    if (hb_face_get_glyph_count(pFont->m_pFace) == 0) {
        *pError = name + ": not an OpenType or TrueType font";
        return false;
    }
    // HarfBuzz's own OpenType functions give the advances from the font's
    // metrics tables, unhinted, in 1/65536 px: the same for outline and
    // bitmap (emoji) fonts, and as a browser lays text out.
    pFont->m_pFont = hb_font_create(pFont->m_pFace);
    hb_ot_font_set_funcs(pFont->m_pFont);
    const int nScale = static_cast<int>(std::lround(dPixels * kUnitsPerPixel));
    hb_font_set_scale(pFont->m_pFont, nScale, nScale);
    hb_font_set_ptem(pFont->m_pFont, static_cast<float>(dPixels * 72.0 / kDefaultDpi));
    pFont->m_pBuffer = hb_buffer_create();
    if (!hb_buffer_allocation_successful(pFont->m_pBuffer)) {
        *pError = "out of memory";
        return false;
    }
    pFont->m_language = language.empty() ? hb_language_from_string("und", -1)
                                         : hb_language_from_string(language.c_str(), -1);
    if (eRenderer == ERenderer::kBrowser) {
        hb_font_t* pFontFuncs = pFont->m_pFont;
        hb_codepoint_t nSpace = 0;
        const std::int64_t nSpaceUnits =
            hb_font_get_nominal_glyph(pFontFuncs, 0x20, &nSpace) ? hb_font_get_glyph_h_advance(pFontFuncs, nSpace) : 0;
        pFont->m_nTabUnits = kTabStopCharacters * nSpaceUnits;
    } else {
        openHinted(*pFont, dPixels);
    }
    m_eRenderer = eRenderer;
    m_dPixels = dPixels;
    m_pFont = std::move(pFont);
    return true;
}

const CTextWidth& CTextMeasure::measure(const std::u16string& text) {
    std::u32string codePoints;
    codePoints.reserve(text.size());
    xmultilang::forEachCodePoint(text, [&](char32_t c, bool bUnpaired) { codePoints += bUnpaired ? 0xFFFD : c; });
    return measureCodePoints(codePoints);
}

const CTextWidth& CTextMeasure::measureUtf8(const std::string& text) {
    // HarfBuzz's decoder, which gives U+FFFD for each ill-formed sequence.
    hb_buffer_t* pBuffer = hb_buffer_create();
    hb_buffer_add_utf8(pBuffer, text.data(), static_cast<int>(text.size()), 0, static_cast<int>(text.size()));
    unsigned nLength = 0;
    const hb_glyph_info_t* pInfos = hb_buffer_get_glyph_infos(pBuffer, &nLength);
    std::u32string codePoints;
    codePoints.reserve(nLength);
    for (unsigned i = 0; i < nLength; ++i) codePoints += static_cast<char32_t>(pInfos[i].codepoint);
    hb_buffer_destroy(pBuffer);
    return measureCodePoints(codePoints);
}

namespace {

bool isLineBreak(char32_t c) { return c == '\n' || c == '\r'; }

}  // namespace

const CTextWidth& CTextMeasure::measureCodePoints(const std::u32string& codePoints) {
    static const CTextWidth kNothing;
    if (!m_pFont) return kNothing;
    const auto found = m_cache.find(codePoints);
    if (found != m_cache.end()) return found->second;

    CTextWidth result;
    // Where each code point starts in UTF-16 units.
    std::vector<std::size_t> offsets(codePoints.size() + 1, 0);
    for (std::size_t i = 0; i < codePoints.size(); ++i) offsets[i + 1] = offsets[i] + (codePoints[i] > 0xFFFF ? 2 : 1);

    std::int64_t nWidest = 0;
    const std::int64_t nTab = std::max<std::int64_t>(1, m_pFont->m_nTabUnits);
    for (std::size_t nLine = 0;;) {
        std::size_t nLineEnd = nLine;
        while (nLineEnd < codePoints.size() && !isLineBreak(codePoints[nLineEnd])) ++nLineEnd;
        CTextLine line;
        std::int64_t nX = 0;
        for (std::size_t nPiece = nLine;;) {
            std::size_t nPieceEnd = nPiece;
            while (nPieceEnd < nLineEnd && codePoints[nPieceEnd] != '\t') ++nPieceEnd;
            line.m_segments.push_back({offsets[nPiece], offsets[nPieceEnd], static_cast<int>(nX / kUnitsPerPixel)});
            nX += std::max<std::int64_t>(0, measurePiece(codePoints, nPiece, nPieceEnd, &result));
            if (nPieceEnd == nLineEnd) break;
            nX = (nX / nTab + 1) * nTab;   // the tab stop after the text
            nPiece = nPieceEnd + 1;
        }
        line.m_nPixels = static_cast<int>((nX + kUnitsPerPixel - 1) / kUnitsPerPixel);
        result.m_lines.push_back(std::move(line));
        nWidest = std::max(nWidest, nX);
        if (nLineEnd == codePoints.size()) break;
        nLine = nLineEnd + (codePoints[nLineEnd] == '\r' && nLineEnd + 1 < codePoints.size() &&
                                    codePoints[nLineEnd + 1] == '\n'
                                ? 2
                                : 1);
    }
    // Each character once, in the order of the text (right-to-left runs give
    // their glyphs in visual order); m_nOffset counted code points so far.
    std::stable_sort(result.m_missing.begin(), result.m_missing.end(),
                     [](const CMissingGlyph& a, const CMissingGlyph& b) { return a.m_nOffset < b.m_nOffset; });
    std::vector<CMissingGlyph> missing;
    for (CMissingGlyph& glyph : result.m_missing) {
        bool bSeen = false;
        for (const CMissingGlyph& earlier : missing) bSeen = bSeen || earlier.m_c == glyph.m_c;
        if (bSeen) continue;
        glyph.m_nOffset = offsets[std::min(glyph.m_nOffset, codePoints.size())];
        missing.push_back(glyph);
    }
    result.m_missing = std::move(missing);
    result.m_dPixels = static_cast<double>(nWidest) / kUnitsPerPixel;
    result.m_nPixels = static_cast<int>((nWidest + kUnitsPerPixel - 1) / kUnitsPerPixel);
    return m_cache.emplace(codePoints, std::move(result)).first->second;
}

std::int64_t CTextMeasure::measurePiece(const std::u32string& codePoints, std::size_t nBegin, std::size_t nEnd,
                                        CTextWidth* pResult) {
    switch (m_eRenderer) {
    case ERenderer::kBrowser: return shapeRuns(codePoints, nBegin, nEnd, false, pResult);
    case ERenderer::kUniscribe: return shapeRuns(codePoints, nBegin, nEnd, true, pResult);
    case ERenderer::kGdi: return gdiAdvances(codePoints, nBegin, nEnd, pResult);
    case ERenderer::kWindows: break;
    }
    // Each character complex or simple; a base with a mark is complex, as
    // is a directional control, and a character of no script of its own (a
    // space, a digit) takes the kind of its neighbours when they agree, else
    // is simple.
    hb_unicode_funcs_t* pUnicode = hb_unicode_funcs_get_default();
    enum EKind : char { kSimple, kComplex, kNeutral };
    std::vector<EKind> kinds(nEnd - nBegin, kSimple);
    for (std::size_t i = nBegin; i < nEnd; ++i) {
        const char32_t c = codePoints[i];
        const hb_script_t script = hb_unicode_script(pUnicode, c);
        EKind& kind = kinds[i - nBegin];
        if (isMark(pUnicode, c) || isBidiControl(c)) {
            kind = kComplex;
            for (std::size_t k = i - nBegin; k > 0 && kinds[k - 1] != kComplex;) {
                kinds[--k] = kComplex;
                if (!isMark(pUnicode, codePoints[nBegin + k])) break;
            }
        } else if (script == HB_SCRIPT_COMMON || script == HB_SCRIPT_INHERITED) {
            kind = kNeutral;
        } else {
            kind = isSimpleScript(script) ? kSimple : kComplex;
        }
    }
    for (std::size_t i = 0; i < kinds.size();) {
        if (kinds[i] != kNeutral) {
            ++i;
            continue;
        }
        std::size_t j = i;
        while (j < kinds.size() && kinds[j] == kNeutral) ++j;
        const EKind eKind = i > 0 && j < kinds.size() && kinds[i - 1] == kinds[j] ? kinds[j] : kSimple;
        for (std::size_t k = i; k < j; ++k) kinds[k] = eKind;
        i = j;
    }
    std::int64_t nUnits = 0;
    for (std::size_t i = 0; i < kinds.size();) {
        std::size_t j = i;
        while (j < kinds.size() && kinds[j] == kinds[i]) ++j;
        nUnits += kinds[i] == kComplex ? shapeRuns(codePoints, nBegin + i, nBegin + j, true, pResult)
                                       : gdiAdvances(codePoints, nBegin + i, nBegin + j, pResult);
        i = j;
    }
    return nUnits;
}

std::int64_t CTextMeasure::gdiAdvances(const std::u32string& codePoints, std::size_t nBegin, std::size_t nEnd,
                                       CTextWidth* pResult) {
    hb_unicode_funcs_t* pUnicode = hb_unicode_funcs_get_default();
    std::int64_t nPixels = 0;
    for (std::size_t i = nBegin; i < nEnd; ++i) {
        const char32_t c = codePoints[i];
        const FT_UInt nGlyph = FT_Get_Char_Index(m_pFont->m_face, c);
        if (nGlyph == 0) pResult->m_missing.push_back({c, isMark(pUnicode, c), i});
        nPixels += m_pFont->hintedAdvance(nGlyph);
    }
    return nPixels * kUnitsPerPixel;
}

bool CTextMeasure::lacksLetter(const std::u32string& codePoints, std::size_t nBegin, std::size_t nEnd) const {
    hb_unicode_funcs_t* pUnicode = hb_unicode_funcs_get_default();
    for (std::size_t i = nBegin; i < nEnd; ++i) {
        const hb_script_t script = hb_unicode_script(pUnicode, codePoints[i]);
        if (script == HB_SCRIPT_COMMON || script == HB_SCRIPT_INHERITED) continue;
        if (FT_Get_Char_Index(m_pFont->m_face, codePoints[i]) == 0) return true;
    }
    return false;
}

std::int64_t CTextMeasure::shapeRuns(const std::u32string& codePoints, std::size_t nBegin, std::size_t nEnd,
                                     bool bHinted, CTextWidth* pResult) {
    std::int64_t nUnits = 0;
    hb_unicode_funcs_t* pUnicode = bHinted ? uniscribeUnicode() : hb_unicode_funcs_get_default();
    hb_font_t* pFont = bHinted ? m_pFont->m_pHinted : m_pFont->m_pFont;
    hb_buffer_t* pBuffer = m_pFont->m_pBuffer;
    std::size_t nRunBegin = nBegin;
    while (nRunBegin < nEnd) {
        // A run: code points of one script; common and inherited ones (spaces,
        // digits, punctuation, marks) join the script around them.
        hb_script_t runScript = HB_SCRIPT_COMMON;
        std::size_t nRunEnd = nRunBegin;
        for (; nRunEnd < nEnd; ++nRunEnd) {
            const hb_script_t script = hb_unicode_script(pUnicode, codePoints[nRunEnd]);
            if (script == HB_SCRIPT_COMMON || script == HB_SCRIPT_INHERITED || script == HB_SCRIPT_UNKNOWN) continue;
            if (runScript == HB_SCRIPT_COMMON) {
                runScript = script;
            } else if (script != runScript) {
                break;
            }
        }
        if (bHinted && !isSimpleScript(runScript) && lacksLetter(codePoints, nRunBegin, nRunEnd)) {
            // A complex script the font lacks: Uniscribe shapes nothing, and
            // each character of the run is the font's default glyph.
            // Characters of no script before its first letter are a run of
            // their own; in Hebrew and Thai, so are those between words.
            const bool bOwnCommon = runScript == HB_SCRIPT_HEBREW || runScript == HB_SCRIPT_THAI;
            bool bLetterSeen = false;
            for (std::size_t i = nRunBegin; i < nRunEnd; ++i) {
                const char32_t c = codePoints[i];
                const hb_script_t script = hb_unicode_script(pUnicode, c);
                const bool bCommon = script == HB_SCRIPT_COMMON;
                bLetterSeen = bLetterSeen || (!bCommon && script != HB_SCRIPT_INHERITED);
                if (isUniscribeInvisible(c, true)) continue;
                if (bCommon && (bOwnCommon || !bLetterSeen)) {
                    nUnits += gdiAdvances(codePoints, i, i + 1, pResult);
                    continue;
                }
                nUnits += m_pFont->hintedAdvance(0) * kUnitsPerPixel;
                if (FT_Get_Char_Index(m_pFont->m_face, c) == 0) {
                    pResult->m_missing.push_back({c, isMark(pUnicode, c), i});
                }
            }
            nRunBegin = nRunEnd;
            continue;
        }
        hb_buffer_clear_contents(pBuffer);
        hb_buffer_set_unicode_funcs(pBuffer, pUnicode);
        // Uniscribe shows the default-ignorable characters it does not hide.
        hb_buffer_set_flags(pBuffer, bHinted ? HB_BUFFER_FLAG_PRESERVE_DEFAULT_IGNORABLES : HB_BUFFER_FLAG_DEFAULT);
        // Each character keeps its own cluster, so that a missing glyph is
        // told by the character that lacks it, a mark apart from its base.
        hb_buffer_set_cluster_level(pBuffer, HB_BUFFER_CLUSTER_LEVEL_MONOTONE_CHARACTERS);
        hb_buffer_add_codepoints(pBuffer, reinterpret_cast<const hb_codepoint_t*>(codePoints.data()),
                                 static_cast<int>(nEnd), static_cast<unsigned>(nRunBegin),
                                 static_cast<int>(nRunEnd - nRunBegin));
        hb_buffer_set_language(pBuffer, m_pFont->m_language);
        hb_buffer_guess_segment_properties(pBuffer);
        hb_shape(pFont, pBuffer, nullptr, 0);

        unsigned nGlyphs = 0;
        const hb_glyph_info_t* pInfos = hb_buffer_get_glyph_infos(pBuffer, &nGlyphs);
        const hb_glyph_position_t* pPositions = hb_buffer_get_glyph_positions(pBuffer, &nGlyphs);
        for (unsigned i = 0; i < nGlyphs; ++i) {
            // Clusters count code points from the start of the whole text.
            const std::size_t nAt = pInfos[i].cluster;
            const char32_t c = nAt < codePoints.size() ? codePoints[nAt] : 0xFFFD;
            if (bHinted && isUniscribeInvisible(c, !isSimpleScript(runScript))) continue;
            // Uniscribe advances each glyph by whole pixels.
            const std::int64_t nAdvance = pPositions[i].x_advance;
            nUnits += bHinted ? std::llround(static_cast<double>(nAdvance) / kUnitsPerPixel) * kUnitsPerPixel
                              : nAdvance;
            if (pInfos[i].codepoint == 0) pResult->m_missing.push_back({c, isMark(pUnicode, c), nAt});
        }
        nRunBegin = nRunEnd;
    }
    return nUnits;
}

}  // namespace labeltool
