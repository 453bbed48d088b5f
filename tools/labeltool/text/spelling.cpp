/*
 * Finds the name in a list that a mistyped one comes closest to. Both are lowercased, a candidate
 * whose length alone rules it out is skipped, and the rest are measured by edit distance against a
 * limit that depends on the candidate's length.
 */
#include "text/spelling.hpp"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace labeltool {

namespace {

std::string lowerAscii(const char* sz) {
    std::string out(sz);
    for (char& c : out) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return out;
}

// Edit distance with adjacent transpositions (optimal string alignment).
std::size_t editDistance(const std::string& a, const std::string& b) {
    std::vector<std::vector<std::size_t>> d(a.size() + 1, std::vector<std::size_t>(b.size() + 1));
    for (std::size_t i = 0; i <= a.size(); ++i) d[i][0] = i;
    for (std::size_t j = 0; j <= b.size(); ++j) d[0][j] = j;
    for (std::size_t i = 1; i <= a.size(); ++i) {
        for (std::size_t j = 1; j <= b.size(); ++j) {
            const std::size_t nCost = a[i - 1] == b[j - 1] ? 0 : 1;
            d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + nCost});
            // Two swapped neighbours cost one edit instead of two: "teh" against "the" gives 1.
            if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1]) {
                d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
            }
        }
    }
    return d[a.size()][b.size()];
}

}  // namespace

const char* nearestName(const char* szName, const char* const* pNames, std::size_t nCount) {
    const std::string name = lowerAscii(szName);
    const char* szBest = nullptr;
    std::size_t nBest = 0;
    for (std::size_t i = 0; i < nCount; ++i) {
        // Compared in the original case, so "Title" for "title" goes on and is suggested at
        // distance 0. An exact match anywhere in the list ends the search, even after a near one
        // was found.
        if (std::strcmp(szName, pNames[i]) == 0) return nullptr;
        const std::string candidate = lowerAscii(pNames[i]);
        const std::size_t nAllowed = candidate.size() >= 5 ? 2 : 1;
        // Lengths further apart than the edits allowed cannot match.
        const std::size_t nGap = name.size() > candidate.size() ? name.size() - candidate.size()
                                                                : candidate.size() - name.size();
        if (nGap > nAllowed) continue;
        const std::size_t nDistance = editDistance(name, candidate);
        // The strict comparison keeps the earlier of two equally near names.
        if (nDistance <= nAllowed && (szBest == nullptr || nDistance < nBest)) {
            szBest = pNames[i];
            nBest = nDistance;
        }
    }
    return szBest;
}

}  // namespace labeltool
