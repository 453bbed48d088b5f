// How labeltool writes a translation's labels in PO and XLIFF 1.2 and reads
// them back (export and import): keyed by label ID, so that nothing is
// matched by guessing, with what each unit says of its label.
#ifndef LABELTOOL_EXCHANGE_EXCHANGE_FORMAT_HPP
#define LABELTOOL_EXCHANGE_EXCHANGE_FORMAT_HPP

#include "text/unicode.hpp"

#include <string>

namespace labeltool {

// What an exchange file says of one label.
enum class EUnitState { kUntranslated, kNeedsReview, kTranslated, kFinal };

// The comment that names a label's attribute ("label attribute NAME").
inline const std::string kAttributeComment = "label attribute ";
// The comment that states the host's limit.
inline const std::string kLimitComment = "at most " + std::to_string(kHostUnits) + " UTF-16 units reach the host";

}  // namespace labeltool

#endif
