// The nearest valid spelling of a name, for "did you mean" in messages.
#ifndef LABELTOOL_TEXT_SPELLING_HPP
#define LABELTOOL_TEXT_SPELLING_HPP

#include <cstddef>

namespace labeltool {

// The name in pNames that szName was most likely meant to be: one that
// differs only in letter case, or by at most two edits (one for short
// names). Null when szName is one of them or near none.
const char* nearestName(const char* szName, const char* const* pNames, std::size_t nCount);

}  // namespace labeltool

#endif
