// The library loaded at run time as a host loads it (LoadLibraryW and
// GetProcAddress, or dlopen and dlsym) and its export looked up by name, for
// the benchmark and the profile's trainer. Throws std::runtime_error when
// either fails.
#ifndef XMULTILANG_BENCH_LIBRARY_LOADER_H
#define XMULTILANG_BENCH_LIBRARY_LOADER_H

#include "xmultilang.h"

#include <filesystem>
#include <stdexcept>
#include <string>

#if defined(_WIN32)
#include <windows.h>
#else
#include <dlfcn.h>
#endif

namespace xmlbench {

inline XMultiLangInitialXmlFn loadLibrary(const std::string& path) {
#if defined(_WIN32)
    HMODULE hModule = LoadLibraryW(std::filesystem::path(path).wstring().c_str());
    if (hModule == nullptr) throw std::runtime_error("cannot load " + path);
    auto pfn = reinterpret_cast<XMultiLangInitialXmlFn>(
        reinterpret_cast<void*>(GetProcAddress(hModule, "Initial_XML")));
#else
    void* pHandle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (pHandle == nullptr) throw std::runtime_error(dlerror());
    auto pfn = reinterpret_cast<XMultiLangInitialXmlFn>(dlsym(pHandle, "Initial_XML"));
#endif
    if (pfn == nullptr) throw std::runtime_error("Initial_XML not exported by " + path);
    return pfn;
}

}  // namespace xmlbench

#endif
