// CTextTable, the store under the label text table: label IDs and their
// texts, kept as UTF-8.
#ifndef XMULTILANG_TEXT_TABLE_HPP
#define XMULTILANG_TEXT_TABLE_HPP

#include "label_format.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace xmultilang {

// The texts of a table, ordered by ascending signed label ID, one per ID:
// stored by insert-or-replace (the text stored last for an ID is its text),
// found by ID. The texts are kept as the file gives them, UTF-8, and
// converted when one is asked for: a call asks for one text of thousands.
// They are copied into blocks the table owns; an entry holds the ID and
// where its text lies. Labels mostly come in ascending
// order, and are then appended; a repeated ID is found by binary search and
// its text replaced. An ID below the last one and new goes to a second list,
// merged into order at the next lookup (settle).
class CTextTable {
public:
    struct CEntry {
        int m_nID;
        std::uint32_t m_nBytes;
        const char* m_szText;  // m_nBytes bytes and a terminator; null when empty
    };

    // The most bytes of a text stored: UTF-8 takes at most three bytes for
    // one UTF-16 unit, so a longer text never converts into kTextCapacity.
    static constexpr std::size_t kLongestText = 3 * (kTextCapacity - 1);

    CTextTable() = default;
    CTextTable(const CTextTable&) = delete;
    CTextTable& operator=(const CTextTable&) = delete;

    void clear();
    // Stores a copy of the nBytes at szText (nBytes <= kLongestText) as the
    // text of nID, replacing any text stored for it before.
    void store(int nID, const char* szText, std::size_t nBytes);
    // Merges the late IDs into order. Every lookup below settles the table
    // first; a table that is settled (as readDocument leaves it) is only
    // read by them, so that they may be made from several threads at once.
    void settle() const;
    // The entry of nID, or null.
    const CEntry* find(int nID) const;
    std::size_t size() const;
    // The entries in ascending ID.
    const std::vector<CEntry>& entries() const;

private:
    const char* copyText(const char* szText, std::size_t nBytes);

    // m_vEntries is in strictly ascending ID; m_vLate holds, in the order
    // stored, the IDs below its last that it does not hold.
    mutable std::vector<CEntry> m_vEntries;
    mutable std::vector<CEntry> m_vLate;
    std::vector<std::unique_ptr<char[]>> m_vBlocks;
    char* m_pFree = nullptr;   // the unused end of the newest block
    std::size_t m_nFree = 0;
};

}  // namespace xmultilang

#endif
