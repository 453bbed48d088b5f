// One Initial_XML call against one bare TinyXML load of the same label file
// (construct the document with the path, LoadFile, destroy; this program's
// default allocator; TinyXML from the same source with the same flags as
// the library's), natively and, built for Windows, under Wine. The library is
// loaded at run time, as a host loads it, from --library (the one built
// beside this program by default), so that another build of it can be
// measured by the same program.
//
//   xmultilang_bench [--library PATH] [--build NAME] [--also NAME=PATH]... [--out FILE]
//                    [--rounds N] MODE LABELS...
//     ratio    per file size: rounds of one bare load and one call of each
//              library (this one, and those of --also), their order turning
//              round; the medians of each and of the per-round ratio
//              call / bare, one result per library
//     threads  at one file size, calls per second of 1, 2, 4, 8 and 15
//              threads calling at once for a while (--seconds, default 2)
//     peak     (xmultilang_bench_memory, Linux) per file size: the most
//              memory held at once during one bare load (heap) and during
//              one call (heap, the arena's chunks included), and of that
//              what the call put to use (the arena's pages touched)
//     writer   at one file size, four threads calling while a writer
//              replaces the file by a rename for a while (--seconds): the
//              replacements, those the system refused at first, the wait
//     instructions  per file size, --rounds calls and as many bare loads
//              (at least 1), each kind in a function of its own
//              (countedCalls, countedBareLoads), for callgrind to count the
//              instructions of (--toggle-collect); scripts/bench.sh runs it
//     smoke    one short ratio run at 10 labels, for the test suite
// --build NAME names the build of the library in the results (default:
// "default"), so that builds measured by the same program stand apart;
// --also NAME=PATH (repeated) adds another build of the library, whose calls
// the ratio mode times in the same rounds, beside the same bare loads.
// Each result is one line of JSON on standard output (and in --out).
// bench/report.py turns them into docs/performance.md.
#include "label_generator.h"
#include "library_loader.h"
#include "xmultilang.h"

#if defined(XMLTEST_HEAP_COUNT)
#include "alloc_probe.h"
#include "heap_count.h"
#endif

#include <tinyxml.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#if defined(_WIN32)
#include <windows.h>
#else
#include <dlfcn.h>
#include <unistd.h>
#endif

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// ---- the platform -------------------------------------------------------

// Puts the file at from in place of the one at to in one step, as editors
// and installers replace a file; false when the system refused (Windows
// does while a reader has the file open).
bool replaceFile(const fs::path& from, const fs::path& to) {
#if defined(_WIN32)
    return MoveFileExW(from.wstring().c_str(), to.wstring().c_str(), MOVEFILE_REPLACE_EXISTING) != 0;
#else
    return std::rename(from.c_str(), to.c_str()) == 0;
#endif
}

unsigned long processId() {
#if defined(_WIN32)
    return GetCurrentProcessId();
#else
    return static_cast<unsigned long>(getpid());
#endif
}

// ---- what is measured ---------------------------------------------------

XMultiLangInitialXmlFn g_pfnCall = nullptr;
std::string g_build = "default";

// The first label of every generated file.
constexpr int kAskedID = 1;

bool call() {
    xmultilang_unit wzOut[XMULTILANG_TEXT_CAPACITY];
    return g_pfnCall(wzOut, 0, kAskedID);
}

void bareLoad(const std::string& path) {
    TiXmlDocument doc(path.c_str());
    doc.LoadFile();
    if (doc.FirstChild() == nullptr) throw std::runtime_error("bare load found nothing");
}

double seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

template <typename Fn>
double timed(Fn fn) {
    const Clock::time_point t0 = Clock::now();
    fn();
    return seconds(Clock::now() - t0);
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// A label file of nLabels labels in a directory of its own, made current.
struct CFixture {
    fs::path m_dir;
    std::string m_path;
    std::size_t m_nBytes = 0;
};

CFixture fixture(const fs::path& root, std::size_t nLabels) {
    CFixture f;
    f.m_dir = root / std::to_string(nLabels);
    fs::create_directories(f.m_dir);
    const std::string bytes = xmltest::realisticLabelFile(nLabels, 20240601 + nLabels);
    const fs::path file = f.m_dir / "Initial.xml";
    std::ofstream(file, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    f.m_path = file.string();
    f.m_nBytes = bytes.size();
    fs::current_path(f.m_dir);
    if (!call()) throw std::runtime_error("the asked label is not in the file");
    return f;
}

FILE* g_pOut = nullptr;

void emit(const std::string& line) {
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
    if (g_pOut != nullptr) {
        std::fprintf(g_pOut, "%s\n", line.c_str());
        std::fflush(g_pOut);
    }
}

std::string number(double v) {
    char sz[64];
    std::snprintf(sz, sizeof sz, "%.9g", v);
    return sz;
}

const char* platformName() {
#if defined(_WIN32)
    return "win32";
#else
    return "native";
#endif
}

// Another build of the library measured in the same rounds (--also).
struct COther {
    std::string m_build;
    std::string m_path;
    XMultiLangInitialXmlFn m_pfn = nullptr;
};
std::vector<COther> g_others;

void ratio(const fs::path& root, std::size_t nLabels, int nRounds, const std::string& library) {
    const CFixture f = fixture(root, nLabels);
    // Every library in each round, this one first: one bare load and each
    // library's call, timed in turn.
    std::vector<COther> libraries{{g_build, library, g_pfnCall}};
    libraries.insert(libraries.end(), g_others.begin(), g_others.end());
    const std::size_t nLibraries = libraries.size();
    auto callOf = [&](std::size_t k) {
        g_pfnCall = libraries[k].m_pfn;
        return timed(call);
    };
    for (std::size_t k = 1; k < nLibraries; ++k) {
        g_pfnCall = libraries[k].m_pfn;
        if (!call()) throw std::runtime_error("the asked label is not in the file for " + libraries[k].m_path);
    }
    // A few untimed rounds, then rounds enough for about two seconds (at
    // least 11, at most the given number).
    double dRound = 0;
    for (int i = 0; i < 3; ++i) {
        dRound = timed([&] { bareLoad(f.m_path); });
        for (std::size_t k = 0; k < nLibraries; ++k) dRound += callOf(k);
    }
    const int nWanted = static_cast<int>(2.0 * static_cast<double>(nLibraries) / std::max(dRound, 1e-6));
    const int n = std::max(11, std::min(nRounds, nWanted));
    std::vector<double> bare;
    std::vector<std::vector<double>> calls(nLibraries), ratios(nLibraries);
    std::vector<double> dCalls(nLibraries);
    for (int i = 0; i < n; ++i) {
        // The order turns round from round to round: the bare load first,
        // then the libraries; then the libraries backwards, the bare load last.
        double dBare = 0;
        if (i % 2 == 0) {
            dBare = timed([&] { bareLoad(f.m_path); });
            for (std::size_t k = 0; k < nLibraries; ++k) dCalls[k] = callOf(k);
        } else {
            for (std::size_t k = nLibraries; k-- > 0;) dCalls[k] = callOf(k);
            dBare = timed([&] { bareLoad(f.m_path); });
        }
        bare.push_back(dBare);
        for (std::size_t k = 0; k < nLibraries; ++k) {
            calls[k].push_back(dCalls[k]);
            ratios[k].push_back(dCalls[k] / dBare);
        }
    }
    for (std::size_t k = 0; k < nLibraries; ++k) {
        emit(std::string("{\"mode\": \"ratio\", \"platform\": \"") + platformName() + "\", \"library\": \"" +
             fs::path(libraries[k].m_path).filename().string() + "\", \"build\": \"" + libraries[k].m_build +
             "\", \"labels\": " + std::to_string(nLabels) + ", \"bytes\": " + std::to_string(f.m_nBytes) +
             ", \"rounds\": " + std::to_string(n) + ", \"bare\": " + number(median(bare)) + ", \"call\": " +
             number(median(calls[k])) + ", \"ratio\": " + number(median(ratios[k])) + "}");
    }
    g_pfnCall = libraries[0].m_pfn;
}

// Kept out of line, so that callgrind counts each kind on its own.
#if defined(__GNUC__)
#define XMULTILANG_BENCH_NOINLINE __attribute__((noinline))
#else
#define XMULTILANG_BENCH_NOINLINE
#endif

XMULTILANG_BENCH_NOINLINE void countedCalls(int n) {
    for (int i = 0; i < n; ++i) call();
}

XMULTILANG_BENCH_NOINLINE void countedBareLoads(const std::string& path, int n) {
    for (int i = 0; i < n; ++i) bareLoad(path);
}

void instructions(const fs::path& root, std::size_t nLabels, int nRounds, const std::string& library) {
    const CFixture f = fixture(root, nLabels);
    bareLoad(f.m_path);
    const int n = std::max(1, nRounds);
    countedCalls(n);
    countedBareLoads(f.m_path, n);
    emit(std::string("{\"mode\": \"instructions\", \"platform\": \"") + platformName() + "\", \"library\": \"" +
         fs::path(library).filename().string() + "\", \"build\": \"" + g_build + "\", \"labels\": " +
         std::to_string(nLabels) + ", \"bytes\": " + std::to_string(f.m_nBytes) + ", \"rounds\": " +
         std::to_string(n) + "}");
}

void threads(const fs::path& root, std::size_t nLabels, double dSeconds, const std::string& library) {
    const CFixture f = fixture(root, nLabels);
    // Untimed calls first, so that the heap has grown to what calls take.
    for (const Clock::time_point end = Clock::now() + std::chrono::milliseconds(500); Clock::now() < end;) call();
    for (int nThreads : {1, 2, 4, 8, 15}) {
        std::atomic<int> nReady{0};
        std::atomic<bool> bGo{false}, bStop{false};
        std::atomic<long> nCalls{0};
        std::vector<std::thread> pool;
        for (int i = 0; i < nThreads; ++i) {
            pool.emplace_back([&] {
                ++nReady;
                while (!bGo) std::this_thread::yield();
                long n = 0;
                while (!bStop) {
                    if (!call()) throw std::runtime_error("a call failed");
                    ++n;
                }
                nCalls += n;
            });
        }
        while (nReady < nThreads) std::this_thread::yield();
        const Clock::time_point t0 = Clock::now();
        bGo = true;
        std::this_thread::sleep_for(std::chrono::duration<double>(dSeconds));
        bStop = true;
        for (std::thread& t : pool) t.join();
        // Calls that were under way at the stop count whole: the time runs to
        // the last one's end.
        const double dElapsed = seconds(Clock::now() - t0);
        emit(std::string("{\"mode\": \"threads\", \"platform\": \"") + platformName() + "\", \"library\": \"" +
             library + "\", \"labels\": " + std::to_string(nLabels) + ", \"threads\": " +
             std::to_string(nThreads) + ", \"calls\": " + std::to_string(nCalls.load()) +
             ", \"seconds\": " + number(dElapsed) + ", \"calls_per_s\": " + number(nCalls / dElapsed) + "}");
    }
}

// Readers calling on four threads while a writer replaces the file by a
// rename: how many replacements the system refused at first (the file was
// open), and how long the writer waited in all.
void writer(const fs::path& root, std::size_t nLabels, double dSeconds, const std::string& library) {
    const CFixture f = fixture(root, nLabels);
    const std::string bytes = xmltest::realisticLabelFile(nLabels, 20240601 + nLabels);
    std::atomic<bool> bStop{false};
    std::vector<std::thread> readers;
    for (int i = 0; i < 4; ++i) {
        readers.emplace_back([&] {
            while (!bStop) call();
        });
    }
    const fs::path temp = f.m_dir / "Initial.xml.tmp";
    long nReplacements = 0, nRefused = 0;
    Clock::duration waited{};
    const Clock::time_point end = Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                                     std::chrono::duration<double>(dSeconds));
    while (Clock::now() < end) {
        std::ofstream(temp, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        const Clock::time_point t0 = Clock::now();
        bool bFirst = true;
        while (!replaceFile(temp, f.m_path)) {
            if (bFirst) ++nRefused;
            bFirst = false;
            std::this_thread::sleep_for(std::chrono::microseconds(100));
        }
        waited += Clock::now() - t0;
        ++nReplacements;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    bStop = true;
    for (std::thread& t : readers) t.join();
    emit(std::string("{\"mode\": \"writer\", \"platform\": \"") + platformName() + "\", \"library\": \"" +
         library + "\", \"labels\": " + std::to_string(nLabels) + ", \"readers\": 4, \"replacements\": " +
         std::to_string(nReplacements) + ", \"refused\": " + std::to_string(nRefused) + ", \"waited\": " +
         number(seconds(waited)) + "}");
}

void peak(const fs::path& root, std::size_t nLabels) {
#if defined(XMLTEST_HEAP_COUNT)
    // The arena's own figures come from the probe module, the library's code
    // linked the same way.
    void* pProbe = dlopen(XMLTEST_PROBE_PATH, RTLD_NOW | RTLD_LOCAL);
    if (pProbe == nullptr) throw std::runtime_error(dlerror());
    const auto pfnProbe = reinterpret_cast<XmltestProbeCallFn>(dlsym(pProbe, "xmltestProbeCall"));
    if (pfnProbe == nullptr) throw std::runtime_error("probe entry missing");

    const CFixture f = fixture(root, nLabels);
    bareLoad(f.m_path);
    xmltest::resetPeak();
    bareLoad(f.m_path);
    const long long nBare = xmltest::peakBytes();
    xmltest::resetPeak();
    call();
    const long long nCall = xmltest::peakBytes();
    xmultilang_unit wzOut[XMULTILANG_TEXT_CAPACITY];
    CProbeCount count{};
    xmltest::resetPeak();
    pfnProbe(0, wzOut, kAskedID, &count);
    // Beside the arena, the call holds the C library's stream for a moment.
    const long long nOutside = xmltest::peakBytes() - static_cast<long long>(count.m_nReserved);
    emit(std::string("{\"mode\": \"peak\", \"platform\": \"") + platformName() + "\", \"labels\": " +
         std::to_string(nLabels) + ", \"bytes\": " + std::to_string(f.m_nBytes) + ", \"bare_peak\": " +
         std::to_string(nBare) + ", \"call_peak\": " + std::to_string(nCall) + ", \"call_touched\": " +
         std::to_string(static_cast<long long>(count.m_nTouched) + nOutside) + ", \"allocations\": " +
         std::to_string(count.m_nAllocations) + "}");
#else
    (void)root;
    (void)nLabels;
    throw std::runtime_error("peak memory is measured by xmultilang_bench_memory (Linux)");
#endif
}

}  // namespace

int main(int argc, char** argv) {
    std::string library = XMULTILANG_BENCH_LIBRARY;
    std::string out;
    int nRounds = 401;
    double dSeconds = 2;
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--library" && i + 1 < argc) {
            library = argv[++i];
        } else if (arg == "--out" && i + 1 < argc) {
            out = argv[++i];
        } else if (arg == "--also" && i + 1 < argc) {
            const std::string other = argv[++i];
            const std::size_t nAt = other.find('=');
            if (nAt == std::string::npos) {
                std::fprintf(stderr, "xmultilang_bench: --also takes NAME=PATH\n");
                return 2;
            }
            g_others.push_back({other.substr(0, nAt), other.substr(nAt + 1)});
        } else if (arg == "--build" && i + 1 < argc) {
            g_build = argv[++i];
        } else if (arg == "--rounds" && i + 1 < argc) {
            nRounds = std::atoi(argv[++i]);
        } else if (arg == "--seconds" && i + 1 < argc) {
            dSeconds = std::atof(argv[++i]);
        } else {
            args.push_back(arg);
        }
    }
    if (args.empty()) {
        std::fprintf(stderr, "usage: xmultilang_bench [--library PATH] [--build NAME] [--also NAME=PATH]... [--out FILE] [--rounds N] "
                             "[--seconds S] ratio|threads|writer|peak|instructions|smoke LABELS...\n");
        return 2;
    }
    const fs::path previous = fs::current_path();
    const fs::path root = fs::temp_directory_path() / ("xmultilang-bench-" + std::to_string(processId()));
    int nResult = 0;
    try {
        g_pfnCall = xmlbench::loadLibrary(library);
        for (COther& other : g_others) other.m_pfn = xmlbench::loadLibrary(other.m_path);
        if (!out.empty()) g_pOut = std::fopen(out.c_str(), "a");
        const std::string mode = args[0];
        std::vector<std::size_t> labels;
        for (std::size_t i = 1; i < args.size(); ++i) labels.push_back(std::stoul(args[i]));
        if (mode == "smoke") {
            ratio(root, 10, 11, library);
        } else if (mode == "ratio") {
            for (std::size_t n : labels) ratio(root, n, nRounds, library);
        } else if (mode == "threads") {
            for (std::size_t n : labels) threads(root, n, dSeconds, library);
        } else if (mode == "writer") {
            for (std::size_t n : labels) writer(root, n, dSeconds, library);
        } else if (mode == "instructions") {
            for (std::size_t n : labels) instructions(root, n, nRounds, library);
        } else if (mode == "peak") {
            for (std::size_t n : labels) peak(root, n);
        } else {
            throw std::runtime_error("unknown mode " + mode);
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "xmultilang_bench: %s\n", e.what());
        nResult = 1;
    }
    if (g_pOut != nullptr) std::fclose(g_pOut);
    fs::current_path(previous);
    std::error_code err;
    fs::remove_all(root, err);
    return nResult;
}
