// What this program holds of the C heap and of the system's mappings,
// counted outside the code under test: linking this in puts counting
// functions over the C library's malloc family, over glibc's allocator under
// its own names (__libc_malloc, __libc_memalign, __libc_free) and over mmap and munmap, for
// the whole process (a shared library's calls included). Single-threaded
// counting; Linux only. Under a sanitizer the heap is the sanitizer's
// allocator, asked for its count, mmap is not counted and peaks are not
// tracked.
#ifndef XMLTEST_HEAP_COUNT_H
#define XMLTEST_HEAP_COUNT_H

#include <cstddef>

namespace xmltest {

// Whether the C heap's functions are this program's counting ones (not under
// a sanitizer, whose allocator serves the heap there).
bool heapFunctionsCounted();
// Bytes of the C heap handed out (usable sizes) and not yet freed.
long long heapBytes();
// Blocks the malloc family handed out so far (what a host's replacement of
// malloc would see; not glibc's allocator under its own names).
std::size_t heapAllocations();
// Bytes mapped through mmap and not yet unmapped.
long long mappedBytes();
// Mappings made through mmap so far.
std::size_t mappings();

// The most heap and mapped bytes held together since the last call of
// resetPeak, above what was held at that call.
void resetPeak();
long long peakBytes();

}  // namespace xmltest

#endif
