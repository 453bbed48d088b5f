// labeltool's command line and its commands. list, get and diff read label
// files with the library's own loader, so they show exactly what a host
// would get.
#include "console.h"
#include "labeltool.hpp"
#include "workflow.hpp"

#include "label_format.h"
#include "platform.h"
#include "xmultilang.hpp"

#include <CLI/CLI.hpp>

#include <ostream>
#include <string>
#include <vector>

#ifndef LABELTOOL_VERSION
#define LABELTOOL_VERSION "unknown"
#endif

namespace labeltool {

namespace {

using xmultilang::CXMultiLang;

constexpr int kExitUsage = 2;

const char* const kCheckFooter =
    "Findings: FILE:LINE:COLUMN: error|warning: message, by line, then one summary line per file.\n"
    "  error    a label will not reach the host as written: it is lost, empty, cut or altered,\n"
    "           or the file gives no labels at all\n"
    "  warning  the file works, but something in it is ignored or suspicious\n"
    "Exit status: 0 without errors, 1 with errors, 2 for a usage error.";

struct CStyle {
    bool m_bColour;
    std::string bold(const std::string& s) const { return m_bColour ? "\033[1m" + s + "\033[0m" : s; }
    std::string severity(ESeverity e) const {
        const char* szName = e == ESeverity::kError ? "error" : "warning";
        if (!m_bColour) return szName;
        return std::string(e == ESeverity::kError ? "\033[1;31m" : "\033[1;35m") + szName + "\033[0m";
    }
};

std::string counted(std::size_t n, const char* szOne, const char* szMany) {
    return std::to_string(n) + " " + (n == 1 ? szOne : szMany);
}

std::string location(const std::string& file, const CFinding& f) {
    std::string out = file;
    if (f.m_nLine > 0) out += ":" + std::to_string(f.m_nLine);
    if (f.m_nLine > 0 && f.m_nColumn > 0) out += ":" + std::to_string(f.m_nColumn);
    return out;
}

int runCheck(const std::vector<std::string>& files, std::ostream& out, const CStyle& style) {
    std::size_t nErrors = 0;
    std::size_t nWarnings = 0;
    for (const std::string& file : files) {
        const CCheckResult result = checkLabelFile(file);
        std::size_t nFileErrors = 0;
        for (const CFinding& f : result.m_findings) {
            out << style.bold(location(file, f) + ":") << " " << style.severity(f.m_eSeverity) << ": "
                << f.m_message << "\n";
            if (f.m_eSeverity == ESeverity::kError) ++nFileErrors;
        }
        const std::size_t nFileWarnings = result.m_findings.size() - nFileErrors;
        out << file << ": " << counted(result.m_nLabels, "label", "labels") << ", "
            << counted(nFileErrors, "error", "errors") << ", " << counted(nFileWarnings, "warning", "warnings")
            << "\n";
        nErrors += nFileErrors;
        nWarnings += nFileWarnings;
    }
    if (files.size() > 1) {
        out << counted(files.size(), "file", "files") << ": " << counted(nErrors, "error", "errors") << ", "
            << counted(nWarnings, "warning", "warnings") << "\n";
    }
    return nErrors > 0 ? 1 : 0;
}

// Loads a label file as the library does. False, with a message, when the
// library would load no label from it.
bool loadTable(const std::string& file, CXMultiLang& table, std::ostream& err) {
    const std::u16string path = widePath(file);
    char szPath[xmultilang::kPathCapacity];
    if (xmultilang::platform::pathToNarrow(path.c_str(), szPath, sizeof szPath) == 0) {
        err << "labeltool: " << file << ": the library's loader takes paths of at most "
            << xmultilang::kPathCapacity - 1 << " bytes; use a shorter path\n";
        return false;
    }
    table.loadXml(path.c_str());
    if (table.texts().empty()) {
        err << "labeltool: " << file << ": the library loads no labels from it ('labeltool check " << file
            << "' tells why)\n";
        return false;
    }
    return true;
}

int runList(const std::string& file, std::ostream& out, std::ostream& err) {
    CXMultiLang table;
    if (!loadTable(file, table, err)) return 1;
    for (const auto& [nID, text] : table.texts()) out << nID << "\t" << escapedText(text) << "\n";
    return 0;
}

int runGet(const std::string& file, int nID, std::ostream& out, std::ostream& err) {
    CXMultiLang table;
    if (!loadTable(file, table, err)) return 1;
    if (table.texts().count(nID) == 0) {
        err << "labeltool: " << file << ": label ID " << nID << " is not defined\n";
        return 1;
    }
    // The lookup of the exported function, into a buffer of its size.
    char16_t wzText[xmultilang::kOutCapacity];
    table.getText(nID, wzText, xmultilang::kOutCapacity);
    if (wzText[0] == 0) {
        err << "labeltool: " << file << ": label ID " << nID << " has an empty text\n";
        return 1;
    }
    out << utf8Text(wzText) << "\n";
    return 0;
}

}  // namespace

int run(int argc, const char* const* argv, std::ostream& out, std::ostream& err, bool bColour) {
    CLI::App app{"Checks, lists, looks up, compares and translates xmultilang label files (Initial.xml).", "labeltool"};
    app.set_version_flag("--version", std::string("labeltool ") + LABELTOOL_VERSION);
    app.require_subcommand(1);
    app.footer("Run 'labeltool COMMAND --help' for one command.");

    std::vector<std::string> checkFiles;
    CLI::App* pCheck = app.add_subcommand(
        "check", "Report, with its line, every label that will not reach the host as written.");
    pCheck->add_option("FILE", checkFiles, "label files to check")->required();
    pCheck->footer(kCheckFooter);

    std::string listFile;
    CLI::App* pList = app.add_subcommand(
        "list", "Print every label as the library stores it: ID<TAB>text, by ascending ID, control "
                "characters escaped.");
    pList->add_option("FILE", listFile, "label file")->required();
    pList->footer("Exit status: 0 when the file gives labels, 1 when it gives none, 2 for a usage error.");

    std::string getFile;
    int nGetID = 0;
    CLI::App* pGet = app.add_subcommand(
        "get", "Print the text of one label exactly as Initial_XML hands it to a host (at most 99 "
               "UTF-16 units).");
    pGet->add_option("FILE", getFile, "label file")->required();
    pGet->add_option("ID", nGetID, "label ID, a signed 32-bit integer")->required();
    pGet->footer("Exit status: 0 when the text is non-empty, 1 when it is empty or the ID is not "
                 "defined, 2 for a usage error.");

    CWorkflowCommands workflow(app);

    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        const int nCode = app.exit(e, out, err);
        return nCode == 0 ? 0 : kExitUsage;
    }

    if (pCheck->parsed()) return runCheck(checkFiles, out, CStyle{bColour});
    if (pList->parsed()) return runList(listFile, out, err);
    if (pGet->parsed()) return runGet(getFile, nGetID, out, err);
    return workflow.run(out, err);
}

}  // namespace labeltool
