// Words counted as translation agencies quote by them, the way
// translate-toolkit's pocount counts a text's words.
#ifndef LABELTOOL_TEXT_WORDS_HPP
#define LABELTOOL_TEXT_WORDS_HPP

#include <cstddef>
#include <string>

namespace labeltool {

// The words of a text: a line break tag (<br>, <br/>) parts words and other
// markup tags are left out; a '.' between two characters that are no
// digits parts them too ("file.txt" is two words, "1.5" one); then each run
// of characters between white space is a word once the punctuation at its
// two ends is stripped and something is left. So "don't", "e-mail" and
// "%d" are one word each, "-" and "(1)" are "1" or none, and a text of
// Chinese or Japanese without spaces is one word.
std::size_t wordCount(const std::u16string& text);

}  // namespace labeltool

#endif
