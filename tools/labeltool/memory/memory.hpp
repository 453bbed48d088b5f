// A translation memory: pairs of a base text and its translation, from the
// translation itself and from the memory files given, with the exact and the
// near matches of a new base text. Near matches are found through an index
// of the texts' rarest tokens, so that a base text is compared only with the
// memory's texts that can reach the minimum score.
#ifndef LABELTOOL_MEMORY_MEMORY_HPP
#define LABELTOOL_MEMORY_MEMORY_HPP

#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace labeltool {

// One pair of a memory.
struct CMemoryUnit {
    std::u16string m_source;
    std::u16string m_target;
    int m_nAttribute = -1;      // the label attribute it was used with; -1 when not known
    bool m_bHasID = false;
    int m_nID = 0;              // the label it translated, where known
    std::int64_t m_nDate = 0;   // when it was made, in seconds since 1970 (UTC); 0 when not known
    std::size_t m_nOrigin = 0;  // index into CTranslationMemory::origins()
};

// Where a memory's units came from: a file, or the translation itself.
struct COrigin {
    std::string m_name;
    bool m_bOwn = false;
};

enum class EMatch { kNone, kExact, kNear };

// The best match of a base text.
struct CMatch {
    EMatch m_eKind = EMatch::kNone;
    int m_nScore = 0;                 // 100 for an exact match
    const CMemoryUnit* m_pUnit = nullptr;
    std::u16string m_text;            // the unit's translation, its placeholders renumbered to the base text's
    // An exact match: the other translations the memories give for the same
    // text, which lost to it (the translation's own, or the most recent).
    std::vector<const CMemoryUnit*> m_others;
};

class CTranslationMemory {
public:
    std::size_t addOrigin(const std::string& name, bool bOwn);
    void add(CMemoryUnit unit);
    const std::vector<COrigin>& origins() const { return m_origins; }
    std::size_t size() const { return m_units.size(); }
    const std::vector<CMemoryUnit>& units() const { return m_units; }

    // Makes the index for near matches of at least nMinScore (in percent);
    // after the last add and before the first match.
    void index(int nMinScore);
    // The best match of a base text used with the label attribute
    // nAttribute: an exact one (the same text, placeholders apart from their
    // numbering; where some units of the text were used with nAttribute,
    // none used with another), else the near one of the highest score at or above the
    // minimum, else none. Among equals the translation's own wins, then the
    // most recent, then the one named later.
    CMatch match(const std::u16string& text, int nAttribute) const;

    // Whether a wins over b as the translation of the same text.
    bool wins(const CMemoryUnit& a, const CMemoryUnit& b) const;

private:
    struct CKey {
        std::vector<unsigned> m_tokens;   // token IDs
        std::vector<std::uint32_t> m_units;
    };
    std::vector<unsigned> tokenIDs(const std::u16string& text, bool bAdd);
    std::vector<unsigned> tokenIDs(const std::u16string& text) const;
    // The token sequence's elements (a token with its occurrence count) as
    // the prefix filter orders them, rarest first.
    std::vector<std::uint64_t> orderedElements(const std::vector<unsigned>& tokens) const;
    std::size_t rank(std::uint64_t nElement) const;

    std::vector<COrigin> m_origins;
    std::vector<CMemoryUnit> m_units;
    std::unordered_map<std::u16string, std::uint32_t> m_keyIndex;   // exact key, index into m_keys
    std::vector<CKey> m_keys;
    std::unordered_map<std::u16string, unsigned> m_tokens;
    std::unordered_map<std::uint64_t, std::uint32_t> m_frequency;   // keys holding each element
    std::unordered_map<std::uint64_t, std::vector<std::uint32_t>> m_postings;   // element: keys with it in their prefix
    int m_nMinScore = 100;
};

}  // namespace labeltool

#endif
