// Words of eight bytes, for reading a text eight bytes at a time: loaded
// from any address, searched for a byte value without a branch per byte.
#ifndef XMULTILANG_BYTE_WORDS_H
#define XMULTILANG_BYTE_WORDS_H

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace xmultilang::words {

static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "the first byte of a word is its lowest");

inline constexpr std::uint64_t kOnes = 0x0101010101010101u;
inline constexpr std::uint64_t kLows = 0x7F7F7F7F7F7F7F7Fu;
inline constexpr std::uint64_t kHighs = 0x8080808080808080u;

// The eight bytes at p, the first of them lowest.
inline std::uint64_t load(const char* p) {
    std::uint64_t w;
    std::memcpy(&w, p, sizeof w);
    return w;
}

// The bytes of w that are c, each as its top bit (exact: no carry crosses a
// byte).
inline std::uint64_t bytesEqual(std::uint64_t w, unsigned char c) {
    const std::uint64_t v = w ^ (kOnes * c);
    return ~(((v & kLows) + kLows) | v) & kHighs;
}

// The index of the first byte marked in nMarks (not 0): one instruction on
// a 64-bit system; from the word's halves on a 32-bit one, which would
// otherwise call the compiler's library for it.
inline std::size_t firstMarked(std::uint64_t nMarks) {
    if constexpr (sizeof(void*) >= sizeof(std::uint64_t)) {
        return static_cast<std::size_t>(__builtin_ctzll(nMarks)) >> 3;
    } else {
        const auto nLow = static_cast<std::uint32_t>(nMarks);
        if (nLow != 0) return static_cast<std::size_t>(__builtin_ctz(nLow)) >> 3;
        return 4 + (static_cast<std::size_t>(__builtin_ctz(static_cast<std::uint32_t>(nMarks >> 32))) >> 3);
    }
}

}  // namespace xmultilang::words

#endif
