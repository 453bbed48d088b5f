// The label text table: its loader, which fills it from a parsed label
// file, and its lookup.
#include "xmultilang.hpp"

#include "arena.hpp"
#include "debug_line.h"
#include "document.hpp"
#include "host_text.h"
#include "label_walk.hpp"

#include <tinyxml.h>

#include <cstdio>
#include <cstring>

namespace xmultilang {

// A check of the document's structure: on failure records what failed (the
// expression, this file and its line, as an assertion report gives them)
// and ends firstLabelElement.
#define XMULTILANG_CHECK(expr)                    \
    do {                                          \
        if (!(expr)) {                            \
            pFailed->m_szExpression = #expr;      \
            pFailed->m_szFile = "xmultilang.cpp"; \
            pFailed->m_nLine = __LINE__;          \
            return nullptr;                       \
        }                                         \
    } while (0)

// The loader's structural checks stand here, beside the loader, so that the
// report names the file and line of the check that failed (label_walk.hpp
// declares it with the rest of the walk).
const TiXmlElement* firstLabelElement(const TiXmlDocument& doc, CFailedCheck* pFailed) {
    const TiXmlNode* node = rootNode(doc);
    XMULTILANG_CHECK(node);
    const TiXmlElement* ePosElement = node->ToElement();
    XMULTILANG_CHECK(ePosElement);
    node = ePosElement->FirstChildElement(kFirstLabelName);
    XMULTILANG_CHECK(node);
    return node->ToElement();
}

void CXMultiLang::loadXml(const char16_t* wzPath, EParseOrder eOrder) {
    m_mapText.clear();

    char szPath[kPathCapacity];
    narrowPath(wzPath, szPath);

    CArenaLeft<TiXmlDocument> document;
    TiXmlDocument& doc = document.get();
    // Rows and columns serve only the parser's error reports, which the loader
    // never reads; without their tracking the parse takes a sixth less time.
    doc.SetTabSize(0);
    loadDocument(doc, szPath, eOrder);

    CFailedCheck failed;
    if (!readDocument(doc, &failed)) reportFailedCheck(failed);
}

bool CXMultiLang::readDocument(const TiXmlDocument& doc, CFailedCheck* pFailed) {
    m_mapText.clear();
    const TiXmlElement* ePosElement = firstLabelElement(doc, pFailed);
    if (ePosElement == nullptr) return false;
    for (; ePosElement != nullptr; ePosElement = nextLabelElement(*ePosElement)) {
        int nID = 0;
        if (findLabelAttribute(*ePosElement, &nID) < 0) continue;
        std::size_t nBytes = 0;
        const char* const szText = labelText(*ePosElement, &nBytes);
        // A longer text converts to the empty text: stored as that. (The
        // parser's value may end in a few zero bytes, where the file ends
        // inside a UTF-8 sequence; the text ends at the first.)
        if (nBytes > CTextTable::kLongestText) nBytes = std::strlen(szText);
        if (nBytes > CTextTable::kLongestText) nBytes = 0;
        m_mapText.store(nID, szText, nBytes);
    }
    m_mapText.settle();
    return true;
}

int CXMultiLang::getText(int nLabelID, char16_t* wzOut, std::size_t nCapacity) const {
    const CTextTable::CEntry* const Iter = m_mapText.find(nLabelID);
    if (Iter == nullptr) {
        if (wzOut != nullptr && nCapacity > 0) wzOut[0] = 0;
        char szMsg[kMessageCapacity];
        std::snprintf(szMsg, sizeof szMsg, kNotFoundFormat, nLabelID);
        sendDebugLine(szMsg);
        return 0;
    }
    char16_t wzText[kTextCapacity];
    const std::size_t nLength = convertLabelText(Iter->m_szText, wzText);
    if (wzOut != nullptr && nCapacity > 0) {
        const std::size_t nCopy = handedLength(wzText, nLength, nCapacity);
        if (nCopy > 0) std::memcpy(wzOut, wzText, nCopy * sizeof(char16_t));
        wzOut[nCopy] = 0;
    }
    return static_cast<int>(nLength);
}

CXMultiLang::TextMap CXMultiLang::texts() const {
    TextMap mapTexts;
    char16_t wzText[kTextCapacity];
    for (const CTextTable::CEntry& entry : m_mapText.entries()) {
        const std::size_t nLength = convertLabelText(entry.m_szText, wzText);
        mapTexts.emplace_hint(mapTexts.end(), entry.m_nID, std::u16string(wzText, nLength));
    }
    return mapTexts;
}

}  // namespace xmultilang
