// labeltool in-process: its command line as a function, which main() and the
// tests call on their own streams, with the exit codes it returns and the
// check that the fuzzer and the tests call directly.
#ifndef LABELTOOL_LABELTOOL_HPP
#define LABELTOOL_LABELTOOL_HPP

#include "check/label_check.hpp"
#include "exit_status.hpp"

#include <iosfwd>

namespace labeltool {

// The command line: labeltool COMMAND ARGS. Reads "-" from in, writes
// results to out and messages to err; bColour says whether out shows
// terminal colours (--color=auto). Returns the exit code (EExitCode).
int run(int argc, const char* const* argv, std::istream& in, std::ostream& out, std::ostream& err,
        bool bColour);

}  // namespace labeltool

#endif
