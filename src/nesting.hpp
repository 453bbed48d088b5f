// How deeply the elements of a label file nest: read from its text before
// the parser sees it (the nesting scan), or from the tree a parse built. The
// parser recurses once per level, so the nesting decides how much of the
// calling thread's stack a load takes (kMaxNestingDepth, label_format.h).
#ifndef XMULTILANG_NESTING_HPP
#define XMULTILANG_NESTING_HPP

#include "label_format.h"

#include <cstddef>

class TiXmlNode;

namespace xmultilang {

// The encoding the parser reads a text in: as it detects it (a UTF-8
// byte-order mark, else the first XML declaration, else legacy 8-bit text),
// or UTF-8 whatever the text says.
enum class ETextEncoding { kDetect, kUtf8 };

// Zero bytes that must follow the text's terminator in a buffer given to
// scanNesting or to the parser: on some malformed UTF-8 the parser steps up
// to three bytes past a zero byte before it looks again, and the scan reads
// text eight bytes at a time from wherever it stands.
inline constexpr std::size_t kTextSlack = 16;

// How deeply elements nest in szText as the parser reads it: the same steps
// over the same bytes (comments, CDATA sections, declarations and other "<!"
// and "<?" constructs, attribute values, character references, self-closing
// tags, the encoding as the parser detects it), and the same checks of names
// (an attribute repeated in a tag, an end tag that does not begin with its
// element's name), without building anything. Stops where the parser stops
// at an error, whatever the error, and at the first element deeper than
// nLimit. Within nLimit the depth is that of the tree the parser builds from
// szText, the elements the parser reached before an error included. (Should
// memory run out for the names it checks, the scan reads on past those two
// errors: never less than the parser's depth, then.) szText is followed by
// kTextSlack zero bytes.
// eEncoding is the one the parser is given.
struct CNestingScan {
    std::size_t m_nDepth = 0;   // deepest level seen (at most nLimit + 1)
    std::size_t m_nLine = 0;    // line of the first element beyond nLimit, or 0
};
CNestingScan scanNesting(const char* szText, std::size_t nLimit = kMaxNestingDepth,
                         ETextEncoding eEncoding = ETextEncoding::kDetect);

// Rewrites in szText (followed by kTextSlack zero bytes) each decimal
// character reference that the parser reads (in text and attribute values,
// where the parser reaches them; not in CDATA sections, comments and other
// markup) and whose sum a 64-bit build takes to 2^32 or more, with the digits
// of its number modulo 2^32 at the same length (reference_number.h), so that
// every build reads the same text. Nothing else changes.
void foldWideReferences(char* szText, ETextEncoding eEncoding = ETextEncoding::kDetect);

// How deeply elements nest in a parsed tree: the depth of its deepest
// element, the top's own child elements at depth 1 (0: no element).
std::size_t elementDepth(const TiXmlNode& top);

}  // namespace xmultilang

#endif
