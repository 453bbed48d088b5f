// Paths on POSIX systems: arguments are UTF-8.
#include "paths.h"

#include "unicode.hpp"

namespace labeltool {

std::u16string widePath(const std::string& szArgument) { return utf16Text(szArgument); }

}  // namespace labeltool
