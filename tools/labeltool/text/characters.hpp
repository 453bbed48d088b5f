// Characters of the scripts labels are written in, as labeltool's reviews
// and word counts tell them apart.
#ifndef LABELTOOL_TEXT_CHARACTERS_HPP
#define LABELTOOL_TEXT_CHARACTERS_HPP

namespace labeltool {

// White space: ASCII's, the no-break spaces, the typographic spaces and
// the ideographic one.
bool isSpace(char16_t c);

// The value of a decimal digit of the scripts labels are written in
// (ASCII, Arabic-Indic, Devanagari, Thai, full-width, ...), or -1.
int digitValue(char16_t c);

bool isAsciiLetter(char16_t c);

// A letter of any script, roughly: what is no space, digit, punctuation or
// symbol of the blocks that labels use.
bool isLetter(char16_t c);

// The lower-case letter of a capital of the Latin, Greek and Cyrillic
// alphabets; any other character as it is.
char16_t lowerCase(char16_t c);

}  // namespace labeltool

#endif
