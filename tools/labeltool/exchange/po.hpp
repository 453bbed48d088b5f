// PO catalogues as labeltool exchanges them: one message per label, keyed by
// its label ID as context. Read and written by labeltool itself, alike on
// every platform: the text in po_text.cpp, the files in po_file.cpp.
#ifndef LABELTOOL_EXCHANGE_PO_HPP
#define LABELTOOL_EXCHANGE_PO_HPP

#include "system/inputs.hpp"

#include <cstddef>
#include <functional>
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
    std::vector<std::string> m_formats;     // #, c-format and the like: written only
    std::vector<std::string> m_translatorComments;   // "# " translator's comments, one a line
};

// The header's msgstr that every catalogue written carries.
inline constexpr char kPoHeader[] =
    "MIME-Version: 1.0\nContent-Type: text/plain; charset=UTF-8\nContent-Transfer-Encoding: 8bit\n";

// Writes the messages, after the header (its fields, each ended by a line
// break), to the file at path, through writeFileBytes. False, with a
// message, when that fails.
bool writePoFile(const std::string& path, const std::vector<CPoMessage>& messages, std::string* pError,
                 const std::string& header = kPoHeader);

// Reads the messages of the file at path, without the header and obsolete
// messages. False, with a message naming the line, when it is not a PO file
// that reads.
bool readPoFile(const std::string& path, std::vector<CPoMessage>* pMessages, std::string* pError);

// labeltool's own PO text: written in UTF-8 without line wrapping, read as
// gettext reads it (continued strings, escapes, comments, flags, contexts;
// plural forms are refused), strictly:
// - the texts are converted from the charset the header's Content-Type
//   declares: UTF-8 (also without a header, or a header without a charset),
//   US-ASCII, ISO-8859-1, ISO-8859-15 or Windows-1252; any other charset is
//   refused, naming it and its line, and so is a UTF-8 byte order mark
//   before a header declaring another;
// - a text that is not well-formed in that charset, or holds NUL (escaped or
//   raw), is refused with its line;
// - obsolete (#~) entries, #~ msgctxt and #~| lines included, are dropped
//   whole and end where any entry ends, so that the next message is read;
// - syntax faults, a message defined twice and a msgid without msgstr are
//   refused with their line.
// On failure *pError is "LINE: what" and *pMessages is left as it was.
std::string poText(const std::vector<CPoMessage>& messages, const std::string& header = kPoHeader);
bool readPoText(const std::string& text, std::vector<CPoMessage>* pMessages, std::string* pError);
// The same, each message handed to take as soon as it is read, in the
// file's order: on failure, those before the fault have been handed over.
bool readPoText(const std::string& text, const std::function<void(CPoMessage&&)>& take, std::string* pError);
// The same, the text read a piece at a time from read, so that a large
// file need not be held whole; its end is where read gives nothing. The
// header's text (its msgstr, in UTF-8) goes to *pHeader when given.
bool readPoText(const CReadBytes& read, const std::function<void(CPoMessage&&)>& take, std::string* pError,
                std::string* pHeader = nullptr);

}  // namespace labeltool

#endif
