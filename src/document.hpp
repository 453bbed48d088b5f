// The label file as the parser is given it: read once, line ends normalised,
// nesting checked (nesting.hpp), parsed. Shared by the loader and labeltool.
#ifndef XMULTILANG_DOCUMENT_HPP
#define XMULTILANG_DOCUMENT_HPP

#include "label_format.h"
#include "nesting.hpp"

#include <cstddef>
#include <cstdio>
#include <string>

class TiXmlDocument;

namespace xmultilang {

// Reads the whole file at szPath (narrow, as fopen takes it) into bytes,
// through platform::openFile, and closes it again at once. Returns 0, or the
// errno value that tells why the file could not be opened or read (bytes is
// then empty).
int readFileBytes(const char* szPath, std::string& bytes);

// The same for a stream already open (standard input), read to its end.
int readStreamBytes(std::FILE* pStream, std::string& bytes);

// Parses nBytes of a file's bytes into doc, a fresh document, as the loader
// does: line ends normalised (prepareDocumentText), references beyond 32
// bits written as every build reads them (foldWideReferences), nesting
// checked by the nesting scan under the given encoding, and parsed with it. The result is
// that of loadDocument: 0, or the line of the first element beyond the
// nesting limit, doc then left empty with its error set.
std::size_t parseDocument(TiXmlDocument& doc, const char* pBytes, std::size_t nBytes,
                          ETextEncoding eEncoding = ETextEncoding::kDetect);

// The same for a file's bytes already prepared as the parser is given them
// (prepareDocumentText, with the tail), nBytes > 0, parsed where they lie
// (or, where references beyond 32 bits are to be folded, in a copy).
std::size_t parsePreparedText(TiXmlDocument& doc, const char* szText,
                              ETextEncoding eEncoding = ETextEncoding::kDetect);

// The most of the calling thread's stack that a parse in an arena takes
// below where the load stands, about kMaxNestingDepth levels of the parser
// on x86-64: the parser stops there, and the nesting scan decides the file
// (a file within kMaxNestingDepth is then parsed again without the limit).
inline constexpr std::size_t kParseStackBytes = 64 * 1024;

// How a load keeps the parser within kMaxNestingDepth: which goes first,
// the nesting scan or the parse. The caller says which; both give the same
// document.
enum class EParseOrder {
    // The nesting scan reads the text, and the parser is given only a file
    // within the limit. For any caller.
    kScanFirst,
    // The parse goes first, within kParseStackBytes of stack, and the tree
    // it builds gives the depth; the scan then reads only a file the bound
    // stopped or that is too deep. A parse stopped in the middle leaves
    // nodes that nobody frees, and the bound is kept by the arena's
    // allocations: so only for a load whose every allocation the calling
    // thread's current arena serves (the library's own allocation functions
    // linked, as in the shared library). Without a current arena nothing
    // could bound the parse, and the scan goes first.
    kParseFirst,
};

// The label file's path as the parser opens files by it: wzPath
// (zero-terminated UTF-16) in the narrow encoding of platform::pathToNarrow,
// in szPath; the empty text when it does not convert or does not fit, and
// then no file is found by it.
void narrowPath(const char16_t* wzPath, char (&szPath)[kPathCapacity]);

// Loads and parses the file named by szPath (narrow, as narrowPath gives
// it) into doc, a fresh document, as the loader does: the file is read
// once, its line ends are normalised (prepareDocumentText) and its nesting
// is checked, in the order eOrder says. The document then is exactly what
// TiXmlDocument::LoadFile with the default encoding gives, error state
// included; the parser's result is left to the caller to consult. A file
// nested deeper than kMaxNestingDepth is refused: doc is left empty with its
// error set, and the result is the line (1-based) of the first element
// beyond the limit. Otherwise the result is 0.
std::size_t loadDocument(TiXmlDocument& doc, const char* szPath, EParseOrder eOrder);

// Turns nBytes of a file, in place, into the text the parser is given, as
// LoadFile does: up to the first zero byte every CR LF and every lone CR
// becomes one LF, and a zero byte ends the text. pBytes must hold
// nBytes + 1 + kTextSlack bytes; the tail is set to zero.
void prepareDocumentText(char* pBytes, std::size_t nBytes);

}  // namespace xmultilang

#endif
