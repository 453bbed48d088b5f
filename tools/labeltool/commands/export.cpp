// labeltool export BASE TRANSLATION --format=po|xliff -o FILE: a translation
// as PO or XLIFF 1.2 for translation tools.
#include "commands/command.hpp"

#include "exchange/exchange_format.hpp"
#include "exchange/export_units.hpp"
#include "label_file/label_file.hpp"
#include "label_file/status.hpp"
#include "memory/memory_files.hpp"
#include "memory/tmx.hpp"
#include "text/language_tag.hpp"
#include "text/unicode.hpp"

#include <algorithm>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace labeltool {

namespace {

// Two members depend on the format: m_more is accepted only with tmx and m_only only without it.
// The run functions refuse the wrong pairing as a usage error before they read a file.
struct COptions {
    std::string m_base;
    std::string m_translation;
    std::string m_format;
    std::string m_output;
    bool m_bForce = false;
    CLanguages m_languages;
    std::vector<std::string> m_only;   // empty: every label
    std::vector<std::string> m_more;   // --format=tmx: more translations of the base
};

// What --only selects a label by: its status, as the agency is asked for it.
const char* onlyKind(EStatus eStatus) {
    // Seven statuses fold into five kinds: a label the translation lacks counts as new, and one
    // that merely repeats the base as untranslated. exported() compares these names as text with
    // what the user typed, so they must stay the same as the IsMember list of --only in
    // setupExport.
    switch (eStatus) {
        case EStatus::kMissing:
        case EStatus::kNew: return "new";
        case EStatus::kEmpty:
        case EStatus::kIdentical: return "untranslated";
        case EStatus::kStale: return "stale";
        case EStatus::kTranslated: return "translated";
        case EStatus::kFinal: return "final";
    }
    return "";
}

// Gives one entry for each base label that has a text and passes the filter, in the order of the
// base file. Labels that only the translation has are left out. The entries point into both files'
// labels and suggestions and own none of them, so both files must outlive the result.
std::vector<CExported> exported(const CLabelFile& baseFile, const CLabelFile& file, const std::vector<std::string>& only) {
    std::vector<CExported> all;
    for (const CLabel& base : baseFile.labels()) {
        // An empty base text has nothing to translate (and an empty msgid
        // would read as a header).
        if (base.m_text.empty()) continue;
        const CLabel* pLabel = file.find(base.m_nID);
        // Starts as untranslated with no text, so that the switch below only has to name the
        // statuses that change this.
        CExported e{&base, pLabel, EUnitState::kUntranslated, {}, {}};
        const EStatus eStatus = labelStatus(base, pLabel);
        // An empty list lets every label through. The test uses the label's status and not the
        // unit state, since new and untranslated labels both become kUntranslated below and could
        // no longer be told apart.
        if (!only.empty() && std::find(only.begin(), only.end(), onlyKind(eStatus)) == only.end()) continue;
        switch (eStatus) {
            case EStatus::kStale:
                e.m_eState = EUnitState::kNeedsReview;
                // The earlier base text, for showing what changed. A recorded previous text comes
                // first, then the recorded source if it differs from today's base: with source
                // "Save", base "Save all" and no previous text, this gives "Save". When the source
                // equals the base there is no earlier text to show, and it stays empty.
                e.m_previous = !pLabel->m_previous.empty() ? pLabel->m_previous
                               : pLabel->m_bHasSource && pLabel->m_source != base.m_text ? pLabel->m_source
                                                                                          : std::u16string();
                break;
            case EStatus::kTranslated: e.m_eState = EUnitState::kTranslated; break;
            case EStatus::kFinal: e.m_eState = EUnitState::kFinal; break;
            // Missing, new, empty and identical labels stay untranslated.
            default: break;
        }
        // The translation's text goes along only for labels that count as translated or need
        // review. A new or identical label is therefore exported without its current text, even
        // though it has one. The three states set above come from statuses for which a label
        // exists, so pLabel is not null here.
        if (e.m_eState != EUnitState::kUntranslated) e.m_text = pLabel->m_text;
        // A suggestion is passed on only for an untranslated label. The label keeps ownership, and
        // the pointer is null when it has none.
        if (e.m_eState == EUnitState::kUntranslated && pLabel != nullptr) e.m_pSuggestion = pLabel->m_pSuggestion.get();
        all.push_back(e);
    }
    return all;
}

// The translated pairs of one or more translations of the base as TMX,
// each translation's languages those given, else those it records.
int runTmxExport(CInputs& inputs, const COptions& o, std::ostream& out, std::ostream& err) {
    // Refused before any file is read, since this path never looks at the filter and would
    // otherwise drop it silently.
    if (!o.m_only.empty()) return fail(err, "export: --format=tmx writes the translated labels; --only is not for it", kExitUsage);
    CLabelFile baseFile;
    std::string error;
    CProgress progress(err, progressShown(err), "export");
    if (!baseFile.read(inputs, o.m_base, &error, false, &progress)) return readFailure(err, baseFile, error);
    // TRANSLATION comes first, then the MORE files in the order given. The report at the end names
    // them in this order.
    std::vector<std::string> translations = {o.m_translation};
    translations.insert(translations.end(), o.m_more.begin(), o.m_more.end());
    std::vector<CTmxPair> pairs;
    for (const std::string& translation : translations) {
        if (const int nCode = standardInputOnce(err, o.m_base, translation)) return nCode;
        CLabelFile file;
        if (!file.read(inputs, translation, &error, false, &progress)) return readFailure(err, file, error);
        const CLanguages languages = languagesOf(file, o.m_languages);
        // One translation without both languages stops the whole export. Nothing has been written
        // at this point, because output starts only after all the translations are read and
        // checked.
        if (languages.m_language.empty() || languages.m_sourceLanguage.empty()) {
            return fail(err, o.m_output + ": not written: " + translation + " records no " +
                                 (languages.m_language.empty() ? "language" : "source language") +
                                 ", which TMX names (give --language and --source-language, or record them with merge)");
        }
        // The pairs hold their texts as strings of their own, which they must, as file is gone at
        // the end of each turn of this loop while pairs collects across all of them.
        addTranslatedPairs(baseFile, file, languages, pairs);
    }
    std::size_t nUnfit = 0;
    // All pairs are checked before giving up, so that one run names each unit at fault. The break
    // leaves only the inner loop: a pair with an unfit source and an unfit target is told and
    // counted once. The message takes the first ID, so a pair must have at least one.
    for (const CTmxPair& pair : pairs) {
        for (const std::u16string* pText : {&pair.m_source, &pair.m_target}) {
            if (const char16_t c = xmlUnfitCharacter(*pText)) {
                err << "labeltool: label ID " << pair.m_ids.front() << ": its text holds " << codePointName(c)
                    << ", which TMX (XML 1.0) cannot hold\n";
                ++nUnfit;
                break;
            }
        }
    }
    if (nUnfit > 0) return fail(err, o.m_output + ": not written: " + std::to_string(nUnfit) + " units cannot be held in TMX");
    const std::string bytes = tmxText(pairs, static_cast<std::int64_t>(exportTime()));
    if (const int nCode = writeOutput(out, err, o.m_output, bytes, outputOptions(false, o.m_bForce))) return nCode;
    // Units and labels are counted apart because labels with the same pair share a unit: three
    // pairs with 2, 1 and 1 IDs are reported as 3 units and 4 labels.
    std::size_t nLabels = 0;
    for (const CTmxPair& pair : pairs) nLabels += pair.m_ids.size();
    std::ostream& report = reportStream(out, err, o.m_output);
    report << o.m_output << ": " << pairs.size() << (pairs.size() == 1 ? " unit" : " units") << ", the translated "
           << labelCount(nLabels) << " of ";
    for (std::size_t i = 0; i < translations.size(); ++i) report << (i == 0 ? "" : ", ") << translations[i];
    report << "\n";
    return kExitOk;
}

int runExport(CInputs& inputs, const COptions& o, std::ostream& out, std::ostream& err) {
    // TMX leaves here, and the option check admits only three formats, so below this line anything
    // that is not "po" is "xliff".
    if (o.m_format == "tmx") return runTmxExport(inputs, o, out, err);
    if (!o.m_more.empty()) return fail(err, "export: only --format=tmx takes more than one translation", kExitUsage);
    const std::string& base = o.m_base;
    const std::string& translation = o.m_translation;
    const std::string& output = o.m_output;
    CLabelFile baseFile;
    CLabelFile file;
    std::string error;
    // Both names may ask for standard input, which can be read only once, so this has to come
    // before the first read.
    if (const int nCode = standardInputOnce(err, base, translation)) return nCode;
    CProgress progress(err, progressShown(err), "export");
    if (!baseFile.read(inputs, base, &error, false, &progress)) return readFailure(err, baseFile, error);
    if (!file.read(inputs, translation, &error, false, &progress)) return readFailure(err, file, error);
    // Points into baseFile and file, which is why both live until the end of the function.
    const std::vector<CExported> all = exported(baseFile, file, o.m_only);
    const CLanguages languages = languagesOf(file, o.m_languages);
    // Never a file that its own import would refuse.
    if (o.m_format == "xliff") {
        const std::vector<std::string> unfit = xliffUnfit(all);
        for (const std::string& problem : unfit) err << "labeltool: " << problem << "\n";
        if (!unfit.empty()) {
            return fail(err, output + ": not written: " + std::to_string(unfit.size()) +
                                 (unfit.size() == 1 ? " label's text" : " labels' texts") + " cannot be held in XLIFF");
        }
    }
    const std::string bytes = o.m_format == "po"
                                  ? poText(poMessages(base, translation, all), poHeader(languages))
                                  : xliffText(base, translation, languages, all);
    // The file is written before the missing languages are reported. Those messages are advice and
    // leave the exit status at kExitOk.
    if (const int nCode = writeOutput(out, err, output, bytes, outputOptions(false, o.m_bForce))) return nCode;
    // What a translator's tool will miss.
    const auto unknown = [&](const char* szWhat, const char* szAttribute, const char* szOption, const char* szWritten) {
        err << "labeltool: " << output << ": " << szWhat << " is not known (" << translation << " records no "
            << szAttribute << " and " << szOption << " gives none): " << szWritten << "; give " << szOption
            << ", or record it with 'labeltool merge " << szOption << "'\n";
    };
    if (languages.m_language.empty()) {
        unknown("the translation's language", kLanguageAttribute, "--language",
                o.m_format == "po" ? "the PO has no Language and no Plural-Forms (msgfmt -c warns of the Language)"
                                   : "the XLIFF names no target-language");
    }
    // Only XLIFF is told of a missing source language. A PO export without one gives no message.
    if (languages.m_sourceLanguage.empty() && o.m_format == "xliff") {
        unknown("the base's language", kSourceLanguageAttribute, "--source-language",
                "the XLIFF's source-language is \"und\" (undetermined)");
    }
    std::size_t nDone = 0;
    std::size_t nReview = 0;
    for (const CExported& e : all) {
        // Each comparison adds 0 or 1, and an entry has one state, so it enters at most one of the
        // two sums. The subtraction in the report therefore cannot go below zero: of 10 labels
        // with 6 done and 1 to review, 3 are untranslated.
        nDone += e.m_eState == EUnitState::kTranslated || e.m_eState == EUnitState::kFinal;
        nReview += e.m_eState == EUnitState::kNeedsReview;
    }
    reportStream(out, err, output) << output << ": " << labelCount(all.size()) << " of " << translation << ", "
                                   << nDone << " translated, " << nReview << " needing review, "
                                   << all.size() - nDone - nReview << " untranslated\n";
    return kExitOk;
}

}  // namespace

void setupExport(CLI::App& app, CCommandContext& context) {
    const auto o = std::make_shared<COptions>();
    CLI::App* pExport = app.add_subcommand(
        "export", "Write a translation as PO or XLIFF 1.2 for translation tools, or translations' pairs as TMX 1.4b.");
    // Positional arguments are filled in the order they are added, so BASE and TRANSLATION must
    // come before MORE, which takes whatever is left.
    addBaseAndTranslation(*pExport, o->m_base, o->m_translation);
    pExport->add_option("MORE", o->m_more, "with --format=tmx: more translations of the base");
    pExport->add_option("--format", o->m_format, "po, xliff or tmx")
        ->required()
        ->check(CLI::IsMember({"po", "xliff", "tmx"}));
    pExport->add_option("-o,--output", o->m_output, "the PO, XLIFF or TMX file (- for standard output)")->required();
    addForce(*pExport, o->m_bForce);
    addLanguages(*pExport, o->m_languages);
    pExport->add_option("--only", o->m_only, "only labels of these kinds: untranslated, stale, new, translated, final")
        ->delimiter(',')
        ->check(CLI::IsMember({"untranslated", "stale", "new", "translated", "final"}));
    pExport->footer("--only (a comma-separated list) selects by kind: new (marked new, or not yet in the\n"
                    "translation), untranslated (empty, or the base's text unmarked), stale (needing review),\n"
                    "translated, final; importing the file back touches only those labels.\n"
                    "XLIFF states the host's limit as maxwidth 99 in characters, which translation tools\n"
                    "enforce; the host counts UTF-16 units (a character beyond U+FFFF counts 2), which each\n"
                    "unit's note says and import enforces. PO marks each text with the format flags\n"
                    "of its placeholders (c-format, python-format, csharp-format, python-brace-format).\n"
                    "The languages are those given, else those the translation records (init and merge\n"
                    "record them); they go to the PO header and the XLIFF file element.\n"
                    "A near match that merge --memory found for an untranslated label is an XLIFF alt-trans\n"
                    "with its match-quality, and in PO the message's text, fuzzy, with the memory's base text\n"
                    "as its previous msgid; import takes neither until the translator accepts it.\n"
                    "--format=tmx writes one unit per distinct pair of the translated labels of each\n"
                    "translation given, with the label IDs and attribute as properties.\n"
                    "An existing output is replaced only with --force; with -o - the file goes to standard\n"
                    "output and the report to standard error.\n"
                    "Exit status: 0 on success, 1 on failure, 2 for a usage error, 3 when a file cannot be read.");
    runWith(*pExport, context, [&context, o] {
        return runExport(context.m_inputs, *o, context.m_out, context.m_err);
    });
}

}  // namespace labeltool
