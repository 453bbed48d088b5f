// The text of a label file as the parser is given it, and the parser's way of
// counting lines and columns in it, so that a finding made at a byte names
// the place the parser names.
#ifndef LABELTOOL_XML_SOURCE_TEXT_HPP
#define LABELTOOL_XML_SOURCE_TEXT_HPP

#include <algorithm>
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

// Line numbers as the parser counts them: CR LF, LF and a lone CR each end
// one line.
class CLines {
public:
    explicit CLines(const std::string& s) {
        m_starts.push_back(0);
        for (std::size_t i = 0; i < s.size(); ++i) {
            if (s[i] == '\r' && i + 1 < s.size() && s[i + 1] == '\n') ++i;
            if (s[i] == '\n' || s[i] == '\r') m_starts.push_back(i + 1);
        }
    }
    int lineOf(std::size_t nPos) const {
        return static_cast<int>(std::upper_bound(m_starts.begin(), m_starts.end(), nPos) - m_starts.begin());
    }

private:
    std::vector<std::size_t> m_starts;
};

// Byte offsets of the file as the parser's offsets in its text, whose line
// ends are normalised (each CR LF one LF).
class CNormalised {
public:
    explicit CNormalised(const std::string& s) {
        for (std::size_t i = s.find("\r\n"); i != std::string::npos; i = s.find("\r\n", i + 2)) m_pairs.push_back(i);
    }
    std::size_t of(std::size_t nRaw) const {
        return nRaw - static_cast<std::size_t>(std::lower_bound(m_pairs.begin(), m_pairs.end(), nRaw) - m_pairs.begin());
    }

private:
    std::vector<std::size_t> m_pairs;   // the CR of each CR LF
};

// Whether the parser read the document's elements as UTF-8: a UTF-8
// byte-order mark, or an XML declaration before the root that names UTF-8
// or no encoding.
bool parsesAsUtf8(const TiXmlDocument& doc, const std::string& bytes);

}  // namespace labeltool

#endif
