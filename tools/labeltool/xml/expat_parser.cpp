/*
 * Creates Expat parsers and supplies the attribute lookup and failure wording that readers share.
 */
#include "xml/expat_parser.hpp"

#include <cstring>

namespace labeltool {

CExpatPointer newExpatParser(char cSeparator) {
    return CExpatPointer(cSeparator != '\0' ? XML_ParserCreateNS(nullptr, cSeparator) : XML_ParserCreate(nullptr),
                         XML_ParserFree);
}

const char* attributeValue(const XML_Char** pAttributes, const char* szName) {
    // Names and values alternate up to a null name, so steps of two keep p on names.
    for (const XML_Char** p = pAttributes; *p != nullptr; p += 2) {
        if (std::strcmp(p[0], szName) == 0) return p[1];
    }
    return nullptr;
}

std::string failureAt(XML_Size nLine, XML_Size nExpatColumn, const std::string& what) {
    return std::to_string(nLine) + ":" + std::to_string(nExpatColumn + 1) + ": " + what;
}

std::string notWellFormed(XML_Error eError) { return std::string("not well-formed XML: ") + XML_ErrorString(eError); }

}  // namespace labeltool
