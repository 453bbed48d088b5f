// PO catalogues as labeltool exchanges them: one message per label, keyed by
// its label ID as context. Two implementations of reading and writing files:
// through gettext's own library where the build has it (po_gettextpo.cpp),
// and labeltool's own (po_builtin.cpp, on po_text.cpp) where it does not.
#ifndef LABELTOOL_PO_HPP
#define LABELTOOL_PO_HPP

#include <cstddef>
#include <string>
#include <vector>

namespace labeltool {

// One message; texts are UTF-8.
struct CPoMessage {
    std::string m_context;                  // msgctxt
    std::string m_id;                       // msgid
    std::string m_str;                      // msgstr
    std::string m_previousId;               // #| msgid; empty when none
    std::vector<std::string> m_comments;    // #. extracted comments, one a line
    std::string m_file;                     // #: reference, with m_nLine
    std::size_t m_nLine = 0;
    bool m_bFuzzy = false;
};

// The header's msgstr that every catalogue written carries.
inline constexpr char kPoHeader[] =
    "MIME-Version: 1.0\nContent-Type: text/plain; charset=UTF-8\nContent-Transfer-Encoding: 8bit\n";

// Writes the messages, after the header, to the file at path. False, with a
// message, when that fails.
bool writePoFile(const std::string& path, const std::vector<CPoMessage>& messages, std::string* pError);

// Reads the messages of the file at path, without the header and obsolete
// messages. False, with a message naming the line, when it is not a PO file
// that reads.
bool readPoFile(const std::string& path, std::vector<CPoMessage>* pMessages, std::string* pError);

// labeltool's own PO text: written without line wrapping, read as gettext
// reads it (continued strings, escapes, comments, flags, contexts; plural
// forms are refused).
std::string poText(const std::vector<CPoMessage>& messages);
bool readPoText(const std::string& text, std::vector<CPoMessage>* pMessages, std::string* pError);

}  // namespace labeltool

#endif
