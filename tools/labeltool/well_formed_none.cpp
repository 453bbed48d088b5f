// Builds without an XML parser to ask (see tools/labeltool/CMakeLists.txt):
// every file counts as well-formed, and check gives no such warning.
#include "well_formed.h"

namespace labeltool {

CWellFormedness wellFormedness(const std::string&) { return CWellFormedness(); }

bool checksWellFormedness() { return false; }

}  // namespace labeltool
