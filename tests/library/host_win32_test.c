/*
 * A Windows host as one would write it: loads xmultilang.dll by name, looks
 * Initial_XML up, calls it through a cdecl pointer with a label file in a
 * fresh folder, and listens on the debug output channel as a debugger does
 * (a vectored exception handler for the exceptions OutputDebugString raises).
 * Prints one line per failed check; exit status 0 when all pass.
 */
#include <windows.h>

#include <stdint.h>
#include <stdio.h>
#include <string.h>
#include <wchar.h>

#ifndef DBG_PRINTEXCEPTION_WIDE_C
#define DBG_PRINTEXCEPTION_WIDE_C 0x4001000AL
#endif

/* The export as a host declares it: a one-byte result, cdecl. */
typedef unsigned char(__cdecl* InitialXmlFn)(wchar_t* wzOut, int32_t nReserved, int32_t nLabelID);

static int g_nFailed = 0;

#define CHECK(cond)                                                      \
    do {                                                                 \
        if (!(cond)) {                                                   \
            printf("%s:%d: check failed: %s\n", __FILE__, __LINE__, #cond); \
            ++g_nFailed;                                                 \
        }                                                                \
    } while (0)

/* ---- the debug output channel, as a debugger sees it ------------------ */

static char g_szDebug[1024];
static size_t g_nDebug = 0;

static void appendDebug(const char* sz, size_t n) {
    if (n > sizeof g_szDebug - 1 - g_nDebug) n = sizeof g_szDebug - 1 - g_nDebug;
    memcpy(g_szDebug + g_nDebug, sz, n);
    g_nDebug += n;
    g_szDebug[g_nDebug] = 0;
}

static LONG CALLBACK onDebugString(EXCEPTION_POINTERS* pInfo) {
    const EXCEPTION_RECORD* pRecord = pInfo->ExceptionRecord;
    if (pRecord->NumberParameters < 2) return EXCEPTION_CONTINUE_SEARCH;
    if (pRecord->ExceptionCode == (DWORD)DBG_PRINTEXCEPTION_WIDE_C) {
        /* The library's lines are ASCII: kept as they are, unit by unit. */
        const wchar_t* wz = (const wchar_t*)pRecord->ExceptionInformation[1];
        size_t i, n = pRecord->ExceptionInformation[0];
        for (i = 0; i + 1 < n; ++i) {
            char c = wz[i] < 0x80 ? (char)wz[i] : '?';
            appendDebug(&c, 1);
        }
        return EXCEPTION_CONTINUE_EXECUTION;
    }
    if (pRecord->ExceptionCode == (DWORD)DBG_PRINTEXCEPTION_C) {
        size_t n = pRecord->ExceptionInformation[0];
        appendDebug((const char*)pRecord->ExceptionInformation[1], n > 0 ? n - 1 : 0);
        return EXCEPTION_CONTINUE_EXECUTION;
    }
    return EXCEPTION_CONTINUE_SEARCH;
}

/* ---- the calling convention -------------------------------------------- */

/* Calls pfn with three arguments pushed by hand and returns how many bytes
 * of them the callee removed from the stack: 0 under cdecl (the caller
 * pops), 12 under stdcall. */
static unsigned calleePopped(InitialXmlFn pfn, wchar_t* wzOut, int32_t nReserved, int32_t nLabelID,
                             unsigned char* pResult) {
    struct {
        InitialXmlFn m_pfn;
        wchar_t* m_wzOut;
        int32_t m_nReserved;
        int32_t m_nLabelID;
    } call = {pfn, wzOut, nReserved, nLabelID};
    unsigned nResult, nBefore, nAfter;
    __asm__ volatile(
        "movl %%esp, %%esi\n\t"
        "pushl 12(%%ebx)\n\t"
        "pushl 8(%%ebx)\n\t"
        "pushl 4(%%ebx)\n\t"
        "call *(%%ebx)\n\t"
        "movl %%esp, %%edi\n\t"
        "movl %%esi, %%esp\n\t"
        : "=a"(nResult), "=&S"(nBefore), "=&D"(nAfter)
        : "b"(&call)
        : "ecx", "edx", "memory", "cc");
    *pResult = (unsigned char)nResult;
    return 12u - (nBefore - nAfter);
}

/* ---- a fresh folder with a label file ----------------------------------- */

static wchar_t g_wzFolder[MAX_PATH];

static int makeFolder(void) {
    wchar_t wzTemp[MAX_PATH];
    DWORD n = GetTempPathW(MAX_PATH, wzTemp);
    if (n == 0 || n >= MAX_PATH) return 0;
    _snwprintf(g_wzFolder, MAX_PATH, L"%lsxmultilang-host-%lu-%lu", wzTemp,
               (unsigned long)GetCurrentProcessId(), (unsigned long)GetTickCount());
    g_wzFolder[MAX_PATH - 1] = 0;
    return CreateDirectoryW(g_wzFolder, NULL) && SetCurrentDirectoryW(g_wzFolder);
}

static int writeLabelFile(const char* szXml) {
    DWORD nWritten = 0;
    HANDLE h = CreateFileW(L"Initial.xml", GENERIC_WRITE, 0, NULL, CREATE_ALWAYS,
                           FILE_ATTRIBUTE_NORMAL, NULL);
    BOOL bOk;
    if (h == INVALID_HANDLE_VALUE) return 0;
    bOk = WriteFile(h, szXml, (DWORD)strlen(szXml), &nWritten, NULL);
    CloseHandle(h);
    return bOk && nWritten == strlen(szXml);
}

static void removeFolder(void) {
    wchar_t wzTemp[MAX_PATH];
    GetTempPathW(MAX_PATH, wzTemp);
    SetCurrentDirectoryW(wzTemp);
    _snwprintf(wzTemp, MAX_PATH, L"%ls\\Initial.xml", g_wzFolder);
    wzTemp[MAX_PATH - 1] = 0;
    DeleteFileW(wzTemp);
    RemoveDirectoryW(g_wzFolder);
}

/* ---- the checks ----------------------------------------------------------- */

#define SENTINEL 0x5A5A
#define BUFFER_UNITS 120

static void fill(wchar_t* wz) {
    int i;
    for (i = 0; i < BUFFER_UNITS; ++i) wz[i] = SENTINEL;
}

static int untouchedFrom(const wchar_t* wz, int nFirst) {
    int i;
    for (i = nFirst; i < BUFFER_UNITS; ++i) {
        if (wz[i] != SENTINEL) return 0;
    }
    return 1;
}

static DWORD WINAPI callOnThread(LPVOID pArg) {
    wchar_t wzOut[BUFFER_UNITS];
    InitialXmlFn pfn = (InitialXmlFn)pArg;
    fill(wzOut);
    return pfn(wzOut, 0, 1) == 1 && wcscmp(wzOut, L"T\u00FCr") == 0;
}

int main(void) {
    HMODULE hModule;
    InitialXmlFn pfn;
    wchar_t wzOut[BUFFER_UNITS];
    unsigned char nResult;
    PVOID pHandler;

    /* Process attach: the load succeeds. */
    hModule = LoadLibraryW(L"xmultilang.dll");
    CHECK(hModule != NULL);
    if (hModule == NULL) return 1;
    pfn = (InitialXmlFn)(void*)GetProcAddress(hModule, "Initial_XML");
    CHECK(pfn != NULL);
    CHECK(GetProcAddress(hModule, "_Initial_XML") == NULL);
    if (pfn == NULL) return 1;

    CHECK(makeFolder());
    CHECK(writeLabelFile("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                         "<SingleLang>\n"
                         "  <Lang IO_Type=\"1\">T\xC3\xBCr</Lang>\n"
                         "  <Lang id=\"2\"></Lang>\n"
                         "  <Lang id=\"3\">&#4294967361;&#x100000042;</Lang>\n"
                         "</SingleLang>\n"));
    pHandler = AddVectoredExceptionHandler(1, onDebugString);
    CHECK(pHandler != NULL);

    /* A label: its text and terminator, nothing after; result byte 1. */
    fill(wzOut);
    g_nDebug = 0;
    g_szDebug[0] = 0;
    CHECK(calleePopped(pfn, wzOut, 0, 1, &nResult) == 0);
    CHECK(nResult == 1);
    CHECK(wcscmp(wzOut, L"T\u00FCr") == 0);
    CHECK(untouchedFrom(wzOut, 4));
    CHECK(g_nDebug == 0);

    /* A character reference of 2^32 or more: its number modulo 2^32, as the
     * Linux library reads it too. */
    fill(wzOut);
    CHECK(pfn(wzOut, 0, 3) == 1 && wcscmp(wzOut, L"AB") == 0);

    /* The second argument is not read. */
    fill(wzOut);
    CHECK(pfn(wzOut, -1, 1) == 1 && wcscmp(wzOut, L"T\u00FCr") == 0);
    fill(wzOut);
    CHECK(pfn(wzOut, BUFFER_UNITS, 1) == 1 && wcscmp(wzOut, L"T\u00FCr") == 0);

    /* An unknown ID: empty text, result byte 0, one line on the channel. */
    fill(wzOut);
    g_nDebug = 0;
    g_szDebug[0] = 0;
    CHECK(calleePopped(pfn, wzOut, 0, -42, &nResult) == 0);
    CHECK(nResult == 0);
    CHECK(wzOut[0] == 0);
    CHECK(untouchedFrom(wzOut, 1));
    CHECK(strcmp(g_szDebug, "CXMultiLang::getText - ID:-42 not found.\n") == 0);
    if (strcmp(g_szDebug, "CXMultiLang::getText - ID:-42 not found.\n") != 0) {
        printf("debug output: [%s]\n", g_szDebug);
    }

    /* An empty text: result byte 0, no line. */
    fill(wzOut);
    g_nDebug = 0;
    g_szDebug[0] = 0;
    CHECK(pfn(wzOut, 0, 2) == 0);
    CHECK(wzOut[0] == 0);
    CHECK(untouchedFrom(wzOut, 1));
    CHECK(g_nDebug == 0);

    /* Thread attach and detach: a thread of the host calls, and ends. */
    {
        DWORD nExit = 0;
        HANDLE hThread = CreateThread(NULL, 0, callOnThread, (LPVOID)pfn, 0, NULL);
        CHECK(hThread != NULL);
        if (hThread != NULL) {
            CHECK(WaitForSingleObject(hThread, 10000) == WAIT_OBJECT_0);
            CHECK(GetExitCodeThread(hThread, &nExit) && nExit == 1);
            CloseHandle(hThread);
        }
    }

    RemoveVectoredExceptionHandler(pHandler);
    removeFolder();

    /* Process detach. */
    CHECK(FreeLibrary(hModule));

    if (g_nFailed == 0) printf("all host checks passed\n");
    return g_nFailed == 0 ? 0 : 1;
}
