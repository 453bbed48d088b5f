// labeltool merge BASE TRANSLATION: the translation brought up to date with
// its base, in place, changing only the labels it reports.
#include "commands/command.hpp"

#include "exchange/export_units.hpp"
#include "label_file/label_file.hpp"
#include "label_file/status.hpp"
#include "memory/memory_files.hpp"
#include "memory/similarity.hpp"
#include "memory/tmx.hpp"
#include "text/unicode.hpp"
#include "measure/width_rules.hpp"

#include "label_format.h"

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <optional>
#include <ostream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace labeltool {

namespace {

// Brings a translation in line with its base in two passes. setupMerge fills a COptions that
// runMerge works from: the first pass walks the translation's labels and edits what changed, the
// second walks the base's and inserts what is missing. Edits collect in one CLabelEditor and
// report lines in a string stream, so no report appears when the write fails. CMemoryFill looks
// labels up in translation memories that must be loaded before the first lookup, and keepRemoved
// saves deleted translations to a TMX file ahead of the main write.
struct COptions {
    std::string m_base;
    std::string m_translation;
    std::string m_output;
    bool m_bRemove = false;
    bool m_bForce = false;
    CLanguages m_languages;
    std::vector<std::string> m_memories;
    int m_nMinSimilarity = kDefaultMinSimilarity;
    bool m_bExactAsTranslated = false;
    std::string m_keepIn;
};

// The memories of a merge and what they gave: each new or stale label looked
// up, its exact match filling its text, its near match kept as a suggestion.
class CMemoryFill {
public:
    CMemoryFill(const COptions& o, CLabelEditor& editor, std::ostream& lines)
        : m_o(o), m_editor(editor), m_lines(lines) {}

    bool on() const { return !m_o.m_memories.empty(); }
    // Handed out for changing, because runMerge has readMemories fill it; a lookUp before that
    // would search an empty memory.
    CTranslationMemory& memory() { return m_memory; }

    // The match of a label with the base label base, counted and reported
    // on lines (the report's by default).
    CMatch lookUp(const CLabel& base) { return lookUp(base, m_lines); }
    // The stream is a parameter so that runMerge can hold these lines back and place them after
    // the label's needs-review line.
    CMatch lookUp(const CLabel& base, std::ostream& lines) {
        CMatch match = m_memory.match(base.m_text, base.m_nAttribute);
        const std::string id = std::to_string(base.m_nID);
        switch (match.m_eKind) {
            case EMatch::kExact:
                ++m_nExact;
                lines << "exact\t" << id << "\t" << escapedText(match.m_text) << "\tfrom " << origin(match) << "\n";
                if (!match.m_others.empty()) {
                    ++m_nDisagreeing;
                    // Only the first losing unit is quoted, the rest are counted: with three
                    // others the line ends in "and 2 more".
                    const CMemoryUnit& other = *match.m_others.front();
                    // The reason given is the first that applies: the winner is the translation's
                    // own and the quoted loser is not, else their dates differ, else it came down
                    // to the order of the memories. Two own labels with different dates thus read
                    // as "the most recent".
                    const bool bOwn = m_memory.origins()[match.m_pUnit->m_nOrigin].m_bOwn &&
                                      !m_memory.origins()[other.m_nOrigin].m_bOwn;
                    lines << "disagree\t" << id << "\t" << escapedText(match.m_text) << " ("
                            << (bOwn ? "the translation's own"
                                : match.m_pUnit->m_nDate != other.m_nDate ? "the most recent"
                                                                           : "the memory named later")
                            << ") over " << escapedText(other.m_target) << " from "
                            << m_memory.origins()[other.m_nOrigin].m_name;
                    if (match.m_others.size() > 1) lines << " and " << match.m_others.size() - 1 << " more";
                    lines << "\n";
                }
                break;
            case EMatch::kNear:
                ++m_nNear;
                lines << "near\t" << id << "\t" << match.m_nScore << "%\t" << escapedText(match.m_text) << "\tfrom "
                        << origin(match) << "\n";
                break;
            case EMatch::kNone: ++m_nNone; break;
        }
        return match;
    }

    // Whether a label an exact match filled is marked for review.
    bool exactReviewed() const { return !m_o.m_bExactAsTranslated; }
    // The state of a label an exact match filled.
    std::u16string exactState() const {
        return utf16Text(m_o.m_bExactAsTranslated ? kStateTranslated : kStateNeedsReview);
    }

    // The suggestion's attributes of a near match, as a new label takes them.
    std::vector<std::pair<std::string, std::u16string>> suggestion(const CMatch& match) const {
        // Exact matches give an empty list too, as their text goes into the label itself; suggest
        // relies on this to clear an outdated suggestion.
        if (match.m_eKind != EMatch::kNear) return {};
        return {{kSuggestionAttribute, match.m_text},
                {kSuggestionSourceAttribute, match.m_pUnit->m_source},
                {kSuggestionScoreAttribute, utf16Text(std::to_string(match.m_nScore))},
                {kSuggestionOriginAttribute, utf16Text(origin(match))}};
    }

    // A label's suggestion made the match's: set, or removed when the match
    // is none.
    void suggest(const CLabel& label, const CMatch& match) {
        const auto attributes = suggestion(match);
        // The null check skips labels without a suggestion, so that they get no needless edits.
        if (attributes.empty() && label.m_pSuggestion != nullptr) {
            for (const char* szName : kSuggestionAttributes) m_editor.removeAttribute(label, szName);
        }
        for (const auto& [name, value] : attributes) m_editor.setAttribute(label, name.c_str(), value);
    }

    // "; memory: 2 exact (1 disagreeing), 1 near, 3 no match"
    std::string summary() const {
        if (!on()) return {};
        return "; memory: " + std::to_string(m_nExact) + " exact" +
               (m_nDisagreeing > 0 ? " (" + std::to_string(m_nDisagreeing) + " disagreeing)" : std::string()) + ", " +
               std::to_string(m_nNear) + " near, " + std::to_string(m_nNone) + " no match";
    }

private:
    std::string origin(const CMatch& match) const { return m_memory.origins()[match.m_pUnit->m_nOrigin].m_name; }

    const COptions& m_o;
    CLabelEditor& m_editor;
    std::ostream& m_lines;
    CTranslationMemory m_memory;
    std::size_t m_nExact = 0;
    std::size_t m_nNear = 0;
    std::size_t m_nNone = 0;
    std::size_t m_nDisagreeing = 0;
};

// Label ID, attribute and date are left out of the comparison, so two labels that share source and
// translation count as one pair.
bool samePair(const CTmxPair& a, const CTmxPair& b) {
    return a.m_sourceLanguage == b.m_sourceLanguage && a.m_language == b.m_language && a.m_source == b.m_source &&
           a.m_target == b.m_target;
}

// Whether a unit read has the pair's two texts in its two languages, among
// whatever other variants it has.
bool unitHolds(const CTmxUnit& unit, const CTmxPair& pair) {
    const auto has = [&unit](const std::string& language, const std::u16string& text) {
        const std::string utf8 = utf8Text(text);
        // Languages must be equal as strings, so "de" does not match "de-AT", and a variant
        // flagged as having markup never counts, even when its segment is the same.
        return std::any_of(unit.m_variants.begin(), unit.m_variants.end(), [&](const CTmxVariant& v) {
            return v.m_language == language && !v.m_bMarkup && v.m_segment == utf8;
        });
    };
    return has(pair.m_sourceLanguage, pair.m_source) && has(pair.m_language, pair.m_target);
}

// The removed labels' pairs that the memory file keepIn (TMX) does not hold
// yet added to it, all it holds kept as it stands; kExitOk once written.
int keepRemoved(CInputs& inputs, const std::string& keepIn, const std::vector<CTmxPair>& removed,
                const CLanguages& languages, std::ostream& out, std::ostream& err) {
    // Both languages go into each pair and unitHolds compares by them, so without either one
    // nothing can be matched or written.
    if (languages.m_language.empty() || languages.m_sourceLanguage.empty()) {
        return fail(err, keepIn + ": not written: the translation's languages are not both known (give --language "
                                  "and --source-language)");
    }
    if (!outputExists(keepIn)) {
        std::vector<CTmxPair> pairs;
        for (const CTmxPair& pair : removed) {
            // Two removed labels that both turn "Open" into "Öffnen" give a single unit.
            if (std::none_of(pairs.begin(), pairs.end(), [&pair](const CTmxPair& p) { return samePair(p, pair); })) {
                pairs.push_back(pair);
            }
        }
        return writeOutput(out, err, keepIn, tmxText(pairs, exportTime()), outputOptions(false, false, {}));
    }
    const CInput& input = inputs.get(keepIn);
    if (!input.readable()) return fail(err, keepIn + ": " + input.failure(), kExitUnreadable);
    CTmxFile held;
    std::string error;
    if (!readTmx(input.m_bytes, &held, &error)) return fail(err, keepIn + ":" + error + "; not written");
    std::vector<CTmxPair> added;
    for (const CTmxPair& pair : removed) {
        const auto holds = [&pair](const CTmxUnit& unit) { return unitHolds(unit, pair); };
        // Looked for among the file's units and those already picked in this loop, so neither an
        // earlier run nor a second label with the same texts gives a duplicate.
        const bool bHeld = std::any_of(held.m_units.begin(), held.m_units.end(), holds) ||
                           std::any_of(added.begin(), added.end(), [&pair](const CTmxPair& p) { return samePair(p, pair); });
        if (!bHeld) added.push_back(pair);
    }
    std::string text;
    if (!tmxWithUnits(input.m_bytes, held, added, &text, &error)) {
        return fail(err, keepIn + ": not written: " + error);
    }
    // Taken from the very bytes the new text was built on, so the stamp describes the version that
    // was read, not whatever is on disk by now.
    const std::optional<CReadStamp> read = stampOf(input.m_bytes);
    return writeOutput(out, err, keepIn, text, outputOptions(true, false, read));
}

int runMerge(CInputs& inputs, const COptions& o, std::ostream& out, std::ostream& err) {
    const std::string& base = o.m_base;
    const std::string& translation = o.m_translation;
    const std::string& output = o.m_output;
    const bool bRemove = o.m_bRemove;
    const CLanguages& languages = o.m_languages;
    CLabelFile baseFile;
    CLabelFile file;
    std::string error;
    // Checked pair by pair before anything is read, since standard input can be consumed only
    // once.
    if (const int nCode = standardInputOnce(err, base, translation)) return nCode;
    for (const std::string& memory : o.m_memories) {
        for (const std::string* pOther : {&base, &translation}) {
            if (const int nCode = standardInputOnce(err, memory, *pOther)) return nCode;
        }
    }
    CProgress progress(err, progressShown(err), "merge");
    if (!baseFile.read(inputs, base, &error, false, &progress)) return readFailure(err, baseFile, error);
    if (!file.read(inputs, translation, &error, true, &progress)) return readFailure(err, file, error);
    CLabelEditor editor(file);
    recordLanguages(file, languages, editor);
    const CLanguages known = languagesOf(file, languages);
    // Declared before fill, which keeps a reference to it, and printed only after the write has
    // gone through.
    std::ostringstream lines;
    CMemoryFill fill(o, editor, lines);
    if (fill.on()) {
        const CMemoryRead read =
            readMemories(inputs, file, known, o.m_memories, o.m_nMinSimilarity, fill.memory());
        for (const std::string& note : read.m_notes) err << "labeltool: " << note << "\n";
        if (!read.m_bRead) return fail(err, read.m_error, read.m_bUnreadable ? kExitUnreadable : kExitFailure);
    }
    std::vector<CTmxPair> kept;

    std::size_t nNew = 0;
    std::size_t nReview = 0;
    std::size_t nGone = 0;
    std::size_t nRecorded = 0;
    std::size_t nFollowed = 0;
    std::size_t nWidths = 0;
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
            CMemoryUnit pair;
            // Only a label that translatedPair accepts is kept; the others are deleted without
            // being added to the TMX file.
            if (bRemove && !o.m_keepIn.empty() && translatedPair(label, &pair)) {
                kept.push_back({known.m_sourceLanguage, known.m_language, pair.m_source, pair.m_target,
                                {label.m_nID}, xmultilang::kLabelAttributes[label.m_nAttribute],
                                static_cast<std::int64_t>(exportTime())});
            }
            ++nGone;
        } else if (!label.m_bHasSource) {
            // Made before the translation kept its record: the base as it is
            // now is what it was made from.
            editor.setAttribute(label, kSourceAttribute, pBase->m_text);
            // A state already present is left alone. Otherwise a text equal to a non-empty base
            // text is taken as untranslated: "Open" over "Open" becomes new, "Öffnen" over "Open"
            // becomes translated.
            if (label.m_state.empty()) {
                const bool bSame = !pBase->m_text.empty() && label.m_text == pBase->m_text;
                editor.setAttribute(label, kStateAttribute, utf16Text(bSame ? kStateNew : kStateTranslated));
            }
            ++nRecorded;
        } else if (label.m_source != pBase->m_text) {
            // label must keep giving the old source after this edit: the next line compares with
            // it and kPreviousAttribute is set from it.
            editor.setAttribute(label, kSourceAttribute, pBase->m_text);
            // Untouched since it was copied from the base. With source and text "Open", state new
            // and a base now saying "Open file", the text becomes "Open file" and stays new; had
            // the text been "Öffnen", it would be kept, "Open" recorded as previous and the state
            // set to needs-review. An exact match replaces the text in both cases.
            const bool bFollowing = label.m_state == kStateNew && label.m_text == label.m_source;
            // Buffered because the match decides whether a needs-review line is written, yet that
            // line has to come first.
            std::ostringstream found;
            const CMatch match = fill.on() ? fill.lookUp(*pBase, found) : CMatch();
            if (!bFollowing) {
                editor.setAttribute(label, kPreviousAttribute, label.m_source);
                // With --exact-as-translated an exact match settles the label, so it is neither
                // listed nor counted as needing review.
                if (match.m_eKind != EMatch::kExact || fill.exactReviewed()) {
                    lines << "needs-review\t" << label.m_nID << "\t" << escapedText(pBase->m_text) << "\n";
                    ++nReview;
                }
            }
            lines << found.str();
            if (match.m_eKind == EMatch::kExact) {
                if (match.m_text != label.m_text) editor.setText(label, match.m_text);
                if (utf16Text(label.m_state) != fill.exactState()) {
                    editor.setAttribute(label, kStateAttribute, fill.exactState());
                }
            } else if (bFollowing) {
                // Still the base's text: it follows the base.
                editor.setText(label, pBase->m_text);
                ++nFollowed;
            } else if (label.m_state != kStateNeedsReview) {
                editor.setAttribute(label, kStateAttribute, utf16Text(kStateNeedsReview));
            }
            // Skipped without memories: match would then be empty and suggest would delete a
            // suggestion left by an earlier merge.
            if (fill.on()) fill.suggest(label, match);
        } else if (fill.on() && labelStatus(*pBase, &label) == EStatus::kNew) {
            // Untranslated still: the memories may have it now.
            const CMatch match = fill.lookUp(*pBase);
            if (match.m_eKind == EMatch::kExact) {
                editor.setText(label, match.m_text);
                editor.setAttribute(label, kStateAttribute, fill.exactState());
            }
            fill.suggest(label, match);
        }
    }
    // New labels in the base's order: each after the label that precedes it
    // in the base, or before the first label.
    const CLabel* pAnchor = nullptr;
    for (const CLabel& label : baseFile.labels()) {
        // The anchor is a label of the translation, not of the base. With 10, 20, 30 in the base
        // and 10, 30 in the translation, 20 goes in after 10. It can't be a label removed above,
        // since those have no entry in the base.
        if (const CLabel* pPresent = file.find(label.m_nID)) {
            pAnchor = pPresent;
            continue;
        }
        lines << "new\t" << label.m_nID << "\t" << escapedText(label.m_text) << "\n";
        const CMatch match = fill.on() ? fill.lookUp(label) : CMatch();
        const bool bExact = match.m_eKind == EMatch::kExact;
        // Recording the base text as source lets the next merge notice a change in it; text,
        // source and state then meet the bFollowing test above unless a memory filled the label.
        std::vector<std::pair<std::string, std::u16string>> attributes = {
            {kSourceAttribute, label.m_text}, {kStateAttribute, bExact ? fill.exactState() : utf16Text(kStateNew)}};
        if (!label.m_width.empty()) attributes.emplace_back(kWidthAttribute, utf16Text(label.m_width));
        for (auto& attribute : fill.suggestion(match)) attributes.push_back(std::move(attribute));
        // Several new labels in a row share one anchor, so this counts on insertLabel keeping the
        // order of the calls.
        editor.insertLabel(pAnchor, label.m_nAttribute, label.m_nID, bExact ? match.m_text : label.m_text, attributes);
        ++nNew;
    }
    // The removed labels kept first, so that none is lost with the write.
    if (!o.m_keepIn.empty() && !kept.empty()) {
        // If the main write fails after this, a rerun finds the pairs already held and does not
        // add them again.
        if (const int nCode = keepRemoved(inputs, o.m_keepIn, kept, known, out, err)) return nCode;
    }
    // In place (a translation read from standard input goes to standard
    // output), and only when something changed; the report once written.
    const std::string target = output.empty() ? translation : output;
    // An -o that names the translation itself counts as in place, so it needs no --force.
    const bool bInPlace = output.empty() || sameFile(output, translation);
    // Another file or standard output gets the result even when nothing changed, since it would
    // otherwise be missing; an unchanged translation is not rewritten in place.
    if (target == "-" || !bInPlace || editor.changed()) {
        if (const int nCode = writeOutput(out, err, target, editor.result(),
                                            outputOptions(bInPlace, o.m_bForce, stampOf(file.bytes())))) {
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
    // The number gathered from removed labels, before keepRemoved drops pairs that the TMX file
    // holds or that repeat.
    if (!o.m_keepIn.empty()) report << ", " << kept.size() << " kept in " << o.m_keepIn;
    report << fill.summary() << "\n";
    return kExitOk;
}

}  // namespace

void setupMerge(CLI::App& app, CCommandContext& context) {
    // CLI11 writes into these fields after this function has returned; the callback shares
    // ownership, so they last until it runs. context is held by reference and must outlive the
    // parse.
    const auto o = std::make_shared<COptions>();
    CLI::App* pMerge = app.add_subcommand(
        "merge", "Bring a translation up to date with its base, in place: add the base's new labels, mark "
                 "labels whose base text changed as needing review, report labels gone from the base.");
    addBaseAndTranslation(*pMerge, o->m_base, o->m_translation);
    pMerge->add_option("-o,--output", o->m_output, "write the result here instead (- for standard output)");
    pMerge->add_flag("--remove", o->m_bRemove, "delete the labels gone from the base");
    addForce(*pMerge, o->m_bForce);
    addLanguages(*pMerge, o->m_languages);
    pMerge->add_option("--memory", o->m_memories,
                       "translation memories (label-file translations, PO, TMX) of the translation's language");
    // CLI::Range includes both ends, so 100 is accepted and 0 is a usage error.
    pMerge->add_option("--min-similarity", o->m_nMinSimilarity,
                       "the lowest score of a near match, in percent (default " +
                           std::to_string(kDefaultMinSimilarity) + ")")
        ->check(CLI::Range(1, 100));
    pMerge->add_flag("--exact-as-translated", o->m_bExactAsTranslated,
                     "mark labels an exact match fills translated, not needing review");
    // needs looks the name up at once, so --remove must already be registered on this subcommand.
    pMerge->add_option("--keep-in", o->m_keepIn, "with --remove: keep the removed labels' translations in this TMX file")
        ->needs("--remove");
    pMerge->footer("Output: new|needs-review|gone|removed<TAB>ID<TAB>text, then a summary. Only the changed\n"
                   "labels' bytes change. With --memory each new or stale label is looked up in the\n"
                   "memories and the translation's own labels: an exact match fills its text (exact<TAB>ID<TAB>\n"
                   "text<TAB>from MEMORY; disagree<TAB>... where memories differ), a near match becomes a\n"
                   "suggestion that export shows (near<TAB>ID<TAB>SCORE%<TAB>text<TAB>from MEMORY).\n"
                   "labels' bytes change; layout, comments and line ends are kept. A TRANSLATION of - is\n"
                   "read from standard input and written to standard output; when the result goes to\n"
                   "standard output the report goes to standard error. An existing -o output other than\n"
                   "the translation is replaced only with --force.\n"
                   "Exit status: 0 on success, 1 on failure, 2 for a usage error, 3 when a file cannot be read.");
    runWith(*pMerge, context, [&context, o] {
        return runMerge(context.m_inputs, *o, context.m_out, context.m_err);
    });
}

}  // namespace labeltool
