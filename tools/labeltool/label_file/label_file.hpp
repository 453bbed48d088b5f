// A label file as labeltool edits it: the file's bytes as they are, each
// label element's place in them, and what the library reads from it. Edits
// (label_file/editor.hpp) replace the bytes of single elements and leave
// every other byte alone, so that a translator's layout, comments and line
// ends survive.
#ifndef LABELTOOL_LABEL_FILE_LABEL_FILE_HPP
#define LABELTOOL_LABEL_FILE_LABEL_FILE_HPP

#include "system/inputs.hpp"
#include "system/progress.hpp"
#include "xml/scanner.hpp"

#include <cstddef>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class TiXmlDocument;

namespace labeltool {

struct CParsedBytes;

// The attributes by which a translation keeps track of its labels. The
// library reads only the label attributes and never these.
inline constexpr char kSourceAttribute[] = "x-source";       // the base text it was made from
inline constexpr char kStateAttribute[] = "x-state";         // one of the states below
inline constexpr char kPreviousAttribute[] = "x-previous";   // the base text before its last change
inline constexpr char kSkipAttribute[] = "x-skip";           // findings check leaves out for the label
inline constexpr char kCommentAttribute[] = "x-comment";     // the translator's comment, lines apart by LF

// A near match that a translation memory offered for the label, kept for
// the translator (export shows it) and never shown: the text suggested, the
// memory's base text it translates, its score (a whole percentage) and the
// memory it came from.
inline constexpr char kSuggestionAttribute[] = "x-suggestion";
inline constexpr char kSuggestionSourceAttribute[] = "x-suggestion-source";
inline constexpr char kSuggestionScoreAttribute[] = "x-suggestion-score";
inline constexpr char kSuggestionOriginAttribute[] = "x-suggestion-origin";
inline constexpr const char* kSuggestionAttributes[] = {kSuggestionAttribute, kSuggestionSourceAttribute,
                                                        kSuggestionScoreAttribute, kSuggestionOriginAttribute};

inline constexpr char kStateNew[] = "new";
inline constexpr char kStateNeedsReview[] = "needs-review";
inline constexpr char kStateTranslated[] = "translated";
inline constexpr char kStateFinal[] = "final";

struct CSuggestion {
    std::u16string m_text;
    std::u16string m_source;
    int m_nScore = 0;
    std::u16string m_origin;
};

// One label as the library stores it, and the translation's record of it.
struct CLabel {
    int m_nID = 0;
    int m_nAttribute = 0;            // index into kLabelAttributes
    std::u16string m_text;           // as the loader stores it
    bool m_bHasSource = false;
    std::u16string m_source;         // x-source
    std::u16string m_previous;       // x-previous
    std::u16string m_comment;        // x-comment
    std::string m_state;             // x-state; empty when absent
    std::string m_width;             // x-width, the label's budget in pixels, as written; empty when absent
    std::string m_skip;              // x-skip, as written; empty when absent
    std::shared_ptr<const CSuggestion> m_pSuggestion;   // x-suggestion and its record; null when absent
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
    // The same for an input read already, named as it was, whose bytes
    // parsed holds as parseEdited parsed them (label_file/read_back.hpp), so
    // that a check of the same bytes and this read parse them once. parsed
    // need outlive only the read.
    bool read(std::shared_ptr<const CInput> input, const CParsedBytes& parsed, std::string* pError,
              bool bLocate = true, CProgress* pProgress = nullptr);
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
    // The input's bytes, shared; false, with the message, when it could not
    // be read.
    bool hold(std::shared_ptr<const CInput> input, std::string* pError);
    bool parseBytes(const std::string& path, std::string* pError, bool bLocate, CProgress* pProgress);
    // The labels of the bytes as doc holds them parsed.
    bool take(const TiXmlDocument& doc, const std::string& path, std::string* pError, bool bLocate,
              CProgress* pProgress);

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

}  // namespace labeltool

#endif
