// The number of a numeric character reference (&#DIGITS; or &#xDIGITS;), as
// every build reads it: the parser adds up its digits in 32-bit steps, so
// that a number of 2^32 or more is taken modulo 2^32; the 32-bit build keeps
// the sum in 32 bits as well, but a 64-bit build in 64, where a decimal
// number's sum can reach 2^32 and then gives no character at all. The load
// writes such a reference with the digits of its number modulo 2^32 before
// the parser sees it (foldWideReferences, nesting.hpp), so that every build
// gives the character of the number modulo 2^32, as the 32-bit DLL always
// has; labeltool's check names that character. Shared by the library and
// labeltool.
#ifndef XMULTILANG_REFERENCE_NUMBER_H
#define XMULTILANG_REFERENCE_NUMBER_H

#include <cstddef>
#include <cstdint>

namespace xmultilang {

struct CReferenceNumber {
    bool m_bDigits = false;       // every byte a digit of its base (the parser stops otherwise)
    std::uint32_t m_nCode = 0;    // the number modulo 2^32: the code every build gives
    bool m_bBeyond32Bits = false; // the number is 2^32 or more
    bool m_bWideSum = false;      // the parser's sum reaches 2^32 in a 64-bit build
};

// The digits the parser reads of the reference from p (at '&', then "&#")
// to pEnd (its ';'): those after the last 'x' (hexadecimal, "&#x") or the
// last '#' (decimal) before the ';', wherever that is.
inline const char* referenceDigits(const char* p, const char* pEnd) {
    const char cStop = p[2] == 'x' ? 'x' : '#';
    const char* q = pEnd;
    while (q[-1] != cStop) --q;
    return q;
}

// The number of the digits from pDigits to pEnd (after "&#" or "&#x", up to
// the ';'), read as the parser reads them: from the last digit back, each
// digit times its place value, both in 32 bits, added up.
inline CReferenceNumber referenceNumber(const char* pDigits, const char* pEnd, bool bHex) {
    CReferenceNumber number;
    std::uint32_t nPlace = 1;
    std::uint64_t nWide = 0;
    bool bPlaceWrapped = false;
    for (const char* q = pEnd; q != pDigits;) {
        const char c = *--q;
        std::uint32_t nDigit;
        if (c >= '0' && c <= '9') {
            nDigit = static_cast<std::uint32_t>(c - '0');
        } else if (bHex && c >= 'a' && c <= 'f') {
            nDigit = static_cast<std::uint32_t>(c - 'a' + 10);
        } else if (bHex && c >= 'A' && c <= 'F') {
            nDigit = static_cast<std::uint32_t>(c - 'A' + 10);
        } else {
            return CReferenceNumber();
        }
        const std::uint32_t nTerm = nPlace * nDigit;
        // A digit whose place value no longer fits 32 bits makes the number
        // 2^32 or more; so does a sum that carries beyond them.
        if (nDigit != 0 && bPlaceWrapped) number.m_bBeyond32Bits = true;
        nWide += nTerm;
        number.m_nCode += nTerm;
        const std::uint64_t nNext = std::uint64_t(nPlace) * (bHex ? 16u : 10u);
        bPlaceWrapped = bPlaceWrapped || nNext > UINT32_MAX;
        nPlace = static_cast<std::uint32_t>(nNext);
    }
    number.m_bDigits = true;
    number.m_bWideSum = nWide > UINT32_MAX;
    if (number.m_bWideSum) number.m_bBeyond32Bits = true;
    return number;
}

}  // namespace xmultilang

#endif
