// labeltool merge BASE TRANSLATION: the translation brought up to date with
// its base, in place, changing only the labels it reports.
#include "commands/command.hpp"

#include "label_file/label_file.hpp"
#include "text/unicode.hpp"
#include "measure/width_rules.hpp"

#include <memory>
#include <ostream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace labeltool {

namespace {

struct COptions {
    std::string m_base;
    std::string m_translation;
    std::string m_output;
    bool m_bRemove = false;
    bool m_bForce = false;
    CLanguages m_languages;
};

int runMerge(CInputs& inputs, const std::string& base, const std::string& translation, const std::string& output, bool bRemove,
             bool bForce, const CLanguages& languages, std::ostream& out, std::ostream& err) {
    CLabelFile baseFile;
    CLabelFile file;
    std::string error;
    if (const int nCode = standardInputOnce(err, base, translation)) return nCode;
    CProgress progress(err, progressShown(err), "merge");
    if (!baseFile.read(inputs, base, &error, false, &progress)) return readFailure(err, baseFile, error);
    if (!file.read(inputs, translation, &error, true, &progress)) return readFailure(err, file, error);
    CLabelEditor editor(file);
    recordLanguages(file, languages, editor);

    std::size_t nNew = 0;
    std::size_t nReview = 0;
    std::size_t nGone = 0;
    std::size_t nRecorded = 0;
    std::size_t nFollowed = 0;
    std::size_t nWidths = 0;
    std::ostringstream lines;
    for (const CLabel& label : file.labels()) {
        const CLabel* pBase = baseFile.find(label.m_nID);
        // The base's budget is the label's, whatever the translation said.
        if (pBase != nullptr && !pBase->m_width.empty() && pBase->m_width != label.m_width) {
            editor.setAttribute(label, kWidthAttribute, utf16Text(pBase->m_width));
            ++nWidths;
        }
        if (pBase == nullptr) {
            lines << (bRemove ? "removed\t" : "gone\t") << label.m_nID << "\t" << escapedText(label.m_text) << "\n";
            if (bRemove) editor.removeLabel(label);
            ++nGone;
        } else if (!label.m_bHasSource) {
            // Made before the translation kept its record: the base as it is
            // now is what it was made from.
            editor.setAttribute(label, kSourceAttribute, pBase->m_text);
            if (label.m_state.empty()) {
                const bool bSame = !pBase->m_text.empty() && label.m_text == pBase->m_text;
                editor.setAttribute(label, kStateAttribute, utf16Text(bSame ? kStateNew : kStateTranslated));
            }
            ++nRecorded;
        } else if (label.m_source != pBase->m_text) {
            editor.setAttribute(label, kSourceAttribute, pBase->m_text);
            if (label.m_state == kStateNew && label.m_text == label.m_source) {
                // Still the base's text: it follows the base.
                editor.setText(label, pBase->m_text);
                ++nFollowed;
            } else {
                editor.setAttribute(label, kPreviousAttribute, label.m_source);
                if (label.m_state != kStateNeedsReview) {
                    editor.setAttribute(label, kStateAttribute, utf16Text(kStateNeedsReview));
                }
                lines << "needs-review\t" << label.m_nID << "\t" << escapedText(pBase->m_text) << "\n";
                ++nReview;
            }
        }
    }
    // New labels in the base's order: each after the label that precedes it
    // in the base, or before the first label.
    const CLabel* pAnchor = nullptr;
    for (const CLabel& label : baseFile.labels()) {
        if (const CLabel* pPresent = file.find(label.m_nID)) {
            pAnchor = pPresent;
            continue;
        }
        std::vector<std::pair<std::string, std::u16string>> attributes = {
            {kSourceAttribute, label.m_text}, {kStateAttribute, utf16Text(kStateNew)}};
        if (!label.m_width.empty()) attributes.emplace_back(kWidthAttribute, utf16Text(label.m_width));
        editor.insertLabel(pAnchor, label.m_nAttribute, label.m_nID, label.m_text, attributes);
        lines << "new\t" << label.m_nID << "\t" << escapedText(label.m_text) << "\n";
        ++nNew;
    }
    // In place (a translation read from standard input goes to standard
    // output), and only when something changed; the report once written.
    const std::string target = output.empty() ? translation : output;
    const bool bInPlace = output.empty() || sameFile(output, translation);
    if (target == "-" || !bInPlace || editor.changed()) {
        if (const int nCode = writeOutput(out, err, target, editor.result(),
                                            outputOptions(bInPlace, bForce, stampOf(file.bytes())))) {
            return nCode;
        }
    }
    std::ostream& report = reportStream(out, err, target);
    report << lines.str();
    report << target << ": " << nNew << " new, " << nReview << " needing review";
    if (nFollowed > 0) report << ", " << nFollowed << " untranslated following the base";
    if (nRecorded > 0) report << ", " << nRecorded << " recorded against the base";
    if (nWidths > 0) report << ", " << nWidths << (nWidths == 1 ? " budget" : " budgets") << " taken from the base";
    report << ", " << nGone << " gone from the base";
    if (nGone > 0) report << (bRemove ? " (removed)" : " (kept; --remove deletes them)");
    report << "\n";
    return kExitOk;
}

}  // namespace

void setupMerge(CLI::App& app, CCommandContext& context) {
    const auto o = std::make_shared<COptions>();
    CLI::App* pMerge = app.add_subcommand(
        "merge", "Bring a translation up to date with its base, in place: add the base's new labels, mark "
                 "labels whose base text changed as needing review, report labels gone from the base.");
    addBaseAndTranslation(*pMerge, o->m_base, o->m_translation);
    pMerge->add_option("-o,--output", o->m_output, "write the result here instead (- for standard output)");
    pMerge->add_flag("--remove", o->m_bRemove, "delete the labels gone from the base");
    addForce(*pMerge, o->m_bForce);
    addLanguages(*pMerge, o->m_languages);
    pMerge->footer("Output: new|needs-review|gone|removed<TAB>ID<TAB>text, then a summary. Only the changed\n"
                   "labels' bytes change; layout, comments and line ends are kept. A TRANSLATION of - is\n"
                   "read from standard input and written to standard output; when the result goes to\n"
                   "standard output the report goes to standard error. An existing -o output other than\n"
                   "the translation is replaced only with --force.\n"
                   "Exit status: 0 on success, 1 on failure, 2 for a usage error, 3 when a file cannot be read.");
    runWith(*pMerge, context, [&context, o] {
        return runMerge(context.m_inputs, o->m_base, o->m_translation, o->m_output, o->m_bRemove, o->m_bForce,
                        o->m_languages, context.m_out, context.m_err);
    });
}

}  // namespace labeltool
