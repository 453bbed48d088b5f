// The exported entry point's own pieces, beside Initial_XML (entry.cpp).
#ifndef XMULTILANG_ENTRY_HPP
#define XMULTILANG_ENTRY_HPP

#include "label_format.h"

namespace xmultilang {

class CArena;

// The label file's path in the current directory: the directory, the
// platform's separator (appended even after a root) and "Initial.xml". The
// empty text when the current directory cannot be had or the path would not
// fit: the load then finds no file.
void labelFilePath(char16_t (&buffer)[kPathCapacity]);

// One call of Initial_XML (wzOut not null) with arena as the calling
// thread's current arena: where the library's allocation functions serve
// every allocation the call makes. Never throws: running out of memory gives
// the empty text and false.
bool lookUpInArena(CArena& arena, char16_t* wzOut, int nLabelID) noexcept;

}  // namespace xmultilang

#endif
