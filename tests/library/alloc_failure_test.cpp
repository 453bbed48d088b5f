// Running out of memory at any point of a call: the k-th allocation of one
// Initial_XML call fails, for every k until the call needs no more. Each call
// must then give an empty text and false, or the right text and true, and
// leave nothing behind: not a byte of the C heap, not a page of the system.
//
// The call runs in a probe module linked as the shared library is
// (alloc_probe.cpp), whose arena fails its k-th allocation. What is left
// behind is measured outside the library (heap_count.h): the bytes the C
// heap has handed out, the arena's chunks included (glibc's allocator, or
// the sanitizer's), and the pages mapped by mmap.
//
// TinyXML 2.6.2 is not exception-safe: a node is linked into its parent only
// after it has been parsed, so an allocation failing inside the parser
// strands the nodes under construction. A sweep over the parser alone shows
// them (the probe counts the blocks still handed out once the document is
// destroyed) and that they go with the arena; the call's sweep takes in the
// parser's failure points among its own.
#include "alloc_probe.h"
#include "heap_count.h"
#include "test_support.h"
#include "xmultilang.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

long long heldBytes() { return xmltest::heapBytes() + xmltest::mappedBytes(); }

struct CProbe {
    XmltestProbeCallFn m_pfnCall = nullptr;
    XmltestProbeParseFn m_pfnParse = nullptr;
    XmltestProbeCallWithStackFn m_pfnCallWithStack = nullptr;
};

const CProbe& probe() {
    static const CProbe s_probe = [] {
        void* pHandle = dlopen(XMLTEST_PROBE_PATH, RTLD_NOW | RTLD_LOCAL);
        if (pHandle == nullptr) throw std::runtime_error(dlerror());
        CProbe loaded;
        loaded.m_pfnCall = reinterpret_cast<XmltestProbeCallFn>(dlsym(pHandle, "xmltestProbeCall"));
        loaded.m_pfnParse = reinterpret_cast<XmltestProbeParseFn>(dlsym(pHandle, "xmltestProbeParse"));
        loaded.m_pfnCallWithStack =
            reinterpret_cast<XmltestProbeCallWithStackFn>(dlsym(pHandle, "xmltestProbeCallWithStack"));
        if (loaded.m_pfnCall == nullptr || loaded.m_pfnParse == nullptr || loaded.m_pfnCallWithStack == nullptr) {
            throw std::runtime_error("probe entries missing");
        }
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

TEST(AllocationFailure, EveryFailureGivesEmptyOrRightTextAndLeavesNothingBehind) {
    xmltest::CScratchDir dir;
    dir.write("Initial.xml", xmltest::labelDocument(R"(<Lang IO_Type="1">one</Lang>
        <!-- a comment --><Lang id="2">two &amp; more</Lang><Lang id="3"><![CDATA[three]]></Lang>
        <Lang Cash_Drawer1_Action5="4"/><Other SMBUS="5">five, a text longer than the short string</Other>)"));
    // The parser's text as the loader gives it (no CR in this file).
    const std::string text = xmltest::readFile("Initial.xml");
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
        xmltest::resetPeak();
        EXPECT_TRUE(probe().m_pfnCall(0, wzOut, 2, &count));
        if (xmltest::heapFunctionsCounted()) {
            EXPECT_GE(xmltest::peakBytes(), static_cast<long long>(count.m_nReserved))
                << "the arena's chunks are not counted";
        }
        EXPECT_FALSE(probe().m_pfnCall(1, wzOut, 2, &count));
        probe().m_pfnParse(1, text.c_str(), &count);
    }
    const std::vector<CPoint> parse = sweepParse(text.c_str());
    std::size_t nParseStranding = 0;
    for (const CPoint& point : parse) {
        EXPECT_EQ(point.m_nLeft, 0) << "the parse alone";
        if (point.m_nStranded != 0) ++nParseStranding;
    }
    std::printf("[ alloc  ] the parse alone: %zu allocations failed in turn, %zu of them stranded parser nodes "
                "(in the arena, released with it)\n",
                parse.size(), nParseStranding);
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
        for (const CPoint& point : sweep.m_points) {
            if (point.m_nLeft != 0) ++nLeaking;
        }
        std::printf("[ alloc  ] ID %d: %zu allocations failed in turn, %zu of them left bytes behind, %zu gave the "
                    "right outcome\n",
                    c.m_nID, sweep.m_points.size(), nLeaking, sweep.m_nRightText);
        EXPECT_GT(sweep.m_points.size(), parse.size() + 5) << "ID " << c.m_nID << ": failures outside the parser";
        EXPECT_EQ(sweep.m_nWrong, 0u) << "ID " << c.m_nID;
        EXPECT_EQ(nLeaking, 0u) << "ID " << c.m_nID << ": " << nLeaking << " of " << sweep.m_points.size()
                                << " failure points left bytes behind";
    }
}

// A parse in the arena runs within a limit to its stack, and the nesting
// scan decides only the files that reach it or nest too deeply. Whatever
// stops the parse, the call reads what it reads without the limit (a file
// within the nesting limit parsed again, one beyond it refused) and leaves
// nothing behind. A limit of 0 stops every parse at its first allocation.
TEST(StackLimit, ParseStoppedByTheLimitReadsAsWithoutIt) {
    const struct {
        const char* m_szName;
        std::string m_file;
        bool m_bLoads;
        bool m_bReachesDefaultLimit;
        bool m_bKnown;   // whether that does not depend on the build's frames
    } cases[] = {
        {"ordinary file", xmltest::labelsAtDepth(2), true, false, true},
        {"at the nesting limit", xmltest::labelsAtDepth(256), true, false, false},
        {"one level beyond it", xmltest::labelsAtDepth(257), false, false, false},
        {"ten thousand levels", xmltest::labelsAtDepth(10000), false, true, true},
        {"an XML error before deep nesting", "<SingleLang><Lang id=\"1\">deep</Lang><x></y>" + xmltest::repeat("<d>", 10000),
         true, false, true},
    };
    xmltest::CScratchDir dir;
    xmltest::CDebugCapture capture;
    {
        // First calls, so that the C library's and the unwinder's caches
        // have what a stopped parse takes.
        dir.write("Initial.xml", xmltest::labelsAtDepth(2));
        xmultilang_unit wzOut[XMULTILANG_TEXT_CAPACITY];
        bool bReached = false;
        probe().m_pfnCallWithStack(0, wzOut, 1, &bReached);
        probe().m_pfnCallWithStack(SIZE_MAX, wzOut, 1, &bReached);
    }
    for (const auto& c : cases) {
        dir.write("Initial.xml", c.m_file);
        for (const std::size_t nMostStackBytes : {std::size_t{0}, SIZE_MAX}) {
            const std::string where = std::string(c.m_szName) + (nMostStackBytes == 0 ? ", limit 0" : ", the call's limit");
            xmultilang_unit wzOut[XMULTILANG_TEXT_CAPACITY];
            wzOut[0] = '?';
            bool bReached = false;
            const long long nBefore = heldBytes();
            const bool bResult = probe().m_pfnCallWithStack(nMostStackBytes, wzOut, 1, &bReached);
            EXPECT_EQ(heldBytes() - nBefore, 0) << where;
            EXPECT_EQ(bResult, c.m_bLoads) << where;
            EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(wzOut)), c.m_bLoads ? u"deep" : u"") << where;
            if (nMostStackBytes == 0) {
                EXPECT_TRUE(bReached) << where;
            } else if (c.m_bKnown) {
                EXPECT_EQ(bReached, c.m_bReachesDefaultLimit) << where;
            }
        }
    }
}

}  // namespace
