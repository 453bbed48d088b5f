/* A host as a Visual Studio project builds it: compiled in MSVC mode and
 * linked by an MSVC-style linker with /SAFESEH, against the distribution's
 * header and xmultilang.lib alone. Without the MSVC run time it has an entry
 * point of its own and imports KERNEL32.dll for its output and exit code.
 * Run in a folder holding the example label file: label 1 is "I/O type",
 * label 999 is not defined. */
#include "xmultilang.h"

typedef void* HANDLE;
__declspec(dllimport) HANDLE __stdcall GetStdHandle(unsigned long nStdHandle);
__declspec(dllimport) int __stdcall WriteFile(HANDLE hFile, const void* pBuffer, unsigned long nBytes,
                                              unsigned long* pnWritten, void* pOverlapped);
__declspec(dllimport) __declspec(noreturn) void __stdcall ExitProcess(unsigned int nExitCode);

#define STD_OUTPUT_HANDLE ((unsigned long)-11)

/* The export with its result read as a 32-bit integer, as a host that
 * declares BOOL reads it. */
typedef int32_t(__cdecl* WideResultFn)(xmultilang_unit*, int32_t, int32_t);
/* The cast goes through a function type without parameters, which compilers
 * take as the deliberate reinterpretation it is (-Wcast-function-type). */
typedef void(__cdecl* AnyFn)(void);

static void say(const char* sz) {
    unsigned long nLength = 0, nWritten = 0;
    while (sz[nLength] != 0) ++nLength;
    WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), sz, nLength, &nWritten, 0);
}

static int sameText(const xmultilang_unit* wz, const char* sz) {
    int i = 0;
    for (; sz[i] != 0; ++i) {
        if (wz[i] != (xmultilang_unit)sz[i]) return 0;
    }
    return wz[i] == 0;
}

void __cdecl hostMain(void) {
    xmultilang_unit wzText[XMULTILANG_TEXT_CAPACITY + 1];
    const WideResultFn pfnWide = (WideResultFn)(AnyFn)&Initial_XML;
    int nFailures = 0;

    wzText[XMULTILANG_TEXT_CAPACITY] = 0x5A5A;
    if (!Initial_XML(wzText, 0, 1) || !sameText(wzText, "I/O type")) { say("hit\n"); ++nFailures; }
    if (Initial_XML(wzText, 0, 999) || wzText[0] != 0) { say("miss\n"); ++nFailures; }
    if (Initial_XML(0, 0, 1)) { say("null buffer\n"); ++nFailures; }
    if (pfnWide(wzText, 0, 1) != 1) { say("hit as a 32-bit result\n"); ++nFailures; }
    if (pfnWide(wzText, 0, 999) != 0) { say("miss as a 32-bit result\n"); ++nFailures; }
    if (wzText[XMULTILANG_TEXT_CAPACITY] != 0x5A5A) { say("unit after the buffer\n"); ++nFailures; }
    say(nFailures == 0 ? "msvc host: ok\n" : "msvc host: FAILED\n");
    ExitProcess(nFailures == 0 ? 0u : 1u);
}
