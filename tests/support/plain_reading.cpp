/*
 * Builds a reference label table by loading a file with TinyXML and walking its elements. Each raw
 * attribute string goes with the parser's integer to plainId, which keeps that integer unless
 * beyond32Bits finds the digits out of range; both scan the string through splitNumber.
 */
#include "plain_reading.h"

#include "label_format.h"
#include "platform.h"

#include <tinyxml.h>

#include <cctype>
#include <cstdint>

namespace xmltest {

namespace {

// The value's sign and its digits without leading zeros, when it starts as
// "%d" wants it to.
bool splitNumber(const char* szValue, bool* pbNegative, std::string* pDigits) {
    const unsigned char* p = reinterpret_cast<const unsigned char*>(szValue);
    while (std::isspace(*p)) ++p;
    *pbNegative = *p == '-';
    if (*p == '-' || *p == '+') ++p;
    if (!std::isdigit(*p)) return false;
    while (*p == '0') ++p;
    // Zeros alone leave the digits empty yet count as a number, so "000" is in range.
    pDigits->clear();
    while (std::isdigit(*p)) *pDigits += static_cast<char>(*p++);
    return true;
}

}  // namespace

bool beyond32Bits(const char* szValue) {
    bool bNegative = false;
    std::string digits;
    if (!splitNumber(szValue, &bNegative, &digits)) return false;
    // Without leading zeros more digits mean a larger number, and ten digits compare as text in
    // numeric order: 2147483648 is beyond, -2147483648 is not.
    if (digits.size() != 10) return digits.size() > 10;
    return digits > (bNegative ? "2147483648" : "2147483647");
}

int plainId(const char* szValue, int nQueried) {
    if (!beyond32Bits(szValue)) return nQueried;
    bool bNegative = false;
    std::string digits;
    splitNumber(szValue, &bNegative, &digits);
    // The value modulo 2^32, by long division of the decimal digits.
    std::uint64_t nRemainder = 0;
    for (const char c : digits) nRemainder = (nRemainder * 10 + static_cast<unsigned>(c - '0')) % (1ull << 32);
    // The outer modulo keeps 0 at 0. For -4294967295 the remainder 4294967295 becomes 1, which is
    // the ID.
    if (bNegative) nRemainder = ((1ull << 32) - nRemainder) % (1ull << 32);
    return nRemainder < (1ull << 31) ? static_cast<int>(nRemainder)
                                     : static_cast<int>(static_cast<std::int64_t>(nRemainder) - (1ll << 32));
}

PlainTable plainTable(const char* szPath) {
    PlainTable table;
    TiXmlDocument doc(szPath);
    doc.LoadFile();
    const TiXmlNode* node = doc.FirstChild("SingleLang");
    if (node == nullptr || node->ToElement() == nullptr) return table;
    node = node->ToElement()->FirstChildElement("Lang");
    if (node == nullptr) return table;
    // Only the first element must be a Lang; later siblings are read whatever their name.
    for (const TiXmlElement* e = node->ToElement(); e != nullptr; e = e->NextSiblingElement()) {
        for (const char* szName : xmultilang::kLabelAttributes) {
            int nID = 0;
            if (e->QueryIntAttribute(szName, &nID) != TIXML_SUCCESS) continue;
            char16_t wzBuffer[260];
            const std::size_t nWritten = xmultilang::platform::utf8ToUtf16(e->GetText(), wzBuffer, 260);
            // A later element with the same ID replaces the earlier text.
            table[plainId(e->Attribute(szName), nID)] = std::u16string(wzBuffer, nWritten == 0 ? 0 : nWritten - 1);
            break;
        }
    }
    return table;
}

}  // namespace xmltest
