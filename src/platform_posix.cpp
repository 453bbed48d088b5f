// Platform services on POSIX systems: the current directory from getcwd,
// read as UTF-8; narrow paths in UTF-8, as fopen takes them; conversions of
// paths and diagnostic lines by ICU, of label texts by the shared walk of
// utf8_sequence.h, which gives ICU's result (the tests hold it to that),
// with its well-formed runs decoded here; the debug output channel is
// standard error.
#include "platform.h"
#include "utf8_sequence.h"

#include <unicode/ustring.h>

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

// ICU counts in int32_t; the library's capacities are tiny, but a caller's
// capacity is clamped rather than trusted to fit.
int32_t icuCapacity(std::size_t nCapacity) {
    return nCapacity > INT32_MAX ? INT32_MAX : static_cast<int32_t>(nCapacity);
}

// True when ICU reported success and the result left room for the terminator.
bool fits(UErrorCode err, int32_t nLength, std::size_t nCapacity) {
    return U_SUCCESS(err) && err != U_STRING_NOT_TERMINATED_WARNING && nLength >= 0 &&
           static_cast<std::size_t>(nLength) < nCapacity;
}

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

}  // namespace

const char16_t kPathSeparator = u'/';

std::size_t currentDirectory(char16_t* wzBuffer, std::size_t nCapacity) {
    if (nCapacity == 0) return 0;
    wzBuffer[0] = 0;
    char szDirectory[PATH_MAX + 1];
    if (getcwd(szDirectory, sizeof szDirectory) == nullptr) return 0;
    // Linux reports a directory outside the process's root as "(unreachable)...".
    if (szDirectory[0] != '/') return 0;

    UErrorCode err = U_ZERO_ERROR;
    int32_t nLength = 0;
    u_strFromUTF8(wzBuffer, icuCapacity(nCapacity), &nLength, szDirectory, -1, &err);
    if (!fits(err, nLength, nCapacity)) {
        wzBuffer[0] = 0;
        return 0;
    }
    wzBuffer[nLength] = 0;
    return static_cast<std::size_t>(nLength);
}

std::size_t pathToNarrow(const char16_t* wzPath, char* szPath, std::size_t nCapacity) {
    if (nCapacity == 0) return 0;
    szPath[0] = 0;
    UErrorCode err = U_ZERO_ERROR;
    int32_t nLength = 0;
    u_strToUTF8(szPath, icuCapacity(nCapacity), &nLength, wzPath, -1, &err);
    if (!fits(err, nLength, nCapacity)) {
        szPath[0] = 0;
        return 0;
    }
    szPath[nLength] = 0;
    return static_cast<std::size_t>(nLength) + 1;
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
    // Diagnostic lines are short; a longer one is cut at the buffer.
    char szLine[1024];
    UErrorCode err = U_ZERO_ERROR;
    int32_t nLength = 0;
    u_strToUTF8WithSub(szLine, sizeof szLine, &nLength, wzLine, -1, 0xFFFD, nullptr, &err);
    if (err == U_BUFFER_OVERFLOW_ERROR || err == U_STRING_NOT_TERMINATED_WARNING) {
        nLength = sizeof szLine;
    } else if (U_FAILURE(err)) {
        return;
    }
    // One write, so that lines of concurrent calls never interleave.
    while (write(STDERR_FILENO, szLine, static_cast<std::size_t>(nLength)) < 0 && errno == EINTR) {
    }
}

}  // namespace xmultilang::platform
