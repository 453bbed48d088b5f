/*
 * Keeps translated units and finds, for a source text, the best stored unit, either by an exact
 * key or by likeness of tokens. Units whose sources share an exact key are grouped under one key,
 * and texts are compared with keys, not with single units. Origins are added first, since a unit
 * refers to its origin by number, then the units; index() then builds the frequencies and postings
 * that near matching reads. A key added after index() is found exactly but not as a near match
 * until index() runs again. A match points into the memory's own units, so the memory must outlive
 * it.
 */
#include "memory/memory.hpp"

#include "memory/similarity.hpp"

#include <algorithm>
#include <map>
#include <utility>

namespace labeltool {

namespace {

// A token with the count of its occurrences so far in its text, so that a
// text's tokens are a set: the second "the" is another element than the first.
std::uint64_t element(unsigned nToken, std::size_t nOccurrence) {
    // The low 16 bits hold the occurrence, capped so that it can't spill into the token's bits:
    // token 5 seen a second time is 5 * 65536 + 1 = 327681.
    return static_cast<std::uint64_t>(nToken) << 16 | std::min<std::size_t>(nOccurrence, 0xFFFF);
}

// How many of a text's nTokens elements the prefix filter looks at: a text
// that reaches nMinScore against another shares at least ceil(nMinScore *
// nTokens / 100) of its elements with it, and so at least one of its
// nTokens - that + 1 rarest.
std::size_t prefixLength(std::size_t nTokens, int nMinScore) {
    // Adding 99 rounds up: 10 tokens at a score of 75 must share 8, so the prefix is 10 - 8 + 1 =
    // 3. No tokens would give 1, past the end of an empty list, so callers deal with that case
    // first.
    const std::size_t nShared = (static_cast<std::size_t>(nMinScore) * nTokens + 99) / 100;
    return nTokens - std::min(nShared, nTokens) + 1;
}

}  // namespace

std::size_t CTranslationMemory::addOrigin(const std::string& name, bool bOwn) {
    m_origins.push_back({name, bOwn});
    // The number is what a unit's m_nOrigin must hold; a later origin has a higher one, which
    // wins() uses as its last tie-break.
    return m_origins.size() - 1;
}

void CTranslationMemory::add(CMemoryUnit unit) {
    const std::u16string key = exactKey(unit.m_source);
    auto it = m_keyIndex.find(key);
    if (it == m_keyIndex.end()) {
        // The key's number is the place the push_back below fills, so the two must stay together.
        // Its tokens come from the first unit that brings the key.
        it = m_keyIndex.emplace(key, static_cast<std::uint32_t>(m_keys.size())).first;
        m_keys.push_back({tokenIDs(unit.m_source, true), {}});
    }
    m_keys[it->second].m_units.push_back(static_cast<std::uint32_t>(m_units.size()));
    m_units.push_back(std::move(unit));
}

// The unnamed bool only picks this overload, which gives new tokens an ID; the const one leaves
// the memory's tokens as they are.
std::vector<unsigned> CTranslationMemory::tokenIDs(const std::u16string& text, bool) {
    std::vector<unsigned> ids;
    for (std::u16string& token : tokensOf(text)) {
        ids.push_back(m_tokens.emplace(std::move(token), static_cast<unsigned>(m_tokens.size())).first->second);
    }
    return ids;
}

std::vector<unsigned> CTranslationMemory::tokenIDs(const std::u16string& text) const {
    // A token the memory has not seen gets an ID of its own, which matches
    // nothing.
    std::vector<unsigned> ids;
    std::map<std::u16string, unsigned> unseen;
    for (std::u16string& token : tokensOf(text)) {
        const auto it = m_tokens.find(token);
        if (it != m_tokens.end()) {
            ids.push_back(it->second);
        } else {
            // Numbers go on after the known tokens: with 500 known, the first unseen one is 500,
            // the next 501. The map gives a repeated unseen token the same ID, so its occurrences
            // are counted as for any other. These IDs mean nothing beyond this call's result.
            const unsigned nNext = static_cast<unsigned>(m_tokens.size() + unseen.size());
            ids.push_back(unseen.emplace(std::move(token), nNext).first->second);
        }
    }
    return ids;
}

std::size_t CTranslationMemory::rank(std::uint64_t nElement) const {
    const auto it = m_frequency.find(nElement);
    // An element found in no key ranks 0, so it sorts as the rarest of all.
    return it == m_frequency.end() ? 0 : it->second;
}

std::vector<std::uint64_t> CTranslationMemory::orderedElements(const std::vector<unsigned>& tokens) const {
    std::vector<std::uint64_t> elements;
    std::map<unsigned, std::size_t> seen;
    for (const unsigned nToken : tokens) elements.push_back(element(nToken, seen[nToken]++));
    std::vector<std::pair<std::size_t, std::uint64_t>> ranked;
    for (const std::uint64_t n : elements) ranked.emplace_back(rank(n), n);
    // Rarest first, ties by the element's value. The prefix filter holds only if the keys and the
    // sought text are sorted in this same order.
    std::sort(ranked.begin(), ranked.end());
    for (std::size_t i = 0; i < ranked.size(); ++i) elements[i] = ranked[i].second;
    return elements;
}

void CTranslationMemory::index(int nMinScore) {
    m_nMinScore = std::clamp(nMinScore, 1, 100);
    m_frequency.clear();
    m_postings.clear();
    // The frequencies must be complete before the second loop, whose ordering depends on them.
    // They count keys, so many units under one key weigh no more than one.
    for (const CKey& key : m_keys) {
        std::map<unsigned, std::size_t> seen;
        for (const unsigned nToken : key.m_tokens) ++m_frequency[element(nToken, seen[nToken]++)];
    }
    for (std::size_t i = 0; i < m_keys.size(); ++i) {
        const std::vector<std::uint64_t> elements = orderedElements(m_keys[i].m_tokens);
        const std::size_t nPrefix = elements.empty() ? 0 : prefixLength(elements.size(), m_nMinScore);
        for (std::size_t k = 0; k < nPrefix; ++k) m_postings[elements[k]].push_back(static_cast<std::uint32_t>(i));
    }
}

// An own origin beats any other, then the later date, then the origin added later. Units equal in
// all three beat each other in neither direction, as the sorting needs.
bool CTranslationMemory::wins(const CMemoryUnit& a, const CMemoryUnit& b) const {
    const bool bOwnA = m_origins[a.m_nOrigin].m_bOwn;
    const bool bOwnB = m_origins[b.m_nOrigin].m_bOwn;
    if (bOwnA != bOwnB) return bOwnA;
    if (a.m_nDate != b.m_nDate) return a.m_nDate > b.m_nDate;
    return a.m_nOrigin > b.m_nOrigin;
}

CMatch CTranslationMemory::match(const std::u16string& text, int nAttribute) const {
    CMatch result;
    // The units of a key that serve the label: where some were used with
    // its attribute, not those used with another; the winner first.
    const auto best = [&](const CKey& key) {
        // With attribute 3 and units used with 3, 5 and none (negative), the one with 5 is
        // dropped. If none was used with 3, all stay. Either way at least one unit is left, which
        // the callers of front() rely on.
        const bool bByAttribute =
            nAttribute >= 0 && std::any_of(key.m_units.begin(), key.m_units.end(), [&](std::uint32_t i) {
                return m_units[i].m_nAttribute == nAttribute;
            });
        std::vector<const CMemoryUnit*> chosen;
        for (const std::uint32_t i : key.m_units) {
            const int nUsed = m_units[i].m_nAttribute;
            if (!bByAttribute || nUsed < 0 || nUsed == nAttribute) chosen.push_back(&m_units[i]);
        }
        std::stable_sort(chosen.begin(), chosen.end(),
                         [this](const CMemoryUnit* pA, const CMemoryUnit* pB) { return wins(*pA, *pB); });
        return chosen;
    };
    const auto take = [&](const CKey& key, EMatch eKind, int nScore) {
        std::vector<const CMemoryUnit*> chosen = best(key);
        result.m_eKind = eKind;
        result.m_nScore = nScore;
        result.m_pUnit = chosen.front();
        result.m_text = renumbered(chosen.front()->m_target, chosen.front()->m_source, text);
        result.m_others.clear();
        for (std::size_t i = 1; i < chosen.size(); ++i) {
            // Keeps the other translations, each different target once, in winning order.
            const bool bNew = chosen[i]->m_target != chosen.front()->m_target &&
                              std::none_of(result.m_others.begin(), result.m_others.end(), [&](const CMemoryUnit* p) {
                                  return p->m_target == chosen[i]->m_target;
                              });
            if (bNew) result.m_others.push_back(chosen[i]);
        }
    };
    if (text.empty()) return result;
    if (const auto it = m_keyIndex.find(exactKey(text)); it != m_keyIndex.end()) {
        take(m_keys[it->second], EMatch::kExact, 100);
        return result;
    }
    const std::vector<unsigned> tokens = tokenIDs(text);
    // Without tokens only an exact match is possible, and the prefix below needs at least one
    // element.
    if (tokens.empty()) return result;
    const std::vector<std::uint64_t> elements = orderedElements(tokens);
    std::vector<std::uint32_t> candidates;
    const std::size_t nPrefix = prefixLength(elements.size(), m_nMinScore);
    for (std::size_t k = 0; k < nPrefix; ++k) {
        const auto it = m_postings.find(elements[k]);
        if (it != m_postings.end()) candidates.insert(candidates.end(), it->second.begin(), it->second.end());
    }
    // A key turns up once for each prefix element it shares; sorting also puts the keys in the
    // order they were added.
    std::sort(candidates.begin(), candidates.end());
    candidates.erase(std::unique(candidates.begin(), candidates.end()), candidates.end());
    const CKey* pBest = nullptr;
    int nBest = 0;
    for (const std::uint32_t i : candidates) {
        const CKey& key = m_keys[i];
        const std::size_t nShort = std::min(tokens.size(), key.m_tokens.size());
        const std::size_t nLong = std::max(tokens.size(), key.m_tokens.size());
        // Lengths alone can rule a key out before the costlier distance: at a minimum of 70, 6
        // tokens against 10 give 600 < 700 and are skipped, 7 against 10 go on.
        if (nShort * 100 < static_cast<std::size_t>(m_nMinScore) * nLong) continue;
        const int nScore = similarityScore(tokens.size(), key.m_tokens.size(), tokenDistance(tokens, key.m_tokens), false);
        if (nScore < m_nMinScore) continue;
        // Equal scores are settled by each key's winning unit for this attribute; if neither wins,
        // the key added earlier stays.
        if (pBest == nullptr || nScore > nBest ||
            (nScore == nBest && wins(*best(key).front(), *best(*pBest).front()))) {
            pBest = &key;
            nBest = nScore;
        }
    }
    if (pBest != nullptr) take(*pBest, EMatch::kNear, nBest);
    return result;
}

}  // namespace labeltool
