/*
 * Sorts single UTF-16 code units into spaces, digits and letters by fixed ranges, and maps
 * capitals to small letters, all without locale or state. The letter test rests on the space and
 * digit tests and then rules out listed punctuation and symbols. Since one unit is seen at a time,
 * either half of a surrogate pair counts as a letter.
 */
#include "text/characters.hpp"

namespace labeltool {

bool isSpace(char16_t c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == 0xA0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200A) ||
           c == 0x202F || c == 0x205F || c == 0x3000;
}

int digitValue(char16_t c) {
    // Each entry is the zero of ten consecutive digits, so the distance from it is the value:
    // 0x669 - 0x660 = 9.
    static const char16_t kZeros[] = {0x30,  0x660, 0x6F0, 0x7C0, 0x966, 0x9E6,  0xA66,  0xAE6,  0xB66,  0xBE6,
                                      0xC66, 0xCE6, 0xD66, 0xE50, 0xED0, 0xF20, 0x1040, 0x17E0, 0x1810, 0xFF10};
    for (const char16_t zero : kZeros) {
        if (c >= zero && c <= zero + 9) return c - zero;
    }
    return -1;
}

bool isAsciiLetter(char16_t c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

bool isLetter(char16_t c) {
    if (c < 0x80) return isAsciiLetter(c);
    if (isSpace(c) || digitValue(c) >= 0) return false;
    if (c < 0xC0) return c == 0xAA || c == 0xB5 || c == 0xBA;
    if (c == 0xD7 || c == 0xF7) return false;
    // Inclusive ranges. Whatever they don't list counts as a letter, combining marks such as
    // U+0301 included, so a new symbol block must be added here to be excluded.
    static const char16_t kNotLetters[][2] = {
        {0x037E, 0x037E}, {0x0387, 0x0387}, {0x055A, 0x055F}, {0x0589, 0x058A}, {0x060C, 0x060D}, {0x061B, 0x061F},
        {0x066A, 0x066D}, {0x06D4, 0x06D4}, {0x0700, 0x070D}, {0x0964, 0x0965}, {0x0E2F, 0x0E2F}, {0x0F04, 0x0F12},
        {0x104A, 0x104F}, {0x1360, 0x1368}, {0x17D4, 0x17DA}, {0x2010, 0x2BFF}, {0x2E00, 0x2E7F}, {0x3000, 0x3004},
        {0x3008, 0x3020}, {0x30FB, 0x30FB}, {0xFE10, 0xFE6F}, {0xFF01, 0xFF0F}, {0xFF1A, 0xFF20}, {0xFF3B, 0xFF40},
        {0xFF5B, 0xFF65}, {0xFFF0, 0xFFFF}};
    for (const auto& range : kNotLetters) {
        if (c >= range[0] && c <= range[1]) return false;
    }
    return true;
}

char16_t lowerCase(char16_t c) {
    // Capitals here lie 0x20 below their small letters. 0xD7 is the multiplication sign and 0x3A2
    // is unassigned, so both are left out.
    if ((c >= 'A' && c <= 'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7) || (c >= 0x391 && c <= 0x3AB && c != 0x3A2) ||
        (c >= 0x410 && c <= 0x42F)) {
        return static_cast<char16_t>(c + 0x20);
    }
    // This Cyrillic row lies 0x50 below its small letters: 0x401 becomes 0x451.
    if (c >= 0x400 && c <= 0x40F) return static_cast<char16_t>(c + 0x50);
    if (c >= 0x100 && c <= 0x17F && c != 0x130 && c != 0x131 && c != 0x138 && c != 0x149 && c != 0x17F) {
        // Latin Extended-A: a capital and its small letter in pairs, the
        // capital at the even code point, but at the odd one from U+0139 to
        // U+0148 and from U+0179 to U+017E.
        const bool bOddPairs = (c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E);
        if (bOddPairs ? (c % 2 == 1) : (c % 2 == 0)) return static_cast<char16_t>(c + 1);
    }
    return c;
}

}  // namespace labeltool
