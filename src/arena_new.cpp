// The library's own global allocation functions. Linked into the shared
// library together with the C++ run time and TinyXML, and hidden there, they
// serve every allocation of the library's code, the parser's and the standard
// library's: from the calling thread's current arena during a call of
// Initial_XML, from the C heap otherwise. The host's own allocation
// functions, replaced or not, never see them, and they never see the host's.
//
// Programs that link the library's objects directly (tools, tests) keep their
// usual allocation functions; this file is linked into the shared library,
// into test modules built the same way and into the fuzz programs, which
// load in an arena as a call does.
#include "arena.hpp"

#include <cstdlib>
#include <new>

namespace {

void* allocate(std::size_t nBytes) noexcept {
    if (xmultilang::CArena* pArena = xmultilang::CArena::current()) return pArena->allocate(nBytes);
    return std::malloc(nBytes == 0 ? 1 : nBytes);
}

void* allocateOrThrow(std::size_t nBytes) {
    void* p = allocate(nBytes);
    if (p == nullptr) throw std::bad_alloc();
    return p;
}

// A block of the current arena goes back to it; any other (allocated before
// the call, or outside one) to the heap.
void release(void* p) noexcept {
    if (p == nullptr) return;
    xmultilang::CArena* pArena = xmultilang::CArena::current();
    if (pArena != nullptr && pArena->owns(p)) {
        pArena->release(p);
        return;
    }
    std::free(p);
}

}  // namespace

void* operator new(std::size_t nBytes) { return allocateOrThrow(nBytes); }
void* operator new[](std::size_t nBytes) { return allocateOrThrow(nBytes); }
void* operator new(std::size_t nBytes, const std::nothrow_t&) noexcept { return allocate(nBytes); }
void* operator new[](std::size_t nBytes, const std::nothrow_t&) noexcept { return allocate(nBytes); }
void operator delete(void* p) noexcept { release(p); }
void operator delete[](void* p) noexcept { release(p); }
void operator delete(void* p, std::size_t) noexcept { release(p); }
void operator delete[](void* p, std::size_t) noexcept { release(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { release(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { release(p); }
