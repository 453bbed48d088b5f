// labeltool import TRANSLATION FILE: the texts of a PO or XLIFF file (told
// apart by content) taken into a translation, in place, and the result
// checked as check does.
#include "commands/command.hpp"

#include "system/beside.hpp"
#include "check/label_check.hpp"
#include "check/message_text.hpp"
#include "exchange/exchange_format.hpp"
#include "exchange/export_units.hpp"
#include "exchange/import_units.hpp"
#include "label_file/label_file.hpp"
#include "label_file/read_back.hpp"
#include "system/memory.h"
#include "text/language_tag.hpp"
#include "text/unicode.hpp"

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

// A text without its carriage returns, and how many it has ("2 CRs").
std::u16string withoutCarriageReturns(std::u16string text) {
    text.erase(std::remove(text.begin(), text.end(), u'\r'), text.end());
    return text;
}
std::string carriageReturns(const std::u16string& text) {
    const auto n = std::count(text.begin(), text.end(), u'\r');
    return std::to_string(n) + (n == 1 ? " CR" : " CRs");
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

// The units taken into the translation's editor, one at a time, and what
// taking them found.
class CTaking {
public:
    CTaking(const CLabelFile& file, CLabelEditor& editor, const std::string& translation, const std::string& input,
            CProgress& progress)
        : m_file(file), m_editor(editor), m_translation(translation), m_input(input), m_progress(progress) {
        m_seen.reserve(file.labels().size());
    }

    // bPo: the unit is a PO message.
    void take(const CUnit& unit, bool bPo) {
        if (!m_seen.insert(unit.m_nID).second) {
            m_again.push_back("label ID " + std::to_string(unit.m_nID) + " comes more than once; only its first "
                              "text is taken");
            return;
        }
        m_progress.step(m_input, ++m_nUnits, 0);
        const CLabel* pLabel = m_file.find(unit.m_nID);
        if (pLabel != nullptr) m_pAnchor = pLabel;
        const auto labelName = [&unit] { return "label ID " + std::to_string(unit.m_nID); };
        // The translator's comment is kept beside the label, for the next
        // export, whatever becomes of its text; one that XML cannot hold is
        // told and left.
        const bool bComment = !unit.m_comment.empty() && (pLabel == nullptr || unit.m_comment != pLabel->m_comment);
        const char16_t cCommentUnfit = bComment ? xmlUnfitCharacter(unit.m_comment) : 0;
        if (cCommentUnfit != 0) {
            m_problems.m_notes.push_back(labelName() + ": the translator's comment holds " + codePointName(cCommentUnfit) +
                                         ", which XML does not allow; the comment is not kept");
        }
        const auto takeComment = [&] {
            if (!bComment || cCommentUnfit != 0 || pLabel == nullptr) return;
            m_editor.setAttribute(*pLabel, kCommentAttribute, unit.m_comment);
            ++m_nComments;
        };
        if (unit.m_eState == EUnitState::kUntranslated) {
            takeComment();
            return;
        }
        // A memory's suggestion as export writes it in PO (the label still
        // new, its message fuzzy with the suggested text) is no translation
        // until the translator accepts it: drops the flag or edits the text.
        if (bPo && unit.m_eState == EUnitState::kNeedsReview && pLabel != nullptr && pLabel->m_state == kStateNew &&
            pLabel->m_pSuggestion != nullptr && unit.m_text == pLabel->m_pSuggestion->m_text) {
            takeComment();
            ++m_nSuggestions;
            return;
        }
        // A unit that repeats the label's own text changes no text: one
        // too long for the host is the check's to report, never a reason to
        // refuse the rest.
        if (unit.m_text.size() > kHostUnits && (pLabel == nullptr || pLabel->m_text != unit.m_text)) {
            m_problems.m_refused.push_back(labelName() + ": the text has " + std::to_string(unit.m_text.size()) +
                                           " UTF-16 units and the host shows at most " + std::to_string(kHostUnits) +
                                           "; not taken: " + escapedText(unit.m_text));
            return;
        }
        // Never a translation that other XML tools refuse: a text that XML
        // has no place for (which a PO string's escapes can give).
        const char16_t cUnfit = xmlUnfitCharacter(unit.m_text);
        if (cUnfit != 0 && (pLabel == nullptr || pLabel->m_text != unit.m_text)) {
            m_problems.m_refused.push_back(labelName() + ": the text holds " + codePointName(cUnfit) +
                                           ", which XML does not allow (other XML tools would refuse the translation); "
                                           "not taken: " + escapedText(unit.m_text));
            return;
        }
        if (pLabel == nullptr) {
            if (unit.m_nAttribute < 0) {
                m_problems.m_notes.push_back(labelName() + " is not in " + m_translation +
                                             " and the file names no label attribute for it; not taken ('labeltool "
                                             "merge' adds the base's labels)");
                ++m_nUnknown;
                return;
            }
            // The base text it was made from is recorded by merge, from the
            // base itself, never from an exchange file.
            std::vector<std::pair<std::string, std::u16string>> attributes = {{kStateAttribute, stateText(unit.m_eState)}};
            if (bComment && cCommentUnfit == 0) {
                attributes.emplace_back(kCommentAttribute, unit.m_comment);
                ++m_nComments;
            }
            m_editor.insertLabel(m_pAnchor, unit.m_nAttribute, unit.m_nID, unit.m_text, attributes);
            ++m_nAdded;
            ++(unit.m_eState == EUnitState::kNeedsReview ? m_nReview : m_nTaken);
            return;
        }
        if (agrees(*pLabel, unit)) {
            takeComment();
            return;
        }
        // A text made for another source than the one the translation
        // records: taking it would mark it done against a base text nobody
        // translated.
        if (unit.m_bHasSource && pLabel->m_bHasSource && unit.m_source != pLabel->m_source) {
            if (withoutCarriageReturns(unit.m_source) == withoutCarriageReturns(pLabel->m_source)) {
                m_problems.m_refused.push_back(labelName() + ": the unit's source is the source " + m_translation +
                                               " records but for its carriage returns (" +
                                               carriageReturns(pLabel->m_source) + " in " + m_translation + ", " +
                                               carriageReturns(unit.m_source) + " in the unit): a tool on the way "
                                               "changed its line ends; not taken (labeltool's PO keeps CR LF: "
                                               "exchange it as PO, or set the CRs back in the file)");
                return;
            }
            m_problems.m_refused.push_back(labelName() + ": the unit's source " + quoted(unit.m_source) +
                                           " is not the source " + m_translation + " records, " +
                                           quoted(pLabel->m_source) + "; not taken (when the base has changed, "
                                           "'labeltool merge' it first and export again)");
            return;
        }
        if (pLabel->m_text != unit.m_text) m_editor.setText(*pLabel, unit.m_text);
        if (pLabel->m_state != stateName(unit.m_eState)) {
            m_editor.setAttribute(*pLabel, kStateAttribute, stateText(unit.m_eState));
        }
        // A memory's suggestion has served once the label has its text.
        if (pLabel->m_pSuggestion != nullptr) {
            for (const char* szName : kSuggestionAttributes) m_editor.removeAttribute(*pLabel, szName);
        }
        takeComment();
        ++(unit.m_eState == EUnitState::kNeedsReview ? m_nReview : m_nTaken);
    }

    // Once every unit is taken: the IDs seen go.
    void end() { std::unordered_set<int>().swap(m_seen); }

    // The reader's problems first, as they came in the file, then the
    // taking's.
    CProblems problems(const CProblems& read) {
        CProblems all = std::move(m_problems);
        all.m_refused.insert(all.m_refused.begin(), read.m_refused.begin(), read.m_refused.end());
        m_again.insert(m_again.begin(), read.m_notes.begin(), read.m_notes.end());
        all.m_notes.insert(all.m_notes.begin(), m_again.begin(), m_again.end());
        return all;
    }

    std::size_t taken() const { return m_nTaken; }
    std::size_t review() const { return m_nReview; }
    std::size_t unknown() const { return m_nUnknown; }
    std::size_t added() const { return m_nAdded; }
    std::size_t suggestions() const { return m_nSuggestions; }
    std::size_t comments() const { return m_nComments; }

private:
    const CLabelFile& m_file;
    CLabelEditor& m_editor;
    const std::string& m_translation;
    const std::string& m_input;
    CProgress& m_progress;
    CProblems m_problems;
    // One text per label: a label the file names twice is taken from its
    // first unit only.
    std::vector<std::string> m_again;
    std::unordered_set<int> m_seen;
    std::size_t m_nTaken = 0;
    std::size_t m_nReview = 0;
    std::size_t m_nUnknown = 0;
    // A label the translation lacks goes in after the label that precedes
    // it in the exchange file, with the attribute name the file gives.
    const CLabel* m_pAnchor = nullptr;
    std::size_t m_nAdded = 0;
    std::size_t m_nComments = 0;
    std::size_t m_nUnits = 0;
    std::size_t m_nSuggestions = 0;   // suggestions not accepted, passed over
};

// The edited translation as the library will read it.
struct CReadBack {
    std::string m_result;   // the edited bytes
    bool m_bChanged = false;
    bool m_bVerified = false;
    std::string m_error;    // why not verified
    CCheckResult m_check;
    CFileWrite m_written;   // what write gave
};

// The edited bytes, and what the library must read from them. The result
// is read back, in the way the library reads it, while the expectation is
// made and the translation as read and its edits go; that reading serves
// its check too, and a conforming parser's verdict on it is reached beside
// it. write(result, bChanged), when the result is verified, writes it while
// the check goes on. For as long as this runs the threads share one heap.
CReadBack readBack(std::unique_ptr<CLabelFile> pFile, std::unique_ptr<CLabelEditor> pEditor, CInputs& inputs,
                   const std::string& translation, const std::string& target, CProgress& progress,
                   const std::function<CFileWrite(const std::string&, bool)>& write) {
    CReadBack back;
    const std::string& result = back.m_result = pEditor->applied();
    back.m_bChanged = pEditor->changed();
    const CSharedHeap sharedHeap;
    CParsedBytes parsed;
    std::future<void> parsing = beside([&result, &parsed] { parseEdited(result, &parsed); });
    std::future<CWellFormedness> wellFormed = beside([&result] { return wellFormedness(result); });
    CExpectedLabels expected = pEditor->expected();
    pEditor.reset();
    pFile.reset();
    inputs.release(translation);
    returnFreeMemory();
    parsing.get();
    // The result as the library will read it is checked beside its
    // verification, on the same parse, which neither changes; the check
    // alone shows progress, so that nothing else writes to the terminal
    // until all are done.
    std::future<CCheckResult> checked = beside([&] {
        return checkParsedLabelBytes(result, parsed, &progress, target, [&wellFormed] { return wellFormed.get(); });
    });
    back.m_bVerified = verifyEdited(translation, result, expected, &back.m_error, nullptr, &parsed);
    expected = CExpectedLabels();
    if (back.m_bVerified) back.m_written = write(result, back.m_bChanged);
    back.m_check = checked.get();
    return back;
}

// The counts of the import and its check, on the report's stream.
int report(std::ostream& report, const std::string& target, const std::string& input, bool bXliff,
           const CTaking& taking, const CCheckResult& check) {
    std::size_t nErrors = 0;
    for (const CFinding& f : check.m_findings) {
        report << target << ":" << f.m_nLine << ":" << f.m_nColumn << ": "
               << (f.m_eSeverity == ESeverity::kError ? "error: " : "warning: ") << f.m_message << "\n";
        nErrors += f.m_eSeverity == ESeverity::kError;
    }
    const std::size_t nTaken = taking.taken();
    report << target << ": " << nTaken << (nTaken == 1 ? " text taken, " : " texts taken, ") << taking.review()
           << " marked for review";
    if (taking.added() > 0) report << " (" << taking.added() << " of them added as new labels)";
    if (taking.comments() > 0) {
        report << ", " << taking.comments() << (taking.comments() == 1 ? " translator's comment" : " translator's comments")
               << " kept";
    }
    report << ", 0 refused, " << taking.unknown() << " unknown IDs from " << (bXliff ? "XLIFF " : "PO ") << input
           << "; check: " << nErrors << (nErrors == 1 ? " error, " : " errors, ") << check.m_findings.size() - nErrors
           << (check.m_findings.size() - nErrors == 1 ? " warning" : " warnings") << "\n";
    return nErrors > 0 ? kExitFailure : kExitOk;
}

int runImport(CInputs& inputs, const std::string& translation, const std::string& input, const std::string& output,
              bool bForce, std::ostream& out, std::ostream& err) {
    if (const int nCode = standardInputOnce(err, translation, input)) return nCode;
    CProgress progress(err, progressShown(err), "import");

    // The exchange file is read from the start, beside the translation's
    // read; a failure to read the translation stops that reading.
    CInputStream exchange = inputs.stream(input);
    CUnitReading units(exchange);
    // Held so that their memory goes back before the result is checked.
    auto pFile = std::make_unique<CLabelFile>();
    std::string error;
    if (!pFile->read(inputs, translation, &error, true, &progress)) return readFailure(err, *pFile, error);

    // The units taken as they come, in their order.
    auto pEditor = std::make_unique<CLabelEditor>(*pFile);
    CTaking taking(*pFile, *pEditor, translation, input, progress);
    units.take([&taking, &units](const CUnit& unit) { taking.take(unit, !units.xliff()); });
    progress.clear();
    taking.end();
    const bool bRead = units.finish();
    if (!exchange.input().readable()) return failUnreadable(err, exchange.input());
    if (!bRead) return fail(err, input + ":" + units.error());
    // What the reader's thread freed stays in its own heap otherwise.
    returnFreeMemory();
    const CProblems problems = taking.problems(units.problems());
    for (const std::string& problem : problems.m_refused) err << "labeltool: " << input << ": " << problem << "\n";
    for (const std::string& problem : problems.m_notes) err << "labeltool: " << input << ": " << problem << "\n";
    if (const std::size_t n = taking.suggestions()) {
        err << "labeltool: " << input << ": " << n << (n == 1 ? " memory suggestion" : " memory suggestions")
            << " still fuzzy, not taken (accept one by removing its fuzzy flag)\n";
    }
    // Texts for another language than the translation's are taken only
    // when asked for.
    const std::string recorded = pFile->rootAttribute(kLanguageAttribute);
    bool bOtherLanguage = false;
    for (const std::string& language : units.languages()) {
        if (recorded.empty() || language == "und" || sameLanguage(language, recorded)) continue;
        bOtherLanguage = true;
        err << "labeltool: " << input << ": its texts are in \"" << language << "\" (its "
            << (units.xliff() ? "target-language" : "Language header") << "), and " << translation << " records "
            << kLanguageAttribute << "=\"" << recorded << "\""
            << (bForce ? "; taken, as --force says\n" : "; not taken (--force takes them)\n");
    }
    // All or nothing: a translation is never left half imported.
    if (!problems.m_refused.empty()) {
        const std::size_t n = problems.m_refused.size();
        return fail(err, (output.empty() ? translation : output) + ": not written: " + std::to_string(n) +
                             (n == 1 ? " unit" : " units") + " of " + input + " refused");
    }
    if (bOtherLanguage && !bForce) {
        return fail(err, (output.empty() ? translation : output) + ": not written: " + input +
                             " is for another language than " + translation);
    }

    // In place (a translation read from standard input goes to standard
    // output), and only when something changed; a file is written while
    // the result is checked.
    const std::string target = output.empty() ? translation : output;
    const bool bInPlace = output.empty() || sameFile(output, translation);
    bool bWrite = false;
    // What was read, so that a write that another came before is refused.
    const CReadStamp read = stampOf(pFile->bytes());
    const CReadBack back = readBack(std::move(pFile), std::move(pEditor), inputs, translation, target, progress,
                                    [&](const std::string& result, bool bChanged) {
                                        bWrite = target == "-" || !bInPlace || bChanged;
                                        return bWrite && target != "-"
                                                   ? writeFile(target, result, outputOptions(bInPlace, bForce, read))
                                                   : CFileWrite();
                                    });
    if (!back.m_bVerified) return fail(err, back.m_error);
    if (bWrite) {
        const int nCode = target == "-" ? writeOutput(out, err, target, back.m_result, outputOptions(bInPlace, bForce))
                                        : reportFileWrite(err, back.m_written);
        if (nCode != kExitOk) return nCode;
    }
    return report(reportStream(out, err, target), target, input, units.xliff(), taking, back.m_check);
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
    pImport->get_option("--force")->description("replace an existing output, a read-only one too; take a FILE of "
                                                 "another language than the translation's");
    pImport->footer("A unit is refused when its text is longer than the host's 99 UTF-16 units, its source is\n"
                    "not the one the translation records, or it is not one plain text; when any is refused,\n"
                    "nothing is written. A FILE whose language (PO Language, XLIFF target-language) is not\n"
                    "the one the translation records (x-language) is refused unless --force. XLIFF is read\n"
                    "as version 1.2. The result is checked as 'labeltool check' does. A TRANSLATION of - is\n"
                    "read from standard input and written to standard output (FILE cannot be - then); when\n"
                    "the result goes to standard output the report goes to standard error. An existing -o\n"
                    "output other than the translation is replaced only with --force.\nExit status: 0 on success, 1 when a unit is refused, the check finds "
                    "errors or the result cannot be written, 2 for a usage error, 3 when a file cannot be read.");
    runWith(*pImport, context, [&context, o] {
        return runImport(context.m_inputs, o->m_translation, o->m_input, o->m_output, o->m_bForce,
                         context.m_out, context.m_err);
    });
}

}  // namespace labeltool
