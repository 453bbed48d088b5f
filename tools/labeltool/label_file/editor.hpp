// The edits of one label file: each replaces the bytes of one element, of
// one attribute value, or inserts new bytes, and leaves every other byte
// alone; the result is read back before anyone writes it.
#ifndef LABELTOOL_LABEL_FILE_EDITOR_HPP
#define LABELTOOL_LABEL_FILE_EDITOR_HPP

#include "label_file/expected_labels.hpp"
#include "label_file/label_file.hpp"

#include <cstddef>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace labeltool {

class CProgress;
struct CParsedBytes;

// A set of edits to one label file, applied at once. Each edit replaces the
// bytes of one element, of one attribute value, or inserts new bytes, and no
// two edits overlap.
class CLabelEditor {
public:
    explicit CLabelEditor(const CLabelFile& file) : m_file(file) {}

    void setText(const CLabel& label, const std::u16string& text);
    // Sets an attribute of the label's element, adding it after the others.
    void setAttribute(const CLabel& label, const char* szName, const std::u16string& value);
    void removeAttribute(const CLabel& label, const char* szName);
    // Sets an attribute of the root element, adding it after the others.
    void setRootAttribute(const char* szName, const std::u16string& value);
    // A new label element after the element of pAfter and the comments on
    // its line (before the first label when null), on a line of its own
    // indented like its neighbour, quoted like it, with the file's line ends.
    // attributes: name and value pairs after the label attribute.
    void insertLabel(const CLabel* pAfter, int nAttribute, int nID, const std::u16string& text,
                     const std::vector<std::pair<std::string, std::u16string>>& attributes);
    // Removes the label's element, and the earlier ones it overrides, each
    // with its line when it stands on a line of its own.
    void removeLabel(const CLabel& label);

    bool changed() const { return !m_edits.empty(); }
    // The edited bytes, read back with the library's loader: false, with a
    // message naming the line, when the library would read another text
    // for any label than the edits gave it, or when the result is one
    // labeltool could not place again. pParsed: as verifyEdited.
    bool verifiedResult(std::string* pBytes, std::string* pError, CProgress* pProgress = nullptr,
                        CParsedBytes* pParsed = nullptr) const;
    // The same in two steps, for a caller that lets the file and the editor
    // go before the read-back: the edited bytes, unverified, and what
    // verifyEdited must find in them.
    std::string applied() const;
    CExpectedLabels expected() const;
    // The same, throwing CEditRefused where verifiedResult returns false.
    std::string result() const;

private:
    // The edits' bytes, and the texts they give labels, lie one after the
    // other in one buffer each.
    struct CEdit {
        std::size_t m_nBegin;
        std::size_t m_nEnd;
        std::size_t m_nBytes;    // m_editBytes from here
        std::size_t m_nLength;
        std::size_t m_nOrder;
    };
    // What an edit does to a label's text, in the order of the edits: the
    // last of an ID's decides, as expected() replays them.
    struct CTextEvent {
        enum class EKind : unsigned char { kSet, kInserted, kRemoved };
        int m_nID;
        EKind m_eKind;
        std::size_t m_nText;     // m_textBytes from here; kSet and kInserted
        std::size_t m_nLength;
    };
    void add(std::size_t nBegin, std::size_t nEnd, const std::string& bytes);
    void addTextEvent(int nID, CTextEvent::EKind eKind, const std::u16string& text);
    const CElementSpan& element(const CLabel& label) const { return m_file.elements()[label.m_nElement]; }
    std::optional<CAttributeSpan> attribute(const CLabel& label, const char* szName) const;
    void setElementAttribute(const CElementSpan& e, const char* szName, const std::u16string& value);
    // The quote the element's attributes use, else the first label's, else '"'.
    char quoteOf(const CElementSpan& e) const;
    // Where the line after the element begins, when only white space and
    // comments follow it on its line; npos otherwise.
    std::size_t lineAfter(const CElementSpan& e) const;
    void removeElement(const CElementSpan& element);

    const CLabelFile& m_file;
    std::vector<CEdit> m_edits;
    std::string m_editBytes;
    std::vector<CTextEvent> m_textEvents;
    std::u16string m_textBytes;
};

// An edit whose result the library would read otherwise than the edits say.
class CEditRefused : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

}  // namespace labeltool

#endif
