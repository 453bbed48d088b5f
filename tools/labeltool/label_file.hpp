// A label file as labeltool edits it: the file's bytes as they are, each
// label element's place in them, and what the library reads from it. Edits
// replace the bytes of single elements and leave every other byte alone, so
// that a translator's layout, comments and line ends survive.
#ifndef LABELTOOL_LABEL_FILE_HPP
#define LABELTOOL_LABEL_FILE_HPP

#include "file_write.hpp"
#include "inputs.hpp"
#include "progress.hpp"

#include <cstddef>
#include <iosfwd>
#include <map>
#include <set>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <vector>

namespace labeltool {

// The attributes by which a translation keeps track of its labels. The
// library reads only the label attributes and never these.
inline constexpr char kSourceAttribute[] = "x-source";       // the base text it was made from
inline constexpr char kStateAttribute[] = "x-state";         // one of the states below
inline constexpr char kPreviousAttribute[] = "x-previous";   // the base text before its last change

inline constexpr char kStateNew[] = "new";
inline constexpr char kStateNeedsReview[] = "needs-review";
inline constexpr char kStateTranslated[] = "translated";
inline constexpr char kStateFinal[] = "final";

// Where an attribute stands in the bytes: its value between the quotes.
struct CAttributeSpan {
    std::string m_name;
    std::size_t m_nBegin = 0;        // just after what precedes it in the tag
    std::size_t m_nNameBegin = 0;
    std::size_t m_nValueBegin = 0;
    std::size_t m_nValueEnd = 0;
};

// Where a child element of the root stands in the bytes.
struct CElementSpan {
    std::string m_name;
    std::size_t m_nBegin = 0;            // its '<'
    std::size_t m_nAttributesEnd = 0;    // just after its name or its last attribute
    std::size_t m_nContentBegin = 0;     // just after the start tag
    std::size_t m_nContentEnd = 0;       // the end tag's '<' (the start tag's end when self-closing)
    std::size_t m_nEnd = 0;              // just after the element
    bool m_bSelfClosing = false;
    int m_nLine = 0;                     // 1-based, line ends counted as the parser counts them
    std::vector<CAttributeSpan> m_attributes;
};

// One label as the library stores it, and the translation's record of it.
struct CLabel {
    int m_nID = 0;
    int m_nAttribute = 0;            // index into kLabelAttributes
    std::u16string m_text;           // as the loader stores it
    bool m_bHasSource = false;
    std::u16string m_source;         // x-source
    std::u16string m_previous;       // x-previous
    std::string m_state;             // x-state; empty when absent
    std::string m_width;             // x-width, the label's budget in pixels, as written; empty when absent
    std::size_t m_nElement = 0;      // index into CLabelFile::elements()
    std::vector<std::size_t> m_shadowed;   // earlier elements of the same ID, which it overrides
    int m_nLine = 0;
};

class CLabelFile {
public:
    // Reads the file at path (narrow, as the command line gives it) with the
    // library's loader and locates its elements in its bytes. False, with a
    // message ("PATH: cannot be read: REASON" when it could not be read at
    // all), when the library loads no label from it or its bytes cannot be
    // matched element for element with what the parser read.
    // bLocate false reads the labels only, for commands that do not edit.
    // pProgress, when given, shows the labels as they are taken.
    bool read(CInputs& inputs, const std::string& path, std::string* pError, bool bLocate = true,
              CProgress* pProgress = nullptr);
    // After a failed read: whether the file itself could not be read (as
    // opposed to read but not taken as a label file).
    bool unreadable() const { return m_bUnreadable; }

    const std::string& path() const { return m_path; }
    const std::string& bytes() const { return m_bytes; }
    const std::vector<CElementSpan>& elements() const { return m_elements; }
    // Each label ID once, at the element that defines it (the last that
    // names it), in document order.
    const std::vector<CLabel>& labels() const { return m_labels; }
    const CLabel* find(int nID) const;
    // The line end the file uses ("\r\n", "\n" or "\r").
    const std::string& lineEnd() const { return m_lineEnd; }
    // The white space before an element on its line, for elements added
    // next to it.
    std::string indentOf(const CElementSpan& element) const;
    std::size_t rootContentEnd() const { return m_nRootContentEnd; }
    // The root element (located only when read for editing).
    const CElementSpan& root() const { return m_root; }
    // A root attribute's value as UTF-8; empty when absent.
    std::string rootAttribute(const char* szName) const;

    // The same for bytes already read; path names them in messages.
    bool parse(const std::string& path, const std::string& bytes, std::string* pError, bool bLocate = true,
               CProgress* pProgress = nullptr);

private:
    std::string m_path;
    std::string m_bytes;
    bool m_bUnreadable = false;
    std::vector<CElementSpan> m_elements;
    std::vector<CLabel> m_labels;
    std::unordered_map<int, std::size_t> m_byID;
    std::string m_lineEnd = "\n";
    std::size_t m_nRootContentEnd = 0;
    CElementSpan m_root;
    std::map<std::string, std::string> m_rootAttributes;
};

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
    // labeltool could not place again.
    bool verifiedResult(std::string* pBytes, std::string* pError, CProgress* pProgress = nullptr) const;
    // The same, throwing CEditRefused where verifiedResult returns false.
    std::string result() const;

private:
    struct CEdit {
        std::size_t m_nBegin;
        std::size_t m_nEnd;
        std::string m_bytes;
        std::size_t m_nOrder;
    };
    void add(std::size_t nBegin, std::size_t nEnd, std::string bytes);
    const CElementSpan& element(const CLabel& label) const { return m_file.elements()[label.m_nElement]; }
    const CAttributeSpan* attribute(const CLabel& label, const char* szName) const;
    void setElementAttribute(const CElementSpan& e, const char* szName, const std::u16string& value);
    // The quote the element's attributes use, else the first label's, else '"'.
    char quoteOf(const CElementSpan& e) const;
    // Where the line after the element begins, when only white space and
    // comments follow it on its line; npos otherwise.
    std::size_t lineAfter(const CElementSpan& e) const;
    void removeElement(const CElementSpan& element);

    std::string applied() const;

    const CLabelFile& m_file;
    std::vector<CEdit> m_edits;
    std::map<int, std::u16string> m_texts;   // label ID: the text an edit gives it
    std::set<int> m_removed;                 // label IDs removed
};

// An edit whose result the library would read otherwise than the edits say.
class CEditRefused : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A text as label element content that the loader reads back exactly:
// '&', '<' and '>' escaped, and every white space character that the
// parser's condensing would change written as a character reference.
std::string labelContent(const std::u16string& text);
// A text as an attribute value between double quotes.
std::string attributeValue(const std::u16string& text);

// Writes bytes to the file at path through writeFileAtomically (file_write.hpp),
// which says what is kept and what is refused. False, with a message naming
// the system's reason, when that fails; the file then holds its old bytes.
// Without options: an existing file is replaced unless read-only, and a
// warning (an owner that could not be kept) goes to standard error.
bool writeFileBytes(const std::string& path, const std::string& bytes, std::string* pError);
bool writeFileBytes(const std::string& path, const std::string& bytes, const CWriteOptions& options,
                    std::string* pError, std::string* pWarning);

// Reports a failed read of file (message as read gave it) through fail()
// and returns the command's exit code: kExitUnreadable when the file could
// not be read, kExitFailure when it is no label file.
int readFailure(std::ostream& err, const CLabelFile& file, const std::string& message);

}  // namespace labeltool

#endif
