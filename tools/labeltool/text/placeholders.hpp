// The placeholders of a label text, which the host fills in, in four
// families, and what a translation must keep of each. The rules are written
// here once; check, diff, export's format flags and pseudo use them, and
// docs/labeltool.md shows them.
//
// printf       %d %5.2f %-*s %.*f %1$s %2$*1$d %lld %%: flags, width,
//              precision ('*' takes an argument), length modifier and
//              conversion. Unnumbered conversions take their arguments in
//              order, so their order is fixed; numbered ones (%n$) may come
//              in any order and again. "%%" is a percent sign, no
//              placeholder; %i is %d. A conversion keeps its flags, width,
//              precision and length modifier. A text takes numbered or
//              unnumbered conversions, not both. In a text that printf
//              formats, a lone '%' is a fault: printf reads a conversion.
//              A '%' followed by a space stays text ("50% off"), as no
//              label means the space flag.
// Python       %(name)s %(count)05d: a name each, in any order and again;
//              each name keeps its conversion (%i and %u are %d), flags,
//              width and precision.
// composite    {0} {1,-8} {0:N2} {0,10:C}: argument numbers in any order
//              and again; each keeps its alignment and format string.
//              Python's automatic fields ({}, {:>5}) are numbered in order,
//              as if written {0}, {1:>5}. "{{" and "}}" are braces.
// named        {name} {total:>8} {user!r}: names in any order and again,
//              each with its conversion and format.
// In every family, the translation uses each argument of the base text and
// no other.
#ifndef LABELTOOL_TEXT_PLACEHOLDERS_HPP
#define LABELTOOL_TEXT_PLACEHOLDERS_HPP

#include <cstddef>
#include <string>
#include <vector>

namespace labeltool {

enum class EPlaceholder { kPrintf, kPythonNamed, kFormatItem, kNamedItem };

struct CPlaceholder {
    EPlaceholder m_eKind = EPlaceholder::kPrintf;
    std::size_t m_nBegin = 0;   // in the text, in UTF-16 units
    std::size_t m_nEnd = 0;
    std::u16string m_text;      // as written
    // The arguments it takes: printf's numbers (a '*' width or precision
    // first), else the one index or name.
    std::vector<std::string> m_arguments;
    bool m_bNumbered = false;   // printf: written with %n$; a formatting item: not an automatic field
    // What must stay as it is besides the arguments, normalised: printf's
    // "%-5.2f" with its numbers taken out and %i as %d; "{,-5:N2}".
    std::string m_form;
    // What must match in a translation: the family, the arguments and the
    // form; two placeholders with the same key are the same placeholder.
    std::string m_key;
    // The key without the argument numbers (printf, composite formatting),
    // for texts compared as alike whatever their numbering; names stay.
    std::string m_unnumbered;
};

// The placeholders of text, in order. A '%' or '{' that starts none (50%
// off, a lone brace, "%%", "{{") is text.
std::vector<CPlaceholder> placeholders(const std::u16string& text);

// The PO format flags a text's placeholders call for, so that gettext's
// msgfmt -c checks them: "c-format", "python-format", "csharp-format",
// "python-brace-format"; none for a text without placeholders.
std::vector<std::string> formatFlags(const std::u16string& text);

// How the translation's placeholders break the rules of its base text's,
// one line each ("{0} is missing", "%-5.2f changed to %5.1f", "%d moved from
// argument 1 to 2"); empty when they agree.
std::vector<std::string> placeholderProblems(const std::u16string& base, const std::u16string& translation);

// The same on one line, "; " between them, as one finding says them.
std::string placeholderSummary(const std::u16string& base, const std::u16string& translation);

}  // namespace labeltool

#endif
