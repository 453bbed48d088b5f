// The exported entry point: one lookup against a fresh table per call.
#include "xmultilang.h"

#include "arena.hpp"
#include "entry.hpp"
#include "label_format.h"
#include "platform.h"
#include "xmultilang.hpp"

namespace xmultilang {

void labelFilePath(char16_t (&buffer)[kPathCapacity]) {
    const std::size_t nLength = platform::currentDirectory(buffer, kPathCapacity);
    if (nLength == 0 || nLength > kMaxDirectoryLength) {
        buffer[0] = 0;
        return;
    }
    std::size_t n = nLength;
    buffer[n++] = platform::kPathSeparator;
    for (std::size_t i = 0; i < kLabelFileNameLength; ++i) buffer[n++] = kLabelFileName[i];
    buffer[n] = 0;
}

namespace {

bool lookUp(char16_t* wzOut, int nLabelID) {
    CArenaLeft<CXMultiLang> table;
    CXMultiLang& m_XmlLang = table.get();
    char16_t buffer[kPathCapacity];
    labelFilePath(buffer);
    m_XmlLang.loadXml(buffer);

    char16_t wzText[kOutCapacity];
    m_XmlLang.getText(nLabelID, wzText, kOutCapacity);

    std::size_t n = 0;
    do {
        wzOut[n] = wzText[n];
    } while (wzText[n++] != 0);
    return wzOut[0] != 0;
}

}  // namespace

bool lookUpInArena(CArena& arena, char16_t* wzOut, int nLabelID) noexcept {
    // Nothing may leave the host's call, not even running out of memory.
    // Everything the lookup allocated is gone before the scope closes; what
    // it stranded goes with the arena.
    try {
        const CArenaScope scope(arena);
        return lookUp(wzOut, nLabelID);
    } catch (...) {
        wzOut[0] = 0;
        return false;
    }
}

}  // namespace xmultilang

extern "C" XMULTILANG_API bool XMULTILANG_CALL Initial_XML(xmultilang_unit* wzOut, int32_t nReserved,
                                                           int32_t nLabelID) {
    (void)nReserved;
    if (wzOut == nullptr) return false;
    xmultilang::CArena arena;
    return xmultilang::lookUpInArena(arena, reinterpret_cast<char16_t*>(wzOut), nLabelID);
}
