#include "exchange/import_units.hpp"

#include "exchange/po.hpp"
#include "exchange/xliff_reader.hpp"

#include "label_format.h"
#include "label_walk.hpp"

#include <algorithm>
#include <functional>
#include <utility>

namespace labeltool {

namespace {

// A label ID written as labeltool writes it: a plain decimal within range.
bool classifyId(const char* szValue, int* pnID) {
    return xmultilang::classifyLabelValue(szValue, pnID) == xmultilang::ELabelValue::kInteger &&
           std::to_string(*pnID) == szValue;
}

// ---- XLIFF 1.2 ----------------------------------------------------------------

// The states that say a target is not translated yet, whatever it holds.
bool untranslatedState(const std::string& state) { return state == "needs-translation" || state == "new"; }

EUnitState unitState(const std::string& state, const std::string& text) {
    if (text.empty() || untranslatedState(state)) return EUnitState::kUntranslated;
    if (state.compare(0, 6, "needs-") == 0) return EUnitState::kNeedsReview;
    if (state == "final") return EUnitState::kFinal;
    return EUnitState::kTranslated;
}

// Where a unit read goes: its ID, attribute, state, whether it has a
// source, and its source, text and translator's comment in UTF-8.
using CGive =
    std::function<void(int, int, EUnitState, bool, const std::string&, const std::string&, const std::string&)>;

// The label ID of a unit, from where its file's writer put it. labeltool
// writes it as the unit's id and again as its location (a context-group of
// purpose location), which translate-toolkit's xliff2po makes the PO's
// reference: 3.8 takes the id for it, 3.15 the location. A PO-to-XLIFF
// conversion (a PO header unit before the unit) numbers its units itself and
// keeps the reference as the location, so there the location is the label
// ID; elsewhere the id is, and a location that is a label ID must name the
// same label. The unit is refused, saying why, when it names none or two.
bool xliffLabelId(const CXliffUnit& u, int* pnID, CProblems* pProblems) {
    const auto refuse = [&u, pProblems](const std::string& why) {
        pProblems->m_refused.push_back("line " + std::to_string(u.m_nLine) + ": " + why + "; not taken");
        return false;
    };
    int nLocation = 0;
    const bool bLocationId = u.m_bHasLocation && !u.m_bLocationHasLine && classifyId(u.m_location.c_str(), &nLocation);
    if (u.m_bFromPo) {
        if (bLocationId) {
            *pnID = nLocation;
            return true;
        }
        if (!u.m_bHasLocation) {
            return refuse("a unit of a PO-to-XLIFF conversion (its id \"" + u.m_id + "\" is the conversion's count) "
                          "has no location to name its label: the PO it was made from kept no label ID (translate-"
                          "toolkit 3.15's xliff2po keeps a unit's location, not its id: convert an XLIFF exported by "
                          "this labeltool, which gives each unit its label ID as location)");
        }
        return refuse("a unit of a PO-to-XLIFF conversion has the location \"" + u.m_location + "\"" +
                      (u.m_bLocationHasLine ? " with a line number" : "") +
                      ", which is not a label ID (such a conversion keeps a PO's reference, not its msgctxt: "
                      "import labeltool's PO itself)");
    }
    if (!u.m_bHasId || !classifyId(u.m_id.c_str(), pnID)) {
        return refuse("trans-unit id " + (u.m_bHasId ? "\"" + u.m_id + "\"" : std::string("(none)")) +
                      " is not a label ID");
    }
    if (bLocationId && nLocation != *pnID) {
        return refuse("the trans-unit id \"" + u.m_id + "\" and its location \"" + u.m_location +
                      "\" name two different labels");
    }
    return true;
}

// Qt's lconvert writes a message that has an old source (as a label needing
// review has: its previous base text) with its translation beside that old
// source, in an alt-trans, and gives the unit no target of its own; a unit
// finished in Qt Linguist comes back approved="yes" with its text only
// there. That text is the unit's target where nothing else can be meant:
// the unit approved, without a target of its own, with one alt-trans alone
// that names no origin (a memory's or another tool's suggestion says where
// it came from or how well it matches, and is never the translator's own
// text). Then the alt-trans's target becomes the unit's; a text that stays
// an alternative for want of one of these is noted.
void takeAlternative(CXliffUnit& u, const std::string& label, CProblems* pProblems) {
    if (u.m_nTargets > 0 || !u.m_bApproved || u.m_nAltTrans == 0 || u.m_altTarget.empty()) return;
    const char* szWhy = u.m_nAltTrans > 1      ? "it has several alt-trans, and which text was approved is not known"
                        : u.m_bAltSuggestion   ? "its alt-trans names where it came from: a suggestion, not the "
                                                 "translator's text"
                        : u.m_nAltTargets > 1 ? "its alt-trans has more than one target"
                                              : nullptr;
    if (szWhy != nullptr) {
        pProblems->m_notes.push_back("line " + std::to_string(u.m_nAltTargetLine) + ": " + label +
                                     "the unit is approved and has no target, but " + szWhy + "; not taken");
        return;
    }
    u.m_nTargets = 1;
    u.m_nTargetLine = u.m_nAltTargetLine;
    u.m_target = std::move(u.m_altTarget);
    u.m_bHasState = !u.m_altState.empty();
    u.m_state = std::move(u.m_altState);
    u.m_bMarkup = u.m_bAltMarkup;
}

// Whether a note is the one labeltool's export writes for the developer.
bool ownNote(const std::string& note) {
    return note.compare(0, kAttributeComment.size(), kAttributeComment) == 0 && note.size() >= kLimitComment.size() &&
           note.compare(note.size() - kLimitComment.size(), kLimitComment.size(), kLimitComment) == 0;
}

// A language the exchange file names, once.
void noteLanguage(const std::string& language, std::vector<std::string>* pLanguages) {
    if (!language.empty() && std::find(pLanguages->begin(), pLanguages->end(), language) == pLanguages->end()) {
        pLanguages->push_back(language);
    }
}

// One unit of an XLIFF file as read.
void takeXliffUnit(CXliffUnit& u, const CGive& give, CProblems* pProblems, std::vector<std::string>* pLanguages) {
    // Not for translation: not imported. A PO header that a PO-to-XLIFF
    // conversion carried over is no label.
    if (!u.m_bTranslate || u.m_restype == "x-gettext-domain-header") return;
    noteLanguage(u.m_language, pLanguages);
    // The words of a problem, made only for one.
    const auto line = [&u] { return "line " + std::to_string(u.m_nLine) + ": "; };
    int nID = 0;
    if (!xliffLabelId(u, &nID, pProblems)) return;
    const auto label = [nID] { return "label ID " + std::to_string(nID) + ": "; };
    takeAlternative(u, label(), pProblems);
    // translate-toolkit's po2xliff writes a fuzzy message as a unit not
    // approved whose filled target's state is needs-translation: in such a
    // conversion that is the PO's fuzzy flag, a text to review, as a PO
    // imported itself gives it.
    if (u.m_bFromPo && !u.m_bApproved && !u.m_target.empty() && u.m_state == "needs-translation") {
        u.m_state = "needs-review-translation";
    }
    if (u.m_nTargets > 1) {
        pProblems->m_refused.push_back(line() + label() + "the trans-unit has " + std::to_string(u.m_nTargets) +
                                       " targets, and one label has one text; not taken");
        return;
    }
    if (u.m_bMarkup) {
        pProblems->m_refused.push_back("line " + std::to_string(u.m_nTargetLine) + ": " + label() +
                                       "inline markup in a target is not a label text; not taken");
        return;
    }
    // A text taken is held to the source the translation records: a unit
    // whose source is no plain text, or that has none, cannot be.
    if (unitState(u.m_state, u.m_target) != EUnitState::kUntranslated && !u.m_bHasSource) {
        pProblems->m_refused.push_back(line() + label() +
                                       (u.m_bSourceMarkup ? "inline markup in the source, which is no label text"
                                                          : "the trans-unit has no source") +
                                       ", so its target cannot be held to the source the translation records; "
                                       "not taken");
        return;
    }
    const int nAttribute = u.m_bHasResname ? xmultilang::labelAttributeIndex(u.m_resname.c_str()) : -1;
    if (!u.m_target.empty() && untranslatedState(u.m_state)) {
        pProblems->m_notes.push_back("line " + std::to_string(u.m_nTargetLine) + ": " + label() +
                                     "the target has a text, but its state \"" + u.m_state +
                                     "\" says it is not translated; not taken");
    }
    // A note of labeltool's own that a tool took for the translator's (Qt
    // did, of a developer's note without annotates="source") is none.
    if (ownNote(u.m_translatorNote)) u.m_translatorNote.clear();
    give(nID, nAttribute, unitState(u.m_state, u.m_target), u.m_bHasSource, u.m_source, u.m_target,
         u.m_translatorNote);
}

// ---- PO -----------------------------------------------------------------------

// One message of a PO file as read.
void takePoMessage(const CPoMessage& m, const CGive& give, CProblems* pProblems) {
    int nID = 0;
    if (!classifyId(m.m_context.c_str(), &nID)) {
        pProblems->m_refused.push_back("msgctxt \"" + m.m_context + "\" is not a label ID; not taken");
        return;
    }
    int nAttribute = -1;
    for (const std::string& comment : m.m_comments) {
        if (comment.compare(0, kAttributeComment.size(), kAttributeComment) == 0) {
            nAttribute = xmultilang::labelAttributeIndex(comment.c_str() + kAttributeComment.size());
        }
    }
    const EUnitState eState = m.m_str.empty()     ? EUnitState::kUntranslated
                              : m.m_bFuzzy        ? EUnitState::kNeedsReview
                              : m.m_str == m.m_id ? EUnitState::kFinal
                                                  : EUnitState::kTranslated;
    std::string comment;
    for (std::size_t i = 0; i < m.m_translatorComments.size(); ++i) {
        if (i > 0) comment += '\n';
        comment += m.m_translatorComments[i];
    }
    give(nID, nAttribute, eState, true, m.m_id, m.m_str, comment);
}

// The Language field of a PO header; empty when it has none.
std::string poLanguage(const std::string& header) {
    static const std::string kField = "Language:";
    for (std::size_t nLine = 0; nLine < header.size();) {
        const std::size_t nEnd = std::min(header.find('\n', nLine), header.size());
        if (header.compare(nLine, kField.size(), kField) == 0) {
            const std::size_t nBegin = header.find_first_not_of(" \t", nLine + kField.size());
            const std::size_t nLast = header.find_last_not_of(" \t\r", nEnd - 1);
            return nBegin < nEnd && nLast != std::string::npos && nLast >= nBegin ? header.substr(nBegin, nLast + 1 - nBegin)
                                                                                 : std::string();
        }
        nLine = nEnd + 1;
    }
    return {};
}

// Whether bytes begin as XML does (markup after white space, in UTF-8 or
// UTF-16), where a PO file begins with a comment or a keyword.
bool startsAsXml(const std::string& bytes) {
    // UTF-16 by its byte order mark: XML when its first character after
    // white space is '<' (a PO file in UTF-16 goes to the PO reader, which
    // names the encoding).
    const bool bLittle = bytes.compare(0, 2, "\xFF\xFE") == 0;
    if (bLittle || bytes.compare(0, 2, "\xFE\xFF") == 0) {
        for (std::size_t i = 2; i + 1 < bytes.size(); i += 2) {
            const unsigned nUnit = bLittle ? static_cast<unsigned char>(bytes[i]) | static_cast<unsigned char>(bytes[i + 1]) << 8
                                           : static_cast<unsigned char>(bytes[i]) << 8 | static_cast<unsigned char>(bytes[i + 1]);
            if (nUnit == ' ' || nUnit == '\t' || nUnit == '\r' || nUnit == '\n') continue;
            return nUnit == '<';
        }
        return true;
    }
    if (bytes.compare(0, 2, std::string("<\0", 2)) == 0 || bytes.compare(0, 2, std::string("\0<", 2)) == 0) return true;
    std::size_t nStart = bytes.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
    nStart = bytes.find_first_not_of(" \t\r\n", nStart);
    return nStart != std::string::npos && bytes[nStart] == '<';
}

// Whether the bytes read so far tell startsAsXml's answer: they hold what
// follows a byte order mark and white space.
bool tellsFormat(const std::string& leading) {
    if (leading.size() < 3) return false;
    const std::size_t nStart = leading.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
    return leading.find_first_not_of(" \t\r\n", nStart) != std::string::npos;
}

// At most this many batches of units read wait to be taken (some 100 MB
// at most, beside the translation's read at its largest): the reading runs
// that far ahead of the translation's.
constexpr std::size_t kWaitingBatches = 640;

}  // namespace

CUnitReading::CUnitReading(CInputStream& exchange)
    : m_exchange(exchange), m_units(1, kWaitingBatches), m_stopper(m_units) {
    m_reading = beside([this]() {
        CHandOver<CUnitBatch>& units = m_units;
        const CHandOver<CUnitBatch>::CCloser closer(units);
        const CReadBytes read = [&](char* p, std::size_t n) { return units.stopped() ? 0 : m_exchange.read(p, n); };
        // Told apart by what the file begins with, which is then read again.
        std::string leading;
        while (!tellsFormat(leading)) {
            char buffer[4096];
            const std::size_t nRead = read(buffer, sizeof buffer);
            if (nRead == 0) break;
            leading.append(buffer, nRead);
        }
        m_bXliff = startsAsXml(leading);
        std::size_t nLeading = 0;
        const CReadBytes readAll = [&](char* p, std::size_t n) {
            if (nLeading == leading.size()) return read(p, n);
            const std::size_t nGiven = leading.copy(p, n, nLeading);
            nLeading += nGiven;
            return nGiven;
        };
        CUnitBatch batch;
        const CGive give = [&](int nID, int nAttribute, EUnitState eState, bool bHasSource, const std::string& source,
                               const std::string& text, const std::string& comment) {
            batch.add(nID, nAttribute, eState, bHasSource, source, text, comment);
            if (batch.full()) units.give(std::exchange(batch, CUnitBatch()));
        };
        std::string header;
        const bool bRead =
            m_bXliff ? readXliffUnits(
                           readAll, [&](CXliffUnit&& u) { takeXliffUnit(u, give, &m_problems, &m_languages); },
                           &m_error)
                     : readPoText(
                           readAll, [&](CPoMessage&& m) { takePoMessage(m, give, &m_problems); }, &m_error, &header);
        if (!m_bXliff) noteLanguage(poLanguage(header), &m_languages);
        if (batch.size() > 0) units.give(std::move(batch));
        return bRead;
    });
}

}  // namespace labeltool
