/*
 * Both overloads hand the bytes to writeFileAtomically and return its result unchanged; the
 * shorter one supplies default options and passes no warning string.
 */
#include "label_file/write.hpp"

namespace labeltool {

bool writeFileBytes(const std::string& path, const std::string& bytes, std::string* pError) {
    return writeFileAtomically(path, bytes, CWriteOptions(), pError);
}

bool writeFileBytes(const std::string& path, const std::string& bytes, const CWriteOptions& options,
                    std::string* pError, std::string* pWarning) {
    return writeFileAtomically(path, bytes, options, pError, pWarning);
}

}  // namespace labeltool
