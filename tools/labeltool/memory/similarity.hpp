// How alike two base texts are, for a translation memory: the exact key of a
// text (its placeholders apart from their numbering), its tokens (words in
// alphabetic scripts, characters in Chinese and Japanese) and the score of a
// near match; and a memory's translation with its placeholders renumbered
// to a new base text's.
#ifndef LABELTOOL_MEMORY_SIMILARITY_HPP
#define LABELTOOL_MEMORY_SIMILARITY_HPP

#include <cstddef>
#include <string>
#include <vector>

namespace labeltool {

// The default of --min-similarity, in percent.
inline constexpr int kDefaultMinSimilarity = 75;

// The text with every placeholder replaced by its kind and conversion
// without its argument's number ({0} and {1} alike, %1$s and %2$s alike,
// named items as written): two base texts with the same key are an exact
// match.
std::u16string exactKey(const std::u16string& text);

// The tokens of a text, each as a string: a word is a run of characters
// other than white space, punctuation, symbols and the characters below; a
// placeholder is one token (compared without its number); each Han,
// Hiragana or Katakana character is a token of its own.
std::vector<std::u16string> tokensOf(const std::u16string& text);

// The edit distance of two token sequences: the fewest tokens inserted,
// deleted or replaced that make one the other.
std::size_t tokenDistance(const std::vector<unsigned>& a, const std::vector<unsigned>& b);

// The score of two texts of na and nb tokens at distance d: 100 * (n - d) / n
// rounded down, n the larger count; at most 99 for texts that are not the
// same (bSame), 0 when neither has a token.
int similarityScore(std::size_t na, std::size_t nb, std::size_t d, bool bSame);

// A memory's translation for a new base text: where the memory's base text
// (memorySource) and the new one (source) have the same placeholders in the
// same order apart from their numbering, each placeholder of the
// translation that is one of memorySource's is written as the new base's
// counterpart; otherwise the translation as it is.
std::u16string renumbered(const std::u16string& translation, const std::u16string& memorySource,
                          const std::u16string& source);

}  // namespace labeltool

#endif
