// PO files: labeltool's own PO text (po_text.cpp) read from and written to
// files, the same on every platform.
#include "exchange/po.hpp"

#include "system/paths.h"
#include "label_file/write.hpp"

#include <filesystem>
#include <fstream>
#include <iterator>

namespace labeltool {

bool writePoFile(const std::string& path, const std::vector<CPoMessage>& messages, std::string* pError,
                 const std::string& header) {
    return writeFileBytes(path, poText(messages, header), pError);
}

bool readPoFile(const std::string& path, std::vector<CPoMessage>* pMessages, std::string* pError) {
    std::ifstream file(std::filesystem::path(widePath(path)), std::ios::binary);
    if (!file) {
        *pError = path + ": cannot be read";
        return false;
    }
    const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    if (!readPoText(text, pMessages, pError)) {
        *pError = path + ":" + *pError;
        return false;
    }
    return true;
}

}  // namespace labeltool
