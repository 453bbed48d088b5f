// One Initial_XML call against one bare TinyXML load of the same label file
// (construct the document with the path, LoadFile, destroy), for label files
// of several sizes. A third run is the bare load with row and column tracking
// switched off, as the library parses, which shows what the library adds to
// the very same parse. All three are timed in the same iterations, in an order
// that rotates, so that drift of the machine hits them alike. Each benchmark
// reports, per iteration:
//   bare, untracked, call  seconds of one bare load, one bare load without
//                          tracking and one Initial_XML call
//   ratio                  call / bare
//   overhead               call / untracked
//   bare_peak, call_peak   peak heap bytes of one bare load and one call
//   bytes, labels          the label file's size
#include "label_generator.h"
#include "xmultilang.h"

#include <benchmark/benchmark.h>
#include <tinyxml.h>

#include <malloc.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <new>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// ---- heap accounting: every operator new of the process, while switched on --

bool g_bCounting = false;
std::size_t g_nLive = 0;
std::size_t g_nPeak = 0;

void* allocate(std::size_t nSize) {
    void* p = std::malloc(nSize == 0 ? 1 : nSize);
    if (p == nullptr) throw std::bad_alloc();
    if (g_bCounting) {
        g_nLive += malloc_usable_size(p);
        if (g_nLive > g_nPeak) g_nPeak = g_nLive;
    }
    return p;
}

void release(void* p) {
    if (p == nullptr) return;
    if (g_bCounting) g_nLive -= malloc_usable_size(p);
    std::free(p);
}

// The peak of live heap bytes above the start while fn runs. Blocks freed
// during fn that were allocated before it count negative, so start from
// a quiet state.
template <typename Fn>
std::size_t peakHeap(Fn fn) {
    g_nLive = g_nPeak = 0;
    g_bCounting = true;
    fn();
    g_bCounting = false;
    return g_nPeak;
}

// ---- what is measured -------------------------------------------------------

// With bUntracked, as the library parses: without row and column tracking.
void bareLoad(const std::string& path, bool bUntracked) {
    TiXmlDocument doc(path.c_str());
    if (bUntracked) doc.SetTabSize(0);
    doc.LoadFile();
    benchmark::DoNotOptimize(doc.FirstChild());
}

bool call(int nLabelID) {
    xmultilang_unit wzOut[XMULTILANG_TEXT_CAPACITY];
    const bool bFound = Initial_XML(wzOut, 0, nLabelID);
    benchmark::DoNotOptimize(wzOut);
    return bFound;
}

struct CFixture {
    std::size_t m_nLabels;
    fs::path m_dir;
    std::string m_path;
    std::size_t m_nBytes;
};

// The first label of every generated file.
constexpr int kAskedID = 1;

void pairedCalls(benchmark::State& state, const CFixture& fixture) {
    fs::current_path(fixture.m_dir);
    if (!call(kAskedID)) {
        state.SkipWithError("the asked label is not in the file");
        return;
    }
    // The three runs of an iteration, in an order that rotates.
    using Clock = std::chrono::steady_clock;
    Clock::duration aTotal[3] = {};
    const auto run = [&](int nWhich) {
        const Clock::time_point t0 = Clock::now();
        if (nWhich == 0) {
            bareLoad(fixture.m_path, false);
        } else if (nWhich == 1) {
            bareLoad(fixture.m_path, true);
        } else {
            call(kAskedID);
        }
        aTotal[nWhich] += Clock::now() - t0;
    };
    int nFirst = 0;
    for (auto _ : state) {
        for (int i = 0; i < 3; ++i) run((nFirst + i) % 3);
        nFirst = (nFirst + 1) % 3;
    }
    const double nBare = std::chrono::duration<double>(aTotal[0]).count();
    const double nUntracked = std::chrono::duration<double>(aTotal[1]).count();
    const double nCall = std::chrono::duration<double>(aTotal[2]).count();
    using benchmark::Counter;
    state.counters["bare"] = Counter(nBare, Counter::kAvgIterations);
    state.counters["untracked"] = Counter(nUntracked, Counter::kAvgIterations);
    state.counters["call"] = Counter(nCall, Counter::kAvgIterations);
    state.counters["ratio"] = nBare > 0 ? nCall / nBare : 0;
    state.counters["overhead"] = nUntracked > 0 ? nCall / nUntracked : 0;
    state.counters["bare_peak"] = static_cast<double>(peakHeap([&] { bareLoad(fixture.m_path, false); }));
    state.counters["call_peak"] = static_cast<double>(peakHeap([&] { call(kAskedID); }));
    state.counters["bytes"] = static_cast<double>(fixture.m_nBytes);
    state.counters["labels"] = static_cast<double>(fixture.m_nLabels);
}

}  // namespace

void* operator new(std::size_t nSize) { return allocate(nSize); }
void* operator new[](std::size_t nSize) { return allocate(nSize); }
void* operator new(std::size_t nSize, const std::nothrow_t&) noexcept {
    try { return allocate(nSize); } catch (...) { return nullptr; }
}
void* operator new[](std::size_t nSize, const std::nothrow_t&) noexcept {
    try { return allocate(nSize); } catch (...) { return nullptr; }
}
void operator delete(void* p) noexcept { release(p); }
void operator delete[](void* p) noexcept { release(p); }
void operator delete(void* p, std::size_t) noexcept { release(p); }
void operator delete[](void* p, std::size_t) noexcept { release(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { release(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { release(p); }

int main(int argc, char** argv) {
    const fs::path root = fs::temp_directory_path() / ("xmultilang-bench-" + std::to_string(getpid()));
    std::vector<CFixture> fixtures;
    for (std::size_t nLabels : {10, 100, 500, 1000, 5000, 10000, 100000}) {
        const fs::path dir = root / std::to_string(nLabels);
        fs::create_directories(dir);
        const std::string bytes = xmltest::realisticLabelFile(nLabels, 20240601 + nLabels);
        const fs::path file = dir / "Initial.xml";
        std::ofstream(file, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        fixtures.push_back({nLabels, dir, file.string(), bytes.size()});
    }
    for (const CFixture& fixture : fixtures) {
        benchmark::RegisterBenchmark(("InitialXmlVsBareLoad/" + std::to_string(fixture.m_nLabels)).c_str(),
                                     pairedCalls, fixture)
            ->Unit(benchmark::kMicrosecond);
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    const fs::path previous = fs::current_path();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    fs::current_path(previous);
    std::error_code err;
    fs::remove_all(root, err);
    return 0;
}
