// The text of a label file as the parser is given it, and the parser's way of
// counting lines and columns in it, so that a finding made at a byte names
// the place the parser names.
#ifndef LABELTOOL_XML_SOURCE_TEXT_HPP
#define LABELTOOL_XML_SOURCE_TEXT_HPP

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

class TiXmlDocument;

namespace labeltool {

// The text the parser is given, with the parser's way of counting lines and
// columns (tab size 1): a line per LF (line ends are normalised), a column
// per byte, or per UTF-8 character once the parser reads UTF-8. A copy
// shares the text, which never changes, and counts columns its own way.
class CSource {
public:
    explicit CSource(const std::string& bytes);

    const char* text() const { return m_pText->m_text.data(); }
    std::size_t length() const { return m_pText->m_nLength; }
    void setUtf8(bool bUtf8) { m_bUtf8 = bUtf8; }
    bool utf8() const { return m_bUtf8; }

    // The byte at which the parser's (1-based) line and column stand.
    std::size_t offsetAt(int nLine, int nColumn) const;

    // The parser's line and column of a byte.
    void positionOf(std::size_t nOffset, int* pnLine, int* pnColumn) const;

    // The byte after the character at i, as the parser steps (GetChar).
    std::size_t next(std::size_t i) const;

private:
    // One step of TiXmlParsingData::Stamp within a line.
    std::size_t step(std::size_t i, int* pnCol) const;

    struct CText {
        std::vector<char> m_text;
        std::size_t m_nLength = 0;
        std::vector<std::size_t> m_lineStarts;
    };
    std::shared_ptr<const CText> m_pText;
    bool m_bUtf8 = false;
};

// Whether the parser read the document's elements as UTF-8: a UTF-8
// byte-order mark, or an XML declaration before the root that names UTF-8
// or no encoding.
bool parsesAsUtf8(const TiXmlDocument& doc, const std::string& bytes);

}  // namespace labeltool

#endif
