// The font cut down with HarfBuzz's subsetter.
#include "measure/font_subset.hpp"

#include <hb-subset.h>
#include <hb.h>

namespace labeltool {

namespace {

struct CBlobs {
    hb_blob_t* m_pFont = nullptr;
    hb_face_t* m_pFace = nullptr;
    hb_subset_input_t* m_pInput = nullptr;
    hb_face_t* m_pSubset = nullptr;
    hb_blob_t* m_pBytes = nullptr;
    ~CBlobs() {
        hb_blob_destroy(m_pBytes);
        hb_face_destroy(m_pSubset);
        hb_subset_input_destroy(m_pInput);
        hb_face_destroy(m_pFace);
        hb_blob_destroy(m_pFont);
    }
};

}  // namespace

bool subsetFont(const std::string& bytes, unsigned nFace, const std::vector<char32_t>& characters, std::string* pOut,
                std::string* pError) {
    CBlobs b;
    // HarfBuzz reads the bytes in place.
    b.m_pFont = hb_blob_create(bytes.data(), static_cast<unsigned>(bytes.size()), HB_MEMORY_MODE_READONLY, nullptr,
                               nullptr);
    if (nFace >= hb_face_count(b.m_pFont)) {
        *pError = "the font file has no face " + std::to_string(nFace);
        return false;
    }
    b.m_pFace = hb_face_create(b.m_pFont, nFace);
    b.m_pInput = hb_subset_input_create_or_fail();
    if (b.m_pInput == nullptr) {
        *pError = "out of memory";
        return false;
    }
    hb_set_t* pUnicodes = hb_subset_input_unicode_set(b.m_pInput);
    for (char32_t c : characters) hb_set_add(pUnicodes, c);
    // The layout features a browser applies by default stay (HarfBuzz's
    // default set); hinting goes, which a browser's advances do not use
    // and which is an eighth of a CJK face's glyph data.
    hb_subset_input_set_flags(b.m_pInput, HB_SUBSET_FLAGS_NO_HINTING);
    b.m_pSubset = hb_subset_or_fail(b.m_pFace, b.m_pInput);
    if (b.m_pSubset == nullptr) {
        *pError = "HarfBuzz cannot cut down face " + std::to_string(nFace) + " of the font";
        return false;
    }
    b.m_pBytes = hb_face_reference_blob(b.m_pSubset);
    unsigned nLength = 0;
    const char* pData = hb_blob_get_data(b.m_pBytes, &nLength);
    if (pData == nullptr || nLength == 0) {
        *pError = "HarfBuzz cannot cut down face " + std::to_string(nFace) + " of the font";
        return false;
    }
    pOut->assign(pData, nLength);
    return true;
}

}  // namespace labeltool
