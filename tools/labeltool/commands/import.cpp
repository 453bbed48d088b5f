// labeltool import TRANSLATION FILE: the texts of a PO or XLIFF file (told
// apart by content) taken into a translation, in place, and the result
// checked as check does.
#include "commands/command.hpp"

#include "beside.hpp"
#include "check/check.hpp"
#include "check/message_text.hpp"
#include "exchange_format.hpp"
#include "label_file.hpp"
#include "memory.h"
#include "po.hpp"
#include "xliff_reader.hpp"
#include "unicode.hpp"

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

EUnitState unitState(const std::string& state, const std::u16string& text) {
    if (text.empty() || untranslatedState(state)) return EUnitState::kUntranslated;
    if (state.compare(0, 6, "needs-") == 0) return EUnitState::kNeedsReview;
    if (state == "final") return EUnitState::kFinal;
    return EUnitState::kTranslated;
}

// Where a unit read goes.
using CGive = std::function<void(CUnit&&)>;

// One unit of an XLIFF file as read.
void takeXliffUnit(const CXliffUnit& u, const CGive& give, CProblems* pProblems) {
    // Not for translation: not imported. A PO header that a PO-to-XLIFF
    // conversion carried over is no label.
    if (!u.m_bTranslate || u.m_restype == "x-gettext-domain-header") return;
    // The words of a problem, made only for one.
    const auto line = [&u] { return "line " + std::to_string(u.m_nLine) + ": "; };
    CUnit unit;
    // Such a conversion numbers the units itself and keeps the label ID
    // as the unit's location.
    const bool bHasId = u.m_bHasPoReference || u.m_bHasId;
    const std::string& id = u.m_bHasPoReference ? u.m_poReference : u.m_id;
    if (!bHasId || !classifyId(id.c_str(), &unit.m_nID)) {
        pProblems->m_refused.push_back(line() + "trans-unit id " + (bHasId ? "\"" + id + "\"" : "(none)") +
                                       " is not a label ID; not taken");
        return;
    }
    const auto label = [&u] { return "label ID " + u.m_id + ": "; };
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
    if (u.m_bHasResname) unit.m_nAttribute = xmultilang::labelAttributeIndex(u.m_resname.c_str());
    unit.m_bHasSource = u.m_bHasSource;
    unit.m_source = utf16Text(u.m_source);
    unit.m_text = utf16Text(u.m_target);
    unit.m_eState = unitState(u.m_state, unit.m_text);
    if (!unit.m_text.empty() && untranslatedState(u.m_state)) {
        pProblems->m_notes.push_back("line " + std::to_string(u.m_nTargetLine) + ": " + label() +
                                     "the target has a text, but its state \"" + u.m_state +
                                     "\" says it is not translated; not taken");
    }
    give(std::move(unit));
}

// ---- PO -----------------------------------------------------------------------

// One message of a PO file as read.
void takePoMessage(const CPoMessage& m, const CGive& give, CProblems* pProblems) {
    CUnit unit;
    if (!classifyId(m.m_context.c_str(), &unit.m_nID)) {
        pProblems->m_refused.push_back("msgctxt \"" + m.m_context + "\" is not a label ID; not taken");
        return;
    }
    for (const std::string& comment : m.m_comments) {
        if (comment.compare(0, kAttributeComment.size(), kAttributeComment) == 0) {
            unit.m_nAttribute = xmultilang::labelAttributeIndex(comment.c_str() + kAttributeComment.size());
        }
    }
    unit.m_bHasSource = true;
    unit.m_source = utf16Text(m.m_id);
    unit.m_text = utf16Text(m.m_str);
    unit.m_eState = m.m_str.empty()     ? EUnitState::kUntranslated
                    : m.m_bFuzzy        ? EUnitState::kNeedsReview
                    : m.m_str == m.m_id ? EUnitState::kFinal
                                        : EUnitState::kTranslated;
    give(std::move(unit));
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

int runImport(CInputs& inputs, const std::string& translation, const std::string& input, const std::string& output,
              bool bForce, std::ostream& out, std::ostream& err) {
    // Held so that their memory goes back before the result is checked.
    auto pFile = std::make_unique<CLabelFile>();
    CLabelFile& file = *pFile;
    std::string error;
    if (const int nCode = standardInputOnce(err, translation, input)) return nCode;
    CProgress progress(err, progressShown(err), "import");
    if (!file.read(inputs, translation, &error, true, &progress)) return readFailure(err, file, error);
    const CInput& exchange = inputs.get(input);
    if (!exchange.readable()) return failUnreadable(err, exchange);
    const bool bXliff = startsAsXml(exchange.m_bytes);

    // The exchange file is read on a thread of its own, and what it holds is
    // taken here as it comes, in its order; its bytes go once it is read.
    // XLIFF's units are made here, from what Expat read (the reading is the
    // slower part); PO's beside the reading (the taking is).
    std::string readError;
    CProblems readProblems;   // of the units as read: by the one thread that makes them
    CHandOver<CXliffUnit> xliffUnits;
    CHandOver<CUnit> poUnits;
    std::future<bool> reading = beside([&]() {
        if (bXliff) {
            const CHandOver<CXliffUnit>::CCloser closer(xliffUnits);
            return readXliffUnits(
                exchange.m_bytes, [&](CXliffUnit&& unit) { xliffUnits.give(std::move(unit)); }, &readError);
        }
        const CHandOver<CUnit>::CCloser closer(poUnits);
        const CGive give = [&poUnits](CUnit&& unit) { poUnits.give(std::move(unit)); };
        return readPoText(
            exchange.m_bytes, [&](CPoMessage&& m) { takePoMessage(m, give, &readProblems); }, &readError);
    });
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
    const CGive takeUnit = [&](CUnit&& taken) {
        const CUnit& unit = taken;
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
    if (bXliff) {
        for (std::vector<CXliffUnit> batch = xliffUnits.take(); !batch.empty(); batch = xliffUnits.take()) {
            for (const CXliffUnit& unit : batch) takeXliffUnit(unit, takeUnit, &readProblems);
        }
    } else {
        for (std::vector<CUnit> batch = poUnits.take(); !batch.empty(); batch = poUnits.take()) {
            for (CUnit& unit : batch) takeUnit(std::move(unit));
        }
    }
    progress.clear();
    std::unordered_set<int>().swap(seen);
    if (!reading.get()) return fail(err, (bXliff ? input : exchange.m_name) + ":" + readError);
    inputs.release(input);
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

    // The edited bytes, and what the library must read from them; the
    // translation as read, its edits and the exchange file go before the
    // result is read back, and that reading serves its check too.
    const std::string result = editor.applied();
    const bool bChanged = editor.changed();
    CExpectedLabels expected = editor.expected();
    pEditor.reset();
    pFile.reset();
    inputs.release(translation);
    returnFreeMemory();
    // The result as the library will read it is checked beside its
    // verification, on the same parse, which neither changes, and a
    // conforming parser's verdict on it is reached beside that parse; the
    // check alone shows progress, so that nothing else writes to the
    // terminal until all are done.
    const std::string target = output.empty() ? translation : output;
    shareHeapWithThreads();
    std::future<CWellFormedness> wellFormed = beside([&result] { return wellFormedness(result); });
    CParsedBytes parsed;
    parseEdited(result, &parsed);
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
