// What the library must read from a label file once it is edited: the
// editor's account of its edits, which the read-back holds the edited bytes
// against.
#ifndef LABELTOOL_LABEL_FILE_EXPECTED_LABELS_HPP
#define LABELTOOL_LABEL_FILE_EXPECTED_LABELS_HPP

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace labeltool {

class CProgress;
struct CParsedBytes;

// What the library must read from a label file once it is edited, label by
// label. Taken from the edits before the edited bytes are read back, so that
// the file and its editor can go first; their texts are held compactly, one
// after the other.
class CExpectedLabels {
public:
    // Nothing is expected when nothing was edited.
    bool empty() const { return m_entries.empty(); }

private:
    friend class CLabelEditor;
    friend bool verifyEdited(const std::string& path, const std::string& bytes, const CExpectedLabels& expected,
                             std::string* pError, CProgress* pProgress, CParsedBytes* pParsed);
    enum class EKind : unsigned char { kKept, kEdited, kAdded, kRemoved };
    struct CEntry {
        int m_nID;
        int m_nLine;             // its line before the edits; 0 when added
        std::size_t m_nOrder;    // its place among the labels before the edits
        std::size_t m_nText;     // the text as the loader stores it: m_texts from here
        std::size_t m_nLength;
        EKind m_eKind;
    };
    const CEntry* find(int nID) const;
    std::u16string_view text(const CEntry& entry) const {
        return std::u16string_view(m_texts).substr(entry.m_nText, entry.m_nLength);
    }

    std::vector<CEntry> m_entries;   // by ID
    std::u16string m_texts;
    bool m_bEmptied = false;         // every label removed, none given a text
};

}  // namespace labeltool

#endif
