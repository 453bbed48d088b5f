// labeltool's command line and its commands. Every file named is read once,
// its bytes parsed only through the library's guarded reading; list, get and
// diff fill the library's own table from them, so they show exactly what a
// host would get.
#include "console.h"
#include "labeltool.hpp"
#include "report.h"

#include "document.hpp"
#include "label_format.h"
#include "label_walk.hpp"
#include "xmultilang.hpp"

#include <CLI/CLI.hpp>
#include <tinyxml.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <istream>
#include <iterator>
#include <map>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#ifndef LABELTOOL_VERSION
#define LABELTOOL_VERSION "unknown"
#endif

namespace labeltool {

namespace {

using xmultilang::CXMultiLang;

// The statuses and the line format described here are produced by exitCode, run and writeText, so
// a change there has to be made here as well.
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

// The files named on the command line, each read once; "-" is standard
// input.
class CInputs {
public:
    explicit CInputs(std::istream& in) : m_in(in) {}

    // The entry goes into the map before it is read, so a second request for the same name gets
    // the kept bytes or error without another read. That matters for "-", whose stream is used up
    // after the first pass. Names are compared as written, so "a.xml" and "./a.xml" are read
    // separately. Returned references stay valid while more files are added, since std::map does
    // not move its elements.
    const CInput& get(const std::string& name) {
        const auto [it, bNew] = m_inputs.try_emplace(name);
        if (!bNew) return it->second;
        CInput& input = it->second;
        input.m_name = name;
        if (name == "-") {
            input.m_bytes.assign(std::istreambuf_iterator<char>(m_in), std::istreambuf_iterator<char>());
            if (m_in.bad()) input.m_nError = EIO;
        } else {
            input.m_nError = xmultilang::readFileBytes(name.c_str(), input.m_bytes);
        }
        return input;
    }

private:
    std::istream& m_in;
    std::map<std::string, CInput> m_inputs;
};

// What a command needs while it runs. The inputs are owned here; the streams belong to run's
// caller and must outlive it.
struct CContext {
    CInputs m_inputs;
    std::ostream& m_out;
    std::ostream& m_err;
    CStyle m_style;
};

// The library's table from a file's bytes. The exit code when it gives no
// labels (1) or cannot be read (3), with a message; 0 otherwise.
int loadTable(CContext& c, const std::string& file, CXMultiLang& table) {
    const CInput& input = c.m_inputs.get(file);
    if (input.m_nError != 0) {
        c.m_err << "labeltool: " << file << ": cannot read the file: " << std::strerror(input.m_nError) << "\n";
        return kExitUnreadable;
    }
    TiXmlDocument doc;
    // A tab size of 0 turns off TinyXML's tracking of rows and columns, which filling the table
    // does not need.
    doc.SetTabSize(0);
    xmultilang::parseDocument(doc, input.m_bytes.data(), input.m_bytes.size());
    xmultilang::CFailedCheck failed;
    // The details in failed are not reported here. What counts is whether the table holds a text
    // at all, so a file with one loaded label passes.
    table.readDocument(doc, &failed);
    if (table.texts().empty()) {
        c.m_err << "labeltool: " << file << ": the library loads no labels from it ('labeltool check " << file
                << "' tells why)\n";
        return kExitFindings;
    }
    return 0;
}

struct CCheckOptions {
    std::vector<std::string> m_files;
    std::string m_format = "text";
    bool m_bWerror = false;
};

// The reports are gathered in command-line order before anything is written, because JSON and
// SARIF are one document for all files and the text may end in a total. The option's check in run
// admits three format names, so the last branch means "text".
int runCheck(CContext& c, const CCheckOptions& options) {
    std::vector<CFileReport> reports;
    for (const std::string& file : options.m_files) {
        const CInput& input = c.m_inputs.get(file);
        reports.push_back({file, checkInput(input)});
    }
    if (options.m_format == "json") {
        writeJson(reports, c.m_out);
    } else if (options.m_format == "sarif") {
        writeSarif(reports, c.m_out);
    } else {
        writeText(reports, c.m_out, c.m_style);
    }
    return exitCode(reports, options.m_bWerror);
}

int runList(CContext& c, const std::string& file) {
    CXMultiLang table;
    if (const int nCode = loadTable(c, file, table)) return nCode;
    // Escaping keeps a tab or line break inside a text from breaking the layout of one row per
    // label.
    for (const auto& [nID, text] : table.texts()) c.m_out << nID << "\t" << escapedText(text) << "\n";
    return 0;
}

int runGet(CContext& c, const std::string& file, int nID) {
    CXMultiLang table;
    if (const int nCode = loadTable(c, file, table)) return nCode;
    // Asked before the lookup so that an undefined ID gets a message of its own; an ID defined
    // with an empty text is caught after it.
    if (table.texts().count(nID) == 0) {
        c.m_err << "labeltool: " << file << ": label ID " << nID << " is not defined\n";
        return 1;
    }
    // The lookup of the exported function, into a buffer of its size.
    char16_t wzText[xmultilang::kOutCapacity];
    table.getText(nID, wzText, xmultilang::kOutCapacity);
    if (wzText[0] == 0) {
        c.m_err << "labeltool: " << file << ": label ID " << nID << " has an empty text\n";
        return 1;
    }
    // Unlike in list, the text does not go through escapedText, so that it comes out as the host
    // gets it.
    c.m_out << utf8Text(wzText) << "\n";
    return 0;
}

std::string counted(std::size_t n, const char* szOne, const char* szMany) {
    return std::to_string(n) + " " + (n == 1 ? szOne : szMany);
}

// Goes over the texts three times, so that the rows come out grouped as missing, added and
// identical. With a base of 1 "Yes", 2 "No", 3 "" and a translation of 1 "Yes", 3 "", 4 "New", ID
// 2 is missing, 4 is added and 1 is identical; 3 is not listed, as empty texts are skipped. The
// summary then gives 1, 1 and 1 against 3 labels.
int runDiff(CContext& c, const std::string& base, const std::string& translation) {
    CXMultiLang baseTable;
    CXMultiLang translationTable;
    if (const int nCode = loadTable(c, base, baseTable)) return nCode;
    const int nTranslation = loadTable(c, translation, translationTable);
    // A translation that was read but gives no labels goes on with an empty table, so that the
    // base's IDs are all listed as missing. A base without labels has already ended the command
    // above.
    if (nTranslation == kExitUnreadable) return nTranslation;
    const CXMultiLang::TextMap& baseTexts = baseTable.texts();
    const CXMultiLang::TextMap& translated = translationTable.texts();
    std::ostream& out = c.m_out;

    std::size_t nMissing = 0;
    for (const auto& [nID, text] : baseTexts) {
        if (translated.count(nID) == 0) {
            out << "missing\t" << nID << "\t" << escapedText(text) << "\n";
            ++nMissing;
        }
    }
    std::size_t nAdded = 0;
    for (const auto& [nID, text] : translated) {
        if (baseTexts.count(nID) == 0) {
            out << "added\t" << nID << "\t" << escapedText(text) << "\n";
            ++nAdded;
        }
    }
    std::size_t nSame = 0;
    for (const auto& [nID, text] : baseTexts) {
        const auto it = translated.find(nID);
        if (it != translated.end() && !text.empty() && it->second == text) {
            out << "identical\t" << nID << "\t" << escapedText(text) << "\n";
            ++nSame;
        }
    }
    out << translation << ": " << nMissing << " missing, " << nAdded << " added, " << nSame
        << " identical to " << base << " (" << counted(baseTexts.size(), "label", "labels") << ")\n";
    // Added and identical texts are reported but do not change the status.
    return nMissing > 0 || nTranslation != 0 ? 1 : 0;
}

// The first argument that names a command, when it names none: the commands
// are the app's subcommands, whatever they are.
int unknownCommand(const CLI::App& app, int argc, const char* const* argv, std::ostream& err) {
    std::vector<std::string> names;
    // The empty filter makes CLI11 return all subcommands; called without an argument it would
    // return the parsed ones, and nothing is parsed yet.
    for (const CLI::App* pCommand : app.get_subcommands({})) names.push_back(pCommand->get_name());
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // The value of --color is an argument of its own and must not be taken for a command: in
        // "--color never list" the first two words are skipped. "--color=never" is passed over
        // with the other options below.
        if (arg == "--color") {
            ++i;
            continue;
        }
        if (arg.empty() || arg[0] == '-') continue;
        for (const std::string& name : names) {
            // The first plain word decides; what follows it belongs to the command, such as file
            // names.
            if (arg == name) return 0;
        }
        std::vector<const char*> szNames;
        for (const std::string& name : names) szNames.push_back(name.c_str());
        const char* szMeant = nearestName(arg.c_str(), szNames.data(), szNames.size());
        err << "labeltool: unknown command '" << arg << "'";
        if (szMeant != nullptr) err << " (did you mean 'labeltool " << szMeant << "'?)";
        err << "\nRun 'labeltool --help' for the commands.\n";
        return kExitUsage;
    }
    return 0;
}

}  // namespace

// Declares the commands, rules out an unknown one, parses the line and runs the command found. The
// option variables are locals that CLI11 writes into and the lambdas read by reference, so a
// lambda must not be kept or called after this returns.
int run(int argc, const char* const* argv, std::istream& in, std::ostream& out, std::ostream& err, bool bColour) {
    CLI::App app{"Checks, lists, looks up and compares xmultilang label files (Initial.xml).", "labeltool"};
    app.set_version_flag("--version", std::string("labeltool ") + LABELTOOL_VERSION);
    app.require_subcommand(1);
    // Lets a command hand an option it does not know up to the app, as in "labeltool check a.xml
    // --color never". Subcommands inherit the setting when they are added, so it has to come
    // before them.
    app.fallthrough();
    app.footer("A FILE of - is standard input. Run 'labeltool COMMAND --help' for one command.");
    std::string colour = "auto";
    app.add_option("--color", colour, "terminal colours in check's text output")
        ->check(CLI::IsMember({"auto", "always", "never"}))
        ->capture_default_str();

    // The commands: each adds its subcommand and what runs it.
    std::vector<std::pair<CLI::App*, std::function<int(CContext&)>>> commands;

    CCheckOptions check;
    CLI::App* pCheck = app.add_subcommand(
        "check", "Report, with its line, every label that will not reach the host as written.");
    pCheck->add_option("FILE", check.m_files, "label files to check")->required();
    pCheck->add_option("--format", check.m_format, "text, json or sarif (SARIF 2.1.0)")
        ->check(CLI::IsMember({"text", "json", "sarif"}))
        ->capture_default_str();
    pCheck->add_flag("--werror", check.m_bWerror, "warnings fail the check too");
    pCheck->footer(kCheckFooter);
    commands.emplace_back(pCheck, [&](CContext& c) { return runCheck(c, check); });

    std::string listFile;
    CLI::App* pList = app.add_subcommand(
        "list", "Print every label as the library stores it: ID<TAB>text, by ascending ID, control "
                "characters escaped.");
    pList->add_option("FILE", listFile, "label file")->required();
    pList->footer("Exit status: 0 when the file gives labels, 1 when it gives none, 2 for a usage error, "
                  "3 when it cannot be read.");
    commands.emplace_back(pList, [&](CContext& c) { return runList(c, listFile); });

    std::string getFile;
    int nGetID = 0;
    CLI::App* pGet = app.add_subcommand(
        "get", "Print the text of one label exactly as Initial_XML hands it to a host (at most 99 "
               "UTF-16 units).");
    pGet->add_option("FILE", getFile, "label file")->required();
    pGet->add_option("ID", nGetID, "label ID, a signed 32-bit integer")->required();
    pGet->footer("Exit status: 0 when the text is non-empty, 1 when it is empty or the ID is not "
                 "defined, 2 for a usage error, 3 when the file cannot be read.");
    commands.emplace_back(pGet, [&](CContext& c) { return runGet(c, getFile, nGetID); });

    std::string diffBase;
    std::string diffTranslation;
    CLI::App* pDiff = app.add_subcommand(
        "diff", "Compare a translation with its base: IDs missing from it, IDs it adds, and IDs whose "
                "text is identical to the base (likely untranslated).");
    pDiff->add_option("BASE", diffBase, "the original label file")->required();
    pDiff->add_option("TRANSLATION", diffTranslation, "its translation")->required();
    pDiff->footer("Output: missing|added|identical<TAB>ID<TAB>text, then a summary; identical counts\n"
                  "non-empty texts only.\n"
                  "Exit status: 0 when no ID is missing, 1 when one is (or a file gives no labels), 2 for "
                  "a usage error, 3 when a file cannot be read.");
    commands.emplace_back(pDiff, [&](CContext& c) { return runDiff(c, diffBase, diffTranslation); });

    // Comes before parse so that the message can suggest a near name. When no command is named it
    // returns 0 and leaves the complaint to parse.
    if (const int nCode = unknownCommand(app, argc, argv, err)) return nCode;
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        // --help and --version arrive here too: CLI11 throws for them, and exit prints their text
        // and returns 0. Its other codes are all turned into kExitUsage.
        const int nCode = app.exit(e, out, err);
        return nCode == 0 ? 0 : kExitUsage;
    }

    // Built only now because colour gets its value during parsing; "auto" follows bColour, while
    // "always" and "never" override it.
    CContext c{CInputs(in), out, err, CStyle{colour == "always" || (colour == "auto" && bColour)}};
    for (const auto& [pCommand, runCommand] : commands) {
        // require_subcommand(1) admits exactly one command, so the first parsed one found is the
        // one that was given.
        if (pCommand->parsed()) return runCommand(c);
    }
    return kExitUsage;
}

}  // namespace labeltool
