// A file's new bytes written, as every command that writes one writes them.
#ifndef LABELTOOL_LABEL_FILE_WRITE_HPP
#define LABELTOOL_LABEL_FILE_WRITE_HPP

#include "system/file_write.hpp"

#include <string>

namespace labeltool {

// Writes bytes to the file at path through writeFileAtomically
// (system/file_write.hpp), which says what is kept and what is refused.
// False, with a message naming the system's reason, when that fails; the
// file then holds its old bytes.
// Without options: an existing file is replaced unless read-only, and a
// warning (an owner that could not be kept) goes to standard error.
bool writeFileBytes(const std::string& path, const std::string& bytes, std::string* pError);
bool writeFileBytes(const std::string& path, const std::string& bytes, const CWriteOptions& options,
                    std::string* pError, std::string* pWarning);

}  // namespace labeltool

#endif
