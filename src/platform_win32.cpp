// Platform services on Windows: the current directory from
// GetCurrentDirectoryW, narrow paths in the ANSI code page (as the C run
// time's fopen takes them), conversions by WideCharToMultiByte and
// MultiByteToWideChar, and OutputDebugStringW as the debug output channel.
//
// MultiByteToWideChar is given well-formed UTF-8 only: how converters treat
// ill-formed input differs (Wine's merges some ill-formed sequences, and
// takes a terminator into one at the end of a text), so the shared walk of
// utf8_sequence.h finds the ill-formed subparts and replaces them itself.
//
// No result is trusted beyond the count the call reports: every buffer is
// terminated here from that count, and a failed or oversized result leaves
// the empty text.
#include "byte_words.h"
#include "platform.h"
#include "utf8_sequence.h"

#include <windows.h>
#include <winternl.h>

#include <climits>
#include <cstdint>
#include <cstring>

namespace xmultilang::platform {

namespace {

static_assert(sizeof(wchar_t) == sizeof(char16_t), "UTF-16 wchar_t expected");

// Win32 counts in DWORD or int; the library's capacities are tiny, but a
// caller's capacity is clamped rather than trusted to fit.
int win32Capacity(std::size_t nCapacity) {
    return nCapacity > INT_MAX ? INT_MAX : static_cast<int>(nCapacity);
}

// Closes a converted path from the count the conversion reported (bytes
// written, terminator included), and returns that count; 0 when nothing was
// written, with the empty text in szBuffer.
//
// The source is always converted up to and including its terminator, so the
// last byte written should be that terminator. Where the converter has taken
// the terminator into an invalid sequence at the very end of the text (as
// Wine's converters have done), the text ends there all the same, and its
// terminator is the one unit more it needs: it still fits, or the conversion
// counts as failed.
std::size_t closeConverted(char* szBuffer, int nWritten, std::size_t nCapacity) {
    if (nWritten <= 0) {
        szBuffer[0] = 0;
        return 0;
    }
    std::size_t n = static_cast<std::size_t>(nWritten);
    if (szBuffer[n - 1] != 0) {
        if (n >= nCapacity) {
            szBuffer[0] = 0;
            return 0;
        }
        ++n;
    }
    szBuffer[n - 1] = 0;
    return n;
}

wchar_t* wide(char16_t* wz) { return reinterpret_cast<wchar_t*>(wz); }
const wchar_t* wide(const char16_t* wz) { return reinterpret_cast<const wchar_t*>(wz); }

}  // namespace

const char16_t kPathSeparator = u'\\';

std::size_t currentDirectory(char16_t* wzBuffer, std::size_t nCapacity) {
    if (nCapacity == 0) return 0;
    const DWORD nUnits = static_cast<DWORD>(win32Capacity(nCapacity));
    // The length without the terminator, or the room it would need when it
    // does not fit; 0 when it fails.
    const DWORD nLength = GetCurrentDirectoryW(nUnits, wide(wzBuffer));
    if (nLength == 0 || nLength >= nUnits) {
        wzBuffer[0] = 0;
        return 0;
    }
    wzBuffer[nLength] = 0;
    return nLength;
}

std::size_t pathToNarrow(const char16_t* wzPath, char* szPath, std::size_t nCapacity) {
    if (nCapacity == 0) return 0;
    const int nBytes = WideCharToMultiByte(CP_ACP, 0, wide(wzPath), -1, szPath,
                                           win32Capacity(nCapacity), nullptr, nullptr);
    return closeConverted(szPath, nBytes, nCapacity);
}

std::size_t utf8ToUtf16(const char* szText, char16_t* wzBuffer, std::size_t nCapacity) {
    // Each well-formed run, without a terminator, into exactly the units it
    // takes: a converter that reports another count fails the conversion.
    auto convertRun = [](const unsigned char* pRun, std::size_t nBytes, char16_t* wzOut, std::size_t nUnits) {
        if (nBytes > INT_MAX || nUnits > INT_MAX) return false;
        const int nWritten = MultiByteToWideChar(CP_UTF8, 0, reinterpret_cast<const char*>(pRun),
                                                 static_cast<int>(nBytes), wide(wzOut), static_cast<int>(nUnits));
        return nWritten == static_cast<int>(nUnits);
    };
    return utf8::convertToUtf16(szText, wzBuffer, nCapacity, convertRun);
}

const char* findByte(const char* p, std::size_t nBytes, char c) {
    // Eight bytes at a time while whole words are left, then the rest.
    std::size_t i = 0;
    for (; i + 8 <= nBytes; i += 8) {
        if (const std::uint64_t nMarks = words::bytesEqual(words::load(p + i), static_cast<unsigned char>(c))) {
            return p + i + words::firstMarked(nMarks);
        }
    }
    for (; i < nBytes; ++i) {
        if (p[i] == c) return p + i;
    }
    return nullptr;
}

std::FILE* openFile(const char* szPath) {
    // A file replaced by renaming another over it (MoveFileEx, ReplaceFile)
    // cannot be opened while the rename is under way; the old or the new
    // file is there again a moment later.
    constexpr int kTries = 20;
    for (int nTry = 1;; ++nTry) {
        std::FILE* pFile = std::fopen(szPath, "rb");
        if (pFile != nullptr || nTry == kTries || GetLastError() != ERROR_SHARING_VIOLATION) return pFile;
        Sleep(1);
    }
}

// Blocks of the process heap up to here come from its own segments, which
// it keeps; larger ones are mapped for each allocation (Wine: 508 KiB).
const std::size_t kLargestKeptChunk = 256 * 1024;

void* allocateChunk(std::size_t nBytes) {
    // Page-aligned within a block a page larger; the block's address is
    // kept just below the chunk.
    if (nBytes > SIZE_MAX - 4096) return nullptr;
    void* pBlock = HeapAlloc(GetProcessHeap(), 0, nBytes + 4096);
    if (pBlock == nullptr) return nullptr;
    const std::uintptr_t nChunk = (reinterpret_cast<std::uintptr_t>(pBlock) + sizeof(void*) + 4095) & ~std::uintptr_t{4095};
    void** ppBlock = reinterpret_cast<void**>(nChunk) - 1;
    *ppBlock = pBlock;
    return reinterpret_cast<void*>(nChunk);
}

void releaseChunk(void* pChunk, std::size_t nBytes) {
    (void)nBytes;
    HeapFree(GetProcessHeap(), 0, static_cast<void**>(pChunk)[-1]);
}

namespace {
// The TLS slot of the calling thread's current arena: the library's one
// piece of state beyond a call (platform.h), taken when the DLL is loaded
// and given back when it is unloaded. Without a slot (none left) no thread
// has an arena, and calls allocate from the heap.
struct CArenaSlot {
    const DWORD m_nSlot = TlsAlloc();
    ~CArenaSlot() {
        if (m_nSlot != TLS_OUT_OF_INDEXES) TlsFree(m_nSlot);
    }
} const g_arenaSlot;
}  // namespace

void* threadArena() {
    // Every allocation of a call asks for it. The first 64 slots lie in the
    // thread's own block (TEB::TlsSlots, winternl.h), where TlsGetValue
    // finds them too; read there, a slot costs one load instead of a call
    // that also resets the thread's last error. Later slots are asked of the
    // system.
    const DWORD nSlot = g_arenaSlot.m_nSlot;
    // (GCC takes the segment read at offset 0x18 for an access to address
    // 0x18 and warns of it.)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Warray-bounds"
    if (nSlot < TLS_MINIMUM_AVAILABLE) return NtCurrentTeb()->TlsSlots[nSlot];
#pragma GCC diagnostic pop
    return nSlot == TLS_OUT_OF_INDEXES ? nullptr : TlsGetValue(nSlot);
}
void setThreadArena(void* pArena) {
    if (g_arenaSlot.m_nSlot != TLS_OUT_OF_INDEXES) TlsSetValue(g_arenaSlot.m_nSlot, pArena);
}

void debugOutput(const char16_t* wzLine) { OutputDebugStringW(wide(wzLine)); }

}  // namespace xmultilang::platform
