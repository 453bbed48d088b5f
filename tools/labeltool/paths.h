// File arguments as paths, which differs by platform: one implementation
// file per platform (paths_posix.cpp, paths_win32.cpp), chosen by the build.
#ifndef LABELTOOL_PATHS_H
#define LABELTOOL_PATHS_H

#include <string>

namespace labeltool {

// A file argument, narrow as the command line delivers it, as a UTF-16 path
// (for std::filesystem::path, whose narrow form differs by platform).
std::u16string widePath(const std::string& szArgument);

}  // namespace labeltool

#endif
