/*
 * Keeps one normalised, NUL-terminated copy of a file's bytes with a table of line starts, and
 * converts between byte offsets and line and column in it. Both directions walk from a line's
 * start with the same stepping rule, so they agree on columns. The UTF-8 flag changes that rule
 * and has to be set before positions are asked for.
 */
#include "xml/source_text.hpp"

#include "text/unicode.hpp"

#include "document.hpp"

#include <tinyxml.h>

#include <algorithm>
#include <cstring>

namespace labeltool {

CSource::CSource(const std::string& bytes) {
    auto pText = std::make_shared<CText>();
    std::vector<char>& text = pText->m_text;
    text.resize(bytes.size() + 1 + xmultilang::kTextSlack);
    bytes.copy(text.data(), bytes.size());
    xmultilang::prepareDocumentText(text.data(), bytes.size());
    // Measured after the preparation, since turning CR LF into LF shortens the text; an embedded
    // NUL ends it too.
    pText->m_nLength = std::strlen(text.data());
    std::vector<std::size_t>& lineStarts = pText->m_lineStarts;
    lineStarts.push_back(0);
    const char* const pBegin = text.data();
    const char* const pEnd = pBegin + pText->m_nLength;
    for (const char* p = pBegin;;) {
        p = static_cast<const char*>(std::memchr(p, '\n', static_cast<std::size_t>(pEnd - p)));
        if (p == nullptr) break;
        // Stepping past the LF gives the next line's start: "ab\ncd" yields 0 and 3.
        lineStarts.push_back(static_cast<std::size_t>(++p - pBegin));
    }
    m_pText = std::move(pText);
}

std::size_t CSource::offsetAt(int nLine, int nColumn) const {
    const std::vector<std::size_t>& lineStarts = m_pText->m_lineStarts;
    const std::vector<char>& text = m_pText->m_text;
    if (nLine < 1 || static_cast<std::size_t>(nLine) > lineStarts.size()) return length();
    std::size_t i = lineStarts[static_cast<std::size_t>(nLine - 1)];
    // A column beyond the line's end stops at its LF or at the text's end.
    for (int nCol = 1; nCol < nColumn && i < length() && text[i] != '\n';) i = step(i, &nCol);
    return i;
}

void CSource::positionOf(std::size_t nOffset, int* pnLine, int* pnColumn) const {
    const std::vector<std::size_t>& lineStarts = m_pText->m_lineStarts;
    const auto it = std::upper_bound(lineStarts.begin(), lineStarts.end(), nOffset);
    const std::size_t nLine = static_cast<std::size_t>(it - lineStarts.begin());
    int nCol = 1;
    for (std::size_t i = lineStarts[nLine - 1]; i < nOffset && i < length();) i = step(i, &nCol);
    *pnLine = static_cast<int>(nLine);
    *pnColumn = nCol;
}

std::size_t CSource::next(std::size_t i) const {
    return i + (m_bUtf8 ? utf8Length(static_cast<unsigned char>(text()[i])) : 1);
}

std::size_t CSource::step(std::size_t i, int* pnCol) const {
    const unsigned char* u = reinterpret_cast<const unsigned char*>(text()) + i;
    if (!m_bUtf8) {
        ++*pnCol;
        return i + 1;
    }
    if (u[0] == 0xEF) {
        // A sequence cut off by the terminating NUL advances one byte and adds no column, which
        // keeps the reads inside the text.
        if (u[1] == 0 || u[2] == 0) return i + 1;
        // The byte-order mark, U+FFFE and U+FFFF take three bytes but no column.
        const bool bZeroWidth = (u[1] == 0xBB && u[2] == 0xBF) || (u[1] == 0xBF && (u[2] == 0xBE || u[2] == 0xBF));
        if (!bZeroWidth) ++*pnCol;
        return i + 3;
    }
    ++*pnCol;
    return i + utf8Length(u[0]);
}

bool parsesAsUtf8(const TiXmlDocument& doc, const std::string& bytes) {
    if (bytes.rfind("\xEF\xBB\xBF", 0) == 0) return true;
    const TiXmlNode* pRoot = doc.FirstChildElement();
    for (const TiXmlNode* p = doc.FirstChild(); p != nullptr && p != pRoot; p = p->NextSibling()) {
        if (const TiXmlDeclaration* pDeclaration = p->ToDeclaration()) {
            std::string lower = pDeclaration->Encoding();
            for (char& c : lower) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
            // The first declaration decides: "UTF-8" gives true, "ISO-8859-1" false.
            return lower.empty() || lower.rfind("utf-8", 0) == 0 || lower.rfind("utf8", 0) == 0;
        }
    }
    return false;
}

}  // namespace labeltool
