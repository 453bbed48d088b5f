#include "check/label_nodes.hpp"

#include "check/message_text.hpp"

#include "label_walk.hpp"

#include <tinyxml.h>

namespace labeltool {

namespace {

// Visits every node below top, depth first, without recursion: the
// document's nesting is the file's to choose.
template <class F>
void forEachDescendant(const TiXmlNode& top, F visit) {
    const TiXmlNode* p = top.FirstChild();
    while (p != nullptr) {
        visit(*p);
        if (p->FirstChild() != nullptr) {
            p = p->FirstChild();
            continue;
        }
        while (p != &top && p->NextSibling() == nullptr) p = p->Parent();
        p = p == &top ? nullptr : p->NextSibling();
    }
}

}  // namespace

bool holdsText(const TiXmlNode& top) {
    bool bText = false;
    forEachDescendant(top, [&](const TiXmlNode& node) { bText = bText || node.ToText() != nullptr; });
    return bText;
}

// Elements below top that would give a label ID if they were read.
std::size_t labelsBelow(const TiXmlNode& top) {
    std::size_t nLabels = 0;
    forEachDescendant(top, [&](const TiXmlNode& node) {
        int nID = 0;
        if (node.ToElement() != nullptr && xmultilang::findLabelAttribute(*node.ToElement(), &nID) >= 0) {
            ++nLabels;
        }
    });
    return nLabels;
}

std::string nodeKind(const TiXmlNode& node) {
    if (node.ToComment() != nullptr) return "a comment";
    if (node.ToElement() != nullptr) return "element " + elementName(*node.ToElement());
    if (node.ToText() != nullptr) return "text";
    if (node.ToDeclaration() != nullptr) return "an XML declaration";
    return "markup";
}

std::u16string storedText(const TiXmlElement& e) {
    char16_t wzBuffer[xmultilang::kTextCapacity];
    const std::size_t nLength = xmultilang::convertLabelText(e, wzBuffer);
    return std::u16string(wzBuffer, nLength);
}

}  // namespace labeltool
