// Platform services on POSIX systems: the current directory from getcwd,
// read as UTF-8; narrow paths in UTF-8, as fopen takes them; conversions by
// ICU; the debug output channel is standard error.
#include "platform.h"

#include <unicode/ustring.h>

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <unistd.h>

// glibc's allocator under its own names, beside malloc and free (weak: null
// with another C library).
extern "C" {
void* __libc_memalign(std::size_t nAlignment, std::size_t nBytes) __attribute__((weak));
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

// The length of the well-formed multi-byte UTF-8 sequence at p (Unicode's
// table of well-formed byte sequences: no overlong forms, surrogates or
// values beyond U+10FFFF), or 0 when none starts there.
std::size_t wellFormedLength(const unsigned char* p) {
    const unsigned char c = p[0];
    auto tail = [](unsigned char b) { return b >= 0x80 && b <= 0xBF; };
    if (c >= 0xC2 && c <= 0xDF) return tail(p[1]) ? 2 : 0;
    if (c >= 0xE0 && c <= 0xEF) {
        const unsigned char nLow = c == 0xE0 ? 0xA0 : 0x80;
        const unsigned char nHigh = c == 0xED ? 0x9F : 0xBF;
        return p[1] >= nLow && p[1] <= nHigh && tail(p[2]) ? 3 : 0;
    }
    if (c >= 0xF0 && c <= 0xF4) {
        const unsigned char nLow = c == 0xF0 ? 0x90 : 0x80;
        const unsigned char nHigh = c == 0xF4 ? 0x8F : 0xBF;
        return p[1] >= nLow && p[1] <= nHigh && tail(p[2]) && tail(p[3]) ? 4 : 0;
    }
    return 0;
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
    if (nCapacity == 0) return 0;
    wzBuffer[0] = 0;
    if (szText == nullptr) return 0;
    // Well-formed sequences are decoded here; from the first byte that does
    // not start one, ICU converts the rest (and decides how invalid input
    // becomes U+FFFD). UTF-8 resynchronises at every well-formed sequence, so
    // the result is the one ICU gives for the whole text.
    const unsigned char* p = reinterpret_cast<const unsigned char*>(szText);
    std::size_t n = 0;
    for (;;) {
        // Runs of ASCII, the bulk of most texts, a unit per byte.
        while (*p != 0 && *p < 0x80) {
            if (n + 1 >= nCapacity) {
                wzBuffer[0] = 0;
                return 0;
            }
            wzBuffer[n++] = *p++;
        }
        const std::size_t nSequence = wellFormedLength(p);
        if (nSequence == 0) break;
        const std::size_t nUnits = nSequence == 4 ? 2 : 1;
        if (n + nUnits >= nCapacity) {
            wzBuffer[0] = 0;
            return 0;
        }
        switch (nSequence) {
            case 2:
                wzBuffer[n] = static_cast<char16_t>(((p[0] & 0x1Fu) << 6) | (p[1] & 0x3Fu));
                break;
            case 3:
                wzBuffer[n] = static_cast<char16_t>(((p[0] & 0x0Fu) << 12) | ((p[1] & 0x3Fu) << 6) | (p[2] & 0x3Fu));
                break;
            case 4: {
                const std::uint32_t c = ((p[0] & 0x07u) << 18) | ((p[1] & 0x3Fu) << 12) | ((p[2] & 0x3Fu) << 6) |
                                        (p[3] & 0x3Fu);
                wzBuffer[n] = static_cast<char16_t>(0xD7C0u + (c >> 10));
                wzBuffer[n + 1] = static_cast<char16_t>(0xDC00u | (c & 0x3FFu));
                break;
            }
        }
        n += nUnits;
        p += nSequence;
    }
    if (*p == 0) {
        wzBuffer[n] = 0;
        return n + 1;
    }
    UErrorCode err = U_ZERO_ERROR;
    int32_t nLength = 0;
    u_strFromUTF8WithSub(wzBuffer + n, icuCapacity(nCapacity - n), &nLength, reinterpret_cast<const char*>(p), -1,
                         0xFFFD, nullptr, &err);
    if (!fits(err, nLength, nCapacity - n)) {
        wzBuffer[0] = 0;
        return 0;
    }
    n += static_cast<std::size_t>(nLength);
    wzBuffer[n] = 0;
    return n + 1;
}

std::FILE* openFile(const char* szPath) { return std::fopen(szPath, "rb"); }

// glibc keeps a released block for the next allocation unless it exceeds
// the threshold it raises to the largest block it has seen freed, at most
// 32 MiB (64-bit; half that on 32-bit).
const std::size_t kLargestKeptChunk = sizeof(void*) * 4 * 1024 * 1024;

void* allocateChunk(std::size_t nBytes) {
    // The C library's own allocator, under its own name, where it has one
    // (glibc): past any replacement of malloc by the host, and as quick as
    // malloc, which keeps released chunks for the next call instead of
    // mapping fresh pages (each a fault to fill with zeros) every time.
    if (__libc_memalign != nullptr && __libc_free != nullptr) return __libc_memalign(kPageBytes, nBytes);
    void* p = nullptr;
    return posix_memalign(&p, kPageBytes, nBytes) == 0 ? p : nullptr;
}

void releaseChunk(void* pChunk, std::size_t nBytes) {
    (void)nBytes;
    if (__libc_memalign != nullptr && __libc_free != nullptr) {
        __libc_free(pChunk);
    } else {
        std::free(pChunk);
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
