// A host that replaces the global allocation functions (operator new and
// delete, counting every call; on Linux the C heap's functions too,
// heap_count.h) and calls the library as a host does, loaded at run time.
// The host's replacement must see every allocation of the host's own and
// none of the library's: the library's allocation functions are its own, and
// a call's memory comes from its arena.
#include "test_support.h"
#include "xmultilang.h"

#if defined(XMLTEST_HEAP_COUNT)
#include "heap_count.h"
#endif

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <new>
#include <string>

namespace {

std::size_t g_nNew = 0;      // operator new calls of this program
std::size_t g_nDelete = 0;

void* allocate(std::size_t nBytes) {
    ++g_nNew;
    if (void* p = std::malloc(nBytes == 0 ? 1 : nBytes)) return p;
    throw std::bad_alloc();
}

void release(void* p) noexcept {
    if (p == nullptr) return;
    ++g_nDelete;
    std::free(p);
}

}  // namespace

void* operator new(std::size_t nBytes) { return allocate(nBytes); }
void* operator new[](std::size_t nBytes) { return allocate(nBytes); }
void* operator new(std::size_t nBytes, const std::nothrow_t&) noexcept {
    try {
        return allocate(nBytes);
    } catch (...) {
        return nullptr;
    }
}
void* operator new[](std::size_t nBytes, const std::nothrow_t& tag) noexcept { return operator new(nBytes, tag); }
void operator delete(void* p) noexcept { release(p); }
void operator delete[](void* p) noexcept { release(p); }
void operator delete(void* p, std::size_t) noexcept { release(p); }
void operator delete[](void* p, std::size_t) noexcept { release(p); }

namespace {

std::string labels(int nLabels) {
    std::string body;
    for (int i = 1; i <= nLabels; ++i) {
        body += "<Lang id=\"" + std::to_string(i) + "\">a label text long enough for the heap " + std::to_string(i) +
                "</Lang>\n";
    }
    return xmltest::labelDocument(body);
}

struct CCounts {
    std::size_t m_nNew;
    std::size_t m_nDelete;
    std::size_t m_nHeap;   // C heap blocks (Linux), 0 elsewhere
};

CCounts counts() {
#if defined(XMLTEST_HEAP_COUNT)
    return CCounts{g_nNew, g_nDelete, xmltest::heapAllocations()};
#else
    return CCounts{g_nNew, g_nDelete, 0};
#endif
}

// The host's replacement counts for the calls fn makes.
template <typename Fn>
CCounts countedDuring(Fn fn) {
    const CCounts before = counts();
    fn();
    const CCounts after = counts();
    return CCounts{after.m_nNew - before.m_nNew, after.m_nDelete - before.m_nDelete, after.m_nHeap - before.m_nHeap};
}

TEST(HostAllocator, SeesTheHostsOwnAllocationsAndNoneOfTheLibrarys) {
    const XMultiLangInitialXmlFn pfn = xmltest::libraryEntry();
    xmltest::CScratchDir dir;
    xmultilang_unit wzOut[XMULTILANG_TEXT_CAPACITY];
    dir.write("Initial.xml", labels(10));
    ASSERT_TRUE(pfn(wzOut, 0, 3));   // a first call, which loads what a call needs once

    // The host's own: every one seen.
    const CCounts own = countedDuring([] {
        for (int i = 0; i < 50; ++i) delete new std::string(100, 'x');
    });
    EXPECT_GE(own.m_nNew, 100u);
    EXPECT_EQ(own.m_nDelete, own.m_nNew);

    // The library's: none, whatever the file's size; of the C heap, at most
    // what the C library's stream of the one file read takes (the same for
    // every size: nothing of the parse's or the table's).
    std::size_t anHeap[2] = {};
    const int anLabels[2] = {10, 5000};
    for (int i = 0; i < 2; ++i) {
        dir.write("Initial.xml", labels(anLabels[i]));
        const CCounts call = countedDuring([&] {
            EXPECT_TRUE(pfn(wzOut, 0, 7));
            EXPECT_FALSE(pfn(wzOut, 0, 99999));
        });
        EXPECT_EQ(call.m_nNew, 0u) << anLabels[i] << " labels";
        EXPECT_EQ(call.m_nDelete, 0u) << anLabels[i] << " labels";
        anHeap[i] = call.m_nHeap;
    }
    std::printf("[ host   ] two calls: the host's operator new saw none; its C heap %zu blocks at 10 labels, "
                "%zu at 5,000\n", anHeap[0], anHeap[1]);
    EXPECT_EQ(anHeap[0], anHeap[1]);
    EXPECT_LE(anHeap[1], 2u * 2u) << "more than the C library's stream of each call's file";
}

}  // namespace
