// What the parser passes over at the start of a label's content before its
// text begins: white space and, when it reads UTF-8, the characters U+FEFF,
// U+FFFE and U+FFFF written as themselves. check tells the two texts that
// this alters: one that begins with such a character, and one of white space
// alone (written as references), which the parser then drops.
#ifndef LABELTOOL_CHECK_LEADING_TEXT_HPP
#define LABELTOOL_CHECK_LEADING_TEXT_HPP

#include "xml/source_text.hpp"

#include <cstddef>

class TiXmlElement;

namespace labeltool {

struct CLeadingRun {
    bool m_bFound = false;               // false: the start tag's end was not found, or it closes itself
    std::size_t m_nContent = 0;          // just after the start tag
    std::size_t m_nZeroWidth = 0;        // the first U+FEFF, U+FFFE or U+FFFF passed over
    char32_t m_cZeroWidth = 0;           // which; 0 when there is none
    std::size_t m_nTextBegin = 0;        // the first byte not passed over
};

// The run passed over at the start of element e's content.
CLeadingRun leadingRun(const CSource& source, const TiXmlElement& e);

// Whether c is white space as the parser reads it.
bool isParserWhiteSpace(char c);

}  // namespace labeltool

#endif
