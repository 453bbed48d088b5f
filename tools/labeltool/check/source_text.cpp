/*
 * Keeps a label file's text as prepared for parsing and translates between byte offsets in it and
 * the line and column of a finding. The constructor builds the text and its table of line starts
 * once; offsetAt and positionOf find the line through that table and walk the columns with step,
 * so both count alike. Whether a step covers a byte or a whole UTF-8 character depends on m_bUtf8.
 * addAt places a finding by offset, while surveyUtf8 works on plain bytes and needs no CSource.
 */
#include "check/source_text.hpp"

#include "unicode.hpp"

#include "document.hpp"
#include "utf8_sequence.h"

#include <tinyxml.h>

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace labeltool {

CSource::CSource(const std::string& bytes) {
    auto pText = std::make_shared<CText>();
    std::vector<char>& text = pText->m_text;
    text.resize(bytes.size() + 1 + xmultilang::kTextSlack);
    bytes.copy(text.data(), bytes.size());
    xmultilang::prepareDocumentText(text.data(), bytes.size());
    // The length runs to the first NUL after preparation, so offsets and line starts belong to the
    // prepared text, not to the bytes passed in. A prepared "a\nbc\n" has line starts 0, 2 and 5.
    pText->m_nLength = std::strlen(text.data());
    std::vector<std::size_t>& lineStarts = pText->m_lineStarts;
    lineStarts.push_back(0);
    const char* const pBegin = text.data();
    const char* const pEnd = pBegin + pText->m_nLength;
    for (const char* p = pBegin;;) {
        p = static_cast<const char*>(std::memchr(p, '\n', static_cast<std::size_t>(pEnd - p)));
        if (p == nullptr) break;
        lineStarts.push_back(static_cast<std::size_t>(++p - pBegin));
    }
    m_pText = std::move(pText);
}

std::size_t CSource::offsetAt(int nLine, int nColumn) const {
    const std::vector<std::size_t>& lineStarts = m_pText->m_lineStarts;
    const std::vector<char>& text = m_pText->m_text;
    // A line outside the table gives the end of the text; a column past the end of its line stops
    // at the '\n'.
    if (nLine < 1 || static_cast<std::size_t>(nLine) > lineStarts.size()) return length();
    std::size_t i = lineStarts[static_cast<std::size_t>(nLine - 1)];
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
        // The second byte is tested first so that the third is not read beyond the terminator.
        // Below, U+FEFF, U+FFFE and U+FFFF take no column.
        if (u[1] == 0 || u[2] == 0) return i + 1;
        const bool bZeroWidth = (u[1] == 0xBB && u[2] == 0xBF) || (u[1] == 0xBF && (u[2] == 0xBE || u[2] == 0xBF));
        if (!bZeroWidth) ++*pnCol;
        return i + 3;
    }
    ++*pnCol;
    return i + utf8Length(u[0]);
}

// A byte order mark wins over any declaration. Otherwise the first declaration before the root
// decides: no encoding or "UTF-8" gives true, "ISO-8859-1" gives false.
bool parsesAsUtf8(const TiXmlDocument& doc, const std::string& bytes) {
    if (bytes.rfind("\xEF\xBB\xBF", 0) == 0) return true;
    const TiXmlNode* pRoot = doc.FirstChildElement();
    for (const TiXmlNode* p = doc.FirstChild(); p != nullptr && p != pRoot; p = p->NextSibling()) {
        if (const TiXmlDeclaration* pDeclaration = p->ToDeclaration()) {
            std::string lower = pDeclaration->Encoding();
            for (char& c : lower) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
            return lower.empty() || lower.rfind("utf-8", 0) == 0 || lower.rfind("utf8", 0) == 0;
        }
    }
    return false;
}

CFinding& addAt(CFindings& findings, const CSource& source, std::size_t nOffset, ESeverity eSeverity, ERule eRule,
                std::string message) {
    int nLine = 0;
    int nColumn = 0;
    source.positionOf(nOffset, &nLine, &nColumn);
    return findings.add(nLine, nColumn, eSeverity, eRule, std::move(message));
}

CUtf8Survey surveyUtf8(const char* szText, std::size_t nLength) {
    CUtf8Survey survey;
    const unsigned char* u = reinterpret_cast<const unsigned char*>(szText);
    // Whether the eight bytes from i are ASCII.
    const auto asciiEight = [u](std::size_t i) {
        std::uint64_t nEight = 0;
        // memcpy reads eight bytes at any alignment; a top bit set in one of them means a byte
        // that is not ASCII.
        std::memcpy(&nEight, u + i, sizeof nEight);
        return (nEight & 0x8080808080808080u) == 0;
    };
    for (std::size_t i = 0; i < nLength;) {
        while (i + 8 <= nLength && asciiEight(i)) i += 8;
        if (i >= nLength) break;
        if (u[i] < 0x80) {
            ++i;
            continue;
        }
        // Unicode's table of well-formed sequences, as the library converts
        // by it; an ill-formed byte is counted one by one.
        const xmultilang::utf8::CSequence sequence = xmultilang::utf8::sequenceAt(u + i);
        if (sequence.m_bWellFormed) {
            if (sequence.m_nBytes > 1) ++survey.m_nMultiByte;
            i += sequence.m_nBytes;
        } else {
            // The old count is compared, so only the first bad byte sets the offset.
            if (survey.m_nInvalid++ == 0) survey.m_nFirstInvalid = i;
            ++i;
        }
    }
    return survey;
}

}  // namespace labeltool
