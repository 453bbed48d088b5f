// Paths and arguments on POSIX systems: both are bytes, UTF-8 by convention.
#include "system/paths.h"

#include "text/unicode.hpp"

namespace labeltool {

std::vector<std::string> commandLineArguments(int argc, char** argv) { return std::vector<std::string>(argv, argv + argc); }

std::u16string widePath(const std::string& path) { return utf16Text(path); }

std::FILE* openFile(const std::string& path) { return std::fopen(path.c_str(), "rb"); }

}  // namespace labeltool
