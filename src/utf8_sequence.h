// UTF-8 read as Unicode defines it: which byte sequences are well-formed
// characters (no overlong forms, no surrogates, nothing beyond U+10FFFF), and
// how ill-formed bytes split into maximal subparts, each of which becomes one
// U+FFFD (Unicode's recommended practice for substitution). The conversion
// walk below is the same on every platform; each platform only converts the
// runs of well-formed characters it is handed.
#ifndef XMULTILANG_UTF8_SEQUENCE_H
#define XMULTILANG_UTF8_SEQUENCE_H

#include <cstddef>

namespace xmultilang::utf8 {

inline constexpr char16_t kReplacementCharacter = 0xFFFD;

// The sequence that starts at p (*p != 0): a well-formed character, or a
// maximal ill-formed subpart, that is the longest start of a well-formed
// sequence found there (which a byte that cannot continue it ends), or else
// the one byte. Reads no byte past the first one that does not continue the
// sequence, and so none past a terminator.
struct CSequence {
    std::size_t m_nBytes;
    bool m_bWellFormed;
};

constexpr CSequence sequenceAt(const unsigned char* p) {
    const unsigned char c = p[0];
    if (c < 0x80) return {1, true};
    // Unicode's table of well-formed byte sequences: the lead byte fixes the
    // length and the range of the second byte; later bytes are 80..BF.
    std::size_t nLength = 0;
    unsigned char nLow = 0x80;
    unsigned char nHigh = 0xBF;
    if (c >= 0xC2 && c <= 0xDF) {
        nLength = 2;
    } else if (c >= 0xE0 && c <= 0xEF) {
        nLength = 3;
        if (c == 0xE0) nLow = 0xA0;   // below: overlong
        if (c == 0xED) nHigh = 0x9F;  // above: surrogates
    } else if (c >= 0xF0 && c <= 0xF4) {
        nLength = 4;
        if (c == 0xF0) nLow = 0x90;   // below: overlong
        if (c == 0xF4) nHigh = 0x8F;  // above: beyond U+10FFFF
    } else {
        return {1, false};            // 80..C1, F5..FF: never a lead byte
    }
    if (p[1] < nLow || p[1] > nHigh) return {1, false};
    for (std::size_t n = 2; n < nLength; ++n) {
        if (p[n] < 0x80 || p[n] > 0xBF) return {n, false};
    }
    return {nLength, true};
}

// UTF-16 units of a well-formed character of nBytes bytes.
constexpr std::size_t utf16Units(std::size_t nBytes) { return nBytes == 4 ? 2 : 1; }

// Converts zero-terminated UTF-8 into UTF-16, one U+FFFD for each maximal
// ill-formed subpart, with the capacity rule of platform::utf8ToUtf16:
// returns the units written, terminator included, or 0 when szText is null
// or the result and its terminator need more than nCapacity units (wzBuffer
// then holds the empty text). A text that cannot fit fails as soon as that is
// known, without reading on.
//
// Each run of well-formed characters that holds more than ASCII goes to
// convertRun(pRun, nBytes, wzOut, nUnits), which writes the run's UTF-16 form
// of exactly nUnits units (counted here) and returns true, or returns false,
// which fails the conversion. A run of ASCII alone, one unit a byte, is
// widened here.
template <class FConvertRun>
std::size_t convertToUtf16(const char* szText, char16_t* wzBuffer, std::size_t nCapacity, FConvertRun convertRun) {
    if (nCapacity == 0) return 0;
    wzBuffer[0] = 0;
    if (szText == nullptr) return 0;
    const unsigned char* p = reinterpret_cast<const unsigned char*>(szText);
    const unsigned char* pRun = p;  // start of the pending well-formed run
    std::size_t nRunUnits = 0;      // its units
    bool bRunAscii = true;          // whether it is ASCII alone
    std::size_t n = 0;              // units written before it
    auto flushRun = [&]() {
        if (nRunUnits == 0) return true;
        if (bRunAscii) {
            for (std::size_t i = 0; i < nRunUnits; ++i) wzBuffer[n + i] = pRun[i];
        } else if (!convertRun(pRun, static_cast<std::size_t>(p - pRun), wzBuffer + n, nRunUnits)) {
            return false;
        }
        n += nRunUnits;
        nRunUnits = 0;
        bRunAscii = true;
        return true;
    };
    auto fail = [&]() -> std::size_t {
        wzBuffer[0] = 0;
        return 0;
    };
    while (*p != 0) {
        if (*p < 0x80) {
            // A run of ASCII, one unit a byte, taken whole: the capacity
            // fails within it exactly when it fails at its end.
            const unsigned char* q = p + 1;
            while (*q != 0 && *q < 0x80) ++q;
            nRunUnits += static_cast<std::size_t>(q - p);
            if (n + nRunUnits >= nCapacity) return fail();
            p = q;
            continue;
        }
        const CSequence sequence = sequenceAt(p);
        const std::size_t nUnits = sequence.m_bWellFormed ? utf16Units(sequence.m_nBytes) : 1;
        if (n + nRunUnits + nUnits >= nCapacity) return fail();
        if (sequence.m_bWellFormed) {
            nRunUnits += nUnits;
            bRunAscii = false;
        } else {
            if (!flushRun()) return fail();
            wzBuffer[n++] = kReplacementCharacter;
            pRun = p + sequence.m_nBytes;
        }
        p += sequence.m_nBytes;
    }
    if (!flushRun()) return fail();
    wzBuffer[n] = 0;
    return n + 1;
}

}  // namespace xmultilang::utf8

#endif
