// The store of a label text table (text_table.hpp): entries in ascending
// ID, late IDs merged in at the next lookup, texts copied into blocks.
#include "text_table.hpp"

#include "arena.hpp"

#include <algorithm>
#include <cstring>

namespace xmultilang {

namespace {

// Bytes of one block of texts: room for a few hundred short texts; a text
// that does not fit in what is left of a block starts the next one. With the
// arena's header of a large block (16 bytes), a block fills four pages.
constexpr std::size_t kBlockBytes = 4 * CArena::kPageBytes - CArena::kAlignment;
static_assert(CTextTable::kLongestText + 1 <= kBlockBytes, "a text fits in a block");

bool byId(const CTextTable::CEntry& a, const CTextTable::CEntry& b) { return a.m_nID < b.m_nID; }

}  // namespace

void CTextTable::clear() {
    m_vEntries.clear();
    m_vLate.clear();
    m_vBlocks.clear();
    m_pFree = nullptr;
    m_nFree = 0;
}

const char* CTextTable::copyText(const char* szText, std::size_t nBytes) {
    if (nBytes == 0) return nullptr;
    if (m_nFree < nBytes + 1) {
        std::unique_ptr<char[]> pBlock(new char[kBlockBytes]);
        m_vBlocks.push_back(std::move(pBlock));
        m_pFree = m_vBlocks.back().get();
        m_nFree = kBlockBytes;
    }
    char* const szCopy = m_pFree;
    std::memcpy(szCopy, szText, nBytes);
    szCopy[nBytes] = 0;
    m_pFree += nBytes + 1;
    m_nFree -= nBytes + 1;
    return szCopy;
}

void CTextTable::store(int nID, const char* szText, std::size_t nBytes) {
    const CEntry entry{nID, static_cast<std::uint32_t>(nBytes), copyText(szText, nBytes)};
    if (m_vEntries.empty() || nID > m_vEntries.back().m_nID) {
        m_vEntries.push_back(entry);
        return;
    }
    const auto Iter = std::lower_bound(m_vEntries.begin(), m_vEntries.end(), entry, byId);
    if (Iter->m_nID == nID) {
        *Iter = entry;
    } else {
        m_vLate.push_back(entry);
    }
}

void CTextTable::settle() const {
    if (m_vLate.empty()) return;
    // The late IDs are none of the ordered ones (an ID held there is replaced
    // there), so each ID's last text is the last of its run once the late
    // ones are sorted stably.
    std::stable_sort(m_vLate.begin(), m_vLate.end(), byId);
    std::vector<CEntry> vLate;
    vLate.reserve(m_vLate.size());
    for (std::size_t i = 0; i < m_vLate.size(); ++i) {
        if (i + 1 == m_vLate.size() || m_vLate[i + 1].m_nID != m_vLate[i].m_nID) vLate.push_back(m_vLate[i]);
    }
    std::vector<CEntry> vEntries(m_vEntries.size() + vLate.size());
    std::merge(m_vEntries.begin(), m_vEntries.end(), vLate.begin(), vLate.end(), vEntries.begin(), byId);
    m_vEntries.swap(vEntries);
    m_vLate.clear();
}

const CTextTable::CEntry* CTextTable::find(int nID) const {
    settle();
    const CEntry key{nID, 0, nullptr};
    const auto Iter = std::lower_bound(m_vEntries.begin(), m_vEntries.end(), key, byId);
    return Iter != m_vEntries.end() && Iter->m_nID == nID ? &*Iter : nullptr;
}

std::size_t CTextTable::size() const {
    settle();
    return m_vEntries.size();
}

const std::vector<CTextTable::CEntry>& CTextTable::entries() const {
    settle();
    return m_vEntries;
}

}  // namespace xmultilang
