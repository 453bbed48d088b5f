// Charset guessing on Windows: an 8-bit label file was most likely saved in
// the ANSI code page.
#include "system/charset.h"

#include <windows.h>

namespace labeltool {

std::string likelyEncoding(const std::string&, const std::string& declared) {
    if (!declared.empty()) return declared;
    return "windows-" + std::to_string(GetACP());
}

}  // namespace labeltool
