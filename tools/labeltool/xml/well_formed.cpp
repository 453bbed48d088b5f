// Well-formedness by Expat, a non-validating XML 1.0 parser: it reads the
// bytes in the encoding they declare and stops at the first violation.
#include "xml/well_formed.h"

#include "xml/expat_parser.hpp"

#include <climits>

namespace labeltool {

bool parseAllBytes(XML_ParserStruct* pParser, const std::string& bytes) {
    return parseAllPieces(pParser, readingOf(bytes));
}

bool parseAllPieces(XML_ParserStruct* pParser, const CReadBytes& read) {
    // Read straight into the parser's buffer, in pieces that grow from a few
    // kibibytes (a short text costs little) to a mebibyte; the empty piece
    // at the end says it is the end.
    constexpr int kPiece = 1 << 20;
    for (int nPiece = 4096;; nPiece = nPiece < kPiece ? nPiece * 2 : kPiece) {
        void* pBuffer = XML_GetBuffer(pParser, nPiece);
        if (pBuffer == nullptr) return false;
        const std::size_t nRead = read(static_cast<char*>(pBuffer), static_cast<std::size_t>(nPiece));
        if (XML_ParseBuffer(pParser, static_cast<int>(nRead), nRead == 0) != XML_STATUS_OK) return false;
        if (nRead == 0) return true;
    }
}

CWellFormedness wellFormedness(const std::string& bytes) {
    CWellFormedness verdict;
    const CExpatPointer parser = newExpatParser();
    if (parser == nullptr) return verdict;
    if (parseAllBytes(parser.get(), bytes)) return verdict;
    verdict.m_bWellFormed = false;
    verdict.m_nLine = static_cast<int>(XML_GetCurrentLineNumber(parser.get()));
    verdict.m_nColumn = static_cast<int>(XML_GetCurrentColumnNumber(parser.get())) + 1;
    const XML_LChar* szReason = XML_ErrorString(XML_GetErrorCode(parser.get()));
    verdict.m_reason = szReason != nullptr ? szReason : "not well-formed";
    return verdict;
}

}  // namespace labeltool
