// What check asks of the parsed document's nodes: what lies below an
// element, what a node is called in a message, and a label's stored text.
#ifndef LABELTOOL_CHECK_LABEL_NODES_HPP
#define LABELTOOL_CHECK_LABEL_NODES_HPP

#include <cstddef>
#include <string>

class TiXmlElement;
class TiXmlNode;

namespace labeltool {

// Whether any node below top is text.
bool holdsText(const TiXmlNode& top);

// Elements below top that would give a label ID if they were read.
std::size_t labelsBelow(const TiXmlNode& top);

// What a node is, for messages: "a comment", "element <X>", "text", ...
std::string nodeKind(const TiXmlNode& node);

// The label text the loader stores for e.
std::u16string storedText(const TiXmlElement& e);

}  // namespace labeltool

#endif
