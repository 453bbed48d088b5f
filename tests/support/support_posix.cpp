// POSIX side of the test support: the debug output channel is standard
// error, and the library is loaded with dlopen.
#include "test_support.h"

#include <dlfcn.h>
#include <pthread.h>
#include <unistd.h>

#include <cstdio>
#include <exception>
#include <stdexcept>

namespace xmltest {

struct CDebugCapture::CState {
    int m_nSavedFd = -1;
    std::FILE* m_pFile = nullptr;
};

// Redirects the descriptor itself, so what a loaded library writes to standard error is caught
// too. The flush first sends text already buffered to the old target.
CDebugCapture::CDebugCapture() : m_pState(new CState) {
    std::fflush(stderr);
    m_pState->m_pFile = std::tmpfile();
    m_pState->m_nSavedFd = dup(STDERR_FILENO);
    if (m_pState->m_pFile == nullptr || m_pState->m_nSavedFd < 0 ||
        dup2(fileno(m_pState->m_pFile), STDERR_FILENO) < 0) {
        throw std::runtime_error("cannot capture standard error");
    }
}

// The flush must come before the descriptor is put back, or buffered text would miss the capture.
// Nested captures have to end innermost first, as each restores the target it found.
CDebugCapture::~CDebugCapture() {
    std::fflush(stderr);
    dup2(m_pState->m_nSavedFd, STDERR_FILENO);
    close(m_pState->m_nSavedFd);
    std::fclose(m_pState->m_pFile);
    delete m_pState;
}

std::string CDebugCapture::text() {
    std::fflush(stderr);
    std::string out;
    const int nFd = fileno(m_pState->m_pFile);
    char buf[4096];
    off_t nOffset = 0;
    for (;;) {
        // pread leaves the file position alone; descriptor 2 shares it, so moving it would
        // misplace later writes. Each call starts at offset 0 and returns the whole capture so
        // far.
        const ssize_t n = pread(nFd, buf, sizeof buf, nOffset);
        if (n <= 0) break;
        out.append(buf, static_cast<std::size_t>(n));
        nOffset += n;
    }
    return out;
}

XMultiLangInitialXmlFn libraryEntry() {
    // Loaded once and never closed, so the returned pointers stay valid.
    static void* s_pHandle = dlopen(XMULTILANG_LIBRARY_PATH, RTLD_NOW | RTLD_LOCAL);
    if (s_pHandle == nullptr) throw std::runtime_error(dlerror());
    auto pfn = reinterpret_cast<XMultiLangInitialXmlFn>(dlsym(s_pHandle, "Initial_XML"));
    if (pfn == nullptr) throw std::runtime_error("Initial_XML not exported");
    return pfn;
}

void runOnThreadWithStack(const std::function<void()>& fn, std::size_t nStackBytes) {
    // Lives on the caller's stack, which holds because the caller joins the thread before
    // returning.
    struct CJob {
        const std::function<void()>* m_pFn;
        std::exception_ptr m_error;
    } job{&fn, nullptr};
    pthread_attr_t attr;
    pthread_attr_init(&attr);
    if (pthread_attr_setstacksize(&attr, nStackBytes) != 0) {
        pthread_attr_destroy(&attr);
        throw std::runtime_error("stack size refused");
    }
    pthread_t thread;
    const int nErr = pthread_create(
        &thread, &attr,
        [](void* pArg) -> void* {
            CJob* pJob = static_cast<CJob*>(pArg);
            try {
                (*pJob->m_pFn)();
            } catch (...) {
                // An exception leaving the thread's start function would end the process, so it is
                // carried to the caller and rethrown after the join.
                pJob->m_error = std::current_exception();
            }
            return nullptr;
        },
        &job);
    pthread_attr_destroy(&attr);
    if (nErr != 0) throw std::runtime_error("cannot start thread");
    pthread_join(thread, nullptr);
    if (job.m_error) std::rethrow_exception(job.m_error);
}

// POSIX rename swaps the name in one step: a reader that has the old file open keeps reading the
// old contents.
bool replaceFile(const std::filesystem::path& from, const std::filesystem::path& to) {
    return std::rename(from.c_str(), to.c_str()) == 0;
}

}  // namespace xmltest
