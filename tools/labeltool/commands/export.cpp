// labeltool export BASE TRANSLATION --format=po|xliff -o FILE: a translation
// as PO or XLIFF 1.2 for translation tools.
#include "commands/command.hpp"

#include "exchange/exchange_format.hpp"
#include "label_file/label_file.hpp"
#include "text/placeholders.hpp"
#include "exchange/po.hpp"
#include "label_file/status.hpp"
#include "xml/escaping.hpp"
#include "text/unicode.hpp"

#include "label_format.h"

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace labeltool {

namespace {

struct COptions {
    std::string m_base;
    std::string m_translation;
    std::string m_format;
    std::string m_output;
    bool m_bForce = false;
    CLanguages m_languages;
    std::vector<std::string> m_only;   // empty: every label
};

// One label of the export: the base's text and the translation's record.
struct CExported {
    const CLabel* m_pBase;
    const CLabel* m_pLabel;   // null when the translation misses it
    EUnitState m_eState;
    std::u16string m_text;    // empty when untranslated
    std::u16string m_previous;
};

// What --only selects a label by: its status, as the agency is asked for it.
const char* onlyKind(EStatus eStatus) {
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

std::vector<CExported> exported(const CLabelFile& baseFile, const CLabelFile& file, const std::vector<std::string>& only) {
    std::vector<CExported> all;
    for (const CLabel& base : baseFile.labels()) {
        // An empty base text has nothing to translate (and an empty msgid
        // would read as a header).
        if (base.m_text.empty()) continue;
        const CLabel* pLabel = file.find(base.m_nID);
        CExported e{&base, pLabel, EUnitState::kUntranslated, {}, {}};
        const EStatus eStatus = labelStatus(base, pLabel);
        if (!only.empty() && std::find(only.begin(), only.end(), onlyKind(eStatus)) == only.end()) continue;
        switch (eStatus) {
            case EStatus::kStale:
                e.m_eState = EUnitState::kNeedsReview;
                e.m_previous = !pLabel->m_previous.empty() ? pLabel->m_previous
                               : pLabel->m_bHasSource && pLabel->m_source != base.m_text ? pLabel->m_source
                                                                                          : std::u16string();
                break;
            case EStatus::kTranslated: e.m_eState = EUnitState::kTranslated; break;
            case EStatus::kFinal: e.m_eState = EUnitState::kFinal; break;
            default: break;
        }
        if (e.m_eState != EUnitState::kUntranslated) e.m_text = pLabel->m_text;
        all.push_back(e);
    }
    return all;
}

const char* attributeName(const CExported& e) {
    return xmultilang::kLabelAttributes[(e.m_pLabel ? e.m_pLabel : e.m_pBase)->m_nAttribute];
}

// ---- XLIFF 1.2 ----------------------------------------------------------------

const char* xliffState(EUnitState e) {
    switch (e) {
        case EUnitState::kNeedsReview: return "needs-review-translation";
        case EUnitState::kTranslated: return "translated";
        case EUnitState::kFinal: return "final";
        default: return "needs-translation";
    }
}

// Each unit keeps its white space as written (the host shows it so), says
// whether its translation is done (approved), carries the base text a label
// needing review was translated from as an alternative, gives its label ID
// again as its location (which translate-toolkit's xliff2po 3.15 keeps as
// the PO reference, where 3.8 took the id) and states the host's limit.
// XLIFF 1.2 has no size unit for UTF-16 units: maxwidth in characters is
// what translation tools enforce, and the note and import hold the stricter
// count, in which a character beyond U+FFFF counts 2.
std::string xliffUnit(const std::string& base, const std::string& translation, const CExported& e) {
    const CLabel& label = e.m_pLabel ? *e.m_pLabel : *e.m_pBase;
    const bool bDone = e.m_eState == EUnitState::kTranslated || e.m_eState == EUnitState::kFinal;
    std::string out = "      <trans-unit id=\"" + std::to_string(e.m_pBase->m_nID) + "\" resname=\"" +
                      attributeName(e) + "\" maxwidth=\"" + std::to_string(kHostUnits) +
                      "\" size-unit=\"char\" xml:space=\"preserve\"" + (bDone ? " approved=\"yes\"" : "") + ">\n";
    out += "        <source>" + labelContent(e.m_pBase->m_text) + "</source>\n";
    out += std::string("        <target state=\"") + xliffState(e.m_eState) + "\">" + labelContent(e.m_text) +
           "</target>\n";
    if (!e.m_previous.empty()) {
        out += "        <alt-trans><source>" + labelContent(e.m_previous) + "</source><target>" +
               labelContent(e.m_text) + "</target></alt-trans>\n";
    }
    out += "        <context-group purpose=\"location\"><context context-type=\"sourcefile\">" +
           std::to_string(e.m_pBase->m_nID) + "</context></context-group>\n";
    out += "        <note from=\"developer\">" + kAttributeComment + attributeName(e) + "; " +
           attributeValue(utf16Text(e.m_pLabel ? translation : base)) + " line " + std::to_string(label.m_nLine) +
           "; " + kLimitComment + "</note>\n";
    out += "      </trans-unit>\n";
    return out;
}

// The file element names the languages; a source language not known is
// "und" (undetermined), as the attribute is required.
std::string xliffText(const std::string& base, const std::string& translation, const CLanguages& languages,
                      const std::vector<CExported>& all) {
    const std::string source = languages.m_sourceLanguage.empty() ? "und" : languages.m_sourceLanguage;
    std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                      "<xliff version=\"1.2\" xmlns=\"urn:oasis:names:tc:xliff:document:1.2\">\n"
                      "  <file original=\"" + attributeValue(utf16Text(translation)) + "\" source-language=\"" +
                      source + "\"" +
                      (languages.m_language.empty() ? "" : " target-language=\"" + languages.m_language + "\"") +
                      " datatype=\"xml\">\n"
                      "    <body>\n";
    for (const CExported& e : all) out += xliffUnit(base, translation, e);
    out += "    </body>\n  </file>\n</xliff>\n";
    return out;
}

// ---- PO -----------------------------------------------------------------------

// The time of the export; SOURCE_DATE_EPOCH (seconds since 1970) where it is
// set, as tools that make reproducible files honour it.
std::time_t exportTime() {
    if (const char* szEpoch = std::getenv("SOURCE_DATE_EPOCH")) {
        char* pEnd = nullptr;
        const long long nSeconds = std::strtoll(szEpoch, &pEnd, 10);
        if (*szEpoch != 0 && *pEnd == 0 && nSeconds >= 0) return static_cast<std::time_t>(nSeconds);
    }
    return std::time(nullptr);
}

// The header's fields as translation tools and gettext's checks expect them:
// the base as the project, the time of the export as the revision, the
// translator left for the tools to fill in, one form per message (labels
// have no plurals), and Language when it is known.
std::string poHeader(const std::string& base, const CLanguages& languages) {
    const std::time_t now = exportTime();
    char szDate[32] = "";
    if (const std::tm* pTime = std::gmtime(&now)) std::strftime(szDate, sizeof szDate, "%Y-%m-%d %H:%M+0000", pTime);
    std::string header = "Project-Id-Version: " + base + "\nPO-Revision-Date: " + szDate +
                         "\nLast-Translator: \nLanguage-Team: \n";
    if (!languages.m_language.empty()) header += "Language: " + languages.m_language + "\n";
    header += std::string(kPoHeader) + "Plural-Forms: nplurals=1; plural=0;\n";
    if (!languages.m_sourceLanguage.empty()) header += "X-Source-Language: " + languages.m_sourceLanguage + "\n";
    return header;
}

std::vector<CPoMessage> poMessages(const std::string& base, const std::string& translation,
                                   const std::vector<CExported>& all) {
    std::vector<CPoMessage> messages;
    for (const CExported& e : all) {
        CPoMessage m;
        m.m_context = std::to_string(e.m_pBase->m_nID);
        m.m_id = utf8Text(e.m_pBase->m_text);
        m.m_str = utf8Text(e.m_text);
        m.m_comments = {kAttributeComment + attributeName(e), kLimitComment};
        m.m_file = e.m_pLabel ? translation : base;
        m.m_nLine = static_cast<std::size_t>((e.m_pLabel ? e.m_pLabel : e.m_pBase)->m_nLine);
        m.m_bFuzzy = e.m_eState == EUnitState::kNeedsReview;
        // gettext's checks then hold the translation to the same conversions.
        m.m_bCFormat = hasPrintfConversion(e.m_pBase->m_text);
        m.m_previousId = utf8Text(e.m_previous);
        messages.push_back(std::move(m));
    }
    return messages;
}

int runExport(CInputs& inputs, const COptions& o, std::ostream& out, std::ostream& err) {
    const std::string& base = o.m_base;
    const std::string& translation = o.m_translation;
    const std::string& output = o.m_output;
    CLabelFile baseFile;
    CLabelFile file;
    std::string error;
    if (const int nCode = standardInputOnce(err, base, translation)) return nCode;
    CProgress progress(err, progressShown(err), "export");
    if (!baseFile.read(inputs, base, &error, false, &progress)) return readFailure(err, baseFile, error);
    if (!file.read(inputs, translation, &error, false, &progress)) return readFailure(err, file, error);
    const std::vector<CExported> all = exported(baseFile, file, o.m_only);
    const CLanguages languages = languagesOf(file, o.m_languages);
    const std::string bytes = o.m_format == "po"
                                  ? poText(poMessages(base, translation, all), poHeader(base, languages))
                                  : xliffText(base, translation, languages, all);
    if (const int nCode = writeOutput(out, err, output, bytes, outputOptions(false, o.m_bForce))) return nCode;
    std::size_t nDone = 0;
    std::size_t nReview = 0;
    for (const CExported& e : all) {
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
    CLI::App* pExport = app.add_subcommand("export", "Write a translation as PO or XLIFF 1.2 for translation tools.");
    addBaseAndTranslation(*pExport, o->m_base, o->m_translation);
    pExport->add_option("--format", o->m_format, "po or xliff")->required()->check(CLI::IsMember({"po", "xliff"}));
    pExport->add_option("-o,--output", o->m_output, "the PO or XLIFF file (- for standard output)")->required();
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
                    "unit's note says and import enforces. PO marks texts with printf conversions c-format.\n"
                    "The languages are those given, else those the translation records (init and merge\n"
                    "record them); they go to the PO header and the XLIFF file element.\n"
                    "An existing output is replaced only with --force; with -o - the file goes to standard\n"
                    "output and the report to standard error.\n"
                    "Exit status: 0 on success, 1 on failure, 2 for a usage error, 3 when a file cannot be read.");
    runWith(*pExport, context, [&context, o] {
        return runExport(context.m_inputs, *o, context.m_out, context.m_err);
    });
}

}  // namespace labeltool
