// labeltool: checks, lists, looks up and compares label files. The commands
// run in-process on the caller's streams, so that main() is a thin shell and
// the tests call them directly.
#ifndef LABELTOOL_LABELTOOL_HPP
#define LABELTOOL_LABELTOOL_HPP

#include <cstddef>
#include <iosfwd>
#include <string>
#include <vector>

namespace labeltool {

// error: a label will not reach the host as the file's author wrote it (it
// is lost, empty, cut, altered, or the file gives no labels at all).
// warning: the file works, but something in it is ignored or suspicious.
enum class ESeverity { kError, kWarning };

struct CFinding {
    int m_nLine = 0;     // 0: the file as a whole
    int m_nColumn = 0;   // 0: not known
    ESeverity m_eSeverity = ESeverity::kError;
    std::string m_message;
};

struct CCheckResult {
    std::vector<CFinding> m_findings;   // by line, then column
    std::size_t m_nLabels = 0;          // distinct label IDs the library stores
};

// Everything about the label file at szPath (narrow, as the parser opens it)
// that does not reach the host as written.
CCheckResult checkLabelFile(const std::string& szPath);

// The command line: labeltool COMMAND ARGS. Writes results to out and
// messages to err, with terminal colours when bColour. Returns the exit code.
int run(int argc, const char* const* argv, std::ostream& out, std::ostream& err, bool bColour);

// Display form of a UTF-16 text as UTF-8: backslash, control characters
// and unpaired surrogates written as escapes (\t, \n, \r, \\, \xHH, \uHHHH).
std::string escapedText(const std::u16string& text);

// A UTF-16 text as UTF-8, unchanged (unpaired surrogates become U+FFFD).
std::string utf8Text(const std::u16string& text);

}  // namespace labeltool

#endif
