// Windows side of the test support: the debug output channel is captured as
// a debugger sees it, and the library is loaded with LoadLibraryW.
//
// OutputDebugString raises an exception that a debugger is given first:
// DBG_PRINTEXCEPTION_WIDE_C (the UTF-16 line, where the platform raises it)
// or DBG_PRINTEXCEPTION_C (the line in the ANSI code page, as Wine 8 raises
// it for OutputDebugStringW too). A vectored exception handler sees the same
// exceptions in the process itself; it takes the line and continues, as a
// debugger does, so each line arrives once.
#include "test_support.h"

#include <windows.h>

#include <exception>
#include <functional>
#include <mutex>
#include <stdexcept>
#include <vector>

#ifndef DBG_PRINTEXCEPTION_WIDE_C
#define DBG_PRINTEXCEPTION_WIDE_C 0x4001000AL
#endif

namespace xmltest {

namespace {

std::string utf8FromWide(const wchar_t* wz, std::size_t nUnits) {
    return utf8(std::u16string(reinterpret_cast<const char16_t*>(wz), nUnits));
}

std::string utf8FromAnsi(const char* sz, std::size_t nBytes) {
    if (nBytes == 0) return {};
    const int nUnits = MultiByteToWideChar(CP_ACP, 0, sz, static_cast<int>(nBytes), nullptr, 0);
    if (nUnits <= 0) return {};
    std::vector<wchar_t> wz(static_cast<std::size_t>(nUnits));
    MultiByteToWideChar(CP_ACP, 0, sz, static_cast<int>(nBytes), wz.data(), nUnits);
    return utf8FromWide(wz.data(), wz.size());
}

// The capture receiving lines now (the innermost one), guarded for lines
// sent on several threads at once.
std::mutex g_mutex;
std::string* g_pCurrent = nullptr;

LONG CALLBACK onException(EXCEPTION_POINTERS* pInfo) {
    const EXCEPTION_RECORD& record = *pInfo->ExceptionRecord;
    std::string line;
    if (record.ExceptionCode == static_cast<DWORD>(DBG_PRINTEXCEPTION_WIDE_C) &&
        record.NumberParameters >= 2) {
        // Length in units including the terminator, then the text.
        const std::size_t nUnits = record.ExceptionInformation[0];
        const auto* wz = reinterpret_cast<const wchar_t*>(record.ExceptionInformation[1]);
        line = utf8FromWide(wz, nUnits > 0 ? nUnits - 1 : 0);
    } else if (record.ExceptionCode == static_cast<DWORD>(DBG_PRINTEXCEPTION_C) &&
               record.NumberParameters >= 2) {
        const std::size_t nBytes = record.ExceptionInformation[0];
        const auto* sz = reinterpret_cast<const char*>(record.ExceptionInformation[1]);
        line = utf8FromAnsi(sz, nBytes > 0 ? nBytes - 1 : 0);
    } else {
        return EXCEPTION_CONTINUE_SEARCH;
    }
    std::lock_guard<std::mutex> lock(g_mutex);
    if (g_pCurrent == nullptr) return EXCEPTION_CONTINUE_SEARCH;
    g_pCurrent->append(line);
    return EXCEPTION_CONTINUE_EXECUTION;
}

}  // namespace

struct CDebugCapture::CState {
    std::string m_text;
    std::string* m_pPrevious = nullptr;
    PVOID m_pHandler = nullptr;
};

CDebugCapture::CDebugCapture() : m_pState(new CState) {
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        m_pState->m_pPrevious = g_pCurrent;
        g_pCurrent = &m_pState->m_text;
    }
    m_pState->m_pHandler = AddVectoredExceptionHandler(1, onException);
    if (m_pState->m_pHandler == nullptr) throw std::runtime_error("cannot capture debug output");
}

CDebugCapture::~CDebugCapture() {
    RemoveVectoredExceptionHandler(m_pState->m_pHandler);
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        g_pCurrent = m_pState->m_pPrevious;
    }
    delete m_pState;
}

std::string CDebugCapture::text() {
    std::lock_guard<std::mutex> lock(g_mutex);
    return m_pState->m_text;
}

XMultiLangInitialXmlFn libraryEntry() {
    // The built DLL next to the test program, whatever the current directory.
    static HMODULE s_hModule = [] {
        wchar_t wzPath[MAX_PATH];
        const DWORD nLength = GetModuleFileNameW(nullptr, wzPath, MAX_PATH);
        if (nLength == 0 || nLength >= MAX_PATH) return HMODULE{};
        std::wstring path(wzPath, nLength);
        path.erase(path.find_last_of(L"\\/") + 1);
        path += L"" XMULTILANG_LIBRARY_NAME;
        return LoadLibraryW(path.c_str());
    }();
    if (s_hModule == nullptr) throw std::runtime_error("cannot load " XMULTILANG_LIBRARY_NAME);
    auto pfn = reinterpret_cast<XMultiLangInitialXmlFn>(
        reinterpret_cast<void*>(GetProcAddress(s_hModule, "Initial_XML")));
    if (pfn == nullptr) throw std::runtime_error("Initial_XML not exported");
    return pfn;
}

namespace {

struct CThreadJob {
    const std::function<void()>* m_pFn;
    std::exception_ptr m_error;
};

DWORD WINAPI runThreadJob(LPVOID pArg) {
    CThreadJob* pJob = static_cast<CThreadJob*>(pArg);
    try {
        (*pJob->m_pFn)();
    } catch (...) {
        pJob->m_error = std::current_exception();
    }
    return 0;
}

}  // namespace

void runOnThreadWithStack(const std::function<void()>& fn, std::size_t nStackBytes) {
    CThreadJob job{&fn, nullptr};
    // The size is the stack's reservation, as a host's own threads get it.
    HANDLE hThread = CreateThread(nullptr, nStackBytes, runThreadJob, &job,
                                  STACK_SIZE_PARAM_IS_A_RESERVATION, nullptr);
    if (hThread == nullptr) throw std::runtime_error("cannot start thread");
    WaitForSingleObject(hThread, INFINITE);
    CloseHandle(hThread);
    if (job.m_error) std::rethrow_exception(job.m_error);
}

bool replaceFile(const std::filesystem::path& from, const std::filesystem::path& to) {
    return MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING) != 0;
}

}  // namespace xmltest
