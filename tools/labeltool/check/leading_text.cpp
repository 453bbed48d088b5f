#include "check/leading_text.hpp"

#include <tinyxml.h>

#include <cctype>

namespace labeltool {

namespace {

// The character of the three bytes at p when it is one that the parser
// passes over as if it were white space; 0 otherwise.
char32_t zeroWidthAt(const char* p) {
    const unsigned char* u = reinterpret_cast<const unsigned char*>(p);
    if (u[0] != 0xEF) return 0;
    if (u[1] == 0xBB && u[2] == 0xBF) return 0xFEFF;
    if (u[1] == 0xBF && u[2] == 0xBE) return 0xFFFE;
    if (u[1] == 0xBF && u[2] == 0xBF) return 0xFFFF;
    return 0;
}

}  // namespace

bool isParserWhiteSpace(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }

CLeadingRun leadingRun(const CSource& source, const TiXmlElement& e) {
    CLeadingRun run;
    const char* s = source.text();
    const std::size_t n = source.length();
    std::size_t i = source.offsetAt(e.Row(), e.Column());
    // The parser's column passes over zero-width characters before the '<'.
    while (i < n && s[i] != '<' && zeroWidthAt(s + i) != 0) i += 3;
    if (i >= n || s[i] != '<') return run;
    // The start tag as the parser reads it: the name, then attributes whose
    // values are quoted, or run to white space, '/' or '>'.
    for (++i; i < n && !isParserWhiteSpace(s[i]) && s[i] != '/' && s[i] != '>';) ++i;
    for (;;) {
        while (i < n && isParserWhiteSpace(s[i])) ++i;
        if (i >= n || s[i] == '/') return run;
        if (s[i] == '>') break;
        while (i < n && s[i] != '=' && s[i] != '>' && s[i] != '/' && !isParserWhiteSpace(s[i])) ++i;
        while (i < n && isParserWhiteSpace(s[i])) ++i;
        if (i >= n || s[i] != '=') return run;
        ++i;
        while (i < n && isParserWhiteSpace(s[i])) ++i;
        if (i < n && (s[i] == '"' || s[i] == '\'')) {
            const char cQuote = s[i++];
            while (i < n && s[i] != cQuote) ++i;
            if (i >= n) return run;
            ++i;
        } else {
            while (i < n && !isParserWhiteSpace(s[i]) && s[i] != '/' && s[i] != '>') ++i;
        }
    }
    run.m_bFound = true;
    run.m_nContent = ++i;
    for (;;) {
        const char32_t c = source.utf8() && i + 2 < n ? zeroWidthAt(s + i) : 0;
        if (c != 0) {
            if (run.m_cZeroWidth == 0) {
                run.m_cZeroWidth = c;
                run.m_nZeroWidth = i;
            }
            i += 3;
        } else if (i < n && isParserWhiteSpace(s[i])) {
            ++i;
        } else {
            break;
        }
    }
    run.m_nTextBegin = i;
    return run;
}

}  // namespace labeltool
