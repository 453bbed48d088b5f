#include "label_file/read_back.hpp"

#include "label_file/placement.hpp"
#include "system/beside.hpp"
#include "system/progress.hpp"
#include "xml/scanner.hpp"

#include "document.hpp"
#include "label_walk.hpp"

#include <algorithm>
#include <cstdint>
#include <future>
#include <map>
#include <vector>

namespace labeltool {

const CExpectedLabels::CEntry* CExpectedLabels::find(int nID) const {
    const auto it = std::lower_bound(m_entries.begin(), m_entries.end(), nID,
                                     [](const CEntry& entry, int n) { return entry.m_nID < n; });
    return it == m_entries.end() || it->m_nID != nID ? nullptr : &*it;
}

CParsedBytes::~CParsedBytes() {
    if (!m_bInArena) delete m_pDoc;
}

void parseEdited(const std::string& bytes, CParsedBytes* pParsed) {
    // The parser reads the text where it lies, prepared once for both.
    pParsed->m_source.emplace(bytes);
    {
        // Whatever is allocated here lies in the arena for as long as it
        // lives, and nothing here outlives it but the document.
        const xmultilang::CArenaScope scope(pParsed->m_arena);
        const auto inArena = [pParsed] { pParsed->m_bInArena = xmultilang::CArena::servesAllocations(); };
        try {
            pParsed->m_pDoc = new TiXmlDocument();
            inArena();
            TiXmlDocument& doc = *pParsed->m_pDoc;
            doc.SetTabSize(1);
            pParsed->m_nTooDeep = bytes.empty() ? xmultilang::parseDocument(doc, bytes.data(), bytes.size())
                                                : xmultilang::parsePreparedText(doc, pParsed->m_source->text());
        } catch (...) {
            inArena();
            throw;
        }
    }
    pParsed->m_bParsed = true;
}

bool verifyEdited(const std::string& path, const std::string& bytes, const CExpectedLabels& expected,
                  std::string* pError, CProgress* pProgress, CParsedBytes* pParsed) {
    if (expected.empty()) return true;
    using EKind = CExpectedLabels::EKind;
    CParsedBytes own;
    CParsedBytes& parsed = pParsed != nullptr ? *pParsed : own;
    if (!parsed.m_bParsed) parseEdited(bytes, &parsed);
    const TiXmlDocument& doc = parsed.doc();

    // Each label element as the library reads it, the last of an ID winning:
    // where it stands (its place among the label elements and its line) and
    // whether it reads as expected.
    struct CSeen {
        std::size_t m_nOrder = SIZE_MAX;   // SIZE_MAX: not read
        int m_nLine = 0;
        bool m_bAsExpected = false;
    };
    std::vector<CSeen> seen(expected.m_entries.size());
    std::map<int, CSeen> unexpected;   // IDs no edit gave and the file did not have
    xmultilang::CFailedCheck failed;
    const TiXmlElement* pFirst = xmultilang::firstLabelElement(doc, &failed);
    const bool bParsed = pFirst != nullptr && !doc.Error() && bytes.find('\0') == std::string::npos;
    // The labels as the library reads them, on a thread of their own beside
    // the placement (both only read the parse); what they find counts only
    // where the elements are placed.
    std::size_t nLabels = 0;
    std::future<void> reading = beside([&] {
        for (const TiXmlElement* e = bParsed ? pFirst : nullptr; e != nullptr; e = xmultilang::nextLabelElement(*e)) {
            int nID = 0;
            if (xmultilang::findLabelAttribute(*e, &nID) < 0) continue;
            if (pProgress != nullptr) pProgress->step(path, nLabels + 1, expected.m_entries.size());
            const std::size_t nOrder = nLabels++;
            const CExpectedLabels::CEntry* pEntry = expected.find(nID);
            CSeen& at = pEntry != nullptr ? seen[static_cast<std::size_t>(pEntry - expected.m_entries.data())]
                                          : unexpected[nID];
            at.m_nOrder = nOrder;
            at.m_nLine = e->Row();
            if (pEntry != nullptr && pEntry->m_eKind != EKind::kRemoved) {
                char16_t wzBuffer[xmultilang::kTextCapacity];
                const std::size_t n = xmultilang::convertLabelText(*e, wzBuffer);
                at.m_bAsExpected = expected.text(*pEntry) == std::u16string_view(wzBuffer, n);
            }
        }
    });
    bool bRead = bParsed;
    if (bRead) {
        // Its elements must be where labeltool would place them again.
        std::vector<CAttributeSpan> attributes;
        CPlacement placement(bytes, doc, attributes, *parsed.m_source);
        CScanner scanner(bytes, attributes);
        CElementSpan root;
        std::size_t nRootContentEnd = 0;
        bool bRootPlaced = false;
        const bool bScanned = scanner.scan(&root, &nRootContentEnd, [&](CElementSpan& span, std::size_t nFirst,
                                                                        std::size_t nAttributes) {
            if (!bRootPlaced && !(bRootPlaced = placement.root(root, scanner.rootAttributes()))) return false;
            const bool bPlaced = placement.child(span, nFirst, nAttributes);
            attributes.resize(scanner.rootAttributes());
            return bPlaced;
        });
        if (bScanned && !bRootPlaced) placement.root(root, scanner.rootAttributes());
        bRead = placement.mismatch(bScanned, scanner.position()) == 0;
    }
    reading.get();
    if (pProgress != nullptr) pProgress->clear();
    if (!bRead || nLabels == 0) {
        // A file left with no labels at all is what removing them all gives.
        bool bNoLabels = true;
        for (const TiXmlElement* e = pFirst; e != nullptr && bNoLabels; e = xmultilang::nextLabelElement(*e)) {
            int nID = 0;
            bNoLabels = xmultilang::findLabelAttribute(*e, &nID) < 0;
        }
        if (expected.m_bEmptied && bNoLabels) return true;
        *pError = path + ": labeltool's edits would leave a file it cannot read back as it wrote it; left "
                         "unchanged";
        return false;
    }

    const auto refuse = [&](int nLine, int nID) {
        *pError = path + ": line " + std::to_string(nLine) + ": an edit would change what the library reads for "
                  "label ID " + std::to_string(nID) + " otherwise than labeltool meant; left unchanged (write that "
                  "part of the file plainly)";
        return false;
    };
    // The first label, in the order the library reads them, that reads
    // otherwise than meant.
    std::size_t nFirst = SIZE_MAX;
    int nLine = 0;
    int nID = 0;
    const auto consider = [&](std::size_t nOrder, int nAtLine, int nAtID) {
        if (nOrder < nFirst) {
            nFirst = nOrder;
            nLine = nAtLine;
            nID = nAtID;
        }
    };
    for (const auto& [nUnexpected, at] : unexpected) consider(at.m_nOrder, at.m_nLine, nUnexpected);
    for (std::size_t i = 0; i < seen.size(); ++i) {
        const CExpectedLabels::CEntry& entry = expected.m_entries[i];
        const CSeen& at = seen[i];
        if (at.m_nOrder == SIZE_MAX || at.m_bAsExpected) continue;
        const bool bBeforeLine = entry.m_eKind == EKind::kRemoved || (entry.m_eKind == EKind::kEdited);
        consider(at.m_nOrder, bBeforeLine ? entry.m_nLine : at.m_nLine, entry.m_nID);
    }
    if (nFirst != SIZE_MAX) return refuse(nLine, nID);
    // Every label that stays must still be read: the first of the file's
    // that is not, else the first added one.
    const CExpectedLabels::CEntry* pMissing = nullptr;
    const CExpectedLabels::CEntry* pMissingAdded = nullptr;
    for (std::size_t i = 0; i < seen.size(); ++i) {
        const CExpectedLabels::CEntry& entry = expected.m_entries[i];
        if (seen[i].m_nOrder != SIZE_MAX || entry.m_eKind == EKind::kRemoved) continue;
        if (entry.m_eKind == EKind::kAdded) {
            if (pMissingAdded == nullptr) pMissingAdded = &entry;
        } else if (pMissing == nullptr || entry.m_nOrder < pMissing->m_nOrder) {
            pMissing = &entry;
        }
    }
    if (pMissing != nullptr) return refuse(pMissing->m_nLine, pMissing->m_nID);
    if (pMissingAdded != nullptr) {
        *pError = path + ": label ID " + std::to_string(pMissingAdded->m_nID) + " would not be read where labeltool "
                  "adds it; left unchanged";
        return false;
    }
    return true;
}

}  // namespace labeltool
