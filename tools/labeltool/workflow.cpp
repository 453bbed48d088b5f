// init, merge, diff, stats and pseudo, and the command line of the workflow.
#include "workflow.hpp"

#include "labeltool.hpp"

#include "label_format.h"

#include <CLI/CLI.hpp>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdio>
#include <iomanip>
#include <map>
#include <ostream>
#include <sstream>

namespace labeltool {

namespace {

// The order in which runDiff prints its groups. The strings are also the keys of its counts and
// lines maps, so they must be spelled as in its switch, or the lines collected under the other key
// would not be printed.
const char* const kKinds[] = {"missing", "empty", "stale", "new", "added", "identical"};

std::u16string u16(const char* sz) { return utf16Text(sz); }

std::string labelCount(std::size_t n) { return std::to_string(n) + (n == 1 ? " label" : " labels"); }

// Returning the exit status lets a command report and stop in one statement.
int fail(std::ostream& err, const std::string& message) {
    err << "labeltool: " << message << "\n";
    return 1;
}

// Writes a command's result to output, or in place of path when output is
// empty; in place only when something changed.
int writeResult(const std::string& path, const std::string& output, const CLabelEditor& editor,
                std::ostream& err) {
    // A given output is written even when nothing was edited, so that the file named by -o exists
    // afterwards.
    if (output.empty() && !editor.changed()) return 0;
    std::string error;
    if (!writeFileBytes(output.empty() ? path : output, editor.result(), &error)) return fail(err, error);
    return 0;
}

// ---- init -------------------------------------------------------------------

int runInit(CInputs& inputs, const std::string& base, const std::string& output, bool bForce, std::ostream& out,
            std::ostream& err) {
    CLabelFile file;
    std::string error;
    if (!file.read(inputs, base, &error)) return readFailure(err, file, error);
    if (!bForce) {
        // Opening for reading serves as the test for existence. It comes before anything is
        // written, so without --force a translation already worked on stays as it was.
        if (std::FILE* pFile = std::fopen(output.c_str(), "rb")) {
            std::fclose(pFile);
            return fail(err, output + ": exists already; 'labeltool merge " + base + " " + output +
                                 "' brings it up to date (--force replaces it)");
        }
    }
    CLabelEditor editor(file);
    for (const CLabel& label : file.labels()) {
        // The copy still holds the base's text, so that text is also its source. Source and text
        // being equal in state new is what later tells runMerge that the label is untranslated and
        // may follow the base.
        editor.setAttribute(label, kSourceAttribute, label.m_text);
        editor.setAttribute(label, kStateAttribute, u16(kStateNew));
        // A base may carry a previous text of its own; the fresh copy has no earlier source for it
        // to describe.
        if (!label.m_previous.empty()) editor.removeAttribute(label, kPreviousAttribute);
    }
    if (!writeFileBytes(output, editor.result(), &error)) return fail(err, error);
    out << output << ": " << labelCount(file.labels().size()) << " from " << base << ", all marked new\n";
    return 0;
}

// ---- merge ------------------------------------------------------------------

int runMerge(CInputs& inputs, const std::string& base, const std::string& translation, const std::string& output, bool bRemove,
             std::ostream& out, std::ostream& err) {
    CLabelFile baseFile;
    CLabelFile file;
    std::string error;
    if (!baseFile.read(inputs, base, &error, false)) return readFailure(err, baseFile, error);
    if (!file.read(inputs, translation, &error)) return readFailure(err, file, error);
    CLabelEditor editor(file);

    // The first loop goes through the translation's labels and decides what becomes of each; the
    // second goes through the base's and inserts those the translation lacks. A label whose source
    // equals the base's text is left alone, so merging again with the same base finds nothing more
    // to edit.
    std::size_t nNew = 0;
    std::size_t nReview = 0;
    std::size_t nGone = 0;
    std::size_t nRecorded = 0;
    std::size_t nFollowed = 0;
    std::ostringstream lines;
    for (const CLabel& label : file.labels()) {
        const CLabel* pBase = baseFile.find(label.m_nID);
        if (pBase == nullptr) {
            lines << (bRemove ? "removed\t" : "gone\t") << label.m_nID << "\t" << escapedText(label.m_text) << "\n";
            // Without --remove the label stays in the file and the next merge reports it again.
            if (bRemove) editor.removeLabel(label);
            ++nGone;
        } else if (!label.m_bHasSource) {
            // Made before the translation kept its record: the base as it is
            // now is what it was made from.
            editor.setAttribute(label, kSourceAttribute, pBase->m_text);
            if (label.m_state.empty()) {
                // A text equal to the base's is taken as not yet translated: for the base text
                // "Open", "Open" becomes new and "Ouvrir" translated. Two empty texts count as
                // translated.
                const bool bSame = !pBase->m_text.empty() && label.m_text == pBase->m_text;
                editor.setAttribute(label, kStateAttribute, u16(bSame ? kStateNew : kStateTranslated));
            }
            ++nRecorded;
        } else if (label.m_source != pBase->m_text) {
            editor.setAttribute(label, kSourceAttribute, pBase->m_text);
            // With source and text "Open" and the base now "Open file", both become "Open file"
            // and the state stays new. A text that differs from its source goes to review instead,
            // since replacing it would lose a translation.
            if (label.m_state == kStateNew && label.m_text == label.m_source) {
                // Still the base's text: it follows the base.
                editor.setText(label, pBase->m_text);
                ++nFollowed;
            } else {
                // Keeps the text the translation was made from, for the reviewer to compare. If
                // the base goes from "A" to "B" to "C" with a merge after each change, the source
                // ends as "C" and the previous text as "B".
                editor.setAttribute(label, kPreviousAttribute, label.m_source);
                if (label.m_state != kStateNeedsReview) {
                    editor.setAttribute(label, kStateAttribute, u16(kStateNeedsReview));
                }
                lines << "needs-review\t" << label.m_nID << "\t" << escapedText(pBase->m_text) << "\n";
                ++nReview;
            }
        }
    }
    // New labels in the base's order: each after the label that precedes it
    // in the base, or before the first label.
    const CLabel* pAnchor = nullptr;
    // The anchor moves only on labels the translation already has, so new neighbours share one.
    // With 1, 2, 3, 4 in the base and 1, 4 in the translation, 2 and 3 are both inserted with
    // anchor 1, in that order of calls. An anchor's ID is in the base, so --remove has not deleted
    // it.
    for (const CLabel& label : baseFile.labels()) {
        if (const CLabel* pPresent = file.find(label.m_nID)) {
            pAnchor = pPresent;
            continue;
        }
        // Text and source both start as the base's text in state new, the combination the first
        // loop recognises in a later merge as still untranslated.
        editor.insertLabel(pAnchor, label.m_nAttribute, label.m_nID, label.m_text,
                           {{kSourceAttribute, label.m_text}, {kStateAttribute, u16(kStateNew)}});
        lines << "new\t" << label.m_nID << "\t" << escapedText(label.m_text) << "\n";
        ++nNew;
    }
    out << lines.str();
    const std::string target = output.empty() ? translation : output;
    out << target << ": " << nNew << " new, " << nReview << " needing review";
    if (nFollowed > 0) out << ", " << nFollowed << " untranslated following the base";
    if (nRecorded > 0) out << ", " << nRecorded << " recorded against the base";
    out << ", " << nGone << " gone from the base";
    if (nGone > 0) out << (bRemove ? " (removed)" : " (kept; --remove deletes them)");
    out << "\n";
    return writeResult(translation, output, editor, err);
}

// ---- diff -------------------------------------------------------------------

int runDiff(CInputs& inputs, const std::string& base, const std::string& translation, const std::vector<std::string>& failOn,
            std::ostream& out, std::ostream& err) {
    CLabelFile baseFile;
    CLabelFile file;
    std::string error;
    if (!baseFile.read(inputs, base, &error, false)) return readFailure(err, baseFile, error);
    const bool bTranslation = file.read(inputs, translation, &error, false);
    // An unreadable translation ends the command. One that fails to read in another way is
    // reported, and the comparison goes on with every base label missing and ends with status 1.
    if (!bTranslation && file.unreadable()) return readFailure(err, file, error);
    if (!bTranslation) err << "labeltool: " << error << "\n";

    // Pointers are sorted rather than labels, so baseFile keeps its own order; it must not be
    // changed or read again while they are in use.
    std::vector<const CLabel*> byID;
    for (const CLabel& label : baseFile.labels()) byID.push_back(&label);
    std::sort(byID.begin(), byID.end(), [](const CLabel* a, const CLabel* b) { return a->m_nID < b->m_nID; });
    std::map<std::string, std::size_t> counts;
    // One stream per kind collects the lines during a single walk in ID order, which groups the
    // output by kind and keeps it sorted by ID within a group.
    std::map<std::string, std::ostringstream> lines;
    std::size_t nFinal = 0;
    for (const CLabel* pBase : byID) {
        const CLabel* pLabel = bTranslation ? file.find(pBase->m_nID) : nullptr;
        const char* szKind = nullptr;
        // Final labels are counted for the summary and translated ones are not reported; both
        // leave szKind null and are skipped below.
        switch (labelStatus(*pBase, pLabel)) {
            case EStatus::kMissing: szKind = "missing"; break;
            case EStatus::kEmpty: szKind = "empty"; break;
            case EStatus::kStale: szKind = "stale"; break;
            case EStatus::kNew: szKind = "new"; break;
            case EStatus::kIdentical: szKind = "identical"; break;
            case EStatus::kFinal: ++nFinal; break;
            case EStatus::kTranslated: break;
        }
        if (szKind == nullptr) continue;
        ++counts[szKind];
        lines[szKind] << szKind << "\t" << pBase->m_nID << "\t" << escapedText(pBase->m_text) << "\n";
    }
    std::vector<const CLabel*> added;
    if (bTranslation) {
        // These need a lookup the other way round, because the loop above starts from base labels
        // and cannot meet an ID the base lacks.
        for (const CLabel& label : file.labels()) {
            if (baseFile.find(label.m_nID) == nullptr) added.push_back(&label);
        }
    }
    std::sort(added.begin(), added.end(), [](const CLabel* a, const CLabel* b) { return a->m_nID < b->m_nID; });
    for (const CLabel* pLabel : added) {
        ++counts["added"];
        lines["added"] << "added\t" << pLabel->m_nID << "\t" << escapedText(pLabel->m_text) << "\n";
    }
    // Indexing creates an empty stream for a kind that had no labels, which prints nothing.
    for (const char* szKind : kKinds) out << lines[szKind].str();

    out << translation << ": " << counts["missing"] << " missing, " << counts["added"] << " added";
    for (const char* szKind : {"empty", "stale", "new"}) {
        if (counts[szKind] > 0) out << ", " << counts[szKind] << " " << szKind;
    }
    if (nFinal > 0) out << ", " << nFinal << " final";
    out << ", " << counts["identical"] << " identical to " << base << " (" << labelCount(baseFile.labels().size())
        << ")\n";

    bool bFail = !bTranslation;
    // A kind that did not occur counts as zero. A translation that could not be read fails
    // whatever kinds are named.
    for (const std::string& kind : failOn) bFail = bFail || counts[kind] > 0;
    return bFail ? 1 : 0;
}

// ---- stats ------------------------------------------------------------------

struct CStats {
    // One row of the report. Each base label adds one to exactly one of the five counts, so they
    // sum to the base's number of labels; labels found only in the translation are not counted.
    std::string m_file;
    // False when reading the file failed; it still gets its row, with every base label under
    // m_nMissing.
    bool m_bRead = false;
    // Includes the labels marked final.
    std::size_t m_nTranslated = 0;
    // Includes texts identical to the base that carry no mark saying otherwise, as well as those
    // marked new.
    std::size_t m_nNew = 0;
    std::size_t m_nStale = 0;
    std::size_t m_nEmpty = 0;
    std::size_t m_nMissing = 0;
};

// Tenths of a percent, rounded down: a gate at 100 never passes short of
// every label.
std::string percentText(std::size_t nDone, std::size_t nAll) {
    // 2 of 3 gives 666 and so "66.6"; 999 of 1000 gives "99.9". A base without labels gives
    // "100.0", which also avoids a division by zero.
    const std::size_t nTenths = nAll == 0 ? 1000 : nDone * 1000 / nAll;
    return std::to_string(nTenths / 10) + "." + std::to_string(nTenths % 10);
}

int runStats(CInputs& inputs, const std::string& base, const std::vector<std::string>& files, const std::string& format,
             double fMinPercent, std::ostream& out, std::ostream& err) {
    CLabelFile baseFile;
    std::string error;
    if (!baseFile.read(inputs, base, &error, false)) return readFailure(err, baseFile, error);
    const std::size_t nLabels = baseFile.labels().size();
    // Rows are gathered for all files before any is printed, because the table's first column is
    // as wide as the longest name. A file that fails does not stop the others; the two flags carry
    // its failure to the exit status.
    std::vector<CStats> all;
    bool bFail = false;
    bool bUnreadable = false;
    for (const std::string& path : files) {
        CStats stats;
        stats.m_file = path;
        CLabelFile file;
        stats.m_bRead = file.read(inputs, path, &error, false);
        if (!stats.m_bRead) {
            err << "labeltool: " << error << "\n";
            bFail = true;
            bUnreadable = bUnreadable || file.unreadable();
        }
        for (const CLabel& label : baseFile.labels()) {
            switch (labelStatus(label, stats.m_bRead ? file.find(label.m_nID) : nullptr)) {
                case EStatus::kMissing: ++stats.m_nMissing; break;
                case EStatus::kEmpty: ++stats.m_nEmpty; break;
                case EStatus::kStale: ++stats.m_nStale; break;
                case EStatus::kNew:
                case EStatus::kIdentical: ++stats.m_nNew; break;
                case EStatus::kTranslated:
                case EStatus::kFinal: ++stats.m_nTranslated; break;
            }
        }
        all.push_back(stats);
    }

    if (format == "json") {
        // The ordered variant keeps the keys in the order they are set here, where the plain json
        // type would sort them by name.
        nlohmann::ordered_json json;
        json["base"] = base;
        json["labels"] = nLabels;
        json["files"] = nlohmann::ordered_json::array();
        for (const CStats& s : all) {
            // The percentage goes through percentText and back to a number, so JSON shows the same
            // rounded-down 66.6 as the other formats and not 66.666.
            json["files"].push_back({{"file", s.m_file},
                                     {"readable", s.m_bRead},
                                     {"translated", s.m_nTranslated},
                                     {"new", s.m_nNew},
                                     {"stale", s.m_nStale},
                                     {"empty", s.m_nEmpty},
                                     {"missing", s.m_nMissing},
                                     {"percent", std::stod(percentText(s.m_nTranslated, nLabels))}});
        }
        out << json.dump(2) << "\n";
    } else if (format == "csv") {
        out << "file,labels,translated,new,stale,empty,missing,percent\n";
        for (const CStats& s : all) {
            std::string file = s.m_file;
            // A comma, quote or line feed in the name would break the row, so the name is put in
            // quotes and its own quotes are doubled: a"b becomes "a""b".
            if (file.find_first_of(",\"\n") != std::string::npos) {
                std::string quoted = "\"";
                for (char c : file) quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
                file = quoted + "\"";
            }
            out << file << "," << nLabels << "," << s.m_nTranslated << "," << s.m_nNew << "," << s.m_nStale << ","
                << s.m_nEmpty << "," << s.m_nMissing << "," << percentText(s.m_nTranslated, nLabels) << "\n";
        }
    } else {
        // Four is the length of the heading "file". The widths below follow the headings:
        // translated takes two spaces and 10 columns, and the percentage 8 and its % sign, which
        // make the 9 of "  percent".
        std::size_t nWidth = 4;
        for (const CStats& s : all) nWidth = std::max(nWidth, s.m_file.size());
        out << std::left << std::setw(static_cast<int>(nWidth)) << "file" << std::right
            << "  translated    new  stale  empty  missing  percent\n";
        for (const CStats& s : all) {
            out << std::left << std::setw(static_cast<int>(nWidth)) << s.m_file << std::right << "  "
                << std::setw(10) << s.m_nTranslated << std::setw(7) << s.m_nNew << std::setw(7) << s.m_nStale
                << std::setw(7) << s.m_nEmpty << std::setw(9) << s.m_nMissing << std::setw(8)
                << percentText(s.m_nTranslated, nLabels) << "%\n";
        }
        out << base << ": " << labelCount(nLabels) << "\n";
    }
    for (const CStats& s : all) {
        // Compares the exact counts and not the rounded text: 2 of 3 passes a minimum of 66.65
        // although it is shown as 66.6. A minimum of 0 turns the gate off, and a base without
        // labels passes any minimum.
        if (fMinPercent > 0 && static_cast<double>(s.m_nTranslated) * 100.0 < fMinPercent * static_cast<double>(nLabels)) {
            err << "labeltool: " << s.m_file << ": " << percentText(s.m_nTranslated, nLabels)
                << "% translated, below the minimum of " << fMinPercent << "%\n";
            bFail = true;
        }
    }
    // An unreadable file outranks the other failures, but only here, after the report on all files
    // is out.
    if (bUnreadable) return kExitUnreadable;
    return bFail ? 1 : 0;
}

// ---- pseudo -----------------------------------------------------------------

// Accented forms of the ASCII letters, one UTF-16 unit each.
constexpr char16_t kAccentedLower[] = u"\u00E0\u0180\u00E7\u0111\u00E9\u0192\u011D\u0125\u00ED\u0135\u0137"
                                      u"\u013A\u0271\u00F1\u00F3\u00FE\u01EB\u0155\u0161\u0163\u00FA\u1E7D"
                                      u"\u0175\u1E8B\u00FD\u017E";
// Indexed by the letter's distance from 'A', as kAccentedLower is from 'a', so the entries must
// stay in alphabetical order.
constexpr char16_t kAccentedUpper[] = u"\u00C0\u0181\u00C7\u0110\u00C9\u0191\u011C\u0124\u00CD\u0134\u0136"
                                      u"\u0139\u1E40\u00D1\u00D3\u00DE\u01EA\u0154\u0160\u0162\u00DA\u1E7C"
                                      u"\u0174\u1E8A\u00DD\u017D";
// 26 letters and the terminating zero make 27. An entry of two units or a missing one would shift
// the letters after it, and stops the build here.
static_assert(sizeof kAccentedLower / sizeof(char16_t) == 27 && sizeof kAccentedUpper / sizeof(char16_t) == 27);

// Tests plain ranges, so that the answer does not depend on the locale.
bool isAsciiLetter(char16_t c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

}  // namespace

// Accents every letter outside printf conversions (%d, %-5s) and {...}
// placeholders, pads with '~' to nRatioPercent of the original length and
// brackets the result; never more than the host's 99 units, and an empty
// text stays empty.
std::u16string pseudoText(const std::u16string& text, unsigned nRatioPercent) {
    // Without this an empty text would come out as "[]".
    if (text.empty()) return text;
    std::u16string inner;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char16_t c = text[i];
        if (c == '%' || c == '{') {
            const std::size_t nBegin = i;
            if (c == '%') {
                // Stops at the first ASCII letter or at a second '%'. So "%-5s" is copied whole,
                // and "%%" as a pair, whose second '%' then does not start another conversion.
                while (++i < text.size() && !isAsciiLetter(text[i]) && text[i] != '%') {}
            } else {
                while (++i < text.size() && text[i] != '}') {}
            }
            // The text ended before the placeholder did. Stepping back to the last unit makes the
            // append below take all that is left: in "100%" the lone "%" is copied as it is.
            if (i >= text.size()) i = text.size() - 1;
            inner.append(text, nBegin, i - nBegin + 1);
        } else if (c >= 'a' && c <= 'z') {
            inner += kAccentedLower[c - 'a'];
        } else if (c >= 'A' && c <= 'Z') {
            inner += kAccentedUpper[c - 'A'];
        } else {
            inner += c;
        }
    }
    // Adding 99 rounds the division up: 7 units at 130 percent want 9.1 and so get 10. Each unit
    // is replaced by one unit, so inner is 7 long too, 9 with its brackets, and one '~' fills the
    // rest. At 100 percent the brackets alone set the length.
    const std::size_t nWanted = (text.size() * nRatioPercent + 99) / 100;
    const std::size_t nTarget = std::min(kHostUnits, std::max(nWanted, inner.size() + 2));
    // Holds only when the host's limit has set the target. At 99 units, 97 are left between the
    // brackets.
    if (inner.size() + 2 > nTarget) {
        std::size_t nKeep = nTarget - 2;
        // A cut between the halves of a surrogate pair would leave the first one unpaired, so it
        // goes too; the padding below fills its place.
        if (nKeep > 0 && inner[nKeep - 1] >= 0xD800 && inner[nKeep - 1] <= 0xDBFF) --nKeep;
        inner.resize(nKeep);
    }
    // inner is at most nTarget - 2 long by now, so the unsigned subtraction cannot wrap.
    inner.append(nTarget - 2 - inner.size(), u'~');
    return u"[" + inner + u"]";
}

namespace {

int runPseudo(CInputs& inputs, const std::string& base, const std::string& output, unsigned nRatioPercent, std::ostream& out,
              std::ostream& err) {
    CLabelFile file;
    std::string error;
    if (!file.read(inputs, base, &error)) return readFailure(err, file, error);
    CLabelEditor editor(file);
    for (const CLabel& label : file.labels()) {
        // No source or state is set here. Unless the base carries them itself, runMerge would
        // treat the output as a translation made before such records were kept.
        if (!label.m_text.empty()) editor.setText(label, pseudoText(label.m_text, nRatioPercent));
    }
    if (!writeFileBytes(output, editor.result(), &error)) return fail(err, error);
    out << output << ": " << labelCount(file.labels().size()) << " pseudo-translated from " << base << "\n";
    return 0;
}

}  // namespace

// The order of the tests decides. Staleness comes before final, so a label marked final is
// reported again once its base text changes. Final comes before identical, so "OK" kept on purpose
// as "OK" is not taken for untranslated. Without a recorded source only the needs-review state
// makes a label stale. A label empty in both files is neither empty nor identical; without a state
// it counts as translated.
EStatus labelStatus(const CLabel& base, const CLabel* pTranslation) {
    if (pTranslation == nullptr) return EStatus::kMissing;
    const CLabel& label = *pTranslation;
    if (label.m_text.empty() && !base.m_text.empty()) return EStatus::kEmpty;
    if (label.m_state == kStateNeedsReview || (label.m_bHasSource && label.m_source != base.m_text)) {
        return EStatus::kStale;
    }
    if (label.m_state == kStateFinal) return EStatus::kFinal;
    if (label.m_state == kStateNew) return EStatus::kNew;
    if (!base.m_text.empty() && label.m_text == base.m_text) return EStatus::kIdentical;
    return EStatus::kTranslated;
}

// What the command line fills in and run reads. The options hold references to these fields, so
// the object must stay at one address from the constructor until parsing is done; it lives on the
// heap behind m_p for that.
struct CWorkflowCommands::COptions {
    // The subcommands belong to the CLI::App, which must therefore outlive this object's use in
    // run.
    CLI::App* m_pInit = nullptr;
    CLI::App* m_pMerge = nullptr;
    CLI::App* m_pDiff = nullptr;
    CLI::App* m_pStats = nullptr;
    CLI::App* m_pExport = nullptr;
    CLI::App* m_pImport = nullptr;
    CLI::App* m_pPseudo = nullptr;
    std::string m_base;
    std::string m_translation;
    // Empty when -o was not given, which runMerge takes as writing in place.
    std::string m_output;
    std::string m_input;
    std::vector<std::string> m_files;
    // The default is replaced, not extended, when --fail-on is given.
    std::vector<std::string> m_failOn{"missing"};
    // Stays empty when stats gets no --format, and runStats then prints the table.
    std::string m_format;
    double m_fMinPercent = 0;
    double m_fRatio = 1.3;
    bool m_bForce = false;
    bool m_bRemove = false;
};

namespace {

// The BASE TRANSLATION pair of arguments, and -o when szOutput is given.
void addFiles(CLI::App* pCommand, std::string* pBase, std::string* pTranslation, std::string* pOutput = nullptr,
              const char* szOutput = nullptr) {
    // The option keeps a reference to the string behind the pointer, so the strings must live
    // until the command line has been parsed.
    pCommand->add_option("BASE", *pBase, "the original label file")->required();
    if (pTranslation) pCommand->add_option("TRANSLATION", *pTranslation, "its translation")->required();
    if (pOutput) pCommand->add_option("-o,--output", *pOutput, szOutput);
}

}  // namespace

// Declares the subcommands and binds their options; nothing runs yet. The caller parses app after
// this and then calls run. Several subcommands share a field such as m_base, and run passes it on
// to the one that was parsed.
CWorkflowCommands::CWorkflowCommands(CLI::App& app) : m_p(std::make_unique<COptions>()) {
    COptions& o = *m_p;
    const char* const szBase = "the original label file";

    o.m_pInit = app.add_subcommand("init", "Start a translation: a copy of BASE whose every label is marked new.");
    o.m_pInit->add_option("BASE", o.m_base, szBase)->required();
    o.m_pInit->add_option("-o,--output", o.m_output, "the new translation")->required();
    o.m_pInit->add_flag("--force", o.m_bForce, "replace the output when it exists");
    o.m_pInit->footer("Each label records the base text it was made from (x-source) and its state (x-state);\n"
                      "the library reads neither.\nExit status: 0 on success, 1 on failure, 2 for a usage error.");

    o.m_pMerge = app.add_subcommand(
        "merge", "Bring a translation up to date with its base, in place: add the base's new labels, mark "
                 "labels whose base text changed as needing review, report labels gone from the base.");
    addFiles(o.m_pMerge, &o.m_base, &o.m_translation, &o.m_output, "write the result here instead");
    o.m_pMerge->add_flag("--remove", o.m_bRemove, "delete the labels gone from the base");
    o.m_pMerge->footer("Output: new|needs-review|gone|removed<TAB>ID<TAB>text, then a summary. Only the changed\n"
                       "labels' bytes change; layout, comments and line ends are kept.\n"
                       "Exit status: 0 on success, 1 on failure, 2 for a usage error.");

    o.m_pDiff = app.add_subcommand(
        "diff", "Compare a translation with its base: IDs missing from it, empty, stale (base text changed "
                "since translation), new, added, and identical to the base (likely untranslated).");
    addFiles(o.m_pDiff, &o.m_base, &o.m_translation);
    // "--fail-on missing,stale" gives two entries. The check turns away other words, which runDiff
    // would look up as a kind with no labels and so let pass. The list must be kept in step with
    // kKinds.
    o.m_pDiff->add_option("--fail-on", o.m_failOn, "kinds that make the exit status 1 (default: missing)")
        ->delimiter(',')
        ->check(CLI::IsMember({"missing", "empty", "stale", "new", "added", "identical"}));
    o.m_pDiff->footer("Output: KIND<TAB>ID<TAB>text by kind, then by ID, then a summary. identical counts\n"
                      "non-empty texts not marked final (x-state=\"final\": legitimately the same).\n"
                      "Exit status: 0 when no ID is of a --fail-on kind, 1 when one is (or a file gives no "
                      "labels), 2 for a usage error.");

    o.m_pStats = app.add_subcommand("stats", "Per translation: labels translated, new, stale, empty, missing, "
                                             "and the percentage translated.");
    o.m_pStats->add_option("BASE", o.m_base, szBase)->required();
    o.m_pStats->add_option("FILE", o.m_files, "translations")->required();
    o.m_pStats->add_option("--format", o.m_format, "table (default), csv or json")
        ->check(CLI::IsMember({"table", "csv", "json"}));
    o.m_pStats->add_option("--min-percent", o.m_fMinPercent, "fail when a translation has less")
        ->check(CLI::Range(0.0, 100.0));
    o.m_pStats->footer("new counts labels marked new and unmarked texts identical to the base; the percentage\n"
                       "is rounded down.\nExit status: 0, or 1 when a file gives no labels or is below "
                       "--min-percent; 2 for a usage error.");

    o.m_pExport = app.add_subcommand("export", "Write a translation as PO or XLIFF 1.2 for translation tools.");
    addFiles(o.m_pExport, &o.m_base, &o.m_translation);
    o.m_pExport->add_option("--format", o.m_format, "po or xliff")->required()->check(CLI::IsMember({"po", "xliff"}));
    o.m_pExport->add_option("-o,--output", o.m_output, "the PO or XLIFF file")->required();
    o.m_pExport->footer("Exit status: 0 on success, 1 on failure, 2 for a usage error.");

    o.m_pImport = app.add_subcommand(
        "import", "Take the texts of a PO or XLIFF file (told apart by content) into a translation, in place.");
    o.m_pImport->add_option("TRANSLATION", o.m_translation, "the translation")->required();
    o.m_pImport->add_option("FILE", o.m_input, "the PO or XLIFF file")->required();
    o.m_pImport->add_option("-o,--output", o.m_output, "write the result here instead");
    o.m_pImport->footer("Texts longer than the host's 99 UTF-16 units are refused; the result is checked as\n"
                        "'labeltool check' does.\nExit status: 0 on success, 1 when a text is refused or the "
                        "check finds errors, 2 for a usage error.");

    o.m_pPseudo = app.add_subcommand(
        "pseudo", "Pseudo-translate a base for testing the host's screens: accented letters, brackets, growth.");
    o.m_pPseudo->add_option("BASE", o.m_base, szBase)->required();
    o.m_pPseudo->add_option("-o,--output", o.m_output, "the pseudo-translation")->required();
    o.m_pPseudo->add_option("--ratio", o.m_fRatio, "length against the base's (default 1.3)")
        ->check(CLI::Range(1.0, 3.0));
    o.m_pPseudo->footer("Texts never grow beyond the host's 99 UTF-16 units.\n"
                        "Exit status: 0 on success, 1 on failure, 2 for a usage error.");
}

// Defined here, where COptions is complete, because unique_ptr needs the whole type to delete it.
CWorkflowCommands::~CWorkflowCommands() = default;

int CWorkflowCommands::run(CInputs& inputs, std::ostream& out, std::ostream& err) const {
    const COptions& o = *m_p;
    if (o.m_pInit->parsed()) return runInit(inputs, o.m_base, o.m_output, o.m_bForce, out, err);
    if (o.m_pMerge->parsed()) return runMerge(inputs, o.m_base, o.m_translation, o.m_output, o.m_bRemove, out, err);
    if (o.m_pDiff->parsed()) return runDiff(inputs, o.m_base, o.m_translation, o.m_failOn, out, err);
    if (o.m_pStats->parsed()) return runStats(inputs, o.m_base, o.m_files, o.m_format, o.m_fMinPercent, out, err);
    if (o.m_pExport->parsed()) {
        return exportTranslation(inputs, o.m_base, o.m_translation, o.m_format, o.m_output, out, err);
    }
    if (o.m_pImport->parsed()) return importTranslation(inputs, o.m_translation, o.m_input, o.m_output, out, err);
    if (o.m_pPseudo->parsed()) {
        // Adding 0.5 rounds to the nearest percent: 1.15 * 100 comes out just below 115 in
        // floating point and would be cut to 114. The range check on --ratio keeps the result
        // between 100 and 300.
        return runPseudo(inputs, o.m_base, o.m_output, static_cast<unsigned>(o.m_fRatio * 100 + 0.5), out, err);
    }
    // None of these subcommands was parsed; -1 is no exit status of theirs, so the caller can tell
    // and try its other commands.
    return -1;
}

}  // namespace labeltool
