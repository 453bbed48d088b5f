// The 8-bit encoding a label file that is not UTF-8 was most likely saved
// in, for check's advice. One implementation file per platform
// (charset_posix.cpp, charset_win32.cpp), chosen by the build.
#ifndef LABELTOOL_SYSTEM_CHARSET_H
#define LABELTOOL_SYSTEM_CHARSET_H

#include <string>

namespace labeltool {

// The encoding that a file's bytes (which are not UTF-8) most likely are in,
// by name as iconv takes it; declared is what the file's XML declaration
// names, if anything.
std::string likelyEncoding(const std::string& bytes, const std::string& declared);

}  // namespace labeltool

#endif
