// labeltool's manual page and bash completion, written from the command line
// that --help shows: the same descriptions, options, arguments and footers,
// so that neither can say something the program does not do. The build
// writes both (labeltool --manual-page, labeltool --bash-completion).
#ifndef LABELTOOL_MANUAL_HPP
#define LABELTOOL_MANUAL_HPP

#include <CLI/CLI.hpp>

#include <iosfwd>
#include <string>

namespace labeltool {

// labeltool(1) in roff (man macros), for the given version.
void writeManualPage(const CLI::App& app, const std::string& version, std::ostream& out);

// A bash completion script: commands, options, their choices, and files for
// the arguments and options that take a file.
void writeBashCompletion(const CLI::App& app, std::ostream& out);

}  // namespace labeltool

#endif
