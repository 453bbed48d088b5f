// How a labeltool command is built: each command has a file of its own in
// this folder, whose setup function adds the command to the command line
// with its options, its --help text and the callback that runs it. The
// callback runs once the whole command line is parsed, and leaves the
// command's exit code in the context.
#ifndef LABELTOOL_COMMANDS_COMMAND_HPP
#define LABELTOOL_COMMANDS_COMMAND_HPP

#include "exit_status.hpp"
#include "system/file_write.hpp"
#include "system/inputs.hpp"
#include "label_file/editor.hpp"
#include "label_file/label_file.hpp"
#include "label_file/write.hpp"
#include "text/language_tag.hpp"

#include <CLI/CLI.hpp>

#include <cstddef>
#include <iosfwd>
#include <optional>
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
void setupPreview(CLI::App& app, CCommandContext& context);

// Runs run() as the command's callback, keeping the exit code it returns;
// an edit the library would read otherwise than meant fails the command.
template <class FRun>
void runWith(CLI::App& command, CCommandContext& context, FRun run) {
    command.callback([&context, run] {
        try {
            context.m_nExit = run();
        } catch (const CEditRefused& e) {
            context.m_nExit = fail(context.m_err, e.what());
        }
    });
}

// The BASE argument.
void addBase(CLI::App& command, std::string& base);
// The BASE TRANSLATION pair of arguments.
void addBaseAndTranslation(CLI::App& command, std::string& base, std::string& translation);

// A translation's languages, as --language and --source-language give them
// (checked BCP 47 tags; empty when not given).
void addLanguages(CLI::App& command, CLanguages& languages);
class CLabelFile;
class CLabelEditor;
// Records the languages given on the translation's root, where they differ
// from what it records.
void recordLanguages(const CLabelFile& file, const CLanguages& languages, CLabelEditor& editor);
// The languages given, or where one is not, the one the translation records.
CLanguages languagesOf(const CLabelFile& file, const CLanguages& given);

// Reports a failed read of file (message as read gave it) through fail()
// and returns the command's exit code: kExitUnreadable when the file could
// not be read, kExitFailure when it is no label file.
int readFailure(std::ostream& err, const CLabelFile& file, const std::string& message);

// "1 label", "2 labels"
std::string labelCount(std::size_t n);

// ---- the files a command writes -------------------------------------------------
// Every command that writes a file writes it through writeOutput (or its two
// steps, writeFile and reportFileWrite), and never says it has written it
// before that has returned kExitOk.

// The --force flag of a command that writes.
void addForce(CLI::App& command, bool& bForce);

// Standard input is read once: two files read that are both "-" are a usage
// error (kExitUsage after the message), kExitOk otherwise.
int standardInputOnce(std::ostream& err, const std::string& first, const std::string& second);

// Whether two file arguments name the same file ("-" only itself).
bool sameFile(const std::string& first, const std::string& second);

// Whether anything (a dangling symbolic link too) stands at path.
bool outputExists(const std::string& path);

// How an output is written. bInPlace: the output is the file the command
// read and changes (merge's and import's translation), which it replaces.
// Any other output that exists already is refused unless bForce; with
// bForce a read-only target is replaced too. read: the stamp of the bytes
// read of a file written in place, which the write then holds it to (a
// file that changed meanwhile is refused; CWriteOptions::m_read).
CWriteOptions outputOptions(bool bInPlace, bool bForce, const std::optional<CReadStamp>& read = std::nullopt);

// Where a command's report goes: to err when its output is standard output,
// so that what standard output carries is the file alone.
std::ostream& reportStream(std::ostream& out, std::ostream& err, const std::string& output);

// Writes bytes as the whole of the file at path: "-" is standard output
// (out, byte for byte), any other path goes through writeFileAtomically
// with options. kExitOk when written, with any warning of the write on err
// as "labeltool: WARNING"; kExitFailure when not, after the write's message
// ("PATH: what (the system's reason)") on err, the target left as it was.
int writeOutput(std::ostream& out, std::ostream& err, const std::string& path, const std::string& bytes,
                const CWriteOptions& options);

// The same in two steps for a file (not "-"), for a command that writes
// while other work goes on beside it and has the write's words told only
// once that is done: the write, which says nothing, and then what it has to
// say, with writeOutput's result.
struct CFileWrite {
    bool m_bWritten = false;
    std::string m_error;
    std::string m_warning;
};
CFileWrite writeFile(const std::string& path, const std::string& bytes, const CWriteOptions& options);
int reportFileWrite(std::ostream& err, const CFileWrite& write);

}  // namespace labeltool

#endif
