// The probe module (alloc_probe.cpp), as the allocation-failure test and the
// benchmark's memory figures load it with dlopen.
#ifndef XMLTEST_ALLOC_PROBE_H
#define XMLTEST_ALLOC_PROBE_H

#include "xmultilang.h"

#include <cstddef>

#define XMLTEST_PROBE_API __attribute__((visibility("default")))

extern "C" {

// What the arena saw: allocations asked (the failing one included), and
// blocks still handed out when everything of the call had ended: what the
// parser stranded, which goes with the arena.
struct CProbeCount {
    std::size_t m_nAllocations;
    std::size_t m_nStranded;
    std::size_t m_nReserved;   // bytes of the arena's chunks
    std::size_t m_nTouched;    // of those, bytes put to use
};

// Initial_XML, its nFailing-th allocation failing (0: none).
using XmltestProbeCallFn = bool (*)(std::size_t nFailing, xmultilang_unit* wzOut, int nLabelID,
                                    CProbeCount* pCount);
// Initial_XML with every limit to the stack that the call sets held to at
// most nMostStackBytes; *pbLimitReached tells whether an allocation met it.
using XmltestProbeCallWithStackFn = bool (*)(std::size_t nMostStackBytes, xmultilang_unit* wzOut, int nLabelID,
                                             bool* pbLimitReached);
// TiXmlDocument::Parse of szText as the loader parses, in an arena of its
// own, its nFailing-th allocation failing (0: none).
using XmltestProbeParseFn = void (*)(std::size_t nFailing, const char* szText, CProbeCount* pCount);
}

#endif
