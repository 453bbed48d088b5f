// subsetFont in a build that cannot measure.
#include "measure/font_subset.hpp"

#include "measure/text_measure.hpp"

namespace labeltool {

bool subsetFont(const std::string&, unsigned, const std::vector<char32_t>&, std::string*, std::string* pError) {
    *pError = kMeasureUnavailable;
    return false;
}

}  // namespace labeltool
