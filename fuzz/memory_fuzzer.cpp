// Arbitrary bytes as a translation memory (TMX, PO or a label file, told
// apart by content) and base texts to look up in it, split at the first
// zero byte, the texts one a line. The memory is read as merge reads it, for
// a French translation; each text's match must be what comparing it with
// every unit finds: an exact match of the same key, or the best score at or
// above the minimum (the first byte after the split picks it). Any crash,
// leak or failed check here is a bug.
#include "label_file/label_file.hpp"
#include "memory/memory.hpp"
#include "memory/memory_files.hpp"
#include "memory/similarity.hpp"
#include "system/inputs.hpp"
#include "text/unicode.hpp"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

void require(bool bOk, const char* szWhat) {
    if (bOk) return;
    std::fprintf(stderr, "memory fuzzer: %s\n", szWhat);
    std::abort();
}

int bruteForceScore(const std::u16string& a, const std::u16string& b) {
    std::map<std::u16string, unsigned> ids;
    std::vector<unsigned> x, y;
    for (const auto& t : labeltool::tokensOf(a)) x.push_back(ids.emplace(t, static_cast<unsigned>(ids.size())).first->second);
    for (const auto& t : labeltool::tokensOf(b)) y.push_back(ids.emplace(t, static_cast<unsigned>(ids.size())).first->second);
    return labeltool::similarityScore(x.size(), y.size(), labeltool::tokenDistance(x, y), false);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* pData, std::size_t nSize) {
    const std::string all(reinterpret_cast<const char*>(pData), nSize);
    const std::size_t nSplit = all.find('\0');
    const std::string bytes = all.substr(0, nSplit);
    const std::string rest = nSplit == std::string::npos ? std::string() : all.substr(nSplit + 1);
    const int nMinScore = rest.empty() ? 75 : 1 + static_cast<unsigned char>(rest[0]) % 100;

    std::istringstream in(bytes);
    labeltool::CInputs inputs(in);
    labeltool::CTranslationMemory memory;
    const labeltool::CLanguages languages{"fr", "en"};
    const labeltool::CMemoryRead read = labeltool::readMemory(inputs, "-", languages, memory);
    require(read.m_bRead || !read.m_error.empty(), "a memory refused without a reason");
    if (!read.m_bRead) return 0;
    memory.index(nMinScore);

    std::istringstream queries(rest.empty() ? std::string() : rest.substr(1));
    std::string line;
    for (int nQuery = 0; nQuery < 16 && std::getline(queries, line); ++nQuery) {
        const std::u16string text = labeltool::utf16Text(line);
        const labeltool::CMatch match = memory.match(text, -1);
        bool bExact = false;
        int nBest = 0;
        for (const labeltool::CMemoryUnit& unit : memory.units()) {
            if (labeltool::exactKey(unit.m_source) == labeltool::exactKey(text)) bExact = true;
            const int n = bruteForceScore(text, unit.m_source);
            if (n >= nMinScore) nBest = std::max(nBest, n);
        }
        if (text.empty()) {
            require(match.m_eKind == labeltool::EMatch::kNone, "an empty text matched");
        } else if (bExact) {
            require(match.m_eKind == labeltool::EMatch::kExact, "an exact match missed");
            require(labeltool::exactKey(match.m_pUnit->m_source) == labeltool::exactKey(text), "an exact match of another text");
        } else {
            require(match.m_eKind != labeltool::EMatch::kExact, "an exact match of another text");
            require(match.m_nScore == nBest, "the near match is not the best that every pair gives");
            require(nBest == 0 || match.m_pUnit != nullptr, "a near match without its unit");
        }
    }
    return 0;
}
