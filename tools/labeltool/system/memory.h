// The process's heap as labeltool's large commands need it, which differs by
// platform: one implementation file per platform (memory_posix.cpp,
// memory_win32.cpp), chosen by the build.
#ifndef LABELTOOL_SYSTEM_MEMORY_H
#define LABELTOOL_SYSTEM_MEMORY_H

namespace labeltool {

// Gives the free memory inside the heap back to the system, after a large
// structure of many small blocks (a parsed document) has gone: its pages
// would otherwise stay the process's until reused.
void returnFreeMemory();

// While one lives, threads started take no heap of their own but share one
// that is there already, so that what the others freed serves them: without
// it, each takes a new heap, and a thread working beside another on a large
// file grows the process by what the others have freed and not reused. The
// setting is the process's: one at a time, held by the command whose
// threads work beside each other, for as long as they do. Once it goes, the
// C library's own limit of heaps holds again, where the library has not fixed
// its limit already (glibc fixes it when a thread first wants a heap of its
// own and finds none free).
class CSharedHeap {
public:
    CSharedHeap();
    ~CSharedHeap();
    CSharedHeap(const CSharedHeap&) = delete;
    CSharedHeap& operator=(const CSharedHeap&) = delete;
};

}  // namespace labeltool

#endif
