// labeltool check FILE...: every label that will not reach the host as
// written, with its line, as text, JSON or SARIF.
#include "commands/command.hpp"
#include "commands/font_options.hpp"

#include "check/consistency.hpp"
#include "check/label_check.hpp"
#include "check/report.h"
#include "check/width_check.hpp"
#include "label_file/label_file.hpp"
#include "label_file/read_back.hpp"
#include "system/memory.h"
#include "text/spelling.hpp"

#include <algorithm>
#include <map>
#include <optional>
#include <memory>
#include <string>
#include <vector>

namespace labeltool {

namespace {

// Plain text that --help prints beneath the options. It repeats rule names, exit codes and option
// behaviour that the code sets elsewhere, so a change to those has to be made here by hand too.
const char* const kCheckFooter =
    "Findings: FILE:LINE:COLUMN: error|warning: message, by line, then one summary line per file.\n"
    "  error    a label will not reach the host as written: it is lost, empty, cut or altered,\n"
    "           or the file gives no labels at all\n"
    "  warning  the file works, but something in it is ignored or suspicious, or other XML\n"
    "           tools would refuse it\n"
    "--format=json and --format=sarif (SARIF 2.1.0) give the same findings with a stable rule\n"
    "name each, the label ID and the text the host gets.\n"
    "With --font, each text the host gets is measured in the font (at --size points and --dpi, or\n"
    "--pixels), as --renderer draws it: warnings text-too-wide (wider than its budget: x-width on\n"
    "the base's label, or the --widths file; less --margin), missing-glyph (one finding naming\n"
    "every character), and for translations without a budget wider-than-any-base (with --base)\n"
    "and grew-too-much (--max-growth times its base text: the base's, else the one the label\n"
    "records, x-source). A malformed x-width is an error at its line. JSON and SARIF give the\n"
    "width, budget and overflow of each as numbers.\n"
    "--checks chooses findings by rule name, comma-separated: NAME makes only those named, -NAME\n"
    "leaves one out (--checks=-unchanged,-end-punctuation); a label's x-skip attribute leaves\n"
    "out the reviews of its translation that it names (x-skip=\"numbers accelerator\").\n"
    "Translations checked together are held to each other, those of one language (x-language)\n"
    "alike: inconsistent-translation (one base text translated two ways) and shared-translation\n"
    "(one translation for two base texts). --glossary FILE (CSV: term,translation, or term,keep)\n"
    "adds glossary-term and glossary-keep.\n"
    "Exit status: 0 without errors, 1 with errors (or warnings, with --werror), 2 for a usage\n"
    "error, 3 when a file cannot be read.";

// The parser fills these in before runCheck reads them. An empty m_font.m_font, m_base or
// m_glossary means the option was not given, and runCheck tests for exactly that.
struct COptions {
    std::vector<std::string> m_files;
    std::string m_format = "text";
    bool m_bWerror = false;
    CFontOptions m_font;
    std::string m_base;
    std::vector<std::string> m_checks;
    std::string m_glossary;
};

// The rules --checks keeps: those it names, or all but those it names with
// a '-'. False, with a message, for a name no rule has.
bool chosenRules(const std::vector<std::string>& checks, std::vector<bool>* pKept, std::string* pError) {
    // One name without a '-' is enough to switch the whole list to "only these". With
    // "-unchanged,-end-punctuation" bOnly stays false, so every rule starts kept and two are
    // cleared. With "unchanged,-end-punctuation" it becomes true, so every rule starts cleared and
    // only unchanged is set.
    bool bOnly = false;
    for (const std::string& check : checks) bOnly = bOnly || (!check.empty() && check[0] != '-');
    pKept->assign(kRuleCount, !bOnly);
    // Gathered only for the suggestion in the error message. The cast needs the ERule values to
    // run from 0 to kRuleCount - 1 without gaps, as does indexing pKept by rule.
    std::vector<const char*> names;
    for (std::size_t i = 0; i < kRuleCount; ++i) names.push_back(ruleInfo(static_cast<ERule>(i)).m_szName);
    for (const std::string& check : checks) {
        const bool bLeftOut = !check.empty() && check[0] == '-';
        const std::string name = bLeftOut ? check.substr(1) : check;
        const std::optional<ERule> eRule = ruleNamed(name);
        if (!eRule) {
            // A null result means no name was near enough, and the message then ends without a
            // suggestion.
            const char* szMeant = nearestName(name.c_str(), names.data(), names.size());
            *pError = "--checks: no finding is named '" + name + "'" +
                      (szMeant != nullptr ? std::string(" (did you mean '") + szMeant + "'?)" : "");
            return false;
        }
        (*pKept)[static_cast<std::size_t>(*eRule)] = !bLeftOut;
    }
    return true;
}

// The texts of a file measured in the font, for check: the font, the width
// file's budgets and the base, read before any file is checked.
struct CMeasuring {
    // Filled by openMeasure together with m_budgets, then passed by reference to the check of each
    // file, so the font is opened once however many files there are.
    CTextMeasure m_measure;
    std::map<int, int> m_budgets;
    CLabelFile m_base;
};

// The check of a file with its texts measured: the file read once and
// parsed once, for both.
CCheckResult checkMeasured(CInputs& inputs, const std::string& file, const COptions& options, CMeasuring& m) {
    const std::shared_ptr<const CInput> input = inputs.share(file);
    // An unreadable file takes the same route as in a check without a font, so both report it
    // alike.
    if (!input->readable()) return checkInput(*input);
    // The result and the labels are declared outside the block below because they must outlive the
    // parse, which ends with the block.
    CCheckResult result;
    CLabelFile labels;
    {
        CParsedBytes parsed;
        parseEdited(input->m_bytes, &parsed);
        result = checkParsedLabelBytes(input->m_bytes, parsed);
        std::string error;
        // A file that gives no labels has its findings already.
        if (!labels.read(input, parsed, &error, false)) return result;
    }
    // The parse is gone before the texts are measured: its pages are free
    // for the measure.
    returnFreeMemory();
    // The base may itself be among the files checked. With --base en.xml and the files en.xml and
    // fr.xml, en.xml is measured with a null base, and fr.xml against en.xml.
    const bool bTranslation = !options.m_base.empty() && !sameFile(file, options.m_base);
    checkWidths(labels, bTranslation ? &m.m_base : nullptr, m.m_budgets, options.m_font.rules(), m.m_measure,
                &result.m_findings);
    return result;
}

// Works in stages: options and glossary are settled first, then each file is checked alone, then
// the translations are compared with each other, and last the findings are sorted, filtered and
// written. Every early return comes before any report is written, so a usage error leaves no
// partial output.
int runCheck(CCommandContext& c, const COptions& options) {
    const bool bMeasure = !options.m_font.m_font.empty();
    if (!bMeasure && (!options.m_base.empty() || !options.m_font.m_widths.empty())) {
        return fail(c.m_err, "--base and --widths are for --font", kExitUsage);
    }
    // Rule names are resolved before any file is read, so a mistyped name fails at once.
    std::vector<bool> kept;
    std::string error;
    if (!chosenRules(options.m_checks, &kept, &error)) return fail(c.m_err, error, kExitUsage);
    std::vector<CGlossaryTerm> terms;
    if (!options.m_glossary.empty()) {
        // A glossary given as "-" would use up the standard input that a FILE of "-" needs, so
        // that pair is refused before either is read.
        for (const std::string& file : options.m_files) {
            if (const int nCode = standardInputOnce(c.m_err, options.m_glossary, file)) return nCode;
        }
        const CInput& glossary = c.m_inputs.get(options.m_glossary);
        // A glossary that cannot be read and one that cannot be understood end with different
        // codes: kExitUnreadable here, kExitUsage below.
        if (!glossary.readable()) return fail(c.m_err, "--glossary: " + options.m_glossary + ": " + glossary.failure(), kExitUnreadable);
        if (!readGlossary(glossary.m_bytes, &terms, &error)) {
            return fail(c.m_err, "--glossary: " + options.m_glossary + ":" + error, kExitUsage);
        }
    }
    // Both branches below add one report per file, in the order of the arguments. The vector must
    // not grow after that, because the comparison stage keeps pointers into its elements.
    std::vector<CFileReport> reports;
    if (bMeasure) {
        // A font from standard input is the one file read from it; the
        // font, the width file and the base are read before any file is
        // checked, and stop the check when they cannot be.
        std::vector<std::string> read = options.m_files;
        // An option that was not given adds an empty string here, which is harmless because
        // standardInputOnce objects only to "-".
        read.insert(read.end(), {options.m_font.m_widths, options.m_base});
        for (const std::string& file : read) {
            if (const int nCode = standardInputOnce(c.m_err, options.m_font.m_font, file)) return nCode;
        }
        // Lives only in this branch, so the font, the budgets and the base are released before the
        // translations are compared.
        CMeasuring m;
        if (const int nCode = openMeasure(c.m_inputs, options.m_font, m.m_measure, &m.m_budgets, c.m_err)) {
            return nCode;
        }
        if (!options.m_base.empty() && !m.m_base.read(c.m_inputs, options.m_base, &error, false)) {
            return readFailure(c.m_err, m.m_base, "--base: " + error);
        }
        for (const std::string& file : options.m_files) {
            reports.push_back({file, checkMeasured(c.m_inputs, file, options, m)});
            // The file's parse is gone: its pages are free for others.
            returnFreeMemory();
        }
    } else {
        for (const std::string& file : options.m_files) reports.push_back({file, checkInput(c.m_inputs.get(file))});
    }
    // The translations held to each other, and to the glossary.
    std::vector<std::unique_ptr<CLabelFile>> read;
    // Each entry borrows its labels from the vector above and its findings list from reports. The
    // labels are held through unique_ptr so that their addresses stay the same when that vector
    // grows.
    std::vector<CTranslationFile> translations;
    for (CFileReport& report : reports) {
        auto pFile = std::make_unique<CLabelFile>();
        std::string unread;
        // A file that records no base text holds no translation: not read again.
        if (report.m_result.m_nReadError != 0 ||
            c.m_inputs.get(report.m_file).m_bytes.find(kSourceAttribute) == std::string::npos ||
            !pFile->read(c.m_inputs, report.m_file, &unread, false)) {
            continue;
        }
        // The raw pointer has to be taken before the next line moves pFile away, since get() would
        // give null afterwards.
        translations.push_back({report.m_file, pFile.get(), &report.m_result.m_findings});
        read.push_back(std::move(pFile));
    }
    // Findings made here go through the stored pointers into each file's own report, so this has
    // to come before the sorting and filtering below.
    addConsistencyFindings(translations);
    if (!terms.empty()) addGlossaryFindings(translations, terms, options.m_glossary);
    for (CFileReport& report : reports) {
        std::vector<CFinding>& findings = report.m_result.m_findings;
        std::stable_sort(findings.begin(), findings.end(), [](const CFinding& a, const CFinding& b) {
            return a.m_nLine != b.m_nLine ? a.m_nLine < b.m_nLine : a.m_nColumn < b.m_nColumn;
        });
        // --checks takes effect only here: every check has run, and findings of rules not kept are
        // dropped. It must precede the writers and exitCode, so that a finding left out neither
        // shows nor fails the check. m_nReadError is not touched.
        findings.erase(std::remove_if(findings.begin(), findings.end(),
                                      [&kept](const CFinding& f) { return !kept[static_cast<std::size_t>(f.m_eRule)]; }),
                       findings.end());
    }
    // The option accepts only text, json and sarif, so the last branch is text, the one format
    // that takes colour.
    if (options.m_format == "json") {
        writeJson(reports, c.m_out);
    } else if (options.m_format == "sarif") {
        writeSarif(reports, c.m_out);
    } else {
        writeText(reports, c.m_out, CStyle{c.colour()});
    }
    return exitCode(reports, options.m_bWerror);
}

}  // namespace

void setupCheck(CLI::App& app, CCommandContext& context) {
    // The options are bound by reference now but filled and read after this function has returned.
    // The callback's copy of the shared pointer keeps them alive until then.
    const auto options = std::make_shared<COptions>();
    CLI::App* pCheck =
        app.add_subcommand("check", "Report, with its line, every label that will not reach the host as written.");
    pCheck->add_option("FILE", options->m_files, "label files to check")->required();
    pCheck->add_option("--format", options->m_format, "text, json or sarif (SARIF 2.1.0)")
        ->check(CLI::IsMember({"text", "json", "sarif"}))
        ->capture_default_str();
    pCheck->add_flag("--werror", options->m_bWerror, "warnings fail the check too");
    // Commas split one argument into several names, and each --checks takes a single argument.
    // Without that limit, the vector option in "--checks unchanged a.xml" would take a.xml as a
    // rule name too.
    pCheck->add_option("--checks", options->m_checks, "findings to make (NAME) or leave out (-NAME), by rule name")
        ->delimiter(',')
        ->allow_extra_args(false);
    addFontOptions(*pCheck, options->m_font, false);
    pCheck->add_option("--base", options->m_base,
                       "with --font: the base the files translate, for its budgets and the growth rules");
    pCheck->add_option("--glossary", options->m_glossary,
                       "a CSV file of terms and their translations (or keep) that translations must use");
    pCheck->footer(kCheckFooter);
    // The context is captured by reference, so it must outlive the parsing of the command line.
    // The value runCheck returns becomes its m_nExit.
    runWith(*pCheck, context, [&context, options] { return runCheck(context, *options); });
}

}  // namespace labeltool
