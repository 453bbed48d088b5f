// The parser's side of a text, for tests that hold the loader against it:
// the text as the loader hands it to the parser, and the depth of the tree
// the parser builds.
#ifndef XMULTILANG_PARSER_TEXT_H
#define XMULTILANG_PARSER_TEXT_H

#include "document.hpp"

#include <tinyxml.h>

#include <cstddef>
#include <string>
#include <vector>

namespace xmltest {

// The file's bytes as the parser is given them (line ends normalised, the
// terminator and its slack after them).
inline std::vector<char> preparedText(const std::string& bytes) {
    std::vector<char> text(bytes.size() + 1 + xmultilang::kTextSlack);
    bytes.copy(text.data(), bytes.size());
    xmultilang::prepareDocumentText(text.data(), bytes.size());
    return text;
}

// The depth of the tree (the root element is at depth 1), walked without
// recursion so that any tree can be measured.
inline std::size_t treeDepth(const TiXmlNode& doc) {
    std::size_t nDepth = 0, nDeepest = 0;
    for (const TiXmlNode* pNode = doc.FirstChild(); pNode != nullptr;) {
        if (pNode->ToElement() != nullptr && nDepth + 1 > nDeepest) nDeepest = nDepth + 1;
        if (pNode->FirstChild() != nullptr) {
            pNode = pNode->FirstChild();
            ++nDepth;
            continue;
        }
        while (pNode != nullptr && pNode->NextSibling() == nullptr) {
            pNode = pNode->Parent();
            if (pNode == &doc) return nDeepest;
            --nDepth;
        }
        if (pNode != nullptr) pNode = pNode->NextSibling();
    }
    return nDeepest;
}

}  // namespace xmltest

#endif
