// The heap on Windows: the process heap decommits large free ranges itself,
// and its threads share it.
#include "system/memory.h"

namespace labeltool {

void returnFreeMemory() {}

CSharedHeap::CSharedHeap() {}

CSharedHeap::~CSharedHeap() {}

}  // namespace labeltool
