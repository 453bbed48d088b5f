// CTextMeasure with FreeType and HarfBuzz.
#include "measure/text_measure.hpp"

#include "utf8_text.hpp"

#include <ft2build.h>
#include FT_FREETYPE_H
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

    ~CFont() {
        hb_buffer_destroy(m_pBuffer);
        hb_font_destroy(m_pFont);
        hb_face_destroy(m_pFace);
        hb_blob_destroy(m_pBlob);
        if (m_face != nullptr) FT_Done_Face(m_face);
        if (m_library != nullptr) FT_Done_FreeType(m_library);
    }
};

CTextMeasure::CTextMeasure() = default;
CTextMeasure::~CTextMeasure() = default;

bool CTextMeasure::available() { return true; }

bool CTextMeasure::canOpen(double dPixels, std::string* pError) {
    if (dPixels > 0 && dPixels <= 1000) return true;
    *pError = "the font size must be more than 0 and at most 1000 pixels";
    return false;
}

bool CTextMeasure::open(std::shared_ptr<const std::string> font, const std::string& name, double dPixels,
                        std::string* pError, unsigned nFace, const std::string& language) {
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

const CTextWidth& CTextMeasure::measureCodePoints(const std::u32string& codePoints) {
    static const CTextWidth kNothing;
    if (!m_pFont) return kNothing;
    const auto found = m_cache.find(codePoints);
    if (found != m_cache.end()) return found->second;

    CTextWidth result;
    std::int64_t nUnits = 0;
    hb_unicode_funcs_t* pUnicode = hb_unicode_funcs_get_default();
    hb_buffer_t* pBuffer = m_pFont->m_pBuffer;
    // Where each code point starts in UTF-16 units.
    std::vector<std::size_t> offsets(codePoints.size() + 1, 0);
    for (std::size_t i = 0; i < codePoints.size(); ++i) offsets[i + 1] = offsets[i] + (codePoints[i] > 0xFFFF ? 2 : 1);

    std::size_t nRunBegin = 0;
    while (nRunBegin < codePoints.size()) {
        // A run: code points of one script; common and inherited ones (spaces,
        // digits, punctuation, marks) join the script around them.
        hb_script_t runScript = HB_SCRIPT_COMMON;
        std::size_t nRunEnd = nRunBegin;
        for (; nRunEnd < codePoints.size(); ++nRunEnd) {
            const hb_script_t script = hb_unicode_script(pUnicode, codePoints[nRunEnd]);
            if (script == HB_SCRIPT_COMMON || script == HB_SCRIPT_INHERITED || script == HB_SCRIPT_UNKNOWN) continue;
            if (runScript == HB_SCRIPT_COMMON) {
                runScript = script;
            } else if (script != runScript) {
                break;
            }
        }
        hb_buffer_clear_contents(pBuffer);
        // Each character keeps its own cluster, so that a missing glyph is
        // told by the character that lacks it, a mark apart from its base.
        hb_buffer_set_cluster_level(pBuffer, HB_BUFFER_CLUSTER_LEVEL_MONOTONE_CHARACTERS);
        hb_buffer_add_codepoints(pBuffer, reinterpret_cast<const hb_codepoint_t*>(codePoints.data()),
                                 static_cast<int>(codePoints.size()), static_cast<unsigned>(nRunBegin),
                                 static_cast<int>(nRunEnd - nRunBegin));
        hb_buffer_set_language(pBuffer, m_pFont->m_language);
        hb_buffer_guess_segment_properties(pBuffer);
        hb_shape(m_pFont->m_pFont, pBuffer, nullptr, 0);

        unsigned nGlyphs = 0;
        const hb_glyph_info_t* pInfos = hb_buffer_get_glyph_infos(pBuffer, &nGlyphs);
        const hb_glyph_position_t* pPositions = hb_buffer_get_glyph_positions(pBuffer, &nGlyphs);
        for (unsigned i = 0; i < nGlyphs; ++i) {
            nUnits += pPositions[i].x_advance;
            if (pInfos[i].codepoint != 0) continue;
            // Clusters count code points from the start of the whole text.
            const std::size_t nAt = pInfos[i].cluster;
            const char32_t c = nAt < codePoints.size() ? codePoints[nAt] : 0xFFFD;
            bool bSeen = false;
            for (const auto& missing : result.m_missing) bSeen = bSeen || missing.m_c == c;
            if (bSeen) continue;
            const hb_unicode_general_category_t category = hb_unicode_general_category(pUnicode, c);
            CMissingGlyph missing;
            missing.m_c = c;
            missing.m_bMark = category == HB_UNICODE_GENERAL_CATEGORY_NON_SPACING_MARK ||
                              category == HB_UNICODE_GENERAL_CATEGORY_SPACING_MARK ||
                              category == HB_UNICODE_GENERAL_CATEGORY_ENCLOSING_MARK;
            missing.m_nOffset = offsets[nAt < codePoints.size() ? nAt : codePoints.size()];
            result.m_missing.push_back(missing);
        }
        nRunBegin = nRunEnd;
    }
    // Right-to-left runs give their glyphs in visual order.
    std::stable_sort(result.m_missing.begin(), result.m_missing.end(),
                     [](const CMissingGlyph& a, const CMissingGlyph& b) { return a.m_nOffset < b.m_nOffset; });
    if (nUnits < 0) nUnits = 0;
    result.m_dPixels = static_cast<double>(nUnits) / kUnitsPerPixel;
    result.m_nPixels = static_cast<int>((nUnits + kUnitsPerPixel - 1) / kUnitsPerPixel);
    return m_cache.emplace(codePoints, std::move(result)).first->second;
}

}  // namespace labeltool
