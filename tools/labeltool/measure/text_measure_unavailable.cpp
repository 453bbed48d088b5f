// CTextMeasure in a build without FreeType: it measures nothing,
// and open() says so.
#include "measure/text_measure.hpp"

namespace labeltool {

// The header only declares CFont, and destroying the unique_ptr to it needs a complete type, so
// this empty one comes before the constructor and destructor.
struct CTextMeasure::CFont {};

CTextMeasure::CTextMeasure() = default;
CTextMeasure::~CTextMeasure() = default;

bool CTextMeasure::available() { return false; }

bool CTextMeasure::canOpen(double, std::string* pError) {
    *pError = kMeasureUnavailable;
    return false;
}

bool CTextMeasure::open(std::shared_ptr<const std::string>, const std::string&, double, std::string* pError, unsigned,
                        const std::string&, ERenderer) {
    return canOpen(0, pError);
}

const CTextWidth& CTextMeasure::measure(const std::u16string&) { return measureCodePoints(std::u32string()); }

const CTextWidth& CTextMeasure::measureUtf8(const std::string&) { return measureCodePoints(std::u32string()); }

const CTextWidth& CTextMeasure::measureCodePoints(const std::u32string&) {
    // Static, so that the reference handed out outlives the call; every text gets this same empty
    // result, with a width of 0.
    static const CTextWidth kNothing;
    return kNothing;
}

}  // namespace labeltool
