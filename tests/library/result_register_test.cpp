// The result as a host that declares it wider than one byte reads it: the
// export through a pointer typed with a 32-bit integer result (C's int or
// BOOL, Pascal's LongBool, C#'s default bool marshalling), in every result
// state. The whole return register must be exactly 0 or 1.
#include "test_support.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

using WideResultFn = std::int32_t(XMULTILANG_CALL*)(xmultilang_unit* wzOut, std::int32_t nReserved,
                                                    std::int32_t nLabelID);

struct CResultCase {
    const char* m_szName;
    const char* m_szFile;  // nullptr: no label file
    std::int32_t m_nLabelID;
    bool m_bNullBuffer;
    std::int32_t m_nExpected;
};

const CResultCase kCases[] = {
    {"hit", R"(<Lang IO_Type="1">OK</Lang>)", 1, false, 1},
    {"miss", R"(<Lang IO_Type="1">OK</Lang>)", 404, false, 0},
    {"empty text", R"(<Lang IO_Type="1"></Lang>)", 1, false, 0},
    {"null buffer", R"(<Lang IO_Type="1">OK</Lang>)", 1, true, 0},
    {"missing file", nullptr, 1, false, 0},
};

TEST(ResultRegister, IsExactlyZeroOrOneInEveryResultState) {
    const auto pfn = reinterpret_cast<WideResultFn>(xmltest::libraryEntry());
    // The buffer at addresses whose second and third bytes differ: with only
    // the low byte defined, the bits above it would be the code's leftovers,
    // often bits of the buffer's address.
    std::vector<xmultilang_unit> arena(0x10000);
    const std::size_t kOffsets[] = {0, 0x81, 0x3C3, 0x7F7F - XMULTILANG_TEXT_CAPACITY};
    for (const CResultCase& c : kCases) {
        xmltest::CScratchDir dir;
        if (c.m_szFile != nullptr) dir.write("Initial.xml", xmltest::labelDocument(c.m_szFile));
        xmltest::CDebugCapture capture;  // keeps the miss and missing-file reports out of the log
        for (std::size_t nOffset : kOffsets) {
            xmultilang_unit* wzOut = c.m_bNullBuffer ? nullptr : arena.data() + nOffset;
            EXPECT_EQ(pfn(wzOut, 0, c.m_nLabelID), c.m_nExpected)
                << c.m_szName << ", buffer at offset " << nOffset;
        }
    }
}

}  // namespace
