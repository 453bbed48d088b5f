// The label text table, its lookup and its loader.
#include "xmultilang.hpp"

#include "platform.h"

#include <tinyxml.h>

#include <cctype>
#include <cstdio>
#include <cstring>

namespace xmultilang {

namespace {

// The source file's own name, without its directory, for assertion reports.
constexpr const char* baseName(const char* szPath) {
    const char* szName = szPath;
    for (const char* p = szPath; *p; ++p) {
        if (*p == '/' || *p == '\\') szName = p + 1;
    }
    return szName;
}

// A check of the document's structure: on failure records what failed and
// ends firstLabelElement.
#define XMULTILANG_CHECK(expr)                       \
    do {                                             \
        if (!(expr)) {                               \
            pFailed->m_szExpression = #expr;         \
            pFailed->m_szFile = baseName(__FILE__);  \
            pFailed->m_nLine = __LINE__;             \
            return nullptr;                          \
        }                                            \
    } while (0)

// Widens an ASCII line into a UTF-16 buffer of the same capacity.
template <std::size_t N>
void widenAscii(const char (&szLine)[N], char16_t (&wzLine)[N]) {
    std::size_t i = 0;
    for (; i + 1 < N && szLine[i]; ++i) wzLine[i] = static_cast<unsigned char>(szLine[i]);
    wzLine[i] = 0;
}

bool isHighSurrogate(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }

}  // namespace

void loadDocument(TiXmlDocument& doc, const char* szPath) {
    doc.SetValue(szPath);
    doc.LoadFile();
}

const TiXmlNode* rootNode(const TiXmlDocument& doc) { return doc.FirstChild(kRootName); }

const TiXmlElement* firstLabelElement(const TiXmlDocument& doc, CFailedCheck* pFailed) {
    const TiXmlNode* node = rootNode(doc);
    XMULTILANG_CHECK(node);
    const TiXmlElement* ePosElement = node->ToElement();
    XMULTILANG_CHECK(ePosElement);
    node = ePosElement->FirstChildElement(kFirstLabelName);
    XMULTILANG_CHECK(node);
    return node->ToElement();
}

const TiXmlElement* nextLabelElement(const TiXmlElement& ePosElement) {
    return ePosElement.NextSiblingElement();
}

int findLabelAttribute(const TiXmlElement& ePosElement, int* pnID) {
    for (std::size_t i = 0; i < kLabelAttributeCount; ++i) {
        if (ePosElement.QueryIntAttribute(kLabelAttributes[i], pnID) == TIXML_SUCCESS) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

ELabelValue classifyLabelValue(const char* szValue, int* pnID) {
    // The same reading as QueryIntAttribute's; %n tells where it stopped.
    int nRead = 0;
    if (szValue == nullptr || std::sscanf(szValue, "%d%n", pnID, &nRead) != 1) {
        return ELabelValue::kNotInteger;
    }
    const char* p = szValue;
    while (std::isspace(static_cast<unsigned char>(*p))) ++p;
    const bool bNegative = *p == '-';
    if (*p == '-' || *p == '+') ++p;
    while (*p == '0') ++p;
    // The magnitude, saturated just past the largest one that fits.
    constexpr long long nLimit = 2147483648LL;
    long long nMagnitude = 0;
    for (; *p >= '0' && *p <= '9'; ++p) {
        if (nMagnitude <= nLimit) nMagnitude = nMagnitude * 10 + (*p - '0');
    }
    if (nMagnitude > (bNegative ? nLimit : nLimit - 1)) return ELabelValue::kOutOfRange;
    const char* szRest = szValue + nRead;
    while (std::isspace(static_cast<unsigned char>(*szRest))) ++szRest;
    return *szRest == 0 ? ELabelValue::kInteger : ELabelValue::kPrefix;
}

std::size_t convertLabelText(const TiXmlElement& ePosElement, char16_t (&wzBuffer)[kTextCapacity]) {
    const std::size_t nWritten = platform::utf8ToUtf16(ePosElement.GetText(), wzBuffer, kTextCapacity);
    return nWritten == 0 ? 0 : nWritten - 1;
}

void reportFailedCheck(const CFailedCheck& failed) {
    char szLine[kMessageCapacity];
    std::snprintf(szLine, sizeof szLine, "Assertion failed: %s, file %s, line %d\n",
                  failed.m_szExpression, failed.m_szFile, failed.m_nLine);
    char16_t wzLine[kMessageCapacity];
    widenAscii(szLine, wzLine);
    platform::debugOutput(wzLine);
}

void CXMultiLang::loadXml(const char16_t* wzPath) {
    m_mapText.clear();

    char szPath[kPathCapacity];
    platform::pathToNarrow(wzPath, szPath, sizeof szPath);

    TiXmlDocument doc;
    loadDocument(doc, szPath);

    CFailedCheck failed;
    const TiXmlElement* ePosElement = firstLabelElement(doc, &failed);
    if (ePosElement == nullptr) {
        reportFailedCheck(failed);
        return;
    }
    char16_t wzBuffer[kTextCapacity];
    for (; ePosElement != nullptr; ePosElement = nextLabelElement(*ePosElement)) {
        int nID = 0;
        if (findLabelAttribute(*ePosElement, &nID) < 0) continue;
        const std::size_t nLength = convertLabelText(*ePosElement, wzBuffer);
        m_mapText[nID].assign(wzBuffer, nLength);
    }
}

int CXMultiLang::getText(int nLabelID, char16_t* wzOut, std::size_t nCapacity) const {
    const TextMap::const_iterator Iter = m_mapText.find(nLabelID);
    if (Iter == m_mapText.end()) {
        if (wzOut != nullptr && nCapacity > 0) wzOut[0] = 0;
        char szMsg[kMessageCapacity];
        std::snprintf(szMsg, sizeof szMsg, kNotFoundFormat, nLabelID);
        char16_t wzMsg[kMessageCapacity];
        widenAscii(szMsg, wzMsg);
        platform::debugOutput(wzMsg);
        return 0;
    }
    const std::u16string& text = Iter->second;
    if (wzOut != nullptr && nCapacity > 0) {
        std::size_t nCopy = text.size() < nCapacity - 1 ? text.size() : nCapacity - 1;
        if (nCopy < text.size() && nCopy > 0 && isHighSurrogate(text[nCopy - 1])) --nCopy;
        text.copy(wzOut, nCopy);
        wzOut[nCopy] = 0;
    }
    return static_cast<int>(text.size());
}

}  // namespace xmultilang
