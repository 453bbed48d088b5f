// The heap on POSIX: glibc keeps freed pages inside its heap until asked, and
// gives each new thread a heap of its own unless told otherwise.
#include "system/memory.h"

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

void shareHeapWithThreads() {
#if defined(__GLIBC__)
    mallopt(M_ARENA_MAX, 1);
#endif
}

}  // namespace labeltool
