// Arbitrary bytes as a translation and an exchange file (PO or XLIFF, told
// apart by content), split at the first zero byte, through labeltool import.
// Whatever it does, the bytes outside the labels it edited never change: the
// result, with every label element cut out, is the translation so cut, and a
// label whose text and state the import left alone keeps its element's bytes.
// A refused import writes nothing. Any crash, leak or failed check here is a
// bug.
#include "label_file/label_file.hpp"
#include "labeltool.hpp"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

void require(bool bOk, const char* szWhat) {
    if (bOk) return;
    std::fprintf(stderr, "import fuzzer: %s\n", szWhat);
    std::abort();
}

// A directory of this process's own for the translation and the result,
// removed at exit.
struct CWorkDir {
    fs::path m_dir;
    CWorkDir() {
        const auto nNow = std::chrono::steady_clock::now().time_since_epoch().count();
        m_dir = fs::temp_directory_path() / ("xmultilang-import-fuzz-" + std::to_string(nNow));
        fs::create_directories(m_dir);
    }
    ~CWorkDir() {
        std::error_code error;
        fs::remove_all(m_dir, error);
    }
};

void writeBytes(const fs::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    require(static_cast<bool>(out), "cannot write the scratch file");
}

std::string readBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

bool located(labeltool::CLabelFile& file, const std::string& bytes) {
    std::string error;
    return file.parse("fuzz.xml", bytes, &error);
}

// The bytes with every label element replaced by "<>".
std::string withoutLabels(const labeltool::CLabelFile& file) {
    std::vector<const labeltool::CElementSpan*> spans;
    for (const labeltool::CLabel& label : file.labels()) {
        spans.push_back(&file.elements()[label.m_nElement]);
        for (const std::size_t n : file.shadowedBy(label)) spans.push_back(&file.elements()[n]);
    }
    std::sort(spans.begin(), spans.end(), [](auto* a, auto* b) { return a->m_nBegin < b->m_nBegin; });
    std::string out;
    std::size_t nDone = 0;
    for (const labeltool::CElementSpan* e : spans) {
        out.append(file.bytes(), nDone, e->m_nBegin - nDone);
        out += "<>";
        nDone = e->m_nEnd;
    }
    return out.append(file.bytes(), nDone, std::string::npos);
}

std::string elementBytes(const labeltool::CLabelFile& file, const labeltool::CLabel& label) {
    const labeltool::CElementSpan& e = file.elements()[label.m_nElement];
    return file.bytes().substr(e.m_nBegin, e.m_nEnd - e.m_nBegin);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* pData, std::size_t nSize) {
    static const CWorkDir work;
    const std::string all(reinterpret_cast<const char*>(pData), nSize);
    const std::size_t nSplit = std::min(all.find('\0'), all.size());
    const std::string translation = all.substr(0, nSplit);
    const std::string exchange = nSplit < all.size() ? all.substr(nSplit + 1) : std::string();

    const fs::path input = work.m_dir / "fr.xml";
    const fs::path output = work.m_dir / "out.xml";
    writeBytes(input, translation);
    std::error_code error;
    fs::remove(output, error);
    const std::string inputName = input.string();
    const std::string outputName = output.string();
    const char* argv[] = {"labeltool", "import", inputName.c_str(), "-", "-o", outputName.c_str()};
    std::istringstream in(exchange);
    std::ostringstream out;
    std::ostringstream err;
    const int nCode = labeltool::run(6, argv, in, out, err, false);
    require(readBytes(input) == translation, "the translation itself was written");
    if (err.str().find(": not written: ") != std::string::npos) {
        require(!fs::exists(output), "a refused import wrote its result");
    }

    labeltool::CLabelFile before;
    if (!located(before, translation)) {
        require(!fs::exists(output), "a translation labeltool cannot edit was written");
        return 0;
    }
    if (!fs::exists(output)) {
        require(nCode != 0, "success without a result");
        return 0;
    }
    labeltool::CLabelFile after;
    require(located(after, readBytes(output)), "the result cannot be read back");
    bool bSameLabels = after.labels().size() == before.labels().size();
    for (const labeltool::CLabel& label : before.labels()) {
        const labeltool::CLabel* pAfter = after.find(label.m_nID);
        require(pAfter != nullptr, "a label is gone");
        if (pAfter->m_text == label.m_text && pAfter->m_state == label.m_state) {
            require(elementBytes(after, *pAfter) == elementBytes(before, label), "a label left alone was changed");
        }
        require(pAfter->m_bHasSource == label.m_bHasSource && pAfter->m_source == label.m_source,
                "a recorded source was changed");
    }
    for (const labeltool::CLabel& label : after.labels()) bSameLabels = bSameLabels && before.find(label.m_nID);
    if (bSameLabels) require(withoutLabels(after) == withoutLabels(before), "bytes outside the labels changed");
    return 0;
}
