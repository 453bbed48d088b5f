// Writing a file on POSIX systems: the temporary file is created with
// O_EXCL beside the file that the target's chain of symbolic links ends at,
// owner-only until it has the target's owner, group, extended attributes
// (its access control list among them) and mode, synced,
// renamed over that file, and the directory synced. A pipe or a character
// device is written as it stands. SIGINT and SIGTERM
// unlink it while it exists. A write of a file the command read holds an
// flock on the target from its last look at it until the rename, and
// refuses a target that changed since it was read.
#include "system/file_write.hpp"
#include "system/file_write_seam.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <atomic>
#include <climits>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

namespace labeltool {

namespace {

// A chain of links longer than this is a loop (as the kernel counts).
constexpr int kMaxLinks = 40;
// Pieces written per call, so that a large file is many calls.
constexpr std::size_t kPiece = std::size_t(1) << 20;
// Attempts at a temporary name that nothing else holds.
constexpr int kNameAttempts = 100;
// The bytes of the target's name kept in the temporary name, so that the
// latter stays within the file system's limit.
constexpr std::size_t kNameBytes = 200;

const int kSignals[] = {SIGINT, SIGTERM};
constexpr int kSignalCount = sizeof(kSignals) / sizeof(kSignals[0]);

// The temporary file in flight, for the signal handler, and the handlers it
// replaced.
std::atomic<const char*> g_szInFlight{nullptr};
struct sigaction g_previous[kSignalCount];

extern "C" void removeInFlight(int nSignal) {
    const int nSavedErrno = errno;
    if (const char* szPath = g_szInFlight.exchange(nullptr)) unlink(szPath);
    // The signal then does what it would have done without this handler.
    for (int i = 0; i < kSignalCount; ++i) {
        if (kSignals[i] == nSignal) sigaction(nSignal, &g_previous[i], nullptr);
    }
    raise(nSignal);
    errno = nSavedErrno;
}

static_assert(std::atomic<const char*>::is_always_lock_free, "the signal handler reads the path lock-free");

// The handlers installed for the duration of one write; signals that the
// process ignores stay ignored.
class CSignalGuard {
public:
    CSignalGuard() {
        for (int i = 0; i < kSignalCount; ++i) {
            struct sigaction action {};
            action.sa_handler = removeInFlight;
            sigemptyset(&action.sa_mask);
            for (const int nSignal : kSignals) sigaddset(&action.sa_mask, nSignal);
            action.sa_flags = SA_RESTART;
            sigaction(kSignals[i], nullptr, &g_previous[i]);
            m_bInstalled[i] = g_previous[i].sa_handler != SIG_IGN && sigaction(kSignals[i], &action, nullptr) == 0;
        }
    }
    ~CSignalGuard() {
        for (int i = 0; i < kSignalCount; ++i) {
            if (m_bInstalled[i]) sigaction(kSignals[i], &g_previous[i], nullptr);
        }
    }
    CSignalGuard(const CSignalGuard&) = delete;
    CSignalGuard& operator=(const CSignalGuard&) = delete;

private:
    bool m_bInstalled[kSignalCount] = {};
};

// SIGINT and SIGTERM held back while the temporary file comes into being or
// leaves its name, so that the handler never sees the name without the file.
class CSignalBlock {
public:
    CSignalBlock() {
        sigset_t set;
        sigemptyset(&set);
        for (const int nSignal : kSignals) sigaddset(&set, nSignal);
        pthread_sigmask(SIG_BLOCK, &set, &m_previous);
    }
    ~CSignalBlock() { pthread_sigmask(SIG_SETMASK, &m_previous, nullptr); }
    CSignalBlock(const CSignalBlock&) = delete;
    CSignalBlock& operator=(const CSignalBlock&) = delete;

private:
    sigset_t m_previous;
};

std::string reason(int nError) { return std::strerror(nError); }

// A call of the write path, through the seam: its result, or -1 with errno
// set to what the seam chose.
template <typename Call>
auto seamed(EWriteCall call, Call&& fn) -> decltype(fn()) {
    if (const int nFault = injectedFault(call)) {
        errno = nFault;
        return -1;
    }
    return fn();
}

std::string directoryOf(const std::string& path) {
    const std::size_t nSlash = path.rfind('/');
    if (nSlash == std::string::npos) return ".";
    return nSlash == 0 ? "/" : path.substr(0, nSlash);
}

std::string nameOf(const std::string& path) {
    const std::size_t nSlash = path.rfind('/');
    return nSlash == std::string::npos ? path : path.substr(nSlash + 1);
}

// The text of the link at path; false with errno set when it cannot be read.
bool readLink(const std::string& path, std::string* pLink) {
    // A link's size can be given as 0 (some file systems), and it can grow
    // between the two calls.
    for (std::size_t nSize = 256;; nSize *= 2) {
        pLink->assign(nSize, '\0');
        const ssize_t nLength = readlink(path.c_str(), pLink->data(), nSize);
        if (nLength < 0) return false;
        if (static_cast<std::size_t>(nLength) < nSize) {
            pLink->resize(static_cast<std::size_t>(nLength));
            return true;
        }
    }
}

// The start of the temporary files' names beside the file at path.
std::string temporaryPrefix(const std::string& path) {
    return "." + nameOf(path).substr(0, kNameBytes) + ".labeltool-";
}

// Removes the temporary files that writes of the file at path left when
// they were killed (SIGKILL, a crash), each provably one: named as this
// write names its own, PID-HEX, a regular file of this user whose process
// no longer runs, and locked by nobody (a write locks its temporary file
// while it writes it).
void removeLeftTemporaryFiles(const std::string& path) {
    const std::string directory = directoryOf(path);
    const std::string prefix = temporaryPrefix(path);
    DIR* pDirectory = opendir(directory.c_str());
    if (pDirectory == nullptr) return;
    while (const dirent* pEntry = readdir(pDirectory)) {
        const std::string name = pEntry->d_name;
        if (name.compare(0, prefix.size(), prefix) != 0) continue;
        const unsigned long long nPid = writerOfTail(name.substr(prefix.size()));
        if (nPid == 0 || nPid > INT_MAX || nPid == static_cast<unsigned long long>(getpid()) ||
            kill(static_cast<pid_t>(nPid), 0) == 0 || errno != ESRCH) {
            continue;
        }
        const std::string file = directory + "/" + name;
        const int fd = open(file.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) continue;
        struct stat st {};
        if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == geteuid() &&
            flock(fd, LOCK_EX | LOCK_NB) == 0) {
            struct stat named {};
            if (lstat(file.c_str(), &named) == 0 && named.st_dev == st.st_dev && named.st_ino == st.st_ino) {
                unlink(file.c_str());
            }
        }
        close(fd);
    }
    closedir(pDirectory);
}

// One write: the temporary file from its creation to its rename.
class CWrite {
public:
    CWrite(const std::string& path, const CWriteOptions& options) : m_path(path), m_options(options) {}
    ~CWrite() { discard(); }
    CWrite(const CWrite&) = delete;
    CWrite& operator=(const CWrite&) = delete;

    bool run(std::string_view bytes, std::string* pError, std::string* pWarning);

private:
    bool fail(std::string* pError, const std::string& what, int nError) {
        *pError = writeFailure(m_path, what, nError ? reason(nError) : std::string());
        return false;
    }
    bool resolve(std::string* pError);
    bool create(std::string* pError);
    void keepOwnerAndMode(std::string* pWarning);
    void keepAttributes(mode_t* pMode, std::string* pWarning);
    bool writeAll(std::string_view bytes, std::string* pError);
    bool lockUnchanged(std::string* pError);
    bool replace(std::string* pError);
    bool writeToStream(int fd, std::string_view bytes, std::string* pError);
    bool writeInPlace(std::string_view bytes, std::string* pError);
    void syncDirectory(std::string* pWarning);
    void discard();

    const std::string& m_path;
    const CWriteOptions& m_options;
    std::string m_final;           // the file at the end of the chain of links
    bool m_bExists = false;
    bool m_bInPlace = false;       // a pipe or a device, written as it stands
    struct stat m_target {};
    std::string m_temporary;
    int m_fd = -1;
    int m_lock = -1;               // the target, locked, while its lock is held
    bool m_bPublished = false;
};

bool CWrite::resolve(std::string* pError) {
    m_final = m_path;
    // A pipe or a character device (/dev/null, a terminal, a shell's process
    // substitution, whose link names no path) is written as it stands.
    struct stat named {};
    if (stat(m_path.c_str(), &named) == 0 && (S_ISFIFO(named.st_mode) || S_ISCHR(named.st_mode))) {
        if (!m_options.m_bReplaceExisting) return fail(pError, "already exists; --force replaces it", 0);
        m_bInPlace = true;
        return true;
    }
    for (int nLinks = 0;; ++nLinks) {
        if (lstat(m_final.c_str(), &m_target) != 0) {
            if (errno != ENOENT) return fail(pError, "cannot be written", errno);
            m_bExists = false;
            return true;
        }
        if (nLinks == 0 && !m_options.m_bReplaceExisting) {
            return fail(pError, "already exists; --force replaces it", 0);
        }
        if (!S_ISLNK(m_target.st_mode)) break;
        if (nLinks == kMaxLinks) return fail(pError, "cannot be written", ELOOP);
        std::string link;
        if (!readLink(m_final, &link)) return fail(pError, "cannot be written", errno);
        m_final = link[0] == '/' ? link : directoryOf(m_final) + "/" + link;
    }
    m_bExists = true;
    // Nothing else that is no file (a folder, a disk) is written at all.
    if (!S_ISREG(m_target.st_mode)) {
        return fail(pError, "is not a regular file, a pipe or a character device; labeltool writes only those", 0);
    }
    if (!m_options.m_bForce) {
        // Root may write any file: a file without any write permission is
        // read-only all the same.
        if ((m_target.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0 ||
            (faccessat(AT_FDCWD, m_final.c_str(), W_OK, AT_EACCESS) != 0 && errno == EACCES)) {
            return fail(pError, "is read-only; --force replaces it all the same", 0);
        }
    }
    return true;
}

bool CWrite::create(std::string* pError) {
    const std::string prefix = directoryOf(m_final) + "/" + temporaryPrefix(m_final);
    // Owner-only until it has the target's owner, group and mode; a new
    // file as the umask makes it.
    const mode_t nMode = m_bExists ? (m_target.st_mode & S_IRWXU) : 0666;
    for (int nAttempt = 0; nAttempt < kNameAttempts; ++nAttempt) {
        // The writer's process in the name, so that the next write of the
        // file can tell a temporary file that a killed write left.
        std::string candidate = prefix + temporaryTail(static_cast<unsigned long long>(getpid()), nAttempt);
        const CSignalBlock block;
        const int fd = seamed(EWriteCall::kCreate, [&] {
            return open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, nMode);
        });
        if (fd >= 0) {
            // Held until it is closed: a temporary file in use (a writer in
            // another PID namespace too) is never taken for a left one.
            flock(fd, LOCK_EX | LOCK_NB);
            m_fd = fd;
            m_temporary = std::move(candidate);
            g_szInFlight.store(m_temporary.c_str());
            m_bPublished = true;
            return true;
        }
        if (errno != EEXIST) {
            return fail(pError, "cannot be written: no temporary file can be made in " + directoryOf(m_final), errno);
        }
    }
    return fail(pError, "cannot be written: no temporary file can be made in " + directoryOf(m_final), EEXIST);
}

void CWrite::keepOwnerAndMode(std::string* pWarning) {
    if (!m_bExists) return;
    struct stat created {};
    fstat(m_fd, &created);
    bool bGroupKept = created.st_gid == m_target.st_gid;
    if (created.st_uid != m_target.st_uid || !bGroupKept) {
        const auto chown = [&](uid_t nUid) {
            return seamed(EWriteCall::kOwner, [&] { return fchown(m_fd, nUid, m_target.st_gid); });
        };
        if (chown(m_target.st_uid) == 0) {
            bGroupKept = true;
        } else {
            const int nError = errno;
            bGroupKept = bGroupKept || chown(static_cast<uid_t>(-1)) == 0;
            const char* szWhat = bGroupKept ? "written, but its owner could not be kept; it now belongs to you"
                                            : "written, but its owner and group could not be kept; it now belongs "
                                              "to you, and its group has no access";
            *pWarning = writeFailure(m_path, szWhat, reason(nError));
        }
    }
    // After the owner, which clears the set-ID bits.
    mode_t nMode = m_target.st_mode & 07777;
    if (!bGroupKept) nMode &= ~static_cast<mode_t>(S_IRWXG | S_ISGID);
    keepAttributes(&nMode, pWarning);
    if (fchmod(m_fd, nMode) != 0) {
        const int nError = errno;
        if (!pWarning->empty()) *pWarning += "; ";
        *pWarning += writeFailure(m_path, "written, but its permissions could not be kept; only you have access",
                                  reason(nError));
    }
}

// Every byte written to fd, a piece at a time: 0, or the errno of the
// write that failed.
int writePieces(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const std::size_t nPiece = bytes.size() < kPiece ? bytes.size() : kPiece;
        const ssize_t nWritten = seamed(EWriteCall::kWrite, [&] { return write(fd, bytes.data(), nPiece); });
        if (nWritten < 0 && errno == EINTR) continue;
        if (nWritten <= 0) return nWritten < 0 ? errno : EIO;
        bytes.remove_prefix(static_cast<std::size_t>(nWritten));
    }
    return 0;
}

// The POSIX access control list as the kernel keeps it in an extended
// attribute: a version, then entries of a tag, permissions and an ID.
const char kAccessList[] = "system.posix_acl_access";
constexpr std::size_t kListHeader = 4;
constexpr std::size_t kListEntry = 8;
constexpr unsigned kTagGroupObject = 0x04;

// The permissions of the list's owning-group entry (rwx as 07), or -1.
int owningGroupRights(const std::string& list) {
    for (std::size_t i = kListHeader; i + kListEntry <= list.size(); i += kListEntry) {
        const unsigned nTag = static_cast<unsigned char>(list[i]) | static_cast<unsigned char>(list[i + 1]) << 8;
        if (nTag == kTagGroupObject) return static_cast<unsigned char>(list[i + 2]) & 07;
    }
    return -1;
}

// The value of an extended attribute of path, or false (errno set).
bool attributeOf(const std::string& path, const char* szName, std::string* pValue) {
    for (int nTry = 0; nTry < 4; ++nTry) {
        const ssize_t nSize = getxattr(path.c_str(), szName, nullptr, 0);
        if (nSize < 0) return false;
        pValue->assign(static_cast<std::size_t>(nSize), '\0');
        const ssize_t nRead = getxattr(path.c_str(), szName, pValue->data(), pValue->size());
        if (nRead >= 0) {
            pValue->resize(static_cast<std::size_t>(nRead));
            return true;
        }
        if (errno != ERANGE) return false;
    }
    return false;
}

// The target's extended attributes on the temporary file: user attributes,
// and the access control list, which holds rights the mode does not show
// (with a list, the mode's group bits are its mask: copied alone they would
// give the owning group the mask's rights). An attribute that cannot be
// kept is said; a list that cannot be kept leaves the owning group no more
// than its own entry gave it. The list the directory's default gave the
// new file is taken away where the target had none or its own was not kept.
void CWrite::keepAttributes(mode_t* pMode, std::string* pWarning) {
    std::vector<char> names;
    for (int nTry = 0; nTry < 4; ++nTry) {
        const ssize_t nSize = listxattr(m_final.c_str(), nullptr, 0);
        if (nSize <= 0) break;
        names.assign(static_cast<std::size_t>(nSize), '\0');
        const ssize_t nListed = listxattr(m_final.c_str(), names.data(), names.size());
        if (nListed >= 0) {
            names.resize(static_cast<std::size_t>(nListed));
            break;
        }
        names.clear();
        if (errno != ERANGE) break;
    }
    bool bListKept = false;
    std::string notKept;
    int nNotKept = 0;
    for (std::size_t i = 0; i < names.size();) {
        const char* szName = names.data() + i;
        i += std::strlen(szName) + 1;
        std::string value;
        if (!attributeOf(m_final, szName, &value)) continue;
        const bool bIsList = std::strcmp(szName, kAccessList) == 0;
        if (fsetxattr(m_fd, szName, value.data(), value.size(), 0) == 0) {
            bListKept = bListKept || bIsList;
            continue;
        }
        nNotKept = errno;
        notKept += (notKept.empty() ? "" : ", ") + std::string(szName);
        if (bIsList) {
            const int nGroup = owningGroupRights(value);
            const mode_t nGroupBits = nGroup < 0 ? 0 : static_cast<mode_t>(nGroup) << 3;
            *pMode = (*pMode & ~static_cast<mode_t>(S_IRWXG)) | (*pMode & nGroupBits);
        }
    }
    // Nor the folder's default where the target's list was not kept: the
    // mode alone then says who has access.
    if (!bListKept) fremovexattr(m_fd, kAccessList);
    if (notKept.empty()) return;
    if (!pWarning->empty()) *pWarning += "; ";
    *pWarning += writeFailure(m_path, "written, but its extended attributes " + notKept +
                                          " could not be kept (an access control list not kept leaves the owning "
                                          "group its own rights only)",
                              reason(nNotKept));
}

bool CWrite::writeAll(std::string_view bytes, std::string* pError) {
    if (const int nError = writePieces(m_fd, bytes)) return fail(pError, "cannot be written", nError);
    if (seamed(EWriteCall::kSync, [&] { return fsync(m_fd); }) != 0) return fail(pError, "cannot be written", errno);
    const int fd = m_fd;
    m_fd = -1;
    if (seamed(EWriteCall::kClose, [&] { return close(fd); }) != 0) {
        // Closed all the same (Linux), unless the seam stood in for it.
        const int nError = errno;
        close(fd);
        return fail(pError, "cannot be written", nError);
    }
    return true;
}

// The target locked, as it stands at its name: a writer that waited for the
// lock may find the file it locked replaced by the one before it, and then
// locks the new one. Other labeltool writes of the same file wait here
// until this one has renamed its file over it; the target's bytes are then
// compared with what was read.
bool CWrite::lockUnchanged(std::string* pError) {
    if (!m_options.m_read) return true;
    pauseForTests();
    for (int nTry = 0;; ++nTry) {
        const int fd = open(m_final.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0) {
            if (errno == ENOENT || errno == ELOOP) return fail(pError, changedSinceRead(), 0);
            return fail(pError, notReadAgain(), errno);
        }
        int nLocked = 0;
        do {
            nLocked = seamed(EWriteCall::kLock, [&] { return flock(fd, LOCK_EX); });
        } while (nLocked != 0 && errno == EINTR);
        // A file system without locks still has its bytes compared.
        if (nLocked != 0 && errno != ENOLCK && errno != EOPNOTSUPP) {
            const int nError = errno;
            close(fd);
            return fail(pError, notLocked(), nError);
        }
        struct stat locked {};
        struct stat named {};
        if (fstat(fd, &locked) == 0 && lstat(m_final.c_str(), &named) == 0 && locked.st_dev == named.st_dev &&
            locked.st_ino == named.st_ino) {
            m_lock = fd;
            break;
        }
        close(fd);
        if (nTry == kNameAttempts) return fail(pError, changedSinceRead(), 0);
    }
    int nError = 0;
    const std::string refusal = refusalOfTarget(
        [&](char* p, std::size_t n, int* pReadError) -> long long {
            for (;;) {
                const ssize_t nRead = read(m_lock, p, n);
                if (nRead >= 0) return nRead;
                if (errno != EINTR) {
                    *pReadError = errno;
                    return -1;
                }
            }
        },
        *m_options.m_read, &nError);
    if (!refusal.empty()) return fail(pError, refusal, nError);
    return true;
}

bool CWrite::replace(std::string* pError) {
    const CSignalBlock block;
    const int nResult = seamed(EWriteCall::kReplace, [&] {
        if (m_options.m_bReplaceExisting) return rename(m_temporary.c_str(), m_final.c_str());
        // Not over a file that appeared meanwhile; a link where the file
        // system cannot rename so.
        if (renameat2(AT_FDCWD, m_temporary.c_str(), AT_FDCWD, m_final.c_str(), RENAME_NOREPLACE) == 0) return 0;
        if (errno != EINVAL && errno != ENOSYS) return -1;
        if (link(m_temporary.c_str(), m_final.c_str()) != 0) return -1;
        unlink(m_temporary.c_str());
        return 0;
    });
    if (nResult != 0) {
        if (errno == EEXIST && !m_options.m_bReplaceExisting) {
            return fail(pError, "already exists; --force replaces it", 0);
        }
        return fail(pError, "cannot be replaced", errno);
    }
    g_szInFlight.store(nullptr);
    m_bPublished = false;
    m_temporary.clear();
    return true;
}

void CWrite::syncDirectory(std::string* pWarning) {
    const std::string directory = directoryOf(m_final);
    const int fd = open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    int nError = fd < 0 ? errno : 0;
    if (fd >= 0) {
        if (seamed(EWriteCall::kSyncDirectory, [&] { return fsync(fd); }) != 0) nError = errno;
        close(fd);
    }
    // Some file systems have no syncing of directories to offer.
    if (nError == 0 || nError == EINVAL || nError == ENOTSUP) return;
    if (!pWarning->empty()) *pWarning += "; ";
    *pWarning += writeFailure(m_path, "written, but its directory could not be synced: a system crash now may lose it",
                              reason(nError));
}

void CWrite::discard() {
    if (m_fd >= 0) close(m_fd);
    m_fd = -1;
    // The lock goes with the last descriptor of the file it is on.
    if (m_lock >= 0) close(m_lock);
    m_lock = -1;
    if (!m_temporary.empty()) {
        const CSignalBlock block;
        unlink(m_temporary.c_str());
        if (m_bPublished) g_szInFlight.store(nullptr);
        m_bPublished = false;
        m_temporary.clear();
    }
}

// The process's own standard output or error, when path is a link that
// leads to it (/dev/stdout, /proc/self/fd/2): its descriptor, else -1.
// Whatever that stream is (a log appended to, a pipe), it is written
// through the descriptor as it stands, never replaced.
int standardStreamAt(const std::string& path) {
    struct stat link {};
    struct stat named {};
    if (lstat(path.c_str(), &link) != 0 || !S_ISLNK(link.st_mode) || stat(path.c_str(), &named) != 0) return -1;
    for (const int fd : {STDOUT_FILENO, STDERR_FILENO}) {
        struct stat stream {};
        if (fstat(fd, &stream) == 0 && stream.st_dev == named.st_dev && stream.st_ino == named.st_ino) return fd;
    }
    return -1;
}

bool CWrite::writeToStream(int fd, std::string_view bytes, std::string* pError) {
    if (!m_options.m_bReplaceExisting) return fail(pError, "already exists; --force replaces it", 0);
    if (const int nError = writePieces(fd, bytes)) return fail(pError, "cannot be written", nError);
    return true;
}

bool CWrite::writeInPlace(std::string_view bytes, std::string* pError) {
    const int fd = open(m_final.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return fail(pError, "cannot be written", errno);
    const int nError = writePieces(fd, bytes);
    const int nClosed = close(fd) == 0 ? 0 : errno;
    if (nError != 0 || nClosed != 0) return fail(pError, "cannot be written", nError != 0 ? nError : nClosed);
    return true;
}

bool CWrite::run(std::string_view bytes, std::string* pError, std::string* pWarning) {
    if (m_path.empty()) return fail(pError, "no file name to write to", 0);
    if (const int fd = standardStreamAt(m_path); fd >= 0) return writeToStream(fd, bytes, pError);
    if (!resolve(pError)) return false;
    if (m_bInPlace) return writeInPlace(bytes, pError);
    removeLeftTemporaryFiles(m_final);
    const CSignalGuard guard;
    if (!create(pError)) return false;
    keepOwnerAndMode(pWarning);
    if (!writeAll(bytes, pError) || !lockUnchanged(pError) || !replace(pError)) {
        discard();
        return false;
    }
    if (m_lock >= 0) close(m_lock);
    m_lock = -1;
    syncDirectory(pWarning);
    if (m_bExists && m_target.st_nlink > 1) {
        if (!pWarning->empty()) *pWarning += "; ";
        *pWarning += writeFailure(m_path, "written; its other names (hard links) keep the old text", "");
    }
    return true;
}

}  // namespace

bool writePlatformFile(const std::string& path, std::string_view bytes, const CWriteOptions& options,
                       std::string* pError, std::string* pWarning) {
    CWrite write(path, options);
    return write.run(bytes, pError, pWarning);
}

}  // namespace labeltool
