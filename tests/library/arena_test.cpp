// The arena of a call: blocks that never overlap and are aligned, released
// blocks serving the next allocation of their size, large blocks whose pages
// serve small ones once released, chunks that grow with what is asked. Under
// AddressSanitizer: what the arena has not handed out is poisoned, so an
// overrun within it, a use of a released block and a use after the arena has
// ended are still reported.
#include "arena.hpp"
#include "arena_faults.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace {

using xmultilang::CArena;

bool aligned(const void* p) { return reinterpret_cast<std::uintptr_t>(p) % CArena::kAlignment == 0; }

TEST(Arena, BlocksAreAlignedDisjointAndOwned) {
    CArena arena;
    struct CBlock {
        unsigned char* m_p;
        std::size_t m_n;
    };
    std::vector<CBlock> blocks;
    // Sizes across the classes, the class limit and large blocks, enough to
    // take several chunks.
    for (std::size_t i = 0; i < 6000; ++i) {
        const std::size_t n = i % 97 == 0 ? 5000 + i : i % 531;
        auto* p = static_cast<unsigned char*>(arena.allocate(n));
        ASSERT_NE(p, nullptr);
        ASSERT_TRUE(aligned(p)) << n << " bytes";
        ASSERT_TRUE(arena.owns(p));
        std::memset(p, static_cast<int>(i & 0xFF), n);
        blocks.push_back({p, n});
    }
    for (std::size_t i = 0; i < blocks.size(); ++i) {
        const CBlock& block = blocks[i];
        for (std::size_t j = 0; j < block.m_n; ++j) {
            ASSERT_EQ(block.m_p[j], i & 0xFF) << "block " << i << " overwritten at " << j;
        }
    }
    EXPECT_EQ(arena.liveBlocks(), blocks.size());
    EXPECT_GT(arena.reservedBytes(), CArena::kPageBytes * 100);
    int nOnStack = 0;
    EXPECT_FALSE(arena.owns(&nOnStack));
    std::vector<int> heap(4);
    EXPECT_FALSE(arena.owns(heap.data()));
}

TEST(Arena, ReleasedBlocksServeTheirSizeAgain) {
    CArena arena;
    void* a = arena.allocate(40);
    void* b = arena.allocate(48);
    void* c = arena.allocate(100);
    arena.release(a);
    arena.release(c);
    EXPECT_EQ(arena.liveBlocks(), 1u);
    EXPECT_EQ(arena.allocate(33), a) << "a block of the same class";
    EXPECT_EQ(arena.allocate(112), c);
    EXPECT_NE(arena.allocate(40), a);
    arena.release(b);
}

TEST(Arena, ReleasedLargeBlockPagesServeSmallBlocks) {
    CArena arena;
    // Large blocks, the first released: its pages are the next small pages.
    auto* pLarge = static_cast<char*>(arena.allocate(10 * CArena::kPageBytes));
    void* pOther = arena.allocate(3 * CArena::kPageBytes);
    arena.release(pLarge);
    const std::size_t nReserved = arena.reservedBytes();
    // The block and its header took 11 pages; 11 pages' worth of 64-byte
    // blocks (a page holds 63 beside its header) fit into them.
    const char* const pSpan = pLarge - CArena::kAlignment;
    std::size_t nInside = 0;
    for (int i = 0; i < 11 * 63; ++i) {
        auto* p = static_cast<char*>(arena.allocate(64));
        ASSERT_NE(p, nullptr);
        if (p >= pSpan && p < pSpan + 11 * CArena::kPageBytes) ++nInside;
    }
    EXPECT_EQ(nInside, 11u * 63u) << "the released pages were not reused";
    EXPECT_EQ(arena.reservedBytes(), nReserved);
    arena.release(pOther);
}

TEST(Arena, ReleasedLargeBlockPagesServeLargeBlocks) {
    CArena arena;
    // Two spans released, the newer too small: the older, large enough,
    // serves the blocks that fit it, its last pages first, and nothing new
    // is touched until it is used up.
    auto* pLarge = static_cast<char*>(arena.allocate(10 * CArena::kPageBytes));
    void* pKeep = arena.allocate(64);
    auto* pSmall = static_cast<char*>(arena.allocate(CArena::kPageBytes));
    void* pKeep2 = arena.allocate(3 * CArena::kPageBytes);
    arena.release(pLarge);
    arena.release(pSmall);
    const std::size_t nTouched = arena.touchedBytes();
    const char* const pSpan = pLarge - CArena::kAlignment;
    const auto inSpan = [pSpan](const char* p) { return p >= pSpan && p < pSpan + 11 * CArena::kPageBytes; };
    // 11 pages: a block of 4 pages and its header takes 5, the next 5, and
    // the last page then serves a block that fits one page.
    auto* pA = static_cast<char*>(arena.allocate(4 * CArena::kPageBytes));
    auto* pB = static_cast<char*>(arena.allocate(4 * CArena::kPageBytes));
    ASSERT_TRUE(pA != nullptr && pB != nullptr);
    EXPECT_TRUE(inSpan(pA) && inSpan(pB));
    EXPECT_EQ(pA - pB, 5 * static_cast<std::ptrdiff_t>(CArena::kPageBytes)) << "the span's last pages first";
    EXPECT_EQ(arena.touchedBytes(), nTouched);
    std::memset(pA, 1, 4 * CArena::kPageBytes);
    std::memset(pB, 2, 4 * CArena::kPageBytes);
    // (The page-sized block and its header took two pages.)
    auto* pC = static_cast<char*>(arena.allocate(2000));
    const char* const pSmallSpan = pSmall - CArena::kAlignment;
    EXPECT_TRUE(inSpan(pC) || (pC >= pSmallSpan && pC < pSmallSpan + 2 * CArena::kPageBytes))
        << "a one-page block from a span";
    EXPECT_EQ(arena.touchedBytes(), nTouched);
    // Nothing released is large enough now: new pages.
    void* pD = arena.allocate(4 * CArena::kPageBytes);
    ASSERT_NE(pD, nullptr);
    EXPECT_FALSE(inSpan(static_cast<char*>(pD)));
    EXPECT_GT(arena.touchedBytes(), nTouched);
    EXPECT_EQ(pA[0], 1);
    EXPECT_EQ(pB[4 * CArena::kPageBytes - 1], 2);
    for (void* p : {pKeep, pKeep2, static_cast<void*>(pA), static_cast<void*>(pB), static_cast<void*>(pC), pD}) arena.release(p);
}

TEST(Arena, GrowsForABlockLargerThanAChunk) {
    CArena arena;
    const std::size_t nBytes = 8 << 20;
    auto* p = static_cast<char*>(arena.allocate(nBytes));
    ASSERT_NE(p, nullptr);
    p[0] = 1;
    p[nBytes - 1] = 2;
    EXPECT_GE(arena.reservedBytes(), nBytes);
    EXPECT_EQ(arena.allocate(SIZE_MAX - 8), nullptr);
}

TEST(Arena, TheFailingAllocationFailsAlone) {
    const xmultilang::CArenaFaults faults{3};
    CArena arena(&faults);
    EXPECT_NE(arena.allocate(8), nullptr);
    EXPECT_NE(arena.allocate(8), nullptr);
    EXPECT_EQ(arena.allocate(8), nullptr);
    EXPECT_NE(arena.allocate(8), nullptr);
    EXPECT_EQ(arena.allocations(), 4u);
}

TEST(Arena, ScopeMakesItCurrentOnThisThreadAndRestoresThePrevious) {
    EXPECT_EQ(CArena::current(), nullptr);
    CArena outer;
    CArena inner;
    {
        const xmultilang::CArenaScope outerScope(outer);
        EXPECT_EQ(CArena::current(), &outer);
        {
            const xmultilang::CArenaScope innerScope(inner);
            EXPECT_EQ(CArena::current(), &inner);
        }
        EXPECT_EQ(CArena::current(), &outer);
    }
    EXPECT_EQ(CArena::current(), nullptr);
}

#if defined(__SANITIZE_ADDRESS__)
// Only under AddressSanitizer: the faults below are reported and end the
// program (in a child process of the death test).
using ArenaDeathTest = ::testing::Test;

TEST_F(ArenaDeathTest, OverrunWithinTheArenaIsReported) {
    EXPECT_DEATH(
        {
            CArena arena;
            auto* p = static_cast<volatile char*>(arena.allocate(20));
            p[20] = 1;   // within the block's size class, beyond what was asked
        },
        "use-after-poison");
}

TEST_F(ArenaDeathTest, UseOfAReleasedBlockIsReported) {
    EXPECT_DEATH(
        {
            CArena arena;
            auto* p = static_cast<volatile char*>(arena.allocate(64));
            arena.release(const_cast<char*>(p));
            p[8] = 1;
        },
        "use-after-poison");
}

TEST_F(ArenaDeathTest, UseAfterTheArenaHasEndedIsReported) {
    EXPECT_DEATH(
        {
            volatile char* p = nullptr;
            {
                CArena arena;
                p = static_cast<volatile char*>(arena.allocate(64));
            }
            p[0] = 1;
        },
        "heap-use-after-free");
}
#endif

}  // namespace
