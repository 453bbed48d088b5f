// The reviews a translator's tools make of a translation against its base
// text, as fit label texts: white space at the ends and doubled, the end
// punctuation, numbers, brackets and quotes, accelerator markers, tags, URLs
// and e-mail addresses, and a text left as its base. Each review is a kind
// of its own, which check reports as a finding of its own name.
#ifndef LABELTOOL_TEXT_REVIEW_HPP
#define LABELTOOL_TEXT_REVIEW_HPP

#include <string>
#include <vector>

namespace labeltool {

enum class EReview {
    kLeadingSpace,    // white space at the start that the base lacks, or lacks the base's
    kTrailingSpace,   // the same at the end
    kDoubledSpace,    // two spaces in a row where the base has none
    kEndPunctuation,  // ':', '…', '?', '!', '.' at the end, each with its forms in other scripts
    kNumbers,         // the numbers written in digits (of any script), outside placeholders
    kBrackets,        // an unbalanced bracket where the base's are balanced
    kQuotes,          // an unpaired quotation mark where the base's are paired
    kAccelerator,     // '&' before a letter or digit, as Windows controls mark their key; "&&" is '&'
    kTags,            // markup tags, by name
    kUrls,            // URLs and e-mail addresses, as written
    kUnchanged,       // the base text itself, which is no code or number
};

struct CReviewProblem {
    EReview m_eKind;
    std::string m_message;   // a clause about the translation: "ends with '.' where its base text ends with ':'"
};

// What the reviews find in translation of base, one problem a kind at most,
// in the order of EReview. The translation left as its base (kUnchanged) is
// bUnchangedCounts's to say: a label marked final or new is meant the same.
std::vector<CReviewProblem> reviewProblems(const std::u16string& base, const std::u16string& translation,
                                           bool bUnchangedCounts = true);

// Whether a text is a code or a number, which a translation keeps as it is:
// no letters, only capitals (USB, COM1), one word with digits or dots
// (x86, v2.0, setup.exe), or a URL or e-mail address.
bool isCodeOrNumber(const std::u16string& text);

}  // namespace labeltool

#endif
