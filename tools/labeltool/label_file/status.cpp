#include "label_file/status.hpp"

namespace labeltool {

EStatus labelStatus(const CLabel& base, const CLabel* pTranslation) {
    if (pTranslation == nullptr) return EStatus::kMissing;
    const CLabel& label = *pTranslation;
    if (label.m_text.empty() && !base.m_text.empty()) return EStatus::kEmpty;
    if (label.m_state == kStateNeedsReview || (label.m_bHasSource && label.m_source != base.m_text)) {
        return EStatus::kStale;
    }
    if (label.m_state == kStateFinal) return EStatus::kFinal;
    // An empty base text has nothing to translate: left empty, it is done,
    // whatever state init or merge gave it.
    if (base.m_text.empty() && label.m_text.empty()) return EStatus::kTranslated;
    // A label marked new whose text is no longer the one it was made from
    // was translated by editing the file: translated, as merge takes it.
    if (label.m_state == kStateNew && label.m_text == (label.m_bHasSource ? label.m_source : base.m_text)) {
        return EStatus::kNew;
    }
    if (!base.m_text.empty() && label.m_text == base.m_text) return EStatus::kIdentical;
    return EStatus::kTranslated;
}

}  // namespace labeltool
