// An edited label file read back with the library's loader before it is
// written: the parse, kept for a check of the same bytes, and the
// verification that every label reads as the edits meant.
#ifndef LABELTOOL_LABEL_FILE_READ_BACK_HPP
#define LABELTOOL_LABEL_FILE_READ_BACK_HPP

#include "label_file/expected_labels.hpp"
#include "xml/source_text.hpp"

#include "arena.hpp"

#include <tinyxml.h>

#include <cstddef>
#include <optional>
#include <string>

namespace labeltool {

class CProgress;

// Bytes parsed once through the library's guarded reading, tab size 1, as
// an edited file's read-back leaves them for the check of the same bytes
// (check/label_check.hpp), with the text the parser was given. m_nTooDeep:
// what parseDocument returned.
//
// The document is built in an arena of its own. Where the program's
// allocation functions are the library's (labeltool links them), all its
// nodes lie there and go with the arena at once, never walked one by one;
// elsewhere (the tests) they lie in the heap and are freed as usual.
struct CParsedBytes {
    CParsedBytes() = default;
    ~CParsedBytes();
    CParsedBytes(const CParsedBytes&) = delete;
    CParsedBytes& operator=(const CParsedBytes&) = delete;

    const TiXmlDocument& doc() const { return *m_pDoc; }

    xmultilang::CArena m_arena;
    TiXmlDocument* m_pDoc = nullptr;   // set by the parse
    bool m_bInArena = false;           // its nodes lie in m_arena
    std::optional<CSource> m_source;
    std::size_t m_nTooDeep = 0;
    bool m_bParsed = false;
};

// Parses bytes as the library's loader does, for verifyEdited and a check of
// the same bytes to share. Both only read the parse, so they may run at once.
void parseEdited(const std::string& bytes, CParsedBytes* pParsed);

// Reads bytes, edited from the file at path, back with the library's loader:
// false, with a message naming the line, when the library reads another text
// for any label than expected says, or when labeltool could not place the
// elements of bytes again. True at once when nothing is expected. pParsed,
// when given, keeps the parse for a check of the same bytes; when it holds
// parseEdited's of bytes already, that one is read.
bool verifyEdited(const std::string& path, const std::string& bytes, const CExpectedLabels& expected,
                  std::string* pError, CProgress* pProgress = nullptr, CParsedBytes* pParsed = nullptr);

}  // namespace labeltool

#endif
