/*
 * Turns base texts into forms that can be compared, and scores how close two of them are. exactKey
 * and tokensOf both write a placeholder through unnumberedToken, so that its number counts in
 * neither. tokenDistance works on token IDs the caller assigns, and its result goes with the two
 * token counts into similarityScore. renumbered then fits the memory's translation to the new
 * text. The functions share no state.
 */
#include "memory/similarity.hpp"

#include "text/characters.hpp"
#include "text/placeholders.hpp"

#include <algorithm>
#include <map>

namespace labeltool {

namespace {

// Between a placeholder's kind and conversion in a key: no text holds it.
constexpr char16_t kMark = 0xFFFF;

// The mark at both ends keeps a placeholder from equalling a plain word, or from running into the
// text beside it in a key.
std::u16string unnumberedToken(const CPlaceholder& p) {
    return std::u16string(1, kMark) + std::u16string(p.m_unnumbered.begin(), p.m_unnumbered.end()) + kMark;
}

// Punctuation and symbols: ASCII's, Latin-1's (but its letters ª µ º), the
// General Punctuation block and the CJK and full-width punctuation.
bool isPunctuation(char16_t c) {
    // The ASCII ranges take in the apostrophe and the underscore, so "don't" gives the two words
    // don and t. Digits remain part of words.
    if (c < 0x80) return (c >= 0x21 && c <= 0x2F) || (c >= 0x3A && c <= 0x40) || (c >= 0x5B && c <= 0x60) || (c >= 0x7B && c <= 0x7E);
    if (c >= 0xA1 && c <= 0xBF) return c != 0xAA && c != 0xB5 && c != 0xBA;
    if (c == 0xD7 || c == 0xF7) return true;
    if (c >= 0x2010 && c <= 0x206F) return true;
    if (c >= 0x3001 && c <= 0x303F) return true;
    if (c >= 0xFF01 && c <= 0xFF0F) return true;
    if ((c >= 0xFF1A && c <= 0xFF20) || (c >= 0xFF3B && c <= 0xFF40) || (c >= 0xFF5B && c <= 0xFF65)) return true;
    return false;
}

// What ends a word: white space and punctuation, and the zero-width space,
// which marks the words of the scripts written without spaces between them.
bool endsWord(char16_t c) { return isSpace(c) || c == 0x200B || isPunctuation(c); }

// Han (the unified ideographs, extension A, the compatibility ideographs and,
// as surrogate pairs, the supplementary planes' ideographs), Hiragana and
// Katakana (the half-width ones too).
bool isCjkUnit(char16_t c) {
    // D840 to D87F are the high surrogates of U+20000 to U+2FFFF, so a pair is told by its first
    // unit alone.
    return (c >= 0x3040 && c <= 0x30FF) || (c >= 0x31F0 && c <= 0x31FF) || (c >= 0x3400 && c <= 0x4DBF) ||
           (c >= 0x4E00 && c <= 0x9FFF) || (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFF66 && c <= 0xFF9F) ||
           (c >= 0xD840 && c <= 0xD87F);
}

bool isHighSurrogate(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }

}  // namespace

std::u16string exactKey(const std::u16string& text) {
    const std::vector<CPlaceholder> all = placeholders(text);
    if (all.empty()) return text;
    std::u16string key;
    std::size_t nAt = 0;
    // Needs the placeholders in order and without overlap: nAt is the end of the last one, and the
    // text up to the next is copied as it is.
    for (const CPlaceholder& p : all) {
        key.append(text, nAt, p.m_nBegin - nAt);
        key += unnumberedToken(p);
        nAt = p.m_nEnd;
    }
    key.append(text, nAt, std::u16string::npos);
    return key;
}

std::vector<std::u16string> tokensOf(const std::u16string& text) {
    const std::vector<CPlaceholder> all = placeholders(text);
    std::vector<std::u16string> tokens;
    std::u16string word;
    const auto endWord = [&] {
        if (!word.empty()) tokens.push_back(std::move(word));
        // A moved-from string has no defined content, so it is cleared before the next word.
        word.clear();
    };
    // Moves along the placeholders in step with i. "Save {0} files, now" gives four tokens: Save,
    // the placeholder, files and now.
    std::size_t nPlaceholder = 0;
    for (std::size_t i = 0; i < text.size();) {
        if (nPlaceholder < all.size() && all[nPlaceholder].m_nBegin == i) {
            endWord();
            tokens.push_back(unnumberedToken(all[nPlaceholder]));
            i = all[nPlaceholder++].m_nEnd;
            continue;
        }
        const char16_t c = text[i];
        const std::size_t nLength = isHighSurrogate(c) && i + 1 < text.size() ? 2 : 1;
        if (endsWord(c)) {
            endWord();
        } else if (isCjkUnit(c)) {
            endWord();
            tokens.push_back(text.substr(i, nLength));
        } else {
            word.append(text, i, nLength);
        }
        i += nLength;
    }
    endWord();
    return tokens;
}

std::size_t tokenDistance(const std::vector<unsigned>& a, const std::vector<unsigned>& b) {
    // One row of the distance table is kept and overwritten, with nDiagonal saving the cell up and
    // to the left. For {1,2,3} and {1,3} the row goes from 0 1 2 through 1 0 1 and 2 1 1 to 3 2 1:
    // distance 1.
    std::vector<std::size_t> row(b.size() + 1);
    for (std::size_t j = 0; j <= b.size(); ++j) row[j] = j;
    for (std::size_t i = 1; i <= a.size(); ++i) {
        std::size_t nDiagonal = row[0];
        row[0] = i;
        for (std::size_t j = 1; j <= b.size(); ++j) {
            const std::size_t nAbove = row[j];
            row[j] = std::min({row[j] + 1, row[j - 1] + 1, nDiagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
            nDiagonal = nAbove;
        }
    }
    return row[b.size()];
}

int similarityScore(std::size_t na, std::size_t nb, std::size_t d, bool bSame) {
    const std::size_t n = std::max(na, nb);
    if (n == 0) return bSame ? 100 : 0;
    // 7 and 8 tokens at distance 2 give 100 * 6 / 8 = 75. The min keeps the unsigned subtraction
    // from wrapping.
    const int nScore = static_cast<int>(100 * (n - std::min(d, n)) / n);
    // Texts that differ only in punctuation have distance 0 and get 99, not 100.
    return bSame ? nScore : std::min(nScore, 99);
}

std::u16string renumbered(const std::u16string& translation, const std::u16string& memorySource,
                          const std::u16string& source) {
    const std::vector<CPlaceholder> from = placeholders(memorySource);
    const std::vector<CPlaceholder> to = placeholders(source);
    if (from.size() != to.size() || from.empty()) return translation;
    std::map<std::string, std::u16string> map;
    for (std::size_t i = 0; i < from.size(); ++i) {
        if (from[i].m_unnumbered != to[i].m_unnumbered) return translation;
        // From "{0} of {1}" to "{1} of {2}", the translation "{1}/{0}" becomes "{2}/{1}". A
        // repeated placeholder keeps its first counterpart.
        map.emplace(from[i].m_key, to[i].m_text);
    }
    std::u16string out;
    std::size_t nAt = 0;
    for (const CPlaceholder& p : placeholders(translation)) {
        const auto it = map.find(p.m_key);
        // nAt stays put, so the unknown placeholder is copied along with the text after it.
        if (it == map.end()) continue;
        out.append(translation, nAt, p.m_nBegin - nAt);
        out += it->second;
        nAt = p.m_nEnd;
    }
    out.append(translation, nAt, std::u16string::npos);
    return out;
}

}  // namespace labeltool
