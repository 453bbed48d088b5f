// How a labeltool command ends: its exit code, and the one way a failure is
// told (one line on the error stream, "labeltool: " first).
#ifndef LABELTOOL_EXIT_STATUS_HPP
#define LABELTOOL_EXIT_STATUS_HPP

#include <iosfwd>
#include <string>

namespace labeltool {

struct CInput;

enum EExitCode : int {
    kExitOk = 0,
    kExitFailure = 1,      // errors found (or, with --werror, warnings), or the command could not do its work
    kExitUsage = 2,        // the command line is wrong
    kExitUnreadable = 3,   // a file could not be read
};

// Writes "labeltool: MESSAGE" and returns nCode.
int fail(std::ostream& err, const std::string& message, int nCode = kExitFailure);

// A file that could not be read: "labeltool: NAME: cannot be read: REASON",
// and kExitUnreadable.
int failUnreadable(std::ostream& err, const CInput& input);

}  // namespace labeltool

#endif
