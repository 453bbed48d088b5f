// Well-formedness by Expat, a non-validating XML 1.0 parser: it reads the
// bytes in the encoding they declare and stops at the first violation.
#include "check/well_formed.h"

#include <expat.h>

#include <climits>
#include <memory>

namespace labeltool {

bool parseAllBytes(XML_ParserStruct* pParser, const std::string& bytes) {
    // One call per mebibyte; the last one says it is the end. Expat copies
    // what it is given into a buffer of its own, so that a large file given
    // whole would be held twice.
    constexpr std::size_t kChunk = std::size_t{1} << 20;
    const char* p = bytes.data();
    std::size_t nLeft = bytes.size();
    XML_Status status = XML_STATUS_OK;
    do {
        const int nChunk = static_cast<int>(nLeft > kChunk ? kChunk : nLeft);
        nLeft -= static_cast<std::size_t>(nChunk);
        status = XML_Parse(pParser, p, nChunk, nLeft == 0);
        p += nChunk;
    } while (status == XML_STATUS_OK && nLeft > 0);
    return status == XML_STATUS_OK;
}

CWellFormedness wellFormedness(const std::string& bytes) {
    CWellFormedness verdict;
    const std::unique_ptr<XML_ParserStruct, void (*)(XML_Parser)> parser(XML_ParserCreate(nullptr), XML_ParserFree);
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
