// Running out of memory at any point of a call: the k-th allocation of one
// Initial_XML call fails, for every k until the call needs no more. Each call
// must then give an empty text and false, or the right text and true, and
// leave nothing behind: not a byte of the C heap, not a page of the system.
//
// The call runs in a probe module linked as the shared library is
// (alloc_probe.cpp), whose arena fails its k-th allocation. What is left
// behind is measured outside the library: the bytes the C heap has handed
// out (counted by functions this program puts over the C library's, or by
// the sanitizer's allocator), and the pages mapped by mmap, which this program
// interposes too (where the arena's chunks come from; under AddressSanitizer
// they come from its heap).
//
// TinyXML 2.6.2 is not exception-safe: a node is linked into its parent only
// after it has been parsed, so an allocation failing inside the parser
// strands the nodes under construction. The probe counts the blocks still
// handed out when everything of the call has ended; they go with the arena.
// The same sweep over the parser alone finds the same stranded blocks at the
// same failure points, and the call strands nothing anywhere else: the
// library's own code releases everything itself.
#include "alloc_probe.h"
#include "test_support.h"
#include "xmultilang.h"

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <malloc.h>
#include <sys/mman.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#include <sanitizer/allocator_interface.h>
#define XMLTEST_SANITIZER_HEAP 1
#endif

namespace {

// Bytes mapped through mmap and not yet unmapped, and the mappings made.
long long g_nMapped = 0;
std::size_t g_nMappings = 0;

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

#if !defined(XMLTEST_SANITIZER_HEAP)
// Bytes of the C heap handed out through the allocation functions this
// program interposes (below).
long long g_nHeap = 0;
#endif

// Bytes of the C heap handed out.
long long heapBytes() {
#if defined(XMLTEST_SANITIZER_HEAP)
    return static_cast<long long>(__sanitizer_get_current_allocated_bytes());
#else
    return g_nHeap;
#endif
}

long long heldBytes() { return g_nMapped + heapBytes(); }

}  // namespace

extern "C" __attribute__((visibility("default"))) void* mmap(void* pAddress, std::size_t nBytes, int nProt, int nFlags,
                                                            int nFd, off_t nOffset) {
    void* p = realMmap()(pAddress, nBytes, nProt, nFlags, nFd, nOffset);
    if (p != MAP_FAILED) {
        g_nMapped += static_cast<long long>(nBytes);
        ++g_nMappings;
    }
    return p;
}

extern "C" __attribute__((visibility("default"))) int munmap(void* pAddress, std::size_t nBytes) {
    const int nResult = realMunmap()(pAddress, nBytes);
    if (nResult == 0) g_nMapped -= static_cast<long long>(nBytes);
    return nResult;
}

#if !defined(XMLTEST_SANITIZER_HEAP)
// The C heap's functions, counted, over the C library's own.
extern "C" {
void* __libc_malloc(std::size_t);
void* __libc_calloc(std::size_t, std::size_t);
void* __libc_realloc(void*, std::size_t);
void* __libc_memalign(std::size_t, std::size_t);
void __libc_free(void*);

namespace {
void* counted(void* p) {
    if (p != nullptr) g_nHeap += static_cast<long long>(malloc_usable_size(p));
    return p;
}
}  // namespace

__attribute__((visibility("default"))) void* malloc(std::size_t n) { return counted(__libc_malloc(n)); }
__attribute__((visibility("default"))) void* calloc(std::size_t n, std::size_t nSize) {
    return counted(__libc_calloc(n, nSize));
}
__attribute__((visibility("default"))) void* realloc(void* p, std::size_t n) {
    if (p != nullptr) g_nHeap -= static_cast<long long>(malloc_usable_size(p));
    void* q = __libc_realloc(p, n);
    if (q == nullptr && p != nullptr && n != 0) return counted(p);
    return counted(q);
}
__attribute__((visibility("default"))) void* aligned_alloc(std::size_t nAlign, std::size_t n) {
    return counted(__libc_memalign(nAlign, n));
}
__attribute__((visibility("default"))) void* memalign(std::size_t nAlign, std::size_t n) {
    return counted(__libc_memalign(nAlign, n));
}
__attribute__((visibility("default"))) int posix_memalign(void** pp, std::size_t nAlign, std::size_t n) {
    *pp = counted(__libc_memalign(nAlign, n));
    return *pp == nullptr ? ENOMEM : 0;
}
__attribute__((visibility("default"))) void free(void* p) {
    if (p != nullptr) g_nHeap -= static_cast<long long>(malloc_usable_size(p));
    __libc_free(p);
}
}  // extern "C"
#endif

namespace {

struct CProbe {
    XmltestProbeCallFn m_pfnCall = nullptr;
    XmltestProbeParseFn m_pfnParse = nullptr;
};

const CProbe& probe() {
    static const CProbe s_probe = [] {
        void* pHandle = dlopen(XMLTEST_PROBE_PATH, RTLD_NOW | RTLD_LOCAL);
        if (pHandle == nullptr) throw std::runtime_error(dlerror());
        CProbe loaded;
        loaded.m_pfnCall = reinterpret_cast<XmltestProbeCallFn>(dlsym(pHandle, "xmltestProbeCall"));
        loaded.m_pfnParse = reinterpret_cast<XmltestProbeParseFn>(dlsym(pHandle, "xmltestProbeParse"));
        if (loaded.m_pfnCall == nullptr || loaded.m_pfnParse == nullptr) throw std::runtime_error("probe entries missing");
        return loaded;
    }();
    return s_probe;
}

// One failure point: what failing there gave.
struct CPoint {
    long long m_nLeft = 0;          // bytes held after the call beyond those before
    std::size_t m_nStranded = 0;    // blocks the arena still had handed out at its end
};

struct CSweep {
    std::vector<CPoint> m_points;   // by k - 1
    std::size_t m_nRightText = 0;   // failures after which the call still gave the text
    std::size_t m_nWrong = 0;       // calls with another outcome
};

// Initial_XML for nLabelID with the k-th allocation failing, k = 1, 2, ...,
// until a call completes without reaching its k-th allocation.
CSweep sweepCall(int nLabelID, const std::u16string& expected, bool bExpected) {
    CSweep sweep;
    for (std::size_t k = 1;; ++k) {
        xmultilang_unit wzOut[XMULTILANG_TEXT_CAPACITY];
        wzOut[0] = '?';
        CProbeCount count{};
        const long long nBefore = heldBytes();
        const bool bResult = probe().m_pfnCall(k, wzOut, nLabelID, &count);
        const long long nLeft = heldBytes() - nBefore;
        const std::u16string text(reinterpret_cast<const char16_t*>(wzOut));
        if (count.m_nAllocations < k) {
            EXPECT_EQ(bResult, bExpected) << "without a failure";
            EXPECT_EQ(text, expected) << "without a failure";
            EXPECT_EQ(nLeft, 0) << "without a failure";
            EXPECT_EQ(count.m_nStranded, 0u) << "without a failure";
            return sweep;
        }
        sweep.m_points.push_back(CPoint{nLeft, count.m_nStranded});
        if (bResult == bExpected && text == expected) {
            ++sweep.m_nRightText;
        } else if (bResult || !text.empty()) {
            ++sweep.m_nWrong;
        }
    }
}

// The parser alone over szText, with the k-th allocation failing, for every k.
std::vector<CPoint> sweepParse(const char* szText) {
    std::vector<CPoint> points;
    for (std::size_t k = 1;; ++k) {
        CProbeCount count{};
        const long long nBefore = heldBytes();
        probe().m_pfnParse(k, szText, &count);
        const long long nLeft = heldBytes() - nBefore;
        if (count.m_nAllocations < k) {
            EXPECT_EQ(count.m_nStranded, 0u) << "the parse without a failure";
            return points;
        }
        points.push_back(CPoint{nLeft, count.m_nStranded});
    }
}

std::string readFile(const char* szName) {
    std::ifstream in(szName, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// Where the parser's failure points sit among the call's: the offset at which
// the parse's stranded blocks recur in the call's, or -1.
long findParse(const CSweep& call, const std::vector<CPoint>& parse) {
    for (std::size_t nOffset = 0; nOffset + parse.size() <= call.m_points.size(); ++nOffset) {
        bool bMatch = true;
        for (std::size_t j = 0; j < parse.size() && bMatch; ++j) {
            bMatch = call.m_points[nOffset + j].m_nStranded == parse[j].m_nStranded;
        }
        if (bMatch) return static_cast<long>(nOffset);
    }
    return -1;
}

TEST(AllocationFailure, EveryFailureGivesEmptyOrRightTextAndLeavesNothingBehind) {
    xmltest::CScratchDir dir;
    dir.write("Initial.xml", xmltest::labelDocument(R"(<Lang IO_Type="1">one</Lang>
        <!-- a comment --><Lang id="2">two &amp; more</Lang><Lang id="3"><![CDATA[three]]></Lang>
        <Lang Cash_Drawer1_Action5="4"/><Other SMBUS="5">five, a text longer than the short string</Other>)"));
    // The parser's text as the loader gives it (no CR in this file).
    const std::string text = readFile("Initial.xml");
    // The debug output channel, captured throughout: its stream is opened
    // once, before the sweeps.
    xmltest::CDebugCapture capture;
    {
        // First calls, one without and one with a failure, so that the C
        // library's caches (its free lists hold the stream a call opens, and
        // the exception a failure throws) and the unwinder's have what a
        // call takes.
        xmultilang_unit wzOut[XMULTILANG_TEXT_CAPACITY];
        CProbeCount count{};
        const std::size_t nMappings = g_nMappings;
        EXPECT_TRUE(probe().m_pfnCall(0, wzOut, 2, &count));
#if !defined(__SANITIZE_ADDRESS__)
        EXPECT_GT(g_nMappings, nMappings) << "the arena's chunks do not come through the interposed mmap";
#endif
        EXPECT_FALSE(probe().m_pfnCall(1, wzOut, 2, &count));
        probe().m_pfnParse(1, text.c_str(), &count);
    }
    const std::vector<CPoint> parse = sweepParse(text.c_str());
    std::size_t nParseStranding = 0;
    for (const CPoint& point : parse) {
        EXPECT_EQ(point.m_nLeft, 0) << "the parse alone";
        if (point.m_nStranded != 0) ++nParseStranding;
    }
    EXPECT_GT(nParseStranding, 0u) << "no failure strands parser nodes: the probe does not reach the parser";

    const struct {
        int m_nID;
        std::u16string m_text;
        bool m_bResult;
    } cases[] = {{2, u"two & more", true},
                 {5, u"five, a text longer than the short string", true},
                 {4, u"", false},
                 {99, u"", false}};
    for (const auto& c : cases) {
        const CSweep sweep = sweepCall(c.m_nID, c.m_text, c.m_bResult);
        std::size_t nLeaking = 0;
        std::size_t nStranding = 0;
        for (const CPoint& point : sweep.m_points) {
            if (point.m_nLeft != 0) ++nLeaking;
            if (point.m_nStranded != 0) ++nStranding;
        }
        const long nParseAt = findParse(sweep, parse);
        std::printf("[ alloc  ] ID %d: %zu allocations failed in turn (the parser's: %ld to %ld), %zu of them "
                    "stranded parser nodes in the arena, %zu left bytes behind, %zu gave the right outcome\n",
                    c.m_nID, sweep.m_points.size(), nParseAt + 1, nParseAt + static_cast<long>(parse.size()),
                    nStranding, nLeaking, sweep.m_nRightText);
        EXPECT_GT(sweep.m_points.size(), parse.size() + 5) << "ID " << c.m_nID << ": failures outside the parser";
        EXPECT_EQ(sweep.m_nWrong, 0u) << "ID " << c.m_nID;
        EXPECT_EQ(nLeaking, 0u) << "ID " << c.m_nID << ": " << nLeaking << " of " << sweep.m_points.size()
                                << " failure points left bytes behind";
        // Stranded blocks only where the parser strands them: the library's
        // own code releases what it allocated at every failure point.
        ASSERT_GE(nParseAt, 0) << "ID " << c.m_nID << ": the parser's failure points are not among the call's";
        for (std::size_t k = 0; k < sweep.m_points.size(); ++k) {
            const bool bInParse = k >= static_cast<std::size_t>(nParseAt) && k < nParseAt + parse.size();
            if (!bInParse) EXPECT_EQ(sweep.m_points[k].m_nStranded, 0u) << "ID " << c.m_nID << ", k = " << k + 1;
        }
    }
}

}  // namespace
