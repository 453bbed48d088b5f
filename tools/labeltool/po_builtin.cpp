// PO files through labeltool's own reading and writing (po_text.cpp), for
// builds without gettext's library.
#include "po.hpp"

#include "paths.h"

#include <filesystem>
#include <fstream>
#include <iterator>

namespace labeltool {

// Moves whole PO files between disk and memory in binary mode, so line breaks stay as poText wrote
// them, and leaves the PO syntax to poText and readPoText.
bool writePoFile(const std::string& path, const std::vector<CPoMessage>& messages, std::string* pError) {
    std::ofstream file(std::filesystem::path(widePath(path)), std::ios::binary | std::ios::trunc);
    const std::string text = poText(messages);
    file.write(text.data(), static_cast<std::streamsize>(text.size()));
    // Closed before the state is tested, since a flush that fails at close also sets the stream's
    // fail state.
    file.close();
    if (!file) *pError = path + ": cannot be written";
    return static_cast<bool>(file);
}

bool readPoFile(const std::string& path, std::vector<CPoMessage>* pMessages, std::string* pError) {
    std::ifstream file(std::filesystem::path(widePath(path)), std::ios::binary);
    if (!file) {
        *pError = path + ": cannot be read";
        return false;
    }
    const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    // The reason starts with its line number, so a.po and "12: malformed msgid" join as "a.po:12:
    // malformed msgid".
    if (!readPoText(text, pMessages, pError)) {
        *pError = path + ":" + *pError;
        return false;
    }
    return true;
}

}  // namespace labeltool
