// Whether a conforming XML parser accepts a file: the verdict of a
// well-kept XML parser, not of rules written here.
#ifndef LABELTOOL_XML_WELL_FORMED_H
#define LABELTOOL_XML_WELL_FORMED_H

#include "system/inputs.hpp"

#include <string>

struct XML_ParserStruct;

namespace labeltool {

struct CWellFormedness {
    bool m_bWellFormed = true;
    int m_nLine = 0;       // where the parser stopped (1-based)
    int m_nColumn = 0;     // (1-based)
    std::string m_reason;  // the parser's own words
};

// The verdict on a file's bytes.
CWellFormedness wellFormedness(const std::string& bytes);

// Gives Expat's parser all of bytes, in chunks that fit its int lengths, the
// last marked final. False when it stopped at an error (or was stopped).
bool parseAllBytes(XML_ParserStruct* pParser, const std::string& bytes);
// The same with what read gives, a piece at a time into Expat's own
// buffer, up to where it gives nothing.
bool parseAllPieces(XML_ParserStruct* pParser, const CReadBytes& read);

}  // namespace labeltool

#endif
