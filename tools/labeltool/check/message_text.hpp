// How check's messages show what the file holds: texts and values quoted on
// one line, names, elements, code points and lines.
#ifndef LABELTOOL_CHECK_MESSAGE_TEXT_HPP
#define LABELTOOL_CHECK_MESSAGE_TEXT_HPP

#include <cstdint>
#include <string>

class TiXmlElement;

namespace labeltool {

// A text in double quotes, its control characters escaped, cut to its first
// 40 units.
std::string quoted(const std::u16string& text);
// A value from the file (UTF-8), the same way.
std::string quoted(const char* szText);
// A name from the file, in single quotes.
std::string named(const char* szName);
// "<NAME>"
std::string elementName(const TiXmlElement& e);
// "U+XXXX"
std::string hexCode(std::uint32_t nCode);
// "line N"
std::string lineText(int nLine);

}  // namespace labeltool

#endif
