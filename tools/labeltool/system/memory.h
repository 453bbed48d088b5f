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

// Threads started after this take no heap of their own but share one that
// is there already, so that what the others freed serves them: without it,
// each takes a new heap, and a thread working beside another on a large file
// grows the process by what the others have freed and not reused.
void shareHeapWithThreads();

}  // namespace labeltool

#endif
