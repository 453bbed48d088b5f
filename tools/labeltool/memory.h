// The process's heap as labeltool's large commands need it, which differs by
// platform: one implementation file per platform (memory_posix.cpp,
// memory_win32.cpp), chosen by the build.
#ifndef LABELTOOL_MEMORY_H
#define LABELTOOL_MEMORY_H

namespace labeltool {

// Gives the free memory inside the heap back to the system, after a large
// structure of many small blocks (a parsed document) has gone: its pages
// would otherwise stay the process's until reused.
void returnFreeMemory();

// Threads started after this allocate from the one heap the first thread
// uses, so that what one frees serves the others: without it, each takes a
// heap of its own, and a second thread working beside the first on a large
// file grows the process by what the first has freed and not reused.
void shareHeapWithThreads();

}  // namespace labeltool

#endif
