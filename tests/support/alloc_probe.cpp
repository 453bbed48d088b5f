// A module linked as the shared library is (the library's objects, its
// allocation functions, TinyXML and the C++ run time, all private), with
// entry points of its own: a call of Initial_XML, and a parse alone, each in
// an arena whose k-th allocation may fail, reporting what the arena saw; and
// a call whose limits to the stack are held lower.
#include "alloc_probe.h"

#include "arena.hpp"
#include "arena_faults.hpp"
#include "entry.hpp"

#include <tinyxml.h>

extern "C" {

XMLTEST_PROBE_API bool xmltestProbeCall(std::size_t nFailing, xmultilang_unit* wzOut, int nLabelID,
                                        CProbeCount* pCount) {
    const xmultilang::CArenaFaults faults{nFailing};
    xmultilang::CArena arena(nFailing != 0 ? &faults : nullptr);
    const bool bResult = xmultilang::lookUpInArena(arena, reinterpret_cast<char16_t*>(wzOut), nLabelID);
    *pCount = CProbeCount{arena.allocations(), arena.liveBlocks(), arena.reservedBytes(), arena.touchedBytes()};
    return bResult;
}

XMLTEST_PROBE_API bool xmltestProbeCallWithStack(std::size_t nMostStackBytes, xmultilang_unit* wzOut, int nLabelID,
                                                 bool* pbLimitReached) {
    const xmultilang::CArenaFaults faults{0, nMostStackBytes};
    xmultilang::CArena arena(&faults);
    const bool bResult = xmultilang::lookUpInArena(arena, reinterpret_cast<char16_t*>(wzOut), nLabelID);
    *pbLimitReached = arena.stackLimitReached();
    return bResult;
}

XMLTEST_PROBE_API void xmltestProbeParse(std::size_t nFailing, const char* szText, CProbeCount* pCount) {
    const xmultilang::CArenaFaults faults{nFailing};
    xmultilang::CArena arena(nFailing != 0 ? &faults : nullptr);
    {
        const xmultilang::CArenaScope scope(arena);
        try {
            TiXmlDocument doc;
            doc.SetTabSize(0);
            doc.Parse(szText, nullptr, TIXML_DEFAULT_ENCODING);
        } catch (...) {
        }
    }
    *pCount = CProbeCount{arena.allocations(), arena.liveBlocks(), arena.reservedBytes(), arena.touchedBytes()};
}

}  // extern "C"
