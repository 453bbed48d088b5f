// The heap on POSIX: glibc keeps freed pages inside its heap until asked.
#include "memory.h"

#include <cstdlib>   // defines __GLIBC__ under glibc

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace labeltool {

void returnFreeMemory() {
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

}  // namespace labeltool
