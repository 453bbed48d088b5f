// The placeholders of a label text, which the host fills in: printf
// conversions (%d, %s, %5.2f, %1$s, and %% for a percent sign) and
// formatting items ({0}, {0:N2}, {1,-8}, named {total}); "{{" and "}}" are
// braces. A translation must keep its base text's placeholders: the same
// arguments with the same conversions, in any order.
#ifndef LABELTOOL_TEXT_PLACEHOLDERS_HPP
#define LABELTOOL_TEXT_PLACEHOLDERS_HPP

#include <cstddef>
#include <string>
#include <vector>

namespace labeltool {

enum class EPlaceholder { kPrintf, kFormatItem };

struct CPlaceholder {
    EPlaceholder m_eKind;
    std::size_t m_nBegin = 0;   // in the text, in UTF-16 units
    std::size_t m_nEnd = 0;
    std::u16string m_text;      // as written
    std::string m_key;          // what must match: the argument and its conversion
    std::string m_unnumbered;   // the key without the argument's number or name
};

// The placeholders of text, in order. A '%' or '{' that starts none (50%
// off, a lone brace) is text. A printf conversion takes no space flag, so
// that "50% off" stays text.
std::vector<CPlaceholder> placeholders(const std::u16string& text);

// Whether text holds a printf conversion other than %%.
bool hasPrintfConversion(const std::u16string& text);

// How the translation's placeholders differ from the base text's, one line
// each ("{0} is missing", "{1} is not in the base text", "%1$s renumbered to
// %2$s"); empty when they agree.
std::vector<std::string> placeholderProblems(const std::u16string& base, const std::u16string& translation);

}  // namespace labeltool

#endif
