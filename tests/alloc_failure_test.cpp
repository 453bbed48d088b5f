// Running out of memory at any point of a call: the k-th allocation of one
// Initial_XML call fails, for every k until the call needs no more. Each call
// must then give an empty text and false, or the right text and true, and
// leave nothing allocated behind.
//
// This binary replaces the global allocation functions. The library's code
// is linked in; TinyXML, a shared library, allocates through the same
// replaced functions (the first test proves it). ICU's converters allocate
// nothing on this road (what ICU allocates, it allocates with malloc).
//
// TinyXML 2.6.2 is not exception-safe: a node is linked into its parent only
// after it has been parsed, so an allocation failing inside the parser
// strands the nodes under construction. Those failures are told apart (the
// parser is on the stack of the failing allocation) and counted; every other
// failure must leave nothing behind.
#include "test_support.h"
#include "xmultilang.h"

#include <gtest/gtest.h>
#include <tinyxml.h>

#include <dlfcn.h>
#include <execinfo.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

namespace {

// Allocations counted from the arming of a call; the one numbered
// g_nFailAt fails. Single-threaded by design.
std::size_t g_nCount = 0;
std::size_t g_nFailAt = 0;   // 0: none fails
bool g_bFailedInParser = false;
long g_nLive = 0;

// Whether TinyXML's shared library is on the current stack.
bool parserOnStack() {
    void* frames[64];
    const int n = backtrace(frames, 64);
    for (int i = 0; i < n; ++i) {
        Dl_info info;
        if (dladdr(frames[i], &info) && info.dli_fname && std::strstr(info.dli_fname, "libtinyxml")) return true;
    }
    return false;
}

void* allocate(std::size_t nBytes) {
    if (g_nFailAt != 0 && ++g_nCount == g_nFailAt) {
        g_bFailedInParser = parserOnStack();
        return nullptr;
    }
    void* p = std::malloc(nBytes == 0 ? 1 : nBytes);
    if (p != nullptr) ++g_nLive;
    return p;
}

void release(void* p) {
    if (p == nullptr) return;
    --g_nLive;
    std::free(p);
}

}  // namespace

// Under LeakSanitizer: the nodes that TinyXML strands here are counted by the
// test itself, and are the only leak the sanitizer may pass over.
extern "C" __attribute__((visibility("default"))) const char* __lsan_default_suppressions() { return "leak:libtinyxml.so\n"; }

void* operator new(std::size_t n) {
    if (void* p = allocate(n)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t n) {
    if (void* p = allocate(n)) return p;
    throw std::bad_alloc();
}
void* operator new(std::size_t n, const std::nothrow_t&) noexcept { return allocate(n); }
void* operator new[](std::size_t n, const std::nothrow_t&) noexcept { return allocate(n); }
void operator delete(void* p) noexcept { release(p); }
void operator delete[](void* p) noexcept { release(p); }
void operator delete(void* p, std::size_t) noexcept { release(p); }
void operator delete[](void* p, std::size_t) noexcept { release(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { release(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { release(p); }

namespace {

TEST(AllocationFailure, ReplacementReachesTheParser) {
    TiXmlDocument doc;
    g_nCount = 0;
    g_nFailAt = SIZE_MAX;
    doc.Parse("<SingleLang><Lang id=\"1\">a</Lang></SingleLang>");
    g_nFailAt = 0;
    EXPECT_GE(g_nCount, 3u) << "TinyXML's nodes are not allocated through the replaced operator new";
}

struct CFailureRun {
    std::size_t m_nCalls = 0;          // calls made, one per k
    std::size_t m_nRightText = 0;      // calls that still gave the right text
    std::size_t m_nLeaks = 0;          // failing outside the parser, left allocations behind
    std::size_t m_nInParser = 0;       // failing inside the parser
    std::size_t m_nParserLeaks = 0;    // of those, calls that left allocations behind
    std::size_t m_nWrong = 0;          // calls with another outcome
};

// Initial_XML for nLabelID with the k-th allocation failing, k = 1, 2, ...,
// until a call completes without reaching its k-th allocation.
CFailureRun failEachAllocation(int nLabelID, const std::u16string& expected, bool bExpected) {
    CFailureRun run;
    for (std::size_t k = 1;; ++k) {
        xmultilang_unit wzOut[XMULTILANG_TEXT_CAPACITY];
        wzOut[0] = '?';
        const long nLiveBefore = g_nLive;
        g_nCount = 0;
        g_bFailedInParser = false;
        g_nFailAt = k;
        const bool bResult = Initial_XML(wzOut, 0, nLabelID);
        const bool bFailed = g_nCount >= k;
        g_nFailAt = 0;
        const long nLeft = g_nLive - nLiveBefore;
        ++run.m_nCalls;
        const std::u16string text(reinterpret_cast<const char16_t*>(wzOut));
        if (bFailed && g_bFailedInParser) {
            ++run.m_nInParser;
            if (nLeft != 0) ++run.m_nParserLeaks;
        } else if (nLeft != 0) {
            ++run.m_nLeaks;
        }
        if (bResult == bExpected && text == expected) {
            ++run.m_nRightText;
        } else if (bResult || !text.empty()) {
            ++run.m_nWrong;
        }
        if (!bFailed) {
            EXPECT_EQ(bResult, bExpected) << "without a failure";
            EXPECT_EQ(text, expected) << "without a failure";
            return run;
        }
    }
}

TEST(AllocationFailure, EveryFailureGivesEmptyOrRightTextAndLeaksNothingOutsideTheParser) {
    xmltest::CScratchDir dir;
    dir.write("Initial.xml", xmltest::labelDocument(R"(<Lang IO_Type="1">one</Lang>
        <!-- a comment --><Lang id="2">two &amp; more</Lang><Lang id="3"><![CDATA[three]]></Lang>
        <Lang Cash_Drawer1_Action5="4"/><Other SMBUS="5">five</Other>)"));
    const struct {
        int m_nID;
        std::u16string m_text;
        bool m_bResult;
    } cases[] = {{2, u"two & more", true}, {5, u"five", true}, {4, u"", false}, {99, u"", false}};
    void* frames[4];
    backtrace(frames, 4);   // loads what backtrace needs before any allocation fails
    for (const auto& c : cases) {
        CFailureRun run;
        {
            xmltest::CDebugCapture capture;
            run = failEachAllocation(c.m_nID, c.m_text, c.m_bResult);
        }
        std::printf("[ alloc  ] ID %d: %zu allocations failed in turn, %zu inside the parser (%zu of them "
                    "stranded parser nodes), %zu still gave the text\n",
                    c.m_nID, run.m_nCalls - 1, run.m_nInParser, run.m_nParserLeaks, run.m_nRightText - 1);
        EXPECT_GT(run.m_nCalls, 20u) << "ID " << c.m_nID;
        EXPECT_GT(run.m_nCalls, run.m_nInParser + 5) << "ID " << c.m_nID << ": failures outside the parser";
        EXPECT_EQ(run.m_nWrong, 0u) << "ID " << c.m_nID;
        EXPECT_EQ(run.m_nLeaks, 0u) << "ID " << c.m_nID << ": " << run.m_nLeaks << " of " << run.m_nCalls
                                    << " calls leaked";
    }
}

}  // namespace
