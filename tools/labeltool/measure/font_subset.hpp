// A font cut down to what a page draws with it: one face of a font file (a
// collection's too) with only the glyphs of the given characters and those
// the font's layout tables reach from them (ligatures, alternate forms,
// marks), the layout features a browser applies by default kept, so that it
// shapes the texts as with the whole font; without hinting, which a
// browser's advances do not depend on. HarfBuzz's subsetter does the work.
//
// A build that cannot measure compiles font_subset_unavailable.cpp, whose
// subsetFont fails with kMeasureUnavailable.
#ifndef LABELTOOL_MEASURE_FONT_SUBSET_HPP
#define LABELTOOL_MEASURE_FONT_SUBSET_HPP

#include <string>
#include <vector>

namespace labeltool {

// Face nFace of a font file's bytes with the glyphs of characters, as the
// bytes of a font file of that one face (TrueType or CFF outlines as the
// font has them). False, with the reason, when the bytes hold no such face
// or HarfBuzz cannot cut it.
bool subsetFont(const std::string& bytes, unsigned nFace, const std::vector<char32_t>& characters, std::string* pOut,
                std::string* pError);

}  // namespace labeltool

#endif
