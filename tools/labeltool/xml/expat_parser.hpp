// Expat's parser as labeltool's readers of XML formats set it up: created
// and freed, a reader's element and text events handed to the reader, the
// attributes of an element looked up, and where the parser stopped said.
// What a reader makes of a declaration, a DOCTYPE or an encoding Expat does
// not know stays the reader's own. (Feeding the bytes: well_formed.h.)
#ifndef LABELTOOL_XML_EXPAT_PARSER_HPP
#define LABELTOOL_XML_EXPAT_PARSER_HPP

#include <expat.h>

#include <memory>
#include <string>

namespace labeltool {

// An Expat parser, freed when it goes; null when there was no memory for it.
using CExpatPointer = std::unique_ptr<XML_ParserStruct, void (*)(XML_Parser)>;

// A new parser; with a separator other than '\0' one that reads namespaces
// and hands over a name in one as NAMESPACE, the separator, LOCAL.
CExpatPointer newExpatParser(char cSeparator = '\0');

// A parser whose user data is reader and whose element and text events go
// to reader.start(szName, pAttributes), reader.end(szName) and
// reader.text(s, nLength); null when there was no memory for it. The
// reader outlives it.
template <typename Reader>
CExpatPointer readerParser(Reader& reader, char cSeparator = '\0') {
    struct CEvents {
        static Reader& of(void* pData) { return *static_cast<Reader*>(pData); }
        static void XMLCALL start(void* pData, const XML_Char* szName, const XML_Char** pAttributes) {
            of(pData).start(szName, pAttributes);
        }
        static void XMLCALL end(void* pData, const XML_Char* szName) { of(pData).end(szName); }
        static void XMLCALL text(void* pData, const XML_Char* s, int nLength) { of(pData).text(s, nLength); }
    };
    CExpatPointer parser = newExpatParser(cSeparator);
    if (parser == nullptr) return parser;
    XML_SetUserData(parser.get(), &reader);
    XML_SetElementHandler(parser.get(), CEvents::start, CEvents::end);
    XML_SetCharacterDataHandler(parser.get(), CEvents::text);
    return parser;
}

// The value of the attribute szName among an element's attributes as Expat
// hands them over (name, value, ..., null), or null.
const char* attributeValue(const XML_Char** pAttributes, const char* szName);

// A reader's failure where Expat stopped: "LINE:COLUMN: what", the column
// from 1 as the check counts it (Expat counts from 0: nExpatColumn as
// XML_GetCurrentColumnNumber gives it).
std::string failureAt(XML_Size nLine, XML_Size nExpatColumn, const std::string& what);

// Expat's own words for the error it stopped at: "not well-formed XML: ...".
std::string notWellFormed(XML_Error eError);

}  // namespace labeltool

#endif
