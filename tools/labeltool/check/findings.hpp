// check's findings model: what a finding is (severity, rule, place, the
// label and the text the host gets), the rules by their stable names, and
// the findings of one check as they are made.
#ifndef LABELTOOL_CHECK_FINDINGS_HPP
#define LABELTOOL_CHECK_FINDINGS_HPP

#include <cstddef>
#include <optional>
#include <cstdint>
#include <string>
#include <vector>

namespace labeltool {

class CSource;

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
    kLeadingZeroWidth,
    kWhiteSpaceReferences,
    kPlaceholderMismatch,
    kWidthNotABudget,
    // Measured in a font (check --font).
    kTextTooWide,
    kWiderThanAnyBase,
    kGrewTooMuch,
    kMissingGlyph,
    // A translation reviewed against its base text (text/review.hpp), in
    // the order of EReview.
    kLeadingSpace,
    kTrailingSpace,
    kDoubledSpace,
    kEndPunctuation,
    kNumbers,
    kBrackets,
    kQuotes,
    kAccelerator,
    kTags,
    kUrls,
    kUnchanged,
    kUnknownSkip,
    // Translations held to each other and to a glossary (check/consistency.hpp).
    kInconsistentTranslation,
    kSharedTranslation,
    kGlossaryTerm,
    kGlossaryKeep,
};
inline constexpr std::size_t kRuleCount = static_cast<std::size_t>(ERule::kGlossaryKeep) + 1;

struct CRuleInfo {
    const char* m_szName;      // stable, lower case with hyphens
    const char* m_szSummary;   // one sentence
};
const CRuleInfo& ruleInfo(ERule eRule);
// The rule of that name; nullopt when none has it.
std::optional<ERule> ruleNamed(const std::string& name);
// Whether a label's x-skip may name the rule: the findings about a
// translation held to its base text.
bool skippable(ERule eRule);
// The names a label's x-skip lists, apart by spaces or commas.
std::vector<std::string> skippedNames(const std::string& value);
// Whether a label's x-skip value leaves the rule out.
bool skips(const std::string& value, ERule eRule);

// A measured text's figures, in pixels, for the findings about its width.
struct CWidthFigures {
    int m_nWidth = 0;
    int m_nBudget = 0;      // what the width is held to; 0 when nothing is
    int m_nOverflow = 0;    // what the text must lose to fit; 0 when it fits
    int m_nMargin = 0;      // kept free of the budget
    int m_nBaseWidth = 0;   // its base text's, when growth is the rule
    std::vector<char32_t> m_missing;   // the characters without a glyph
};

struct CFinding {
    int m_nLine = 0;     // 0: the file as a whole
    int m_nColumn = 0;   // 0: not known
    ESeverity m_eSeverity = ESeverity::kError;
    ERule m_eRule = ERule::kNotXml;
    std::string m_message;                 // one line: control characters escaped
    std::optional<int> m_nLabelId;         // the label concerned, when there is one
    std::optional<std::u16string> m_host;  // the label's text as the host gets it
    std::optional<CWidthFigures> m_figures;   // a text measured in the font
};

struct CCheckResult {
    std::vector<CFinding> m_findings;   // by line, then column
    std::size_t m_nLabels = 0;          // distinct label IDs the library stores
    int m_nReadError = 0;               // errno value when the file could not be read
};

// A finding about label nID, whose text the host gets as *pHost.
void about(CFinding& f, int nID, const std::u16string* pHost = nullptr);

// The findings of one check, as they are made.
class CFindings {
public:
    CFinding& add(int nLine, int nColumn, ESeverity eSeverity, ERule eRule, std::string message);
    const std::vector<CFinding>& list() const { return m_list; }
    // The findings by line, then column, in the order made where they tie.
    std::vector<CFinding> sorted() const&;
    // The same, the findings moved rather than copied.
    std::vector<CFinding> sorted() &&;

    // Findings made from here on carry nTag (0 until set), which orders
    // findings that tie on their place before the order they were made in:
    // a check made in parts at once tags each part's findings by where they
    // stand in the check made in one go, so that, appended, they sort into
    // that check's order.
    void tag(std::uint64_t nTag) { m_nTag = nTag; }
    // Another part's findings after these, each with its tag.
    void append(CFindings&& part);

private:
    std::vector<CFinding> m_list;
    std::vector<std::uint64_t> m_tags;   // one a finding
    std::uint64_t m_nTag = 0;
};

// A finding at byte nOffset of the source, at the line and column the
// parser names for it.
CFinding& addAt(CFindings& findings, const CSource& source, std::size_t nOffset, ESeverity eSeverity, ERule eRule,
                std::string message);

}  // namespace labeltool

#endif
