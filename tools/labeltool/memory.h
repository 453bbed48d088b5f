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

}  // namespace labeltool

#endif
