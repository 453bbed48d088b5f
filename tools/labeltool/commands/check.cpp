// labeltool check FILE...: every label that will not reach the host as
// written, with its line, as text, JSON or SARIF.
#include "commands/command.hpp"

#include "check/check.hpp"
#include "check/report.h"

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
    "Exit status: 0 without errors, 1 with errors (or warnings, with --werror), 2 for a usage\n"
    "error, 3 when a file cannot be read.";

struct COptions {
    std::vector<std::string> m_files;
    std::string m_format = "text";
    bool m_bWerror = false;
};

int runCheck(CCommandContext& c, const COptions& options) {
    std::vector<CFileReport> reports;
    for (const std::string& file : options.m_files) reports.push_back({file, checkInput(c.m_inputs.get(file))});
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
    pCheck->footer(kCheckFooter);
    runWith(*pCheck, context, [&context, options] { return runCheck(context, *options); });
}

}  // namespace labeltool
