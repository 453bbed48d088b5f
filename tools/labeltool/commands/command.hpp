// How a labeltool command is built: each command has a file of its own in
// this folder, whose setup function adds the command to the command line
// with its options, its --help text and the callback that runs it. The
// callback runs once the whole command line is parsed, and leaves the
// command's exit code in the context.
#ifndef LABELTOOL_COMMANDS_COMMAND_HPP
#define LABELTOOL_COMMANDS_COMMAND_HPP

#include "exit_status.hpp"
#include "inputs.hpp"

#include <CLI/CLI.hpp>

#include <cstddef>
#include <iosfwd>
#include <string>

namespace labeltool {

// What every command runs with.
struct CCommandContext {
    CInputs& m_inputs;          // every file a command reads, "-" included
    std::ostream& m_out;        // results
    std::ostream& m_err;        // messages
    const std::string& m_colour;   // --color: auto, always or never
    bool m_bTerminalColour;     // whether out is a terminal that shows colours
    int m_nExit = kExitOk;      // the exit code of the command that ran

    // Whether check's text output shows terminal colours.
    bool colour() const { return m_colour == "always" || (m_colour == "auto" && m_bTerminalColour); }
};

// The commands, in the order --help lists them.
void setupCheck(CLI::App& app, CCommandContext& context);
void setupList(CLI::App& app, CCommandContext& context);
void setupGet(CLI::App& app, CCommandContext& context);
void setupInit(CLI::App& app, CCommandContext& context);
void setupMerge(CLI::App& app, CCommandContext& context);
void setupDiff(CLI::App& app, CCommandContext& context);
void setupStats(CLI::App& app, CCommandContext& context);
void setupExport(CLI::App& app, CCommandContext& context);
void setupImport(CLI::App& app, CCommandContext& context);
void setupPseudo(CLI::App& app, CCommandContext& context);

// Runs run() as the command's callback, keeping the exit code it returns.
template <class FRun>
void runWith(CLI::App& command, CCommandContext& context, FRun run) {
    command.callback([&context, run] { context.m_nExit = run(); });
}

// The BASE argument.
void addBase(CLI::App& command, std::string& base);
// The BASE TRANSLATION pair of arguments.
void addBaseAndTranslation(CLI::App& command, std::string& base, std::string& translation);

// A translation's languages, as --language and --source-language give them
// (checked BCP 47 tags; empty when not given).
struct CLanguages {
    std::string m_language;
    std::string m_sourceLanguage;
};
void addLanguages(CLI::App& command, CLanguages& languages);
class CLabelFile;
class CLabelEditor;
// Records the languages given on the translation's root, where they differ
// from what it records.
void recordLanguages(const CLabelFile& file, const CLanguages& languages, CLabelEditor& editor);
// The languages given, or where one is not, the one the translation records.
CLanguages languagesOf(const CLabelFile& file, const CLanguages& given);

// "1 label", "2 labels"
std::string labelCount(std::size_t n);

}  // namespace labeltool

#endif
