// labeltool diff BASE TRANSLATION: each label of a translation that is not
// done, by its translation status, and the labels its base lacks.
#include "commands/command.hpp"

#include "label_file/label_file.hpp"
#include "text/placeholders.hpp"
#include "label_file/status.hpp"
#include "text/unicode.hpp"

#include <algorithm>
#include <map>
#include <memory>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

namespace labeltool {

namespace {

// The order in which runDiff prints its groups. The same strings are the keys of its two maps and
// the values --fail-on accepts, so a new kind has to be added here, to the IsMember list in
// setupDiff and where it is counted. A kind that is counted but not listed here would never have
// its lines printed.
const char* const kKinds[] = {"missing", "empty", "stale", "new", "added", "identical", "placeholders"};

struct COptions {
    std::string m_base;
    std::string m_translation;
    // Stands only while --fail-on is not given. A given list replaces it, so "--fail-on stale" no
    // longer fails on missing labels unless it names them too.
    std::vector<std::string> m_failOn{"missing"};
};

int runDiff(CInputs& inputs, const std::string& base, const std::string& translation, const std::vector<std::string>& failOn,
            std::ostream& out, std::ostream& err) {
    CLabelFile baseFile;
    CLabelFile file;
    std::string error;
    CProgress progress(err, progressShown(err), "diff");
    if (!baseFile.read(inputs, base, &error, false, &progress)) return readFailure(err, baseFile, error);
    const bool bTranslation = file.read(inputs, translation, &error, false, &progress);
    // A translation that cannot be read ends the command. One that was read but yields no labels
    // is only reported, and the comparison goes on with a null label for each base label.
    if (!bTranslation && file.unreadable()) return readFailure(err, file, error);
    if (!bTranslation) err << "labeltool: " << error << "\n";

    // Pointers are sorted rather than labels, so the base keeps its file order. They point into
    // baseFile, which must stay unchanged while they are in use.
    std::vector<const CLabel*> byID;
    for (const CLabel& label : baseFile.labels()) byID.push_back(&label);
    std::sort(byID.begin(), byID.end(), [](const CLabel* a, const CLabel* b) { return a->m_nID < b->m_nID; });
    std::map<std::string, std::size_t> counts;
    std::map<std::string, std::ostringstream> lines;
    std::size_t nFinal = 0;
    for (const CLabel* pBase : byID) {
        const CLabel* pLabel = bTranslation ? file.find(pBase->m_nID) : nullptr;
        const char* szKind = nullptr;
        const EStatus eStatus = labelStatus(*pBase, pLabel);
        switch (eStatus) {
            case EStatus::kMissing: szKind = "missing"; break;
            case EStatus::kEmpty: szKind = "empty"; break;
            case EStatus::kStale: szKind = "stale"; break;
            case EStatus::kNew: szKind = "new"; break;
            case EStatus::kIdentical: szKind = "identical"; break;
            case EStatus::kFinal: ++nFinal; break;
            case EStatus::kTranslated: break;
        }
        // Only these statuses reach the comparison, which needs a non-null pLabel. It is separate
        // from the switch because a label can count twice: a stale one with other placeholders
        // gets a line under "placeholders" and one under "stale", and adds one to each count.
        if (eStatus == EStatus::kTranslated || eStatus == EStatus::kFinal || eStatus == EStatus::kStale) {
            // A text of its own keeps the base's placeholders.
            const std::string problems = placeholderSummary(pBase->m_text, pLabel->m_text);
            if (!problems.empty()) {
                ++counts["placeholders"];
                lines["placeholders"] << "placeholders\t" << pBase->m_nID << "\t" << escapedText(pLabel->m_text)
                                      << "\t" << problems << "\n";
            }
        }
        // Translated and final labels have no kind and so no line of their own. Final ones appear
        // as a number in the summary, translated ones not at all.
        if (szKind == nullptr) continue;
        ++counts[szKind];
        lines[szKind] << szKind << "\t" << pBase->m_nID << "\t" << escapedText(pBase->m_text) << "\n";
    }
    std::vector<const CLabel*> added;
    if (bTranslation) {
        for (const CLabel& label : file.labels()) {
            if (baseFile.find(label.m_nID) == nullptr) added.push_back(&label);
        }
    }
    std::sort(added.begin(), added.end(), [](const CLabel* a, const CLabel* b) { return a->m_nID < b->m_nID; });
    for (const CLabel* pLabel : added) {
        ++counts["added"];
        lines["added"] << "added\t" << pLabel->m_nID << "\t" << escapedText(pLabel->m_text) << "\n";
    }
    // Indexing the map makes an empty stream for a kind without lines, which prints nothing. The
    // counts below rely on the same behaviour to give 0.
    for (const char* szKind : kKinds) out << lines[szKind].str();

    // Every count, zero or not, in the same order, so that scripts can read it.
    out << translation << ": ";
    for (const char* szKind : {"missing", "added", "empty", "stale", "new"}) out << counts[szKind] << " " << szKind << ", ";
    out << nFinal << " final, " << counts["placeholders"] << " with other placeholders, " << counts["identical"]
        << " identical to " << base << " (" << labelCount(baseFile.labels().size()) << ")\n";

    // A translation without labels fails whatever --fail-on names. Otherwise one listed kind with
    // a count above 0 is enough: with "stale,empty", 0 stale and 2 empty give kExitFailure, while
    // 5 missing alone would give kExitOk.
    bool bFail = !bTranslation;
    for (const std::string& kind : failOn) bFail = bFail || counts[kind] > 0;
    return bFail ? kExitFailure : kExitOk;
}

}  // namespace

void setupDiff(CLI::App& app, CCommandContext& context) {
    // Shared with the callback below, because the parser writes into these members after setupDiff
    // has returned.
    const auto o = std::make_shared<COptions>();
    CLI::App* pDiff = app.add_subcommand(
        "diff", "Compare a translation with its base: IDs missing from it, empty, stale (base text changed "
                "since translation), new, added, and identical to the base (likely untranslated).");
    addBaseAndTranslation(*pDiff, o->m_base, o->m_translation);
    pDiff->add_option("--fail-on", o->m_failOn, "kinds that make the exit status 1 (default: missing)")
        ->delimiter(',')
        ->check(CLI::IsMember({"missing", "empty", "stale", "new", "added", "identical", "placeholders"}));
    pDiff->footer("Output: KIND<TAB>ID<TAB>text by kind, then by ID, then a summary. identical counts\n"
                  "non-empty texts not marked final (x-state=\"final\": legitimately the same); placeholders,\n"
                  "one line each with what differs, texts whose placeholders are not the base's (%d, {0}).\n"
                  "Exit status: 0 when no ID is of a --fail-on kind, 1 when one is (or a file gives no "
                  "labels), 2 for a usage error, 3 when a file cannot be read.");
    runWith(*pDiff, context, [&context, o] {
        return runDiff(context.m_inputs, o->m_base, o->m_translation, o->m_failOn, context.m_out, context.m_err);
    });
}

}  // namespace labeltool
