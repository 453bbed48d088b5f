// The seam through which tests reach into writeFileAtomically: every system
// call of the write path asks it first whether to fail, and the temporary
// file's name can be chosen. Unset (as in the program), it does nothing.
#ifndef LABELTOOL_SYSTEM_FILE_WRITE_SEAM_HPP
#define LABELTOOL_SYSTEM_FILE_WRITE_SEAM_HPP

#include "system/file_write.hpp"

#include <functional>
#include <string>
#include <string_view>

namespace labeltool {

// The calls of the write path, in the order they come.
enum class EWriteCall {
    kCreate,          // the temporary file created
    kOwner,           // owner and group given to it (POSIX)
    kWrite,           // one piece of the bytes written
    kSync,            // the file synced
    kClose,           // the file closed
    kReplace,         // the temporary file put in the target's place (each try)
    kSyncDirectory,   // the directory synced after the rename (POSIX)
};

struct CWriteSeam {
    // Before each call: 0 lets the call go ahead; any other value is a
    // system error code (errno; on Windows GetLastError's) with which the
    // call then fails, as if the system had refused it.
    std::function<int(EWriteCall)> m_fault;
    // The distinguishing part of the attempt'th name tried for the
    // temporary file (from 0); the usual random one when empty or unset.
    std::function<std::string(int nAttempt)> m_name;
};

// Sets the seam for the writes that follow; a default CWriteSeam clears it.
void setWriteSeam(CWriteSeam seam);

// For the platform implementations.
const CWriteSeam& writeSeam();
// The seam's verdict on a call (0 when it has none).
int injectedFault(EWriteCall call);
// What tells the attempt'th temporary name apart: the seam's choice, or
// random hexadecimal digits.
std::string temporarySuffix(int nAttempt);
// The platform's write, one at a time; writeFileAtomically as it is
// declared, except that a warning is always given to *pWarning.
bool writePlatformFile(const std::string& path, std::string_view bytes, const CWriteOptions& options,
                       std::string* pError, std::string* pWarning);
// The message of a write that failed: "path: what (reason)".
std::string writeFailure(const std::string& path, const std::string& what, const std::string& reason);

}  // namespace labeltool

#endif
