// labeltool check FILE...: every label that will not reach the host as
// written, with its line, as text, JSON or SARIF.
#include "commands/command.hpp"
#include "commands/font_options.hpp"

#include "check/label_check.hpp"
#include "check/report.h"
#include "check/width_check.hpp"
#include "label_file/label_file.hpp"
#include "label_file/read_back.hpp"
#include "system/memory.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace labeltool {

namespace {

const char* const kCheckFooter =
    "Findings: FILE:LINE:COLUMN: error|warning: message, by line, then one summary line per file.\n"
    "  error    a label will not reach the host as written: it is lost, empty, cut or altered,\n"
    "           or the file gives no labels at all\n"
    "  warning  the file works, but something in it is ignored or suspicious, or other XML\n"
    "           tools would refuse it\n"
    "--format=json and --format=sarif (SARIF 2.1.0) give the same findings with a stable rule\n"
    "name each, the label ID and the text the host gets.\n"
    "With --font, each text the host gets is measured in the font (at --size points and --dpi, or\n"
    "--pixels), as --renderer draws it: warnings text-too-wide (wider than its budget: x-width on the base's label, or the\n"
    "--widths file), missing-glyph, and for translations of --base without a budget\n"
    "wider-than-any-base and grew-too-much (--max-growth times its base text).\n"
    "Exit status: 0 without errors, 1 with errors (or warnings, with --werror), 2 for a usage\n"
    "error, 3 when a file cannot be read.";

struct COptions {
    std::vector<std::string> m_files;
    std::string m_format = "text";
    bool m_bWerror = false;
    CFontOptions m_font;
    std::string m_base;
};

// The texts of a file measured in the font, for check: the font, the width
// file's budgets and the base, read before any file is checked.
struct CMeasuring {
    CTextMeasure m_measure;
    std::map<int, int> m_budgets;
    CLabelFile m_base;
};

// The check of a file with its texts measured: the file read once and
// parsed once, for both.
CCheckResult checkMeasured(CInputs& inputs, const std::string& file, const COptions& options, CMeasuring& m) {
    const std::shared_ptr<const CInput> input = inputs.share(file);
    if (!input->readable()) return checkInput(*input);
    CParsedBytes parsed;
    parseEdited(input->m_bytes, &parsed);
    CCheckResult result = checkParsedLabelBytes(input->m_bytes, parsed);
    CLabelFile labels;
    std::string error;
    // A file that gives no labels has its findings already.
    if (!labels.read(input, parsed, &error, false)) return result;
    const bool bTranslation = !options.m_base.empty() && !sameFile(file, options.m_base);
    addWidthFindings(measureLabels(labels, bTranslation ? &m.m_base : nullptr, m.m_budgets,
                                   options.m_font.m_dMaxGrowth, m.m_measure),
                     &result.m_findings);
    return result;
}

int runCheck(CCommandContext& c, const COptions& options) {
    const bool bMeasure = !options.m_font.m_font.empty();
    if (!bMeasure && (!options.m_base.empty() || !options.m_font.m_widths.empty())) {
        return fail(c.m_err, "--base and --widths are for --font", kExitUsage);
    }
    std::vector<CFileReport> reports;
    if (bMeasure) {
        // A font from standard input is the one file read from it; the
        // font, the width file and the base are read before any file is
        // checked, and stop the check when they cannot be.
        std::vector<std::string> read = options.m_files;
        read.insert(read.end(), {options.m_font.m_widths, options.m_base});
        for (const std::string& file : read) {
            if (const int nCode = standardInputOnce(c.m_err, options.m_font.m_font, file)) return nCode;
        }
        CMeasuring m;
        if (const int nCode = openMeasure(c.m_inputs, options.m_font, m.m_measure, &m.m_budgets, c.m_err)) {
            return nCode;
        }
        std::string error;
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
    const auto options = std::make_shared<COptions>();
    CLI::App* pCheck =
        app.add_subcommand("check", "Report, with its line, every label that will not reach the host as written.");
    pCheck->add_option("FILE", options->m_files, "label files to check")->required();
    pCheck->add_option("--format", options->m_format, "text, json or sarif (SARIF 2.1.0)")
        ->check(CLI::IsMember({"text", "json", "sarif"}))
        ->capture_default_str();
    pCheck->add_flag("--werror", options->m_bWerror, "warnings fail the check too");
    addFontOptions(*pCheck, options->m_font, false);
    pCheck->add_option("--base", options->m_base,
                       "with --font: the base the files translate, for its budgets and the growth rules");
    pCheck->footer(kCheckFooter);
    runWith(*pCheck, context, [&context, options] { return runCheck(context, *options); });
}

}  // namespace labeltool
