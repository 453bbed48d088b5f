// The arena of one call. Chunks come from the heap (platform::allocateChunk)
// and are cut into 4096-byte pages. A page serves blocks of one size class
// (16, 32, ... 512 bytes), or starts a large block that spans pages of its
// own; the page's first 16 bytes say which. A released block goes onto its
// class's list; a released large block becomes a span of free pages, which
// later serve as pages of small blocks or of large ones (the read buffer,
// freed once the document is parsed, so holds the table).
//
// Under AddressSanitizer every byte that is not handed out is poisoned (page
// headers, the slack of a size class beyond the bytes asked for, released
// blocks, pages not yet used), so that an overrun within the arena and a use
// of a released block are reported; the chunks come from the sanitizer's own
// heap, so that a use after the arena has ended is reported as one after
// free. Under ThreadSanitizer, too, the chunks come from its heap.
#include "arena.hpp"

#include "arena_faults.hpp"
#include "platform.h"

#include <cstdlib>
#include <cstring>
#include <new>

#if defined(XMULTILANG_ARENA_ASAN)
#include <sanitizer/asan_interface.h>
#endif

namespace xmultilang {

namespace {

#if defined(XMULTILANG_ARENA_ASAN)
void poison(const void* p, std::size_t n) { __asan_poison_memory_region(p, n); }
void unpoison(const void* p, std::size_t n) { __asan_unpoison_memory_region(p, n); }
#else
void poison(const void*, std::size_t) {}
void unpoison(const void*, std::size_t) {}
#endif

#if defined(XMULTILANG_ARENA_ASAN) || defined(XMULTILANG_ARENA_TSAN)
// The sanitizer's heap, which it watches (under ThreadSanitizer, so that a
// chunk passing from one thread's call to another's is seen to).
void* takeChunk(std::size_t nBytes) { return std::aligned_alloc(CArena::kPageBytes, nBytes); }
void giveChunk(void* p, std::size_t nBytes) {
    unpoison(p, nBytes);
    std::free(p);
}
#else
void* takeChunk(std::size_t nBytes) { return platform::allocateChunk(nBytes); }
void giveChunk(void* p, std::size_t nBytes) { platform::releaseChunk(p, nBytes); }
#endif

constexpr std::size_t kFirstChunkBytes = platform::kChunkGranularity;
constexpr std::uint32_t kLargeClass = UINT32_MAX;
constexpr std::uint32_t kSpanClass = kLargeClass - 1;

char* pageOf(const void* p) {
    return reinterpret_cast<char*>(reinterpret_cast<std::uintptr_t>(p) & ~(CArena::kPageBytes - 1));
}

std::size_t classBytes(std::size_t nClass) { return (nClass + 1) * CArena::kAlignment; }

}  // namespace

// The first kAlignment bytes of every page in use: what the page holds.
struct alignas(CArena::kAlignment) CArena::CPage {
    std::uint32_t m_nClass;   // a size class, kLargeClass or kSpanClass
    std::uint32_t m_nPages;   // of a large block or a span
    CPage* m_pNextSpan;       // of a span
};
static_assert(sizeof(CArena::CPage) == CArena::kAlignment, "a page header is one alignment unit");

namespace {

// Page headers are read and written with the poison lifted for the moment.
CArena::CPage readHeader(const char* pPage) {
    unpoison(pPage, CArena::kAlignment);
    const CArena::CPage page = *reinterpret_cast<const CArena::CPage*>(pPage);
    poison(pPage, CArena::kAlignment);
    return page;
}

void writeHeader(char* pPage, const CArena::CPage& page) {
    unpoison(pPage, CArena::kAlignment);
    *reinterpret_cast<CArena::CPage*>(pPage) = page;
    poison(pPage, CArena::kAlignment);
}

void* readLink(void* p) {
    unpoison(p, sizeof(void*));
    void* pNext = *static_cast<void**>(p);
    poison(p, sizeof(void*));
    return pNext;
}

}  // namespace

CArena::~CArena() {
    for (std::size_t i = 0; i < m_nChunks; ++i) giveChunk(m_aChunk[i].m_p, m_aChunk[i].m_nBytes);
}

bool CArena::servesAllocations() noexcept {
    const CArena* pArena = current();
    return pArena != nullptr && pArena->m_nAllocations > 0;
}

void CArena::limitStack(std::size_t nBytes) noexcept {
    const std::uintptr_t nHere = stackPosition();
    const std::size_t nMost = m_pFaults != nullptr ? m_pFaults->m_nMostStackBytes : SIZE_MAX;
    const std::size_t nAllowed = nBytes < nMost ? nBytes : nMost;
    m_nStackFloor = nHere > nAllowed ? nHere - nAllowed : 1;
    m_bStackLimitReached = false;
}

void* CArena::allocateSlow(std::size_t nBytes) noexcept {
    if (stackPosition() < m_nStackFloor) {
        m_bStackLimitReached = true;
        return nullptr;
    }
    ++m_nAllocations;
    if (m_pFaults != nullptr && m_nAllocations == m_pFaults->m_nFailingAllocation) return nullptr;
    void* p = nullptr;
    if (nBytes <= kMaxSmall) {
        const std::size_t nClass = nBytes == 0 ? 0 : (nBytes - 1) / kAlignment;
        p = allocateSmall(nClass);
    } else {
        p = allocateLarge(nBytes);
    }
    if (p != nullptr) {
        unpoison(p, nBytes);
        ++m_nLive;
    }
    return p;
}

void* CArena::allocateSmall(std::size_t nClass) noexcept {
    if (void* p = m_apFree[nClass]) {
        m_apFree[nClass] = readLink(p);
        return p;
    }
    const std::size_t nSize = classBytes(nClass);
    if (m_apBump[nClass] == nullptr || static_cast<std::size_t>(m_apBumpEnd[nClass] - m_apBump[nClass]) < nSize) {
        char* pPage = takePages(1);
        if (pPage == nullptr) return nullptr;
        writeHeader(pPage, CPage{static_cast<std::uint32_t>(nClass), 1, nullptr});
        m_apBump[nClass] = pPage + kAlignment;
        m_apBumpEnd[nClass] = pPage + kPageBytes;
    }
    char* p = m_apBump[nClass];
    m_apBump[nClass] += nSize;
    return p;
}

void* CArena::allocateLarge(std::size_t nBytes) noexcept {
    if (nBytes > SIZE_MAX / 2) return nullptr;
    const std::size_t nPages = (nBytes + kAlignment + kPageBytes - 1) / kPageBytes;
    if (nPages > UINT32_MAX) return nullptr;
    char* const pPage = takePages(nPages);
    if (pPage == nullptr) return nullptr;
    writeHeader(pPage, CPage{kLargeClass, static_cast<std::uint32_t>(nPages), nullptr});
    return pPage + kAlignment;
}

char* CArena::takePages(std::size_t nPages) noexcept {
    // Pages come from a released span first (the first of the newest few
    // that is large enough), its last pages first, so that the span's header
    // stays in place until the end; pages of a chunk are touched only when
    // no released ones will do.
    constexpr int kSpansLooked = 8;
    CPage* pPrevious = nullptr;
    CPage* pSpanPage = m_pFreeSpans;
    for (int nLooked = 0; pSpanPage != nullptr && nLooked < kSpansLooked; ++nLooked) {
        char* const pSpan = reinterpret_cast<char*>(pSpanPage);
        CPage span = readHeader(pSpan);
        if (span.m_nPages >= nPages) {
            span.m_nPages -= static_cast<std::uint32_t>(nPages);
            if (span.m_nPages == 0) {
                if (pPrevious == nullptr) {
                    m_pFreeSpans = span.m_pNextSpan;
                } else {
                    CPage previous = readHeader(reinterpret_cast<char*>(pPrevious));
                    previous.m_pNextSpan = span.m_pNextSpan;
                    writeHeader(reinterpret_cast<char*>(pPrevious), previous);
                }
                return pSpan;
            }
            writeHeader(pSpan, span);
            return pSpan + std::size_t{span.m_nPages} * kPageBytes;
        }
        pPrevious = pSpanPage;
        pSpanPage = span.m_pNextSpan;
    }
    if (static_cast<std::size_t>(m_pEndPage - m_pNextPage) < nPages * kPageBytes && !grow(nPages)) return nullptr;
    char* const pPage = m_pNextPage;
    m_pNextPage += nPages * kPageBytes;
    m_nTouched += nPages * kPageBytes;
    return pPage;
}

bool CArena::grow(std::size_t nPages) noexcept {
    // A chunk of the size the call expects, when it has said; otherwise a
    // quarter of all chunks before (one granule at first), up to the largest
    // that the allocator keeps for the next call (rather than handing its
    // pages back to the system, to be faulted in anew); beyond, chunks of
    // that size, or an eighth of all before them, so that the largest files
    // take a few dozen. The expected chunk stays the largest, and the chunks
    // after it together smaller than it, so that the allocator keeps them
    // all where it keeps free memory up to twice the largest block it has
    // seen freed (glibc, once it has mapped and freed a chunk as large:
    // platform_posix.cpp); and a call that needs a little more than it
    // expected holds little more than it needs. Pages of a chunk that the arena never
    // reaches are never touched.
    if (m_nChunks == kMaxChunks) return false;
    std::size_t nBytes = m_nReserved / 4 > kFirstChunkBytes ? m_nReserved / 4 : kFirstChunkBytes;
    if (nBytes > platform::kLargestKeptChunk) {
        nBytes = m_nReserved / 8 > platform::kLargestKeptChunk ? m_nReserved / 8 : platform::kLargestKeptChunk;
    }
    const std::size_t nExpected = m_nExpected < platform::kLargestKeptChunk ? m_nExpected : platform::kLargestKeptChunk;
    if (nBytes < nExpected) nBytes = nExpected;
    m_nExpected = 0;
    if (nPages > (SIZE_MAX - platform::kChunkGranularity) / kPageBytes) return false;
    if (nBytes < nPages * kPageBytes) nBytes = nPages * kPageBytes;
    nBytes = (nBytes + platform::kChunkGranularity - 1) / platform::kChunkGranularity * platform::kChunkGranularity;
    char* const p = static_cast<char*>(takeChunk(nBytes));
    if (p == nullptr) return false;
    poison(p, nBytes);
    m_aChunk[m_nChunks++] = CChunk{p, nBytes};
    m_nReserved += nBytes;
    m_pNextPage = p;
    m_pEndPage = p + nBytes;
    return true;
}

bool CArena::owns(const void* p) const noexcept {
    // Newest first: most blocks released are young.
    const char* const pByte = static_cast<const char*>(p);
    for (std::size_t i = m_nChunks; i-- > 0;) {
        const CChunk& chunk = m_aChunk[i];
        if (pByte >= chunk.m_p && pByte < chunk.m_p + chunk.m_nBytes) return true;
    }
    return false;
}

void CArena::release(void* p) noexcept {
    --m_nLive;
    char* const pPage = pageOf(p);
    const CPage page = readHeader(pPage);
    const std::size_t nClass = page.m_nClass;
    if (nClass < kClasses) {
        unpoison(p, sizeof(void*));
        *static_cast<void**>(p) = m_apFree[nClass];
        poison(p, classBytes(nClass));
        m_apFree[nClass] = p;
        return;
    }
    // A large block: its pages become a span.
    poison(pPage, std::size_t{page.m_nPages} * kPageBytes);
    addSpan(pPage, page.m_nPages);
}

void CArena::addSpan(char* pPage, std::size_t nPages) noexcept {
    writeHeader(pPage, CPage{kSpanClass, static_cast<std::uint32_t>(nPages), m_pFreeSpans});
    m_pFreeSpans = reinterpret_cast<CPage*>(pPage);
}

CArenaScope::CArenaScope(CArena& arena) noexcept : m_pPrevious(CArena::current()) {
    platform::setThreadArena(&arena);
}

CArenaScope::~CArenaScope() { platform::setThreadArena(m_pPrevious); }

}  // namespace xmultilang
