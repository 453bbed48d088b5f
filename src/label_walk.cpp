// The loader's reading of a parsed label file (label_walk.hpp): the root,
// the walk over the label elements, the label ID of one element and its
// text. The structural checks that find the first label element stand beside
// the loader, in xmultilang.cpp, whose name and lines their report gives.
#include "label_walk.hpp"

#include "debug_line.h"
#include "platform.h"

#include <tinyxml.h>

#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstring>

namespace xmultilang {

namespace {

// The label attributes by name: an open-addressing hash table built from
// kLabelAttributes at compile time. The hash looks at the length and a few
// characters, which between them tell most of the 59 names apart; a name
// found is confirmed by comparing it whole.
class CNameTable {
public:
    constexpr CNameTable() {
        for (std::size_t i = 0; i < kLabelAttributeCount; ++i) {
            std::size_t nLength = 0;
            while (kLabelAttributes[i][nLength] != 0) ++nLength;
            std::size_t nSlot = hash(kLabelAttributes[i], nLength);
            while (m_anSlot[nSlot] != 0) nSlot = (nSlot + 1) % kSlots;
            m_anSlot[nSlot] = static_cast<unsigned char>(i + 1);
            m_anLength[i] = nLength;
        }
    }

    // The index into kLabelAttributes of the name of nLength bytes at
    // szName, or -1.
    int find(const char* szName, std::size_t nLength) const {
        if (nLength == 0) return -1;
        for (std::size_t nSlot = hash(szName, nLength); m_anSlot[nSlot] != 0; nSlot = (nSlot + 1) % kSlots) {
            const std::size_t nIndex = m_anSlot[nSlot] - 1u;
            if (m_anLength[nIndex] == nLength && std::memcmp(kLabelAttributes[nIndex], szName, nLength) == 0) {
                return static_cast<int>(nIndex);
            }
        }
        return -1;
    }

private:
    static constexpr std::size_t kSlots = 256;
    static_assert(kLabelAttributeCount < kSlots / 2, "keep the table sparse");

    // nLength > 0. The character at 11 is the drawer's number in the
    // Cash_Drawer names.
    static constexpr std::size_t hash(const char* szName, std::size_t nLength) {
        const auto c = [szName](std::size_t i) { return static_cast<std::size_t>(static_cast<unsigned char>(szName[i])); };
        std::size_t nHash = nLength * 61 + c(0) * 7 + c(nLength - 1) * 31;
        if (nLength > 1) nHash += c(nLength - 2) * 131;
        if (nLength > 11) nHash += c(11) * 17;
        return nHash % kSlots;
    }

    unsigned char m_anSlot[kSlots] = {};
    std::size_t m_anLength[kLabelAttributeCount] = {};
};

constexpr CNameTable kLabelAttributeNames;

}  // namespace

const TiXmlNode* rootNode(const TiXmlDocument& doc) { return doc.FirstChild(kRootName); }

const TiXmlElement* nextLabelElement(const TiXmlElement& ePosElement) {
    return ePosElement.NextSiblingElement();
}

namespace {

// A value read as "%d" reads it: the white space of the C library's current
// locale, an optional sign, at least one digit; what follows is not read.
// Returns the first byte after the digits, or null when the value does not
// read. *pnID is the value modulo 2^32 as a signed 32-bit number (exact
// within the range, and the same well-defined value beyond it on every
// platform); *pbInRange tells whether the digits lie within the range.
const unsigned char* scanLabelId(const unsigned char* p, int* pnID, bool* pbInRange) {
    // A digit is never white space (white space is never alphanumeric), so
    // the usual value, a number, is read without asking the locale.
    if (*p < '0' || *p > '9') {
        while (std::isspace(*p)) ++p;
    }
    const bool bNegative = *p == '-';
    if (*p == '-' || *p == '+') ++p;
    if (*p < '0' || *p > '9') return nullptr;
    constexpr std::uint64_t kMagnitudeLimit = 2147483648u;
    std::uint32_t nValue = 0;
    std::uint64_t nMagnitude = 0;   // saturated just past the largest that fits
    do {
        const unsigned nDigit = static_cast<unsigned>(*p - '0');
        nValue = nValue * 10u + nDigit;
        if (nMagnitude <= kMagnitudeLimit) nMagnitude = nMagnitude * 10u + nDigit;
        ++p;
    } while (*p >= '0' && *p <= '9');
    if (bNegative) nValue = 0u - nValue;
    *pnID = nValue <= 0x7FFFFFFFu ? static_cast<int>(nValue) : -static_cast<int>(~nValue) - 1;
    *pbInRange = nMagnitude <= (bNegative ? kMagnitudeLimit : kMagnitudeLimit - 1);
    return p;
}

const unsigned char* bytes(const char* sz) { return reinterpret_cast<const unsigned char*>(sz); }

}  // namespace

bool readLabelId(const char* szValue, int* pnID) {
    bool bInRange = false;
    return scanLabelId(bytes(szValue), pnID, &bInRange) != nullptr;
}

int labelAttributeIndex(const char* szName) {
    return kLabelAttributeNames.find(szName, std::strlen(szName));
}

int findLabelAttribute(const TiXmlElement& ePosElement, int* pnID) {
    // One pass over the element's own attributes. An element never holds two
    // attributes of one name (the parser rejects the second, and setting an
    // attribute replaces it), so taking the label attribute that reads as an
    // integer and stands earliest in the list gives what asking the names in
    // list order gives.
    int nFound = -1;
    int nFoundID = 0;
    for (const TiXmlAttribute* pAttribute = ePosElement.FirstAttribute(); pAttribute != nullptr;
         pAttribute = pAttribute->Next()) {
        const auto& name = pAttribute->NameTStr();
        const int nIndex = kLabelAttributeNames.find(name.c_str(), name.length());
        if (nIndex < 0 || (nFound >= 0 && nIndex > nFound)) continue;
        int nValue = 0;
        if (!readLabelId(pAttribute->Value(), &nValue)) continue;
        nFound = nIndex;
        nFoundID = nValue;
        if (nFound == 0) break;
    }
    if (nFound >= 0) *pnID = nFoundID;
    return nFound;
}

ELabelValue classifyLabelValue(const char* szValue, int* pnID) {
    // Whether it reads, and as which ID, is the loader's own reading.
    bool bInRange = false;
    const unsigned char* p = szValue == nullptr ? nullptr : scanLabelId(bytes(szValue), pnID, &bInRange);
    if (p == nullptr) return ELabelValue::kNotInteger;
    if (!bInRange) return ELabelValue::kOutOfRange;
    while (std::isspace(*p)) ++p;
    return *p == 0 ? ELabelValue::kInteger : ELabelValue::kPrefix;
}

const char* labelText(const TiXmlElement& ePosElement, std::size_t* pnBytes) {
    // What GetText gives, with the length the parser already knows.
    const TiXmlNode* const pChild = ePosElement.FirstChild();
    const TiXmlText* const pText = pChild == nullptr ? nullptr : pChild->ToText();
    if (pText == nullptr) {
        *pnBytes = 0;
        return nullptr;
    }
    *pnBytes = pText->ValueTStr().length();
    return pText->Value();
}

std::size_t convertLabelText(const char* szText, char16_t (&wzBuffer)[kTextCapacity]) {
    const std::size_t nWritten = platform::utf8ToUtf16(szText, wzBuffer, kTextCapacity);
    return nWritten == 0 ? 0 : nWritten - 1;
}

std::size_t convertLabelText(const TiXmlElement& ePosElement, char16_t (&wzBuffer)[kTextCapacity]) {
    std::size_t nBytes = 0;
    return convertLabelText(labelText(ePosElement, &nBytes), wzBuffer);
}

void reportFailedCheck(const CFailedCheck& failed) {
    char szLine[kMessageCapacity];
    std::snprintf(szLine, sizeof szLine, "Assertion failed: %s, file %s, line %d\n",
                  failed.m_szExpression, failed.m_szFile, failed.m_nLine);
    sendDebugLine(szLine);
}

}  // namespace xmultilang
