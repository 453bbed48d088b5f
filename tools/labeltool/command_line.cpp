// labeltool's command line: the options of the tool as a whole, its ten
// commands (each in a file of its own under commands/), the answer to a
// command that is not one of them, and the manual page and bash completion
// written from them (manual.hpp).
#include "labeltool.hpp"

#include "commands/command.hpp"
#include "manual.hpp"
#include "text/spelling.hpp"

#include <CLI/CLI.hpp>

#include <cerrno>
#include <cstring>
#include <istream>
#include <ostream>
#include <string>
#include <vector>

#ifndef LABELTOOL_VERSION
#define LABELTOOL_VERSION "unknown"
#endif

namespace labeltool {

namespace {

// The first argument that names a command, when it names none: the commands
// are the app's subcommands, whatever they are.
int unknownCommand(const CLI::App& app, int argc, const char* const* argv, std::ostream& err) {
    std::vector<std::string> names;
    for (const CLI::App* pCommand : app.get_subcommands({})) names.push_back(pCommand->get_name());
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--color") {
            ++i;
            continue;
        }
        if (arg.empty() || arg[0] == '-') continue;
        for (const std::string& name : names) {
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

namespace {

// A command's report is what it was run for: one that cannot be written
// (a full disk, a closed pipe) fails the command, which has otherwise done
// its work. The exit code of a command that failed already stays.
int reportWritten(std::ostream& out, std::ostream& err, int nExit) {
    errno = 0;
    out.flush();
    if (out) return nExit;
    const int nError = errno;
    const int nCode = fail(err, std::string("standard output: cannot be written") +
                                    (nError != 0 ? std::string(" (") + std::strerror(nError) + ")" : std::string()));
    return nExit == kExitOk ? nCode : nExit;
}

}  // namespace

int run(int argc, const char* const* argv, std::istream& in, std::ostream& out, std::ostream& err, bool bColour) {
    CLI::App app{"Checks, lists, looks up and compares xmultilang label files (Initial.xml).", "labeltool"};
    // Options begin with '-' on every platform: on Windows CLI11 would also
    // take "/x" for an option, and drop a file such as /data/Initial.xml.
    // Set before the commands are added, which inherit it.
    app.allow_windows_style_options(false);
    app.set_version_flag("--version", std::string("labeltool ") + LABELTOOL_VERSION);
    app.require_subcommand(1);
    app.fallthrough();
    app.footer("A FILE of - is standard input, an output of - standard output. Run 'labeltool COMMAND --help'\n"
               "for one command.");
    std::string colour = "auto";
    app.add_option("--color", colour, "terminal colours in check's text output")
        ->check(CLI::IsMember({"auto", "always", "never"}))
        ->capture_default_str();

    CInputs inputs(in);
    CCommandContext context{inputs, out, err, colour, bColour};
    for (const auto setup : {setupCheck, setupList, setupGet, setupInit, setupMerge, setupDiff, setupStats, setupExport,
                             setupImport, setupPseudo, setupPreview}) {
        setup(app, context);
    }

    // The build's own requests, which --help does not list: the manual page
    // and the bash completion, written from the commands as set up here.
    if (argc == 2 && argv[1] == std::string("--manual-page")) {
        writeManualPage(app, LABELTOOL_VERSION, out);
        return kExitOk;
    }
    if (argc == 2 && argv[1] == std::string("--bash-completion")) {
        writeBashCompletion(app, out);
        return kExitOk;
    }
    if (const int nCode = unknownCommand(app, argc, argv, err)) return nCode;
    try {
        // The command that was given runs once the whole line is parsed.
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        const int nCode = app.exit(e, out, err);
        return nCode == 0 ? kExitOk : kExitUsage;
    }
    return reportWritten(out, err, context.m_nExit);
}

}  // namespace labeltool
