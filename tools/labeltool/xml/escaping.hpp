// Texts written as XML that the library's loader reads back exactly: as
// label element content and as attribute values.
#ifndef LABELTOOL_XML_ESCAPING_HPP
#define LABELTOOL_XML_ESCAPING_HPP

#include <string>

namespace labeltool {

// A text as label element content that the loader reads back exactly:
// '&', '<' and '>' escaped, and every white space character that the
// parser's condensing would change written as a character reference.
std::string labelContent(const std::u16string& text);
// A text as an attribute value between double quotes.
std::string attributeValue(const std::u16string& text);

}  // namespace labeltool

#endif
