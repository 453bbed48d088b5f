// The exported entry point's own pieces, beside Initial_XML (entry.cpp).
#ifndef XMULTILANG_ENTRY_HPP
#define XMULTILANG_ENTRY_HPP

#include "label_format.h"

namespace xmultilang {

// The label file's path in the current directory: the directory, the
// platform's separator (appended even after a root) and "Initial.xml". The
// empty text when the current directory cannot be had or the path would not
// fit: the load then finds no file.
void labelFilePath(char16_t (&buffer)[kPathCapacity]);

}  // namespace xmultilang

#endif
