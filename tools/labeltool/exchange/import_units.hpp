// The units of a PO or XLIFF file as import takes them: read on a thread of
// their own, beside the translation's read, a piece at a time; each message
// or trans-unit mapped to the label it names, its state and its texts; the
// units waiting compactly, so many at most, until they are taken in their
// order.
#ifndef LABELTOOL_EXCHANGE_IMPORT_UNITS_HPP
#define LABELTOOL_EXCHANGE_IMPORT_UNITS_HPP

#include "exchange/exchange_format.hpp"
#include "system/beside.hpp"
#include "system/inputs.hpp"
#include "text/unicode.hpp"

#include <cstddef>
#include <future>
#include <string>
#include <vector>

namespace labeltool {

// One unit of an exchange file, as read.
struct CUnit {
    int m_nID = 0;
    int m_nAttribute = -1;   // index into kLabelAttributes; -1 when the file does not say
    bool m_bHasSource = false;
    std::u16string m_source;
    std::u16string m_text;
    EUnitState m_eState = EUnitState::kUntranslated;
    std::u16string m_comment;   // the translator's comment, lines apart by LF; empty when none
};

// Units as read, a batch at a time, until they are taken: their texts in
// one buffer, in UTF-8 as the file gives them, so that units waiting cost
// little more than their texts. A batch is full at kUnits units or
// kTextBytes bytes of text.
class CUnitBatch {
public:
    static constexpr std::size_t kUnits = 1024;
    static constexpr std::size_t kTextBytes = 128 * 1024;

    void add(int nID, int nAttribute, EUnitState eState, bool bHasSource, const std::string& source,
             const std::string& text, const std::string& comment) {
        const std::size_t nSource = m_texts.size();
        m_heads.push_back({nID, nAttribute, eState, bHasSource, nSource, nSource + source.size() + 1,
                           nSource + source.size() + text.size() + 2});
        // Each text ends at a zero byte, as its conversion reads it.
        m_texts.append(source.c_str(), source.size() + 1);
        m_texts.append(text.c_str(), text.size() + 1);
        m_texts.append(comment.c_str(), comment.size() + 1);
    }
    bool full() const { return m_heads.size() >= kUnits || m_texts.size() >= kTextBytes; }
    std::size_t size() const { return m_heads.size(); }
    // Unit i, its texts in UTF-16, into *pUnit, whose room is used again.
    void get(std::size_t i, CUnit* pUnit) const {
        const CHead& head = m_heads[i];
        pUnit->m_nID = head.m_nID;
        pUnit->m_nAttribute = head.m_nAttribute;
        pUnit->m_eState = head.m_eState;
        pUnit->m_bHasSource = head.m_bHasSource;
        utf16Text(m_texts.c_str() + head.m_nSource, &pUnit->m_source);
        utf16Text(m_texts.c_str() + head.m_nText, &pUnit->m_text);
        utf16Text(m_texts.c_str() + head.m_nComment, &pUnit->m_comment);
    }

private:
    struct CHead {
        int m_nID;
        int m_nAttribute;
        EUnitState m_eState;
        bool m_bHasSource;
        std::size_t m_nSource;   // offsets into m_texts
        std::size_t m_nText;
        std::size_t m_nComment;
    };
    std::vector<CHead> m_heads;
    std::string m_texts;
};

// What reading an exchange file finds wrong: a refused unit stops the whole
// import; a note is told and the import goes on.
struct CProblems {
    std::vector<std::string> m_refused;
    std::vector<std::string> m_notes;
};

// An exchange file read as units: the reading starts on a thread of its own
// at once and runs ahead of the taking (so many batches at most); leaving
// before the end stops it.
class CUnitReading {
public:
    explicit CUnitReading(CInputStream& exchange);
    CUnitReading(const CUnitReading&) = delete;
    CUnitReading& operator=(const CUnitReading&) = delete;

    // Each unit to take(const CUnit&), in the file's order, as it is read,
    // until the last; the unit's room is used again for the next.
    template <class FTake>
    void take(FTake&& take) {
        CUnit unit;
        for (std::vector<CUnitBatch> batches = m_units.take(); !batches.empty(); batches = m_units.take()) {
            for (const CUnitBatch& batch : batches) {
                for (std::size_t i = 0; i < batch.size(); ++i) {
                    batch.get(i, &unit);
                    take(unit);
                }
            }
        }
    }
    // Once all are taken: whether the file was read as PO or XLIFF to its
    // end; error() says why not.
    bool finish() { return m_reading.get(); }
    bool xliff() const { return m_bXliff; }
    const std::string& error() const { return m_error; }
    // What reading the units found wrong, in the file's order.
    const CProblems& problems() const { return m_problems; }
    // Once all are taken: the languages the file says its texts are in (a
    // PO header's Language, an XLIFF file element's target-language), each
    // once, as written.
    const std::vector<std::string>& languages() const { return m_languages; }

private:
    CInputStream& m_exchange;
    bool m_bXliff = false;
    std::string m_error;
    CProblems m_problems;   // of the units as read: by the one thread that makes them
    std::vector<std::string> m_languages;   // the same
    CHandOver<CUnitBatch> m_units;
    std::future<bool> m_reading;
    // Last, so that leaving stops the reading before its end is waited for.
    CHandOver<CUnitBatch>::CStopper m_stopper;
};

}  // namespace labeltool

#endif
