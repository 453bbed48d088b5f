// File arguments and the command line, which differ by platform: one
// implementation file per platform (paths_posix.cpp, paths_win32.cpp),
// chosen by the build. Everywhere else a path is UTF-8, as the command line
// gave it.
#ifndef LABELTOOL_SYSTEM_PATHS_H
#define LABELTOOL_SYSTEM_PATHS_H

#include <cstdio>
#include <string>
#include <vector>

namespace labeltool {

// The program's arguments as UTF-8, argv[0] first: on Windows the wide
// command line, converted once, so that a file name of any characters
// arrives whole.
std::vector<std::string> commandLineArguments(int argc, char** argv);

// A UTF-8 path as the UTF-16 path the system's wide file calls take (and
// std::filesystem::path, whose narrow form differs by platform); on Windows
// a path too long for the system's limit in its long form (\\?\).
std::u16string widePath(const std::string& path);

// Opens the file at a UTF-8 path for reading bytes, as fopen does (errno
// set when it fails); on Windows an open refused for a sharing violation,
// as happens for an instant while another process replaces the file, is
// tried again for a few milliseconds.
std::FILE* openFile(const std::string& path);

}  // namespace labeltool

#endif
