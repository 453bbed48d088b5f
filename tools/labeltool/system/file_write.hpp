// The one way labeltool writes a file. The new bytes go to a temporary file
// beside the target, created exclusively and never more open than the
// target, synced, and then put in the target's place in one step, so that
// the target is at every moment either its whole old or its whole new self.
// What the target is stays: a symbolic link stays a link (the file it names
// is replaced), the mode, owner and group are kept, and a read-only target is
// refused unless forced. (On POSIX a link to the process's own standard
// output or error, such as /dev/stdout, is written through that stream as
// it stands, never replaced.) One implementation per platform, chosen by the
// build (file_write_posix.cpp, file_write_win32.cpp).
#ifndef LABELTOOL_SYSTEM_FILE_WRITE_HPP
#define LABELTOOL_SYSTEM_FILE_WRITE_HPP

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace labeltool {

// What a command read of a file: its size and a hash of its bytes, to tell
// whether the file still holds them when the command writes it back.
struct CReadStamp {
    std::uint64_t m_nSize = 0;
    std::uint64_t m_nHash = 0;
    bool operator==(const CReadStamp& other) const { return m_nSize == other.m_nSize && m_nHash == other.m_nHash; }
    bool operator!=(const CReadStamp& other) const { return !(*this == other); }
};

// The stamp of bytes; the same bytes read in pieces give the same stamp.
class CStamping {
public:
    void add(const char* p, std::size_t n);
    CReadStamp stamp() const;

private:
    std::uint64_t m_nHash = 0x9E3779B97F4A7C15u;
    std::uint64_t m_nSize = 0;
    std::uint64_t m_nWord = 0;   // the bytes of a word not yet mixed in
};
CReadStamp stampOf(std::string_view bytes);

struct CWriteOptions {
    // An existing target may be replaced. False for an output that the
    // command did not read as its input: an existing one (a symbolic link
    // too, even one that names nothing) is then refused, and the refusal
    // holds against a file that appears while the write is under way.
    bool m_bReplaceExisting = true;
    // A read-only target is replaced all the same (and stays read-only).
    // Without it a target that the user may not write is refused.
    bool m_bForce = false;
    // The target as the command read it, for a command that writes back the
    // file it read (merge, import). The write then holds the target's lock
    // from before it looks at the target again until the new file is in
    // place, so that two such writes of one file take turns (labeltool on
    // POSIX: an flock on the target; on Windows a mutex named after the
    // target's full path); and under it a target that no longer holds what
    // was read (another write came first, an editor saved it) is refused,
    // "changed since it was read", and left as it is.
    std::optional<CReadStamp> m_read;
};

// Writes bytes as the whole content of the file at path (narrow, as the
// command line gives it). True when the target holds them.
//
// False, with a message in *pError naming path and the system's reason,
// when the write was refused or failed: the target is then byte for byte
// what it was, and the temporary file is gone.
//
// A write that succeeded can still carry a warning, in *pWarning when given
// (otherwise on standard error): the owner or the group could not be kept
// (the file then belongs to the user who wrote it; on POSIX, when its group
// changed, the group has no access to it, so that it is never more open
// than it was), the mode or (Windows) an alternate data stream could not be
// kept, the directory could not be synced after
// the rename, or (POSIX) the file had other names as hard links, which keep
// the old text. *pWarning is empty when there is none.
//
// SIGINT and SIGTERM (Ctrl+C, Ctrl+Break and closing the console on
// Windows) during the write remove the temporary file before the process
// ends as it would have. On POSIX the temporary file that a write killed
// outright left (its name carries the writer's process, which no longer
// runs) is removed by the next write of the same file. One write at a time
// in a process.
bool writeFileAtomically(const std::string& path, std::string_view bytes, const CWriteOptions& options,
                         std::string* pError, std::string* pWarning = nullptr);

}  // namespace labeltool

#endif
