// The label file as the parser is given it: read once, line ends normalised,
// nesting checked. Shared by the loader and labeltool.
#ifndef XMULTILANG_DOCUMENT_HPP
#define XMULTILANG_DOCUMENT_HPP

#include "label_format.h"

#include <cstddef>
#include <cstdio>
#include <string>

class TiXmlDocument;
class TiXmlNode;

namespace xmultilang {

// The encoding the parser reads a text in: as it detects it (a UTF-8
// byte-order mark, else the first XML declaration, else legacy 8-bit text),
// or UTF-8 whatever the text says.
enum class ETextEncoding { kDetect, kUtf8 };

// Reads the whole file at szPath (narrow, as fopen takes it) into bytes,
// through platform::openFile, and closes it again at once. Returns 0, or the
// errno value that tells why the file could not be opened or read (bytes is
// then empty).
int readFileBytes(const char* szPath, std::string& bytes);

// The same for a stream already open (standard input), read to its end.
int readStreamBytes(std::FILE* pStream, std::string& bytes);

// Parses nBytes of a file's bytes into doc, a fresh document, as the loader
// does: line ends normalised (prepareDocumentText), nesting checked under
// the given encoding (as loadDocument checks it), and parsed with it. The
// result is that of loadDocument: 0, or the line of the first element beyond
// the nesting limit, doc then left empty with its error set.
std::size_t parseDocument(TiXmlDocument& doc, const char* pBytes, std::size_t nBytes,
                          ETextEncoding eEncoding = ETextEncoding::kDetect);

// Loads and parses the file named by szPath (narrow, as fopen takes it) into
// doc, a fresh document, as the loader does: the file is read once, its line
// ends are normalised (prepareDocumentText) and its nesting is checked:
// by the nesting scan before the parser sees it, or in an arena by the tree
// that the parser builds within kParseStackBytes of stack. The document then
// is exactly what TiXmlDocument::LoadFile with the default encoding gives,
// error state included; the parser's result is left to the caller to
// consult. A file nested deeper than kMaxNestingDepth is refused: doc is left
// empty with its error set, and the result is the line (1-based) of the first
// element beyond the limit. Otherwise the result is 0.
std::size_t loadDocument(TiXmlDocument& doc, const char* szPath);

// Zero bytes that must follow the text's terminator in a buffer given to
// scanNesting or to the parser: on some malformed UTF-8 the parser steps up
// to three bytes past a zero byte before it looks again, and the scan reads
// text eight bytes at a time from wherever it stands.
inline constexpr std::size_t kTextSlack = 16;

// The most of the calling thread's stack that a parse in an arena takes
// below where the load stands, about kMaxNestingDepth levels of the parser
// on x86-64: the parser stops there, and the nesting scan decides the file
// (a file within kMaxNestingDepth is then parsed again without the limit).
// Outside an arena the scan goes first, as it must: a parse stopped in the
// middle would leave nodes nobody frees.
inline constexpr std::size_t kParseStackBytes = 64 * 1024;

// How deeply elements nest in a parsed tree: the depth of its deepest
// element, the top's own child elements at depth 1 (0: no element).
std::size_t elementDepth(const TiXmlNode& top);

// Turns nBytes of a file, in place, into the text the parser is given, as
// LoadFile does: up to the first zero byte every CR LF and every lone CR
// becomes one LF, and a zero byte ends the text. pBytes must hold
// nBytes + 1 + kTextSlack bytes; the tail is set to zero.
void prepareDocumentText(char* pBytes, std::size_t nBytes);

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

}  // namespace xmultilang

#endif
