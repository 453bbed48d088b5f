// The heap on Windows: the process heap decommits large free ranges itself.
#include "memory.h"

namespace labeltool {

void returnFreeMemory() {}

}  // namespace labeltool
