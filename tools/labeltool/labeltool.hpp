// labeltool: checks, lists, looks up and compares label files. The commands
// run in-process on the caller's streams, so that main() is a thin shell and
// the tests call them directly.
#ifndef LABELTOOL_LABELTOOL_HPP
#define LABELTOOL_LABELTOOL_HPP

#include <cstddef>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

namespace labeltool {

// error: a label will not reach the host as the file's author wrote it (it
// is lost, empty, cut, altered, or the file gives no labels at all).
// warning: the file works, but something in it is ignored or suspicious, or
// other XML tools would refuse it.
enum class ESeverity { kError, kWarning };

// Each kind of finding, with a stable name (ruleName) for machine-readable
// reports.
enum class ERule {
    kUnreadableFile,
    kEmptyFile,
    kWrongEncoding,
    kDeclaredEncoding,
    kZeroByte,
    kNotXml,
    kNestedTooDeep,
    kNoRoot,
    kRootShadowed,
    kNoLangElement,
    kUnreadLabel,
    kUnreadElement,
    kNoLabelAttribute,
    kUnknownAttribute,
    kValueNotInteger,
    kValuePrefix,
    kValueOutOfRange,
    kValuePassedOver,
    kSeveralLabelAttributes,
    kDuplicateLabel,
    kEmptyText,
    kTextNotFirst,
    kTextTooLong,
    kTextCut,
    kTextRunLost,
    kInvalidUtf8,
    kReferenceInLegacyText,
    kBareAmpersand,
    kUnknownEntity,
    kReferenceWithoutSemicolon,
    kNullReference,
    kForbiddenCharacter,
    kLessThanInText,
    kNotWellFormed,
};
inline constexpr std::size_t kRuleCount = static_cast<std::size_t>(ERule::kNotWellFormed) + 1;

struct CRuleInfo {
    const char* m_szName;      // stable, lower case with hyphens
    const char* m_szSummary;   // one sentence
};
const CRuleInfo& ruleInfo(ERule eRule);

struct CFinding {
    int m_nLine = 0;     // 0: the file as a whole
    int m_nColumn = 0;   // 0: not known
    ESeverity m_eSeverity = ESeverity::kError;
    ERule m_eRule = ERule::kNotXml;
    std::string m_message;                 // one line: control characters escaped
    std::optional<int> m_nLabelId;         // the label concerned, when there is one
    std::optional<std::u16string> m_host;  // the label's text as the host gets it
};

struct CCheckResult {
    std::vector<CFinding> m_findings;   // by line, then column
    std::size_t m_nLabels = 0;          // distinct label IDs the library stores
    int m_nReadError = 0;               // errno value when the file could not be read
};

// Everything about a label file's bytes that does not reach the host as
// written. The bytes are parsed only through the library's guarded reading.
CCheckResult checkLabelBytes(const std::string& bytes);

// The same for the file at szPath (narrow, as the parser opens it), read once.
CCheckResult checkLabelFile(const std::string& szPath);

// The result for a file that could not be read, for the errno value nError.
CCheckResult unreadableResult(int nError);

// The command line: labeltool COMMAND ARGS. Reads "-" from in, writes
// results to out and messages to err; bColour says whether out shows
// terminal colours (--color=auto). Returns the exit code.
int run(int argc, const char* const* argv, std::istream& in, std::ostream& out, std::ostream& err,
        bool bColour);

// Exit codes.
inline constexpr int kExitFindings = 1;   // errors (or, with --werror, warnings)
inline constexpr int kExitUsage = 2;
inline constexpr int kExitUnreadable = 3;   // a file could not be read

// Display form of a UTF-16 text as UTF-8: backslash, control characters
// and unpaired surrogates written as escapes (\t, \n, \r, \\, \xHH, \uHHHH).
std::string escapedText(const std::u16string& text);

// A UTF-16 text as UTF-8, unchanged (unpaired surrogates become U+FFFD).
std::string utf8Text(const std::u16string& text);

// The whole UTF-8 text in UTF-16, through the library's conversion.
std::u16string fullConversion(const char* szText);

// The name in pNames that szName was most likely meant to be: one that
// differs only in letter case, or by at most two edits (one for short
// names). Null when szName is one of them or near none.
const char* nearestName(const char* szName, const char* const* pNames, std::size_t nCount);

}  // namespace labeltool

#endif
