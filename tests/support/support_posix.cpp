// POSIX side of the test support: the debug output channel is standard
// error, and the library is loaded with dlopen.
#include "test_support.h"

#include <dlfcn.h>
#include <unistd.h>

#include <cstdio>
#include <stdexcept>

namespace xmltest {

struct CDebugCapture::CState {
    int m_nSavedFd = -1;
    std::FILE* m_pFile = nullptr;
};

CDebugCapture::CDebugCapture() : m_pState(new CState) {
    std::fflush(stderr);
    m_pState->m_pFile = std::tmpfile();
    m_pState->m_nSavedFd = dup(STDERR_FILENO);
    if (m_pState->m_pFile == nullptr || m_pState->m_nSavedFd < 0 ||
        dup2(fileno(m_pState->m_pFile), STDERR_FILENO) < 0) {
        throw std::runtime_error("cannot capture standard error");
    }
}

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
        const ssize_t n = pread(nFd, buf, sizeof buf, nOffset);
        if (n <= 0) break;
        out.append(buf, static_cast<std::size_t>(n));
        nOffset += n;
    }
    return out;
}

XMultiLangInitialXmlFn libraryEntry() {
    static void* s_pHandle = dlopen(XMULTILANG_LIBRARY_PATH, RTLD_NOW | RTLD_LOCAL);
    if (s_pHandle == nullptr) throw std::runtime_error(dlerror());
    auto pfn = reinterpret_cast<XMultiLangInitialXmlFn>(dlsym(s_pHandle, "Initial_XML"));
    if (pfn == nullptr) throw std::runtime_error("Initial_XML not exported");
    return pfn;
}

}  // namespace xmltest
