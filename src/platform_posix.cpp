// Platform services on POSIX systems: the current directory from getcwd,
// read as UTF-8; narrow paths in UTF-8, as fopen takes them; conversions of
// label texts by the shared walk of utf8_sequence.h, which gives ICU's result
// (the tests hold it to that), with its well-formed runs decoded here, and of
// paths and diagnostic lines by the same rules of well-formed UTF-8 and
// UTF-16, so that the library links the C library alone; the debug output
// channel is standard error.
#include "platform.h"
#include "utf8_sequence.h"

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

// glibc's allocator under its own names, beside malloc and free (weak: null
// with another C library).
extern "C" {
void* __libc_malloc(std::size_t nBytes) __attribute__((weak));
void __libc_free(void* p) __attribute__((weak));
}

namespace xmultilang::platform {

namespace {

constexpr std::size_t kPageBytes = 4096;

// The UTF-16 form of a run of well-formed UTF-8 characters (utf8_sequence.h
// has found them), nUnits units in all.
bool decodeRun(const unsigned char* p, std::size_t nBytes, char16_t* wzOut, std::size_t /*nUnits*/) {
    const unsigned char* const pEnd = p + nBytes;
    while (p < pEnd) {
        const unsigned char c = p[0];
        if (c < 0x80) {
            *wzOut++ = c;
            ++p;
        } else if (c < 0xE0) {
            *wzOut++ = static_cast<char16_t>(((c & 0x1Fu) << 6) | (p[1] & 0x3Fu));
            p += 2;
        } else if (c < 0xF0) {
            *wzOut++ = static_cast<char16_t>(((c & 0x0Fu) << 12) | ((p[1] & 0x3Fu) << 6) | (p[2] & 0x3Fu));
            p += 3;
        } else {
            const std::uint32_t u =
                ((c & 0x07u) << 18) | ((p[1] & 0x3Fu) << 12) | ((p[2] & 0x3Fu) << 6) | (p[3] & 0x3Fu);
            *wzOut++ = static_cast<char16_t>(0xD7C0u + (u >> 10));
            *wzOut++ = static_cast<char16_t>(0xDC00u | (u & 0x3FFu));
            p += 4;
        }
    }
    return true;
}

// The UTF-8 bytes of the UTF-16 character at wz, into szOut (4 bytes of
// room); how many units it took, or 0 for an unpaired surrogate. *pnBytes
// receives the bytes written.
std::size_t encodeCharacter(const char16_t* wz, unsigned char* szOut, std::size_t* pnBytes) {
    std::uint32_t u = wz[0];
    std::size_t nUnits = 1;
    if (u >= 0xD800 && u <= 0xDFFF) {
        if (u > 0xDBFF || wz[1] < 0xDC00 || wz[1] > 0xDFFF) return 0;
        u = 0x10000 + ((u - 0xD800) << 10) + (wz[1] - 0xDC00u);
        nUnits = 2;
    }
    if (u < 0x80) {
        szOut[0] = static_cast<unsigned char>(u);
        *pnBytes = 1;
    } else if (u < 0x800) {
        szOut[0] = static_cast<unsigned char>(0xC0 | (u >> 6));
        szOut[1] = static_cast<unsigned char>(0x80 | (u & 0x3F));
        *pnBytes = 2;
    } else if (u < 0x10000) {
        szOut[0] = static_cast<unsigned char>(0xE0 | (u >> 12));
        szOut[1] = static_cast<unsigned char>(0x80 | ((u >> 6) & 0x3F));
        szOut[2] = static_cast<unsigned char>(0x80 | (u & 0x3F));
        *pnBytes = 3;
    } else {
        szOut[0] = static_cast<unsigned char>(0xF0 | (u >> 18));
        szOut[1] = static_cast<unsigned char>(0x80 | ((u >> 12) & 0x3F));
        szOut[2] = static_cast<unsigned char>(0x80 | ((u >> 6) & 0x3F));
        szOut[3] = static_cast<unsigned char>(0x80 | (u & 0x3F));
        *pnBytes = 4;
    }
    return nUnits;
}

}  // namespace

const char16_t kPathSeparator = u'/';

std::size_t currentDirectory(char16_t* wzBuffer, std::size_t nCapacity) {
    if (nCapacity == 0) return 0;
    wzBuffer[0] = 0;
    char szDirectory[PATH_MAX + 1];
    if (getcwd(szDirectory, sizeof szDirectory) == nullptr) return 0;
    // Linux reports a directory outside the process's root as "(unreachable)...".
    if (szDirectory[0] != '/') return 0;

    // Well-formed UTF-8 only, and all of it with its terminator, or nothing.
    const unsigned char* p = reinterpret_cast<const unsigned char*>(szDirectory);
    std::size_t nLength = 0;
    while (*p != 0) {
        const utf8::CSequence sequence = utf8::sequenceAt(p);
        const std::size_t nUnits = utf8::utf16Units(sequence.m_nBytes);
        if (!sequence.m_bWellFormed || nUnits >= nCapacity - nLength) {
            wzBuffer[0] = 0;
            return 0;
        }
        decodeRun(p, sequence.m_nBytes, wzBuffer + nLength, nUnits);
        nLength += nUnits;
        p += sequence.m_nBytes;
    }
    wzBuffer[nLength] = 0;
    return nLength;
}

std::size_t pathToNarrow(const char16_t* wzPath, char* szPath, std::size_t nCapacity) {
    if (nCapacity == 0) return 0;
    szPath[0] = 0;
    // Well-formed UTF-16 only (an unpaired surrogate names no file), and all
    // of it with its terminator, or nothing.
    std::size_t nLength = 0;
    for (const char16_t* wz = wzPath; *wz != 0;) {
        unsigned char bytes[4];
        std::size_t nBytes = 0;
        const std::size_t nUnits = encodeCharacter(wz, bytes, &nBytes);
        if (nUnits == 0 || nBytes >= nCapacity - nLength) {
            szPath[0] = 0;
            return 0;
        }
        std::memcpy(szPath + nLength, bytes, nBytes);
        nLength += nBytes;
        wz += nUnits;
    }
    szPath[nLength] = 0;
    return nLength + 1;
}

std::size_t utf8ToUtf16(const char* szText, char16_t* wzBuffer, std::size_t nCapacity) {
    return utf8::convertToUtf16(szText, wzBuffer, nCapacity, decodeRun);
}

const char* findByte(const char* p, std::size_t nBytes, char c) {
    return static_cast<const char*>(std::memchr(p, c, nBytes));
}

std::FILE* openFile(const char* szPath) { return std::fopen(szPath, "rb"); }

// glibc keeps a released block for the next allocation unless it exceeds
// the threshold it raises to the largest block it has seen freed, at most
// 32 MiB (64-bit; half that on 32-bit). (It raises it, and keeps free memory
// up to twice it, when it frees a block it had mapped; until then it hands
// back free memory beyond 128 KiB at the heap's top, so that small calls
// served there from the start fault their chunks in anew each time.)
// The limit is of the block glibc sees, which is a chunk, the page added
// for its alignment and glibc's own header: a chunk keeps a granule below it.
const std::size_t kLargestKeptChunk = sizeof(void*) * 4 * 1024 * 1024 - kChunkGranularity;

void* allocateChunk(std::size_t nBytes) {
    // The C library's own allocator, under its own name, where it has one
    // (glibc): past any replacement of malloc by the host, and as quick as
    // malloc, which keeps released chunks for the next call instead of
    // mapping fresh pages (each a fault to fill with zeros) every time.
    // Page-aligned within a block a page larger, the block's address kept
    // just below the chunk: an aligned allocation asks the allocator for more
    // than the block it frees, so that a chunk of one size would be mapped
    // afresh by every call (the allocator maps anew a request larger than
    // the largest block it has seen freed).
    if (nBytes > SIZE_MAX - kPageBytes) return nullptr;
    void* const pBlock =
        __libc_malloc != nullptr && __libc_free != nullptr ? __libc_malloc(nBytes + kPageBytes) : std::malloc(nBytes + kPageBytes);
    if (pBlock == nullptr) return nullptr;
    const std::uintptr_t nChunk = (reinterpret_cast<std::uintptr_t>(pBlock) + sizeof(void*) + kPageBytes - 1) &
                                  ~std::uintptr_t{kPageBytes - 1};
    reinterpret_cast<void**>(nChunk)[-1] = pBlock;
    return reinterpret_cast<void*>(nChunk);
}

void releaseChunk(void* pChunk, std::size_t nBytes) {
    (void)nBytes;
    void* const pBlock = static_cast<void**>(pChunk)[-1];
    if (__libc_malloc != nullptr && __libc_free != nullptr) {
        __libc_free(pBlock);
    } else {
        std::free(pBlock);
    }
}

namespace {
// The calling thread's current arena: the library's one piece of state
// beyond a call (platform.h).
thread_local void* t_pArena = nullptr;
}  // namespace

void* threadArena() { return t_pArena; }
void setThreadArena(void* pArena) { t_pArena = pArena; }

void debugOutput(const char16_t* wzLine) {
    // Diagnostic lines are short; a longer one is cut at the buffer, after
    // its last whole character. An unpaired surrogate becomes U+FFFD.
    unsigned char szLine[1024];
    std::size_t nLength = 0;
    for (const char16_t* wz = wzLine; *wz != 0;) {
        unsigned char bytes[4];
        std::size_t nBytes = 0;
        std::size_t nUnits = encodeCharacter(wz, bytes, &nBytes);
        if (nUnits == 0) {
            const char16_t wzReplacement[] = {utf8::kReplacementCharacter, 0};
            encodeCharacter(wzReplacement, bytes, &nBytes);
            nUnits = 1;
        }
        if (nBytes > sizeof szLine - nLength) break;
        std::memcpy(szLine + nLength, bytes, nBytes);
        nLength += nBytes;
        wz += nUnits;
    }
    // One write, so that lines of concurrent calls never interleave.
    while (write(STDERR_FILENO, szLine, nLength) < 0 && errno == EINTR) {
    }
}

}  // namespace xmultilang::platform
