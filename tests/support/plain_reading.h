// The label table read the plain way, for comparison with the loader: each
// label attribute asked with QueryIntAttribute in list order, the text taken
// with GetText and converted into a 260-unit buffer, the copy stored under
// its ID. Nothing of the loader's own code is used for the reading.
#ifndef XMULTILANG_PLAIN_READING_H
#define XMULTILANG_PLAIN_READING_H

#include <map>
#include <string>

namespace xmltest {

using PlainTable = std::map<int, std::u16string>;

// The table of the label file at szPath (narrow, as fopen takes it); empty
// when the file has no SingleLang root element or no Lang child.
PlainTable plainTable(const char* szPath);

// The label ID the value gives, read as QueryIntAttribute reads it, when
// QueryIntAttribute gave nQueried. For digits beyond the 32-bit range, where
// "%d" has no defined result, the loader's rule instead: the value modulo
// 2^32 as a signed 32-bit integer.
int plainId(const char* szValue, int nQueried);

// Whether the value's digits lie beyond the signed 32-bit range.
bool beyond32Bits(const char* szValue);

}  // namespace xmltest

#endif
