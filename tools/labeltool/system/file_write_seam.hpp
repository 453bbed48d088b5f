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
    kLock,            // the target's lock taken (a write of a file read)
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
// The end of the attempt'th temporary name of a write by process nPid:
// "PID-HEX", which tells the next write of the file whether a temporary file
// is one that a killed write left; the seam's choice alone where it has one.
std::string temporaryTail(unsigned long long nPid, int nAttempt);
// The process of the write whose temporary name ends in tail, when tail is
// one that a write gives (PID-HEX, HEX twelve lowercase hexadecimal digits);
// otherwise 0.
unsigned long long writerOfTail(const std::string& tail);
// The platform's write, one at a time; writeFileAtomically as it is
// declared, except that a warning is always given to *pWarning.
bool writePlatformFile(const std::string& path, std::string_view bytes, const CWriteOptions& options,
                       std::string* pError, std::string* pWarning);
// The tests' pause between a write's temporary file and its lock: with
// LABELTOOL_TEST_WRITE_PAUSE=DIR:N in the environment, the write leaves a
// file of its own in DIR and waits (a minute at most) until DIR holds N,
// so that N processes that have read the same file all write it at once.
// Without the variable it does nothing.
void pauseForTests();
// What a target that changed since it was read is refused with.
std::string changedSinceRead();
// What a target that cannot be read again, to be held to what was read, is
// refused with.
std::string notReadAgain();
// What a target whose lock cannot be taken is refused with.
std::string notLocked();
// What the target, read again from its start through read (which gives the
// bytes read, 0 at the end and -1 with *pError set on an error), says of a
// write of the file the command read (stamp): empty where it still holds
// those bytes; otherwise what the write is refused with, changed since it
// was read or not to be read again, with *pError the system's error code of
// the read that failed (0 where the bytes changed).
template <typename Read>
std::string refusalOfTarget(Read&& read, const CReadStamp& stamp, int* pError) {
    *pError = 0;
    CStamping stamping;
    char buffer[1 << 16];
    for (;;) {
        const long long n = read(buffer, sizeof buffer, pError);
        if (n < 0) return notReadAgain();
        if (n == 0) break;
        stamping.add(buffer, static_cast<std::size_t>(n));
        if (stamping.stamp().m_nSize > stamp.m_nSize) break;
    }
    *pError = 0;
    return stamping.stamp() == stamp ? std::string() : changedSinceRead();
}
// The message of a write that failed: "path: what (reason)".
std::string writeFailure(const std::string& path, const std::string& what, const std::string& reason);

}  // namespace labeltool

#endif
