// What the tests share: a scratch directory made current for one test, the
// debug output channel captured, and the library's export loaded as a host
// loads it.
#ifndef XMULTILANG_TEST_SUPPORT_H
#define XMULTILANG_TEST_SUPPORT_H

#include "xmultilang.h"

#include <cstddef>
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <string>

namespace xmltest {

// A fresh, empty directory that is the process's current directory while the
// object lives; afterwards the previous one is current again and the
// directory is removed.
class CScratchDir {
public:
    CScratchDir();
    ~CScratchDir();
    CScratchDir(const CScratchDir&) = delete;
    CScratchDir& operator=(const CScratchDir&) = delete;

    const std::filesystem::path& path() const { return m_path; }
    // Writes the bytes as they are into a file of the directory (or of a
    // subdirectory named in szName) and returns its path.
    std::filesystem::path write(const std::filesystem::path& name, const std::string& bytes) const;
    // The label file's path here as UTF-16, as the library builds it.
    std::u16string labelFile() const;

private:
    std::filesystem::path m_previous;
    std::filesystem::path m_path;
};

// Everything sent to the debug output channel while the object lives, as
// UTF-8 (platform-specific: standard error, or OutputDebugString).
class CDebugCapture {
public:
    CDebugCapture();
    ~CDebugCapture();
    CDebugCapture(const CDebugCapture&) = delete;
    CDebugCapture& operator=(const CDebugCapture&) = delete;

    // What was sent so far.
    std::string text();

private:
    struct CState;
    CState* m_pState;
};

// Initial_XML as a host gets it: the built library loaded at run time
// (dlopen, or LoadLibraryW) and the export looked up by name.
XMultiLangInitialXmlFn libraryEntry();

// Runs fn on a new thread whose stack holds nStackBytes (as a host's thread
// with that stack would), waits for it, and rethrows what fn threw.
// (pthread attributes, or CreateThread's stack size.)
void runOnThreadWithStack(const std::function<void()>& fn, std::size_t nStackBytes);

// Puts the file at from in place of the one at to in one step, as editors
// and installers replace a file (rename; MoveFileExW with
// MOVEFILE_REPLACE_EXISTING). False when the platform refused, as Windows
// does while a reader has the file open.
bool replaceFile(const std::filesystem::path& from, const std::filesystem::path& to);

// A label file: an XML declaration, the root and the body inside it.
std::string labelDocument(const std::string& body);

// UTF-16 as UTF-8, for readable failure messages.
std::string utf8(const std::u16string& text);

// A table of label texts, one `ID="text"` a line, for failure messages.
std::string printable(const std::map<int, std::u16string>& texts);

// unit, n times over.
std::string repeat(const std::string& unit, std::size_t n);

// A label file whose second label sits at depth nDepth (>= 2) inside the
// first level's elements; label 1 ("deep") at depth 2. Each level starts a
// line: line k + 1 holds the element at depth k.
std::string labelsAtDepth(std::size_t nDepth);

// A file's bytes as they are; empty when it cannot be read.
std::string readFile(const std::filesystem::path& file);

// The names in a directory.
std::set<std::string> entriesOf(const std::filesystem::path& directory);

// Whether the file's owner may not write it; and the file made so (read for
// everyone, written by no one).
bool isReadOnly(const std::filesystem::path& file);
void makeReadOnly(const std::filesystem::path& file);

}  // namespace xmltest

#endif
