// The arena's test seam: faults that a test plants in one arena, so that
// running out of memory at any allocation of a call, and a bound of stack
// that stops every parse, can be had on demand. A production arena has none.
#ifndef XMULTILANG_ARENA_FAULTS_HPP
#define XMULTILANG_ARENA_FAULTS_HPP

#include <cstddef>
#include <cstdint>

namespace xmultilang {

struct CArenaFaults {
    // The number (from 1) of the one allocation of the arena that fails as
    // if memory had run out; 0: none does.
    std::size_t m_nFailingAllocation = 0;
    // The most that any limitStack of the arena allows.
    std::size_t m_nMostStackBytes = SIZE_MAX;
};

}  // namespace xmultilang

#endif
