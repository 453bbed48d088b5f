// The exported entry point: one lookup against a fresh table per call.
//
// The export's result is a one-byte bool to its callers, but it is defined
// here with a 32-bit result: the whole return register (EAX) is then exactly
// 0 or 1, so that a host that declares the result as BOOL, int or LongBool
// reads the same answer as one that declares a byte. (A bool result sets
// only AL; the rest of EAX is whatever the code left there.) The public
// header's prototype is left out here for that reason; the checks at the
// end hold the definition to the prototype's arguments.
#define XMULTILANG_DEFINING_EXPORT
#include "xmultilang.h"

#include <cstdint>
#include <tuple>
#include <type_traits>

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
    // The call's arena serves every allocation of the load: the parse may go
    // first, within its bound of stack.
    m_XmlLang.loadXml(buffer, EParseOrder::kParseFirst);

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

extern "C" XMULTILANG_API std::uint32_t XMULTILANG_CALL Initial_XML(xmultilang_unit* wzOut,
                                                                    int32_t nReserved,
                                                                    int32_t nLabelID) {
    (void)nReserved;
    if (wzOut == nullptr) return 0;
    xmultilang::CArena arena;
    return xmultilang::lookUpInArena(arena, reinterpret_cast<char16_t*>(wzOut), nLabelID) ? 1u : 0u;
}

namespace {

// The definition takes exactly the arguments the header declares, and its
// result widens the header's bool.
template <typename R, typename... A>
std::tuple<A...> argumentsOf(R(XMULTILANG_CALL*)(A...));
template <typename R, typename... A>
R resultOf(R(XMULTILANG_CALL*)(A...));

static_assert(std::is_same_v<decltype(argumentsOf(&Initial_XML)),
                             decltype(argumentsOf(XMultiLangInitialXmlFn{}))>);
static_assert(std::is_same_v<decltype(resultOf(XMultiLangInitialXmlFn{})), bool>);
static_assert(sizeof(decltype(resultOf(&Initial_XML))) == 4);

}  // namespace
