// labeltool import TRANSLATION FILE: the texts of a PO or XLIFF file (told
// apart by content) taken into a translation, in place, and the result
// checked as check does.
#include "commands/command.hpp"

#include "system/beside.hpp"
#include "check/label_check.hpp"
#include "check/message_text.hpp"
#include "exchange/exchange_format.hpp"
#include "label_file/label_file.hpp"
#include "label_file/read_back.hpp"
#include "system/memory.h"
#include "exchange/po.hpp"
#include "exchange/xliff_reader.hpp"
#include "text/unicode.hpp"

#include "label_format.h"
#include "label_walk.hpp"

#include <algorithm>
#include <functional>
#include <future>
#include <memory>
#include <ostream>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

namespace labeltool {

namespace {

struct COptions {
    std::string m_translation;
    std::string m_input;
    std::string m_output;
    bool m_bForce = false;
};

// One unit of an exchange file, as read.
struct CUnit {
    int m_nID = 0;
    int m_nAttribute = -1;   // index into kLabelAttributes; -1 when the file does not say
    bool m_bHasSource = false;
    std::u16string m_source;
    std::u16string m_text;
    EUnitState m_eState = EUnitState::kUntranslated;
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
             const std::string& text) {
        m_heads.push_back({nID, nAttribute, eState, bHasSource, m_texts.size(), m_texts.size() + source.size() + 1});
        // Each text ends at a zero byte, as its conversion reads it.
        m_texts.append(source.c_str(), source.size() + 1);
        m_texts.append(text.c_str(), text.size() + 1);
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
    }

private:
    struct CHead {
        int m_nID;
        int m_nAttribute;
        EUnitState m_eState;
        bool m_bHasSource;
        std::size_t m_nSource;   // offsets into m_texts
        std::size_t m_nText;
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
// source, and its source and text in UTF-8.
using CGive = std::function<void(int, int, EUnitState, bool, const std::string&, const std::string&)>;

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

// One unit of an XLIFF file as read.
void takeXliffUnit(const CXliffUnit& u, const CGive& give, CProblems* pProblems) {
    // Not for translation: not imported. A PO header that a PO-to-XLIFF
    // conversion carried over is no label.
    if (!u.m_bTranslate || u.m_restype == "x-gettext-domain-header") return;
    // The words of a problem, made only for one.
    const auto line = [&u] { return "line " + std::to_string(u.m_nLine) + ": "; };
    int nID = 0;
    if (!xliffLabelId(u, &nID, pProblems)) return;
    const auto label = [nID] { return "label ID " + std::to_string(nID) + ": "; };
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
    const int nAttribute = u.m_bHasResname ? xmultilang::labelAttributeIndex(u.m_resname.c_str()) : -1;
    if (!u.m_target.empty() && untranslatedState(u.m_state)) {
        pProblems->m_notes.push_back("line " + std::to_string(u.m_nTargetLine) + ": " + label() +
                                     "the target has a text, but its state \"" + u.m_state +
                                     "\" says it is not translated; not taken");
    }
    give(nID, nAttribute, unitState(u.m_state, u.m_target), u.m_bHasSource, u.m_source, u.m_target);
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
    give(nID, nAttribute, eState, true, m.m_id, m.m_str);
}

const char* stateName(EUnitState e) {
    switch (e) {
        case EUnitState::kNeedsReview: return kStateNeedsReview;
        case EUnitState::kFinal: return kStateFinal;
        default: return kStateTranslated;
    }
}

// The same as an attribute value.
const std::u16string& stateText(EUnitState e) {
    static const std::u16string kNeedsReview = utf16Text(kStateNeedsReview);
    static const std::u16string kFinal = utf16Text(kStateFinal);
    static const std::u16string kTranslated = utf16Text(kStateTranslated);
    switch (e) {
        case EUnitState::kNeedsReview: return kNeedsReview;
        case EUnitState::kFinal: return kFinal;
        default: return kTranslated;
    }
}

// Whether the label already says what the unit says.
bool agrees(const CLabel& label, const CUnit& unit) {
    if (label.m_text != unit.m_text) return false;
    switch (unit.m_eState) {
        case EUnitState::kNeedsReview: return label.m_state == kStateNeedsReview;
        case EUnitState::kFinal: return label.m_state == kStateFinal;
        default:
            return label.m_state.empty() || label.m_state == kStateTranslated || label.m_state == kStateFinal ||
                   (label.m_state == kStateNew && label.m_bHasSource && label.m_text != label.m_source);
    }
}

// Whether bytes begin as XML does (markup after white space, in UTF-8 or
// UTF-16), where a PO file begins with a comment or a keyword.
bool startsAsXml(const std::string& bytes) {
    if (bytes.compare(0, 2, "\xFF\xFE") == 0 || bytes.compare(0, 2, "\xFE\xFF") == 0) return true;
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

int runImport(CInputs& inputs, const std::string& translation, const std::string& input, const std::string& output,
              bool bForce, std::ostream& out, std::ostream& err) {
    // Held so that their memory goes back before the result is checked.
    auto pFile = std::make_unique<CLabelFile>();
    CLabelFile& file = *pFile;
    std::string error;
    if (const int nCode = standardInputOnce(err, translation, input)) return nCode;
    CProgress progress(err, progressShown(err), "import");

    // The exchange file is read on a thread of its own from the start,
    // beside the translation's read, a piece at a time; its units wait
    // (so many at most) until the translation is read, and are taken here
    // as they come, in their order. A failure to read the translation stops
    // that reading.
    CInputStream exchange = inputs.stream(input);
    bool bXliff = false;
    std::string readError;
    CProblems readProblems;   // of the units as read: by the one thread that makes them
    CHandOver<CUnitBatch> units(1, kWaitingBatches);
    std::future<bool> reading = beside([&]() {
        const CHandOver<CUnitBatch>::CCloser closer(units);
        const CReadBytes read = [&](char* p, std::size_t n) { return units.stopped() ? 0 : exchange.read(p, n); };
        // Told apart by what the file begins with, which is then read again.
        std::string leading;
        while (!tellsFormat(leading)) {
            char buffer[4096];
            const std::size_t nRead = read(buffer, sizeof buffer);
            if (nRead == 0) break;
            leading.append(buffer, nRead);
        }
        bXliff = startsAsXml(leading);
        std::size_t nLeading = 0;
        const CReadBytes readAll = [&](char* p, std::size_t n) {
            if (nLeading == leading.size()) return read(p, n);
            const std::size_t nGiven = leading.copy(p, n, nLeading);
            nLeading += nGiven;
            return nGiven;
        };
        CUnitBatch batch;
        const CGive give = [&](int nID, int nAttribute, EUnitState eState, bool bHasSource, const std::string& source,
                               const std::string& text) {
            batch.add(nID, nAttribute, eState, bHasSource, source, text);
            if (batch.full()) units.give(std::exchange(batch, CUnitBatch()));
        };
        const bool bRead =
            bXliff ? readXliffUnits(
                         readAll, [&](CXliffUnit&& u) { takeXliffUnit(u, give, &readProblems); }, &readError)
                   : readPoText(
                         readAll, [&](CPoMessage&& m) { takePoMessage(m, give, &readProblems); }, &readError);
        if (batch.size() > 0) units.give(std::move(batch));
        return bRead;
    });
    // Declared after the reading, so that leaving stops it before its end
    // is waited for.
    const CHandOver<CUnitBatch>::CStopper stopper(units);
    if (!file.read(inputs, translation, &error, true, &progress)) return readFailure(err, file, error);
    CProblems problems;
    // One text per label: a label the file names twice is taken from its
    // first unit only.
    std::vector<std::string> again;
    std::unordered_set<int> seen;
    seen.reserve(file.labels().size());

    auto pEditor = std::make_unique<CLabelEditor>(file);
    CLabelEditor& editor = *pEditor;
    std::size_t nTaken = 0;
    std::size_t nReview = 0;
    std::size_t nUnknown = 0;
    // A label the translation lacks goes in after the label that precedes
    // it in the exchange file, with the attribute name the file gives.
    const CLabel* pAnchor = nullptr;
    std::size_t nAdded = 0;
    std::size_t nUnits = 0;
    const auto takeUnit = [&](const CUnit& unit) {
        if (!seen.insert(unit.m_nID).second) {
            again.push_back("label ID " + std::to_string(unit.m_nID) + " comes more than once; only its first text "
                            "is taken");
            return;
        }
        progress.step(input, ++nUnits, 0);
        const CLabel* pLabel = file.find(unit.m_nID);
        if (pLabel != nullptr) pAnchor = pLabel;
        if (unit.m_eState == EUnitState::kUntranslated) return;
        const auto labelName = [&unit] { return "label ID " + std::to_string(unit.m_nID); };
        if (unit.m_text.size() > kHostUnits) {
            problems.m_refused.push_back(labelName() + ": the text has " + std::to_string(unit.m_text.size()) +
                                         " UTF-16 units and the host shows at most " + std::to_string(kHostUnits) +
                                         "; not taken: " + escapedText(unit.m_text));
            return;
        }
        if (pLabel == nullptr) {
            if (unit.m_nAttribute < 0) {
                problems.m_notes.push_back(labelName() + " is not in " + translation +
                                           " and the file names no label attribute for it; not taken ('labeltool "
                                           "merge' adds the base's labels)");
                ++nUnknown;
                return;
            }
            // The base text it was made from is recorded by merge, from the
            // base itself, never from an exchange file.
            editor.insertLabel(pAnchor, unit.m_nAttribute, unit.m_nID, unit.m_text,
                               {{kStateAttribute, stateText(unit.m_eState)}});
            ++nAdded;
            ++(unit.m_eState == EUnitState::kNeedsReview ? nReview : nTaken);
            return;
        }
        if (agrees(*pLabel, unit)) return;
        // A text made for another source than the one the translation
        // records: taking it would mark it done against a base text nobody
        // translated.
        if (unit.m_bHasSource && pLabel->m_bHasSource && unit.m_source != pLabel->m_source) {
            problems.m_refused.push_back(labelName() + ": the unit's source " + quoted(unit.m_source) +
                                         " is not the source " + translation + " records, " +
                                         quoted(pLabel->m_source) + "; not taken (when the base has changed, "
                                         "'labeltool merge' it first and export again)");
            return;
        }
        if (pLabel->m_text != unit.m_text) editor.setText(*pLabel, unit.m_text);
        if (pLabel->m_state != stateName(unit.m_eState)) {
            editor.setAttribute(*pLabel, kStateAttribute, stateText(unit.m_eState));
        }
        ++(unit.m_eState == EUnitState::kNeedsReview ? nReview : nTaken);
    };
    CUnit unit;
    for (std::vector<CUnitBatch> batches = units.take(); !batches.empty(); batches = units.take()) {
        for (const CUnitBatch& batch : batches) {
            for (std::size_t i = 0; i < batch.size(); ++i) {
                batch.get(i, &unit);
                takeUnit(unit);
            }
        }
    }
    progress.clear();
    std::unordered_set<int>().swap(seen);
    const bool bRead = reading.get();
    if (!exchange.input().readable()) return failUnreadable(err, exchange.input());
    if (!bRead) return fail(err, input + ":" + readError);
    // What the reader's thread freed stays in its own heap otherwise.
    returnFreeMemory();
    // The reader's problems come first, as they came in the file.
    problems.m_refused.insert(problems.m_refused.begin(), readProblems.m_refused.begin(), readProblems.m_refused.end());
    again.insert(again.begin(), readProblems.m_notes.begin(), readProblems.m_notes.end());
    problems.m_notes.insert(problems.m_notes.begin(), again.begin(), again.end());
    for (const std::string& problem : problems.m_refused) err << "labeltool: " << input << ": " << problem << "\n";
    for (const std::string& problem : problems.m_notes) err << "labeltool: " << input << ": " << problem << "\n";
    // All or nothing: a translation is never left half imported.
    if (!problems.m_refused.empty()) {
        const std::size_t n = problems.m_refused.size();
        return fail(err, (output.empty() ? translation : output) + ": not written: " + std::to_string(n) +
                             (n == 1 ? " unit" : " units") + " of " + input + " refused");
    }

    // The edited bytes, and what the library must read from them. The
    // result is read back, in the way the library reads it, while the
    // expectation is made and the translation as read, its edits and the
    // exchange file go; that reading serves its check too, and a
    // conforming parser's verdict on it is reached beside it.
    const std::string result = editor.applied();
    const bool bChanged = editor.changed();
    shareHeapWithThreads();
    CParsedBytes parsed;
    std::future<void> parsing = beside([&result, &parsed] { parseEdited(result, &parsed); });
    std::future<CWellFormedness> wellFormed = beside([&result] { return wellFormedness(result); });
    CExpectedLabels expected = editor.expected();
    pEditor.reset();
    pFile.reset();
    inputs.release(translation);
    returnFreeMemory();
    parsing.get();
    // The result as the library will read it is checked beside its
    // verification, on the same parse, which neither changes; the check
    // alone shows progress, so that nothing else writes to the terminal
    // until all are done.
    const std::string target = output.empty() ? translation : output;
    std::future<CCheckResult> checked = beside([&] {
        return checkParsedLabelBytes(result, parsed, &progress, target, [&wellFormed] { return wellFormed.get(); });
    });
    const bool bVerified = verifyEdited(translation, result, expected, &error, nullptr, &parsed);
    expected = CExpectedLabels();

    // In place (a translation read from standard input goes to standard
    // output), and only when something changed. A file is written while
    // the check goes on.
    const bool bInPlace = output.empty() || sameFile(output, translation);
    const bool bWrite = target == "-" || !bInPlace || bChanged;
    CFileWrite written;
    if (bVerified && bWrite && target != "-") written = writeFile(target, result, outputOptions(bInPlace, bForce));
    const CCheckResult check = checked.get();
    if (!bVerified) return fail(err, error);
    if (bWrite) {
        const int nCode = target == "-" ? writeOutput(out, err, target, result, outputOptions(bInPlace, bForce))
                                        : reportFileWrite(err, written);
        if (nCode != kExitOk) return nCode;
    }
    std::ostream& report = reportStream(out, err, target);
    std::size_t nErrors = 0;
    for (const CFinding& f : check.m_findings) {
        report << target << ":" << f.m_nLine << ":" << f.m_nColumn << ": "
               << (f.m_eSeverity == ESeverity::kError ? "error: " : "warning: ") << f.m_message << "\n";
        nErrors += f.m_eSeverity == ESeverity::kError;
    }
    report << target << ": " << nTaken << (nTaken == 1 ? " text taken, " : " texts taken, ") << nReview
           << " marked for review";
    if (nAdded > 0) report << " (" << nAdded << " of them added as new labels)";
    report << ", 0 refused, " << nUnknown << " unknown IDs from " << (bXliff ? "XLIFF " : "PO ") << input << "; check: "
        << nErrors << (nErrors == 1 ? " error, " : " errors, ") << check.m_findings.size() - nErrors
        << (check.m_findings.size() - nErrors == 1 ? " warning" : " warnings") << "\n";
    return nErrors > 0 ? kExitFailure : kExitOk;
}

}  // namespace

void setupImport(CLI::App& app, CCommandContext& context) {
    const auto o = std::make_shared<COptions>();
    CLI::App* pImport = app.add_subcommand(
        "import", "Take the texts of a PO or XLIFF file (told apart by content) into a translation, in place.");
    pImport->add_option("TRANSLATION", o->m_translation, "the translation")->required();
    pImport->add_option("FILE", o->m_input, "the PO or XLIFF file")->required();
    pImport->add_option("-o,--output", o->m_output, "write the result here instead (- for standard output)");
    addForce(*pImport, o->m_bForce);
    pImport->footer("A unit is refused when its text is longer than the host's 99 UTF-16 units, its source is\n"
                    "not the one the translation records, or it is not one plain text; when any is refused,\n"
                    "nothing is written. XLIFF is read as version 1.2. The result is checked as 'labeltool\n"
                    "check' does. A TRANSLATION of - is read from standard input and written to standard\n"
                    "output (FILE cannot be - then); when the result goes to standard output the report goes\n"
                    "to standard error. An existing -o output other than the translation is replaced only\n"
                    "with --force.\nExit status: 0 on success, 1 when a unit is refused, the check finds "
                    "errors or the result cannot be written, 2 for a usage error, 3 when a file cannot be read.");
    runWith(*pImport, context, [&context, o] {
        return runImport(context.m_inputs, o->m_translation, o->m_input, o->m_output, o->m_bForce,
                         context.m_out, context.m_err);
    });
}

}  // namespace labeltool
