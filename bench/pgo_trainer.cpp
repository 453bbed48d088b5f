// The training run of the profile-guided build (XMULTILANG_PGO): loads the
// instrumented library as a host loads it and calls Initial_XML on generated
// label files of several sizes and shapes, so that the profile weighs the
// code as hosts' calls do: mostly realistic files of a few hundred to tens
// of thousands of labels, labels found and missed; some hostile files (odd
// attributes, entities, CDATA, bad UTF-8, XML errors), a file nested past the
// loader's limit, and a missing file. The library writes its profile when it
// is unloaded (at exit), into the folder it was built to write to.
//
//   xmultilang_pgo_trainer LIBRARY WORK_DIR
//
// WORK_DIR (created, and emptied at the end) holds the label files. Under
// Wine it must lie on the drive of the build tree: the profile's path has no
// drive, and is written on the current one.
#include "label_generator.h"
#include "library_loader.h"
#include "xmultilang.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>

#if !defined(_WIN32)
#include <fcntl.h>
#include <unistd.h>
#endif

namespace {

namespace fs = std::filesystem;

XMultiLangInitialXmlFn g_pfnCall = nullptr;
long g_nCalls = 0;
long g_nFound = 0;

// Makes dir current with bytes as its label file (none when bytes is null).
void useFile(const fs::path& dir, const std::string* pBytes) {
    fs::create_directories(dir);
    fs::current_path(dir);
    if (pBytes != nullptr) {
        std::ofstream(dir / "Initial.xml", std::ios::binary)
            .write(pBytes->data(), static_cast<std::streamsize>(pBytes->size()));
    }
}

void call(int nLabelID) {
    xmultilang_unit wzOut[XMULTILANG_TEXT_CAPACITY];
    ++g_nCalls;
    if (g_pfnCall(wzOut, 0, nLabelID)) ++g_nFound;
}

// Calls over one file: the first label, others spread over its IDs (some
// there, some not), and an ID no file holds.
void calls(std::size_t nLabels, int nCalls) {
    for (int i = 0; i < nCalls; ++i) {
        switch (i % 4) {
            case 0: call(1); break;
            case 1: call(static_cast<int>(nLabels / 2) + i); break;
            case 2: call(static_cast<int>(nLabels) - i); break;
            default: call(-1 - i); break;
        }
    }
}

// The library's diagnostics (a missing label, a file it refuses), which go
// to standard error on Linux, kept out of the build's output while the
// training runs; on Windows they go to the debugger, which there is none of.
class CQuietDiagnostics {
public:
#if defined(_WIN32)
    CQuietDiagnostics() = default;
#else
    CQuietDiagnostics() : m_nSaved(dup(2)) {
        const int nNull = open("/dev/null", O_WRONLY);
        if (nNull >= 0) {
            dup2(nNull, 2);
            close(nNull);
        }
    }
    ~CQuietDiagnostics() {
        if (m_nSaved >= 0) {
            dup2(m_nSaved, 2);
            close(m_nSaved);
        }
    }
    CQuietDiagnostics(const CQuietDiagnostics&) = delete;
    CQuietDiagnostics& operator=(const CQuietDiagnostics&) = delete;

private:
    int m_nSaved;
#endif
};

void train(const fs::path& work) {
    const CQuietDiagnostics quiet;
    // Realistic files: about as many labels read at each size.
    const struct {
        std::size_t m_nLabels;
        int m_nCalls;
    } kRealistic[] = {{60, 200}, {500, 80}, {5000, 12}, {50000, 4}};
    for (const auto& r : kRealistic) {
        const std::string bytes = xmltest::realisticLabelFile(r.m_nLabels, 7000 + r.m_nLabels);
        useFile(work / ("realistic-" + std::to_string(r.m_nLabels)), &bytes);
        calls(r.m_nLabels, r.m_nCalls);
    }
    // Hostile files, each read a few times.
    xmltest::CRandom rng(20260104);
    for (int i = 0; i < 40; ++i) {
        const std::string bytes = xmltest::hostileLabelFile(rng, 20 + rng.below(400));
        useFile(work / ("hostile-" + std::to_string(i)), &bytes);
        calls(200, 4);
    }
    // Nested past the limit: the nesting scan decides the file.
    std::string deep = "<SingleLang><Lang id=\"1\">a</Lang>";
    for (int i = 0; i < 1000; ++i) deep += "<x>";
    useFile(work / "deep", &deep);
    calls(1, 4);
    // No label file at all.
    useFile(work / "none", nullptr);
    calls(1, 4);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: xmultilang_pgo_trainer LIBRARY WORK_DIR\n");
        return 2;
    }
    const fs::path work = fs::absolute(argv[2]);
    int nResult = 0;
    try {
        g_pfnCall = xmlbench::loadLibrary(argv[1]);
        fs::remove_all(work);
        train(work);
        std::printf("xmultilang_pgo_trainer: %ld calls, %ld texts found\n", g_nCalls, g_nFound);
        if (g_nFound == 0) throw std::runtime_error("no call found a text: the training read nothing");
    } catch (const std::exception& e) {
        std::fprintf(stderr, "xmultilang_pgo_trainer: %s\n", e.what());
        nResult = 1;
    }
    // Back on the build tree's drive, where the profile is written at exit.
    std::error_code err;
    fs::current_path(work.parent_path(), err);
    fs::remove_all(work, err);
    return nResult;
}
