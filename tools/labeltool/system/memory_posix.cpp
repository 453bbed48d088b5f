// The heap on POSIX: glibc keeps freed pages inside its heap until asked, and
// gives each new thread a heap of its own unless told otherwise.
#include "system/memory.h"

#include <cstdlib>   // defines __GLIBC__ under glibc

#if defined(__GLIBC__)
#include <malloc.h>
#include <unistd.h>
#endif

namespace labeltool {

void returnFreeMemory() {
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

CSharedHeap::CSharedHeap() {
#if defined(__GLIBC__)
    mallopt(M_ARENA_MAX, 1);
#endif
}

CSharedHeap::~CSharedHeap() {
#if defined(__GLIBC__)
    // mallopt takes no 0 for glibc's default back, which is so many heaps a
    // core: 8 where a long has 64 bits, 2 elsewhere.
    const long nCores = sysconf(_SC_NPROCESSORS_ONLN);
    mallopt(M_ARENA_MAX, static_cast<int>((nCores > 0 ? nCores : 1) * (sizeof(long) > 4 ? 8 : 2)));
#endif
}

}  // namespace labeltool
