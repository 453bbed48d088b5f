// Pseudo-translation: a text made to look foreign and longer, so that a
// host's screens show what translation will do to them.
#ifndef LABELTOOL_TEXT_PSEUDO_TEXT_HPP
#define LABELTOOL_TEXT_PSEUDO_TEXT_HPP

#include <string>

namespace labeltool {

// The pseudo-translation of one text: letters accented, '~' added up to
// nRatioPercent of its length, in brackets; at most kHostUnits units, and an
// empty text stays empty.
std::u16string pseudoText(const std::u16string& text, unsigned nRatioPercent);

}  // namespace labeltool

#endif
