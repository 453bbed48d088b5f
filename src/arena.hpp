// The arena of one call of Initial_XML: every allocation the call makes (the
// read buffer, the parser's document, the table and its texts) is served
// from memory the arena takes from the heap in large chunks
// (platform::allocateChunk), and all of it goes back at once when the arena
// ends, whatever the parser left linked or stranded. Freeing a block inside the arena costs a push onto a list: the
// block serves the next allocation of its size.
//
// The library's global allocation functions (arena_new.cpp) serve from the
// current thread's arena while a CArenaScope is open, and from the C heap
// otherwise; a block the arena does not own is freed to the heap.
#ifndef XMULTILANG_ARENA_HPP
#define XMULTILANG_ARENA_HPP

#include "platform.h"

#include <cstddef>
#include <cstdint>
#include <new>

// The sanitizer the arena is built under, if any: under AddressSanitizer it
// poisons what it has not handed out (arena.cpp).
#if defined(__SANITIZE_ADDRESS__)
#define XMULTILANG_ARENA_ASAN 1
#elif defined(__SANITIZE_THREAD__)
#define XMULTILANG_ARENA_TSAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define XMULTILANG_ARENA_ASAN 1
#elif __has_feature(thread_sanitizer)
#define XMULTILANG_ARENA_TSAN 1
#endif
#endif

namespace xmultilang {

struct CArenaFaults;

class CArena {
public:
    // An empty arena: it takes its first chunk at its first allocation.
    CArena() = default;
    // The same with a test's faults planted in it (arena_faults.hpp), which
    // outlive it; null: none, as in every arena of the library's own.
    explicit CArena(const CArenaFaults* pFaults) noexcept : m_pFaults(pFaults) {}
    // Gives every chunk back.
    ~CArena();
    CArena(const CArena&) = delete;
    CArena& operator=(const CArena&) = delete;

    // nBytes, aligned to 16 bytes; null when there is no more memory. A
    // small block from its class's list or newest page is served here, in
    // line (where nothing is poisoned and no fault is planted); anything
    // else by allocateSlow.
    void* allocate(std::size_t nBytes) noexcept {
        if (kServesInLine && nBytes <= kMaxSmall && m_pFaults == nullptr && stackPosition() >= m_nStackFloor) {
            const std::size_t nClass = nBytes == 0 ? 0 : (nBytes - 1) / kAlignment;
            void* p = m_apFree[nClass];
            if (p != nullptr) {
                m_apFree[nClass] = *static_cast<void**>(p);
            } else if (static_cast<std::size_t>(m_apBumpEnd[nClass] - m_apBump[nClass]) >= (nClass + 1) * kAlignment) {
                p = m_apBump[nClass];
                m_apBump[nClass] += (nClass + 1) * kAlignment;
            } else {
                return allocateSlow(nBytes);
            }
            ++m_nAllocations;
            ++m_nLive;
            return p;
        }
        return allocateSlow(nBytes);
    }
    // Whether p lies in one of the arena's chunks.
    bool owns(const void* p) const noexcept;
    // p, from allocate of this arena, is free again.
    void release(void* p) noexcept;
    // The call expects to ask about nBytes more of the arena: the next chunk
    // it takes is that large (within the largest that the heap keeps for the
    // next call), so that one chunk holds most of the call.
    void expect(std::size_t nBytes) noexcept { m_nExpected = nBytes; }

    // A limit to the calling thread's stack, for code whose depth of
    // recursion is not known before it runs (the parser's): until
    // liftStackLimit, an allocation made with the stack more than nBytes
    // below where it stands here fails, as if memory had run out, and
    // stackLimitReached() then tells that the limit was the cause. (The
    // stack is taken to grow downwards, as it does on every platform the
    // library is built for.)
    void limitStack(std::size_t nBytes) noexcept;
    void liftStackLimit() noexcept { m_nStackFloor = 0; }
    bool stackLimitReached() const noexcept { return m_bStackLimitReached; }

    // Allocations asked of the arena so far, failed ones included.
    std::size_t allocations() const { return m_nAllocations; }
    // Blocks handed out and not released.
    std::size_t liveBlocks() const { return m_nLive; }
    // Bytes held in chunks: chunks are never given back before the arena
    // ends, so this is also the arena's peak.
    std::size_t reservedBytes() const { return m_nReserved; }
    // Bytes of the chunks the arena has put to use (pages handed to a size
    // class or a large block), released ones included: the rest of a chunk
    // has never been touched.
    std::size_t touchedBytes() const { return m_nTouched; }

    // The arena of the calling thread's open CArenaScope, or null. (In
    // line: every allocation asks for it.) The calling thread's current
    // arena is the library's one piece of state beyond a call: a
    // thread-local pointer kept by the platform layer
    // (platform::threadArena). A CArenaScope sets it for the length of the
    // call and puts the previous value back; outside a call it is null, and
    // allocations go to the C heap.
    static CArena* current() noexcept { return static_cast<CArena*>(platform::threadArena()); }
    // Whether the calling thread's allocations are served by its current
    // arena: there is one, and it has served (the library's allocation
    // functions are in use; a program that links the library's objects
    // keeps its own).
    static bool servesAllocations() noexcept;

    // Blocks up to kMaxSmall bytes are carved from pages of one size class
    // each; larger ones take whole pages of their own.
    static constexpr std::size_t kPageBytes = 4096;
    static constexpr std::size_t kAlignment = 16;
    static constexpr std::size_t kMaxSmall = 512;
    // The header of a page in use (arena.cpp).
    struct CPage;

private:
    static constexpr std::size_t kClasses = kMaxSmall / kAlignment;
    static constexpr std::size_t kMaxChunks = 96;

    struct CChunk {
        char* m_p;
        std::size_t m_nBytes;
    };

    // Whether allocate may serve in line: not where the arena poisons what
    // it has not handed out.
#if defined(XMULTILANG_ARENA_ASAN)
    static constexpr bool kServesInLine = false;
#else
    static constexpr bool kServesInLine = true;
#endif

    // Where the calling function's frame lies on the stack.
    static std::uintptr_t stackPosition() noexcept {
        return reinterpret_cast<std::uintptr_t>(__builtin_frame_address(0));
    }

    void* allocateSlow(std::size_t nBytes) noexcept;
    void* allocateSmall(std::size_t nClass) noexcept;
    void* allocateLarge(std::size_t nBytes) noexcept;
    char* takePages(std::size_t nPages) noexcept;
    bool grow(std::size_t nPages) noexcept;
    void addSpan(char* pPage, std::size_t nPages) noexcept;

    const CArenaFaults* m_pFaults = nullptr;
    std::uintptr_t m_nStackFloor = 0;  // allocations below it fail; 0: no limit
    bool m_bStackLimitReached = false;
    std::size_t m_nAllocations = 0;
    std::size_t m_nLive = 0;
    std::size_t m_nReserved = 0;
    std::size_t m_nTouched = 0;
    std::size_t m_nExpected = 0;
    CChunk m_aChunk[kMaxChunks] = {};
    std::size_t m_nChunks = 0;
    char* m_pNextPage = nullptr;       // unused pages of the newest chunk
    char* m_pEndPage = nullptr;
    CPage* m_pFreeSpans = nullptr;     // released large blocks, reused a page at a time
    void* m_apFree[kClasses] = {};     // released blocks by size class
    char* m_apBump[kClasses] = {};     // the next block of each class's newest page
    char* m_apBumpEnd[kClasses] = {};
};

// An object that owns nothing but memory, built in place and destroyed at
// the end of its scope, except where the current arena serves allocations:
// everything it owns lies there and goes with the arena, and destroying it
// would only walk it to release blocks one by one.
template <typename T>
class CArenaLeft {
public:
    CArenaLeft() { ::new (static_cast<void*>(m_storage)) T(); }
    ~CArenaLeft() {
        if (!CArena::servesAllocations()) get().~T();
    }
    CArenaLeft(const CArenaLeft&) = delete;
    CArenaLeft& operator=(const CArenaLeft&) = delete;

    T& get() { return *std::launder(reinterpret_cast<T*>(m_storage)); }

private:
    alignas(T) unsigned char m_storage[sizeof(T)];
};

// Makes an arena the calling thread's current one for the scope's lifetime,
// and the previous one current again afterwards.
class CArenaScope {
public:
    explicit CArenaScope(CArena& arena) noexcept;
    ~CArenaScope();
    CArenaScope(const CArenaScope&) = delete;
    CArenaScope& operator=(const CArenaScope&) = delete;

private:
    CArena* m_pPrevious;
};

}  // namespace xmultilang

#endif
