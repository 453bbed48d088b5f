// The translation status model: where a translation's label stands against
// its base. diff, stats, export and import all count and decide by it.
#ifndef LABELTOOL_LABEL_FILE_STATUS_HPP
#define LABELTOOL_LABEL_FILE_STATUS_HPP

#include "label_file/label_file.hpp"

namespace labeltool {

// From the most to the least urgent. kIdentical: the base's text, neither
// marked new nor final.
enum class EStatus { kMissing, kEmpty, kStale, kNew, kIdentical, kTranslated, kFinal };

// pTranslation null: the label is missing. A label is stale when it is
// marked as needing review or the base text it records is no longer the
// base's. A label marked new whose text differs from the base text it was
// made from is translated: its translator edited the file. A label whose
// base text is empty has nothing to translate: empty too, it is translated.
EStatus labelStatus(const CLabel& base, const CLabel* pTranslation);

}  // namespace labeltool

#endif
