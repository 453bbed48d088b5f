// A label file as labeltool edits it: the file's bytes as they are, each
// label element's place in them, and what the library reads from it. Edits
// replace the bytes of single elements and leave every other byte alone, so
// that a translator's layout, comments and line ends survive.
#ifndef LABELTOOL_LABEL_FILE_LABEL_FILE_HPP
#define LABELTOOL_LABEL_FILE_LABEL_FILE_HPP

#include "system/file_write.hpp"
#include "system/inputs.hpp"
#include "system/progress.hpp"
#include "xml/source_text.hpp"

#include "arena.hpp"

#include <tinyxml.h>

#include <cstddef>
#include <iosfwd>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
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

// Where an attribute stands in the bytes: its name, and its value between
// the quotes. Offsets only, so that a million of them stay small; the
// file's nameOf gives the name.
struct CAttributeSpan {
    std::size_t m_nBegin = 0;        // just after what precedes it in the tag
    std::size_t m_nNameBegin = 0;
    std::size_t m_nNameEnd = 0;
    std::size_t m_nValueBegin = 0;
    std::size_t m_nValueEnd = 0;
};

// Where a child element of the root stands in the bytes.
struct CElementSpan {
    std::size_t m_nBegin = 0;            // its '<'; its name follows
    std::size_t m_nNameEnd = 0;          // just after its name
    std::size_t m_nAttributesEnd = 0;    // just after its name or its last attribute
    std::size_t m_nContentBegin = 0;     // just after the start tag
    std::size_t m_nContentEnd = 0;       // the end tag's '<' (the start tag's end when self-closing)
    std::size_t m_nEnd = 0;              // just after the element
    int m_nLine = 0;                     // 1-based, line ends counted as the parser counts them
    bool m_bSelfClosing = false;
};

// An element's or an attribute's name, in the bytes it was located in.
inline std::string_view nameIn(const std::string& bytes, const CElementSpan& element) {
    return std::string_view(bytes).substr(element.m_nBegin + 1, element.m_nNameEnd - element.m_nBegin - 1);
}
inline std::string_view nameIn(const std::string& bytes, const CAttributeSpan& attribute) {
    return std::string_view(bytes).substr(attribute.m_nNameBegin, attribute.m_nNameEnd - attribute.m_nNameBegin);
}

// Bytes parsed once through the library's guarded reading, tab size 1, as
// an edited file's read-back leaves them for the check of the same bytes
// (check/check.hpp), with the text the parser was given. m_nTooDeep: what
// parseDocument returned.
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
    int m_nLine = 0;
};

class CLabelFile {
public:
    CLabelFile() = default;
    // Its spans point into its bytes, which may be its input's: not copied.
    CLabelFile(const CLabelFile&) = delete;
    CLabelFile& operator=(const CLabelFile&) = delete;

    // Reads the file at path (narrow, as the command line gives it) with the
    // library's loader and locates its elements in its bytes. False, with a
    // message ("PATH: cannot be read: REASON" when it could not be read at
    // all), when the library loads no label from it or its bytes cannot be
    // matched element for element with what the parser read.
    // bLocate false reads the labels only, for commands that do not edit.
    // pProgress, when given, shows the labels as they are taken. The bytes
    // are the input's, shared with inputs rather than copied.
    bool read(CInputs& inputs, const std::string& path, std::string* pError, bool bLocate = true,
              CProgress* pProgress = nullptr);
    // After a failed read: whether the file itself could not be read (as
    // opposed to read but not taken as a label file).
    bool unreadable() const { return m_bUnreadable; }

    const std::string& path() const { return m_path; }
    const std::string& bytes() const { return *m_pBytes; }
    const std::vector<CElementSpan>& elements() const { return m_elements; }
    // An element's or an attribute's name, in the bytes.
    std::string_view nameOf(const CElementSpan& element) const { return nameIn(*m_pBytes, element); }
    std::string_view nameOf(const CAttributeSpan& attribute) const { return nameIn(*m_pBytes, attribute); }
    // An element's attributes, in the order of its tag: the root's as
    // located, any other's read again from its start tag, so that a million
    // labels do not keep theirs.
    std::vector<CAttributeSpan> attributesOf(const CElementSpan& element) const;
    // Each label ID once, at the element that defines it (the last that
    // names it), in document order.
    const std::vector<CLabel>& labels() const { return m_labels; }
    const CLabel* find(int nID) const;
    // The earlier elements of the label's ID, which it overrides (mostly
    // none), in document order: indexes into elements().
    const std::vector<std::size_t>& shadowedBy(const CLabel& label) const;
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

    // The same for bytes already read, copied; path names them in messages.
    bool parse(const std::string& path, const std::string& bytes, std::string* pError, bool bLocate = true,
               CProgress* pProgress = nullptr);

private:
    bool parseBytes(const std::string& path, std::string* pError, bool bLocate, CProgress* pProgress);

    std::string m_path;
    std::string m_ownBytes;                          // the bytes parse was given
    std::shared_ptr<const CInput> m_pInput;          // the input read, when read
    const std::string* m_pBytes = &m_ownBytes;       // the bytes read: these or the input's
    bool m_bUnreadable = false;
    std::vector<CElementSpan> m_elements;
    std::vector<CAttributeSpan> m_rootAttributeSpans;   // the root's
    std::vector<CLabel> m_labels;
    std::vector<std::pair<int, std::size_t>> m_byID; // label ID, index into m_labels; by ID
    // A defining label's element, with the earlier elements of its ID: kept
    // apart from the labels, since few have any.
    std::map<std::size_t, std::vector<std::size_t>> m_shadowed;
    std::string m_lineEnd = "\n";
    std::size_t m_nRootContentEnd = 0;
    CElementSpan m_root;
    std::map<std::string, std::string> m_rootAttributes;
};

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
