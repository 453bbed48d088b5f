// Counting functions over the C library's allocation functions and mmap
// (heap_count.h). The program exports them (the heap_count target's link
// options), so that the dynamic linker binds every module's calls to them.
#include "heap_count.h"

#include <dlfcn.h>
#include <malloc.h>
#include <sys/mman.h>

#include <cerrno>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define XMLTEST_SANITIZER_HEAP 1
// The sanitizer runtime's count (declared here: GCC ships no header for it).
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#endif

namespace {

long long g_nHeap = 0;
std::size_t g_nHeapAllocations = 0;
long long g_nMapped = 0;
std::size_t g_nMappings = 0;
long long g_nBase = 0;
long long g_nPeak = 0;

void note() {
    const long long nHeld = g_nHeap + g_nMapped;
    if (nHeld > g_nPeak) g_nPeak = nHeld;
}

using MmapFn = void* (*)(void*, std::size_t, int, int, int, off_t);
using MunmapFn = int (*)(void*, std::size_t);

MmapFn realMmap() {
    static const auto pfn = reinterpret_cast<MmapFn>(dlsym(RTLD_NEXT, "mmap"));
    return pfn;
}
MunmapFn realMunmap() {
    static const auto pfn = reinterpret_cast<MunmapFn>(dlsym(RTLD_NEXT, "munmap"));
    return pfn;
}

}  // namespace

namespace xmltest {

long long heapBytes() {
#if defined(XMLTEST_SANITIZER_HEAP)
    return static_cast<long long>(__sanitizer_get_current_allocated_bytes());
#else
    return g_nHeap;
#endif
}

bool heapFunctionsCounted() {
#if defined(XMLTEST_SANITIZER_HEAP)
    return false;
#else
    return true;
#endif
}

std::size_t heapAllocations() { return g_nHeapAllocations; }

long long mappedBytes() { return g_nMapped; }
std::size_t mappings() { return g_nMappings; }

void resetPeak() { g_nBase = g_nPeak = g_nHeap + g_nMapped; }
long long peakBytes() { return g_nPeak - g_nBase; }

}  // namespace xmltest

extern "C" {

#if !defined(XMLTEST_SANITIZER_HEAP)
// Not under a sanitizer, whose runtime maps its own memory before anything
// here could be looked up (its allocator serves the arena's chunks there).
__attribute__((visibility("default"))) void* mmap(void* pAddress, std::size_t nBytes, int nProt, int nFlags, int nFd,
                                                  off_t nOffset) {
    void* p = realMmap()(pAddress, nBytes, nProt, nFlags, nFd, nOffset);
    if (p != MAP_FAILED) {
        g_nMapped += static_cast<long long>(nBytes);
        ++g_nMappings;
        note();
    }
    return p;
}

__attribute__((visibility("default"))) int munmap(void* pAddress, std::size_t nBytes) {
    const int nResult = realMunmap()(pAddress, nBytes);
    if (nResult == 0) g_nMapped -= static_cast<long long>(nBytes);
    return nResult;
}
#endif

#if !defined(XMLTEST_SANITIZER_HEAP)
void* __libc_calloc(std::size_t, std::size_t);
void* __libc_realloc(void*, std::size_t);

namespace {

// glibc's allocator under its own names: counted too (the library takes its
// arena's chunks there), so the program's own functions call the C library's.
// Looked up before anything else runs (a free before then is let go).
using MallocFn = void* (*)(std::size_t);
using MemalignFn = void* (*)(std::size_t, std::size_t);
using FreeFn = void (*)(void*);
MallocFn g_pfnMalloc = nullptr;
MemalignFn g_pfnMemalign = nullptr;
FreeFn g_pfnFree = nullptr;

__attribute__((constructor(101))) void lookUpLibc() {
    g_pfnMalloc = reinterpret_cast<MallocFn>(dlsym(RTLD_NEXT, "__libc_malloc"));
    g_pfnMemalign = reinterpret_cast<MemalignFn>(dlsym(RTLD_NEXT, "__libc_memalign"));
    g_pfnFree = reinterpret_cast<FreeFn>(dlsym(RTLD_NEXT, "__libc_free"));
}

// Before the look-up (and during it), calloc's block serves.
void* libcMalloc(std::size_t n) {
    return g_pfnMalloc != nullptr ? g_pfnMalloc(n) : __libc_calloc(1, n);
}
void* libcMemalign(std::size_t nAlign, std::size_t n) {
    if (g_pfnMemalign == nullptr) lookUpLibc();
    return g_pfnMemalign(nAlign, n);
}
void libcFree(void* p) {
    if (g_pfnFree != nullptr) g_pfnFree(p);
}

void* countedBlock(void* p) {
    if (p != nullptr) {
        g_nHeap += static_cast<long long>(malloc_usable_size(p));
        note();
    }
    return p;
}
// A block of the malloc family, which a host's replacement of it would see.
void* counted(void* p) {
    if (p != nullptr) ++g_nHeapAllocations;
    return countedBlock(p);
}
void uncount(void* p) {
    if (p != nullptr) g_nHeap -= static_cast<long long>(malloc_usable_size(p));
}
}  // namespace

__attribute__((visibility("default"))) void* malloc(std::size_t n) { return counted(libcMalloc(n)); }
__attribute__((visibility("default"))) void* calloc(std::size_t n, std::size_t nSize) {
    return counted(__libc_calloc(n, nSize));
}
__attribute__((visibility("default"))) void* realloc(void* p, std::size_t n) {
    const std::size_t nOld = p != nullptr ? malloc_usable_size(p) : 0;
    void* q = __libc_realloc(p, n);
    if (q == nullptr && n != 0) return nullptr;   // p is untouched
    g_nHeap -= static_cast<long long>(nOld);
    return counted(q);
}
__attribute__((visibility("default"))) void* aligned_alloc(std::size_t nAlign, std::size_t n) {
    return counted(libcMemalign(nAlign, n));
}
__attribute__((visibility("default"))) void* memalign(std::size_t nAlign, std::size_t n) {
    return counted(libcMemalign(nAlign, n));
}
__attribute__((visibility("default"))) int posix_memalign(void** pp, std::size_t nAlign, std::size_t n) {
    void* p = counted(libcMemalign(nAlign, n));
    if (p == nullptr) return ENOMEM;
    *pp = p;
    return 0;
}
__attribute__((visibility("default"))) void free(void* p) {
    uncount(p);
    libcFree(p);
}
__attribute__((visibility("default"))) void* __libc_malloc(std::size_t n) { return countedBlock(libcMalloc(n)); }
__attribute__((visibility("default"))) void* __libc_memalign(std::size_t nAlign, std::size_t n) {
    return countedBlock(libcMemalign(nAlign, n));
}
__attribute__((visibility("default"))) void __libc_free(void* p) {
    uncount(p);
    libcFree(p);
}
#endif

}  // extern "C"
