// The write path on POSIX systems: a full file system, kills during the
// write, and what the file is (link, mode, owner and group) kept.
#include "system/file_write.hpp"
#include "system/file_write_seam.hpp"
#include "file_write_test.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <array>
#include <cstdio>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>
#include <thread>

namespace fwtest {

CSystemError diskFull() { return {ENOSPC, {"No space left on device"}}; }

}  // namespace fwtest

namespace {

namespace fs = std::filesystem;
using fwtest::CSeamScope;
using fwtest::entriesOf;
using labeltool::CWriteOptions;
using labeltool::EWriteCall;

class CUmask {
public:
    explicit CUmask(mode_t nMask) : m_nPrevious(umask(nMask)) {}
    ~CUmask() { umask(m_nPrevious); }
    CUmask(const CUmask&) = delete;
    CUmask& operator=(const CUmask&) = delete;

private:
    mode_t m_nPrevious;
};

struct stat statOf(const std::string& path) {
    struct stat st {};
    EXPECT_EQ(lstat(path.c_str(), &st), 0) << path << ": " << std::strerror(errno);
    return st;
}

const std::string kOld = xmltest::labelDocument("<Lang id=\"1\">Old</Lang>");
const std::string kNew = xmltest::labelDocument("<Lang id=\"1\">New</Lang>");

bool write(const std::string& path, const std::string& bytes, std::string* pError, std::string* pWarning,
           CWriteOptions options = CWriteOptions()) {
    return labeltool::writeFileAtomically(path, bytes, options, pError, pWarning);
}

// ---- a full file system ------------------------------------------------------

// A small tmpfs at a directory, in a mount namespace of this process's own
// where one can be had, so that nothing outside sees it.
class CTmpfs {
public:
    explicit CTmpfs(const fs::path& directory, const char* szSize) : m_directory(directory) {
        fs::create_directory(directory);
        if (unshare(CLONE_NEWNS) == 0) mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr);
        const std::string options = std::string("size=") + szSize;
        m_bMounted = mount("tmpfs", directory.c_str(), "tmpfs", 0, options.c_str()) == 0;
        if (!m_bMounted) m_reason = std::strerror(errno);
    }
    ~CTmpfs() {
        if (m_bMounted) umount2(m_directory.c_str(), MNT_DETACH);
    }
    CTmpfs(const CTmpfs&) = delete;
    CTmpfs& operator=(const CTmpfs&) = delete;

    bool mounted() const { return m_bMounted; }
    const std::string& reason() const { return m_reason; }

private:
    fs::path m_directory;
    bool m_bMounted = false;
    std::string m_reason;
};

TEST(FileWritePosix, AFullFileSystemLeavesTheTargetAndNoTemporaryFile) {
    xmltest::CScratchDir dir;
    const CTmpfs tmpfs(dir.path() / "full", "256k");
    if (!tmpfs.mounted()) GTEST_SKIP() << "no tmpfs can be mounted here (" << tmpfs.reason() << ")";
    dir.write("full/labels.xml", kOld);
    {
        // The rest of the space taken.
        const int fd = open("full/filler", O_WRONLY | O_CREAT, 0600);
        ASSERT_GE(fd, 0);
        const std::string block(4096, 'f');
        while (::write(fd, block.data(), block.size()) > 0) {
        }
        EXPECT_EQ(errno, ENOSPC);
        close(fd);
    }
    for (const std::size_t nBytes : {std::size_t(1), std::size_t(64 * 1024)}) {
        std::string error;
        std::string warning;
        EXPECT_FALSE(write("full/labels.xml", std::string(nBytes, 'n'), &error, &warning));
        EXPECT_EQ(error, "full/labels.xml: cannot be written (No space left on device)");
        EXPECT_EQ(xmltest::readFile("full/labels.xml"), kOld);
        EXPECT_EQ(entriesOf("full"), (std::set<std::string>{"filler", "labels.xml"}));
    }
}

// ---- killed during the write -------------------------------------------------

// A child that writes two large texts over the target by turns until it is
// killed; it says when its first write begins.
pid_t startWriter(const std::string& first, const std::string& second) {
    int fds[2];
    EXPECT_EQ(pipe(fds), 0);
    const pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        const char cReady = 'r';
        if (::write(fds[1], &cReady, 1) != 1) _exit(2);
        for (bool bFirst = true;; bFirst = !bFirst) {
            std::string error;
            std::string warning;
            if (!write("labels.xml", bFirst ? first : second, &error, &warning)) _exit(3);
        }
    }
    close(fds[1]);
    char c = 0;
    EXPECT_EQ(read(fds[0], &c, 1), 1);
    close(fds[0]);
    return pid;
}

TEST(FileWritePosix, AKilledWriteLeavesTheWholeOldOrTheWholeNewFile) {
    // Each text several pieces long; of different lengths.
    const std::string first = xmltest::labelDocument(xmltest::repeat("<Lang id=\"1\">first</Lang>\n", 160000));
    const std::string second = xmltest::labelDocument(xmltest::repeat("<Lang id=\"1\">second</Lang>\n", 150000));
    for (const int nSignal : {SIGKILL, SIGTERM, SIGINT}) {
        for (int nRound = 0; nRound < 6; ++nRound) {
            SCOPED_TRACE(std::string(strsignal(nSignal)) + ", round " + std::to_string(nRound));
            xmltest::CScratchDir dir;
            dir.write("labels.xml", first);
            const pid_t pid = startWriter(second, first);
            ASSERT_GT(pid, 0);
            // Kills at different moments of the writes; whatever the moment,
            // the property holds.
            std::this_thread::sleep_for(std::chrono::milliseconds(1 + 7 * nRound));
            kill(pid, nSignal);
            int nStatus = 0;
            ASSERT_EQ(waitpid(pid, &nStatus, 0), pid);
            ASSERT_TRUE(WIFSIGNALED(nStatus)) << "exit status " << nStatus;
            EXPECT_EQ(WTERMSIG(nStatus), nSignal);
            const std::string now = xmltest::readFile("labels.xml");
            EXPECT_TRUE(now == first || now == second) << now.size() << " bytes";
            if (nSignal != SIGKILL) EXPECT_EQ(entriesOf("."), std::set<std::string>{"labels.xml"});
            // What a SIGKILL left, the next write of the file removes.
            std::string error;
            std::string warning;
            ASSERT_TRUE(write("labels.xml", first, &error, &warning)) << error;
            EXPECT_EQ(entriesOf("."), std::set<std::string>{"labels.xml"});
        }
    }
}

TEST(FileWritePosix, SignalHandlersAreAsTheyWereAfterAWrite) {
    xmltest::CScratchDir dir;
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    struct sigaction previous {};
    ASSERT_EQ(sigaction(SIGTERM, &ignore, &previous), 0);
    std::string error;
    std::string warning;
    EXPECT_TRUE(write("labels.xml", kNew, &error, &warning)) << error;
    struct sigaction now {};
    sigaction(SIGTERM, &previous, &now);
    EXPECT_EQ(now.sa_handler, SIG_IGN);
    sigaction(SIGINT, nullptr, &now);
    EXPECT_EQ(now.sa_handler, SIG_DFL);
}

// ---- what the file is --------------------------------------------------------

TEST(FileWritePosix, ALinkStaysALinkAndTheFileItNamesIsWritten) {
    xmltest::CScratchDir dir;
    fs::create_directory("data");
    dir.write("data/real.xml", kOld);
    fs::create_symlink("data/real.xml", "relative.xml");
    fs::create_symlink(dir.path() / "relative.xml", "absolute.xml");
    fs::create_symlink("data/missing.xml", "dangling.xml");
    fs::create_symlink("loop.xml", "loop.xml");
    std::string error;
    std::string warning;
    ASSERT_TRUE(write("absolute.xml", kNew, &error, &warning)) << error;
    EXPECT_EQ(fs::read_symlink("absolute.xml"), dir.path() / "relative.xml");
    EXPECT_EQ(fs::read_symlink("relative.xml"), "data/real.xml");
    EXPECT_EQ(xmltest::readFile("data/real.xml"), kNew);
    EXPECT_EQ(entriesOf("data"), std::set<std::string>{"real.xml"});

    // A link that names nothing yet: the file it names is made.
    ASSERT_TRUE(write("dangling.xml", kNew, &error, &warning)) << error;
    EXPECT_TRUE(fs::is_symlink("dangling.xml"));
    EXPECT_EQ(xmltest::readFile("data/missing.xml"), kNew);
    // ... unless it may not replace what exists: the link is something.
    EXPECT_FALSE(write("dangling.xml", kOld, &error, &warning, {false, false}));
    EXPECT_EQ(error, "dangling.xml: already exists; --force replaces it");

    EXPECT_FALSE(write("loop.xml", kNew, &error, &warning));
    EXPECT_EQ(error, "loop.xml: cannot be written (Too many levels of symbolic links)");
    EXPECT_TRUE(fs::is_symlink("loop.xml"));
}

TEST(FileWritePosix, OtherHardLinksAreSaidToKeepTheOldText) {
    xmltest::CScratchDir dir;
    dir.write("labels.xml", kOld);
    fs::create_hard_link("labels.xml", "other.xml");
    std::string error;
    std::string warning;
    ASSERT_TRUE(write("labels.xml", kNew, &error, &warning)) << error;
    EXPECT_EQ(warning, "labels.xml: written; its other names (hard links) keep the old text");
    EXPECT_EQ(xmltest::readFile("other.xml"), kOld);
}

// A pipe (a shell's process substitution, a named pipe) and a character
// device (/dev/null, a terminal) are written as they stand, only with
// --force, as an existing output; a folder, which is none of those, is
// refused.
TEST(FileWritePosix, APipeOrADeviceIsWrittenAsItStands) {
    xmltest::CScratchDir dir;
    ASSERT_EQ(mkfifo("pipe", 0600), 0);
    fs::create_directory("folder");
    std::string error;
    std::string warning;
    std::string read;
    std::thread reader([&] {
        std::ifstream in("pipe", std::ios::binary);
        read.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    });
    const bool bWritten = write("pipe", kNew, &error, &warning, {true, true});
    reader.join();
    EXPECT_TRUE(bWritten) << error;
    EXPECT_EQ(read, kNew);
    EXPECT_TRUE(fs::is_fifo("pipe"));

    // A shell's >(...): a link of /dev/fd whose text ("pipe:[...]") is no path.
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    const std::string substituted = "/dev/fd/" + std::to_string(fds[1]);
    EXPECT_TRUE(write(substituted, kNew, &error, &warning, {true, true})) << error;
    close(fds[1]);
    std::string piped;
    char buffer[4096];
    for (ssize_t n; (n = ::read(fds[0], buffer, sizeof buffer)) > 0;) piped.append(buffer, std::size_t(n));
    close(fds[0]);
    EXPECT_EQ(piped, kNew);

    EXPECT_TRUE(write("/dev/null", kNew, &error, &warning, {true, true})) << error;
    EXPECT_TRUE(fs::is_character_file("/dev/null"));
    EXPECT_FALSE(write("/dev/null", kNew, &error, &warning, {false, false}));
    EXPECT_EQ(error, "/dev/null: already exists; --force replaces it");

    EXPECT_FALSE(write("folder", kNew, &error, &warning, {true, true}));
    EXPECT_EQ(error, "folder: is not a regular file, a pipe or a character device; labeltool writes only those");
    EXPECT_EQ(entriesOf("."), (std::set<std::string>{"folder", "pipe"}));
}

// A link to the process's own standard output or error (a shell's
// "-o /dev/stdout --force >> log") is written through the stream as it
// stands: the log is appended to, never replaced.
TEST(FileWritePosix, TheStandardStreamsAreWrittenThroughNeverReplaced) {
    struct CCase {
        const char* szPath;
        int nStream;
    };
    for (const CCase& c : {CCase{"/dev/stdout", STDOUT_FILENO}, CCase{"/proc/self/fd/1", STDOUT_FILENO},
                           CCase{"/dev/stderr", STDERR_FILENO}}) {
        SCOPED_TRACE(c.szPath);
        xmltest::CScratchDir dir;
        dir.write("log", "earlier\n");
        const struct stat before = statOf("log");
        std::fflush(nullptr);
        const int nSaved = dup(c.nStream);
        const int fdLog = open("log", O_WRONLY | O_APPEND);
        ASSERT_GE(fdLog, 0);
        dup2(fdLog, c.nStream);
        close(fdLog);
        std::string error;
        std::string warning;
        const bool bRefused = !write(c.szPath, kNew, &error, &warning, {false, false});
        const std::string refusal = error;
        const bool bWritten = write(c.szPath, kNew, &error, &warning, {true, true});
        dup2(nSaved, c.nStream);
        close(nSaved);
        EXPECT_TRUE(bRefused);
        EXPECT_EQ(refusal, std::string(c.szPath) + ": already exists; --force replaces it");
        EXPECT_TRUE(bWritten) << error;
        EXPECT_EQ(xmltest::readFile("log"), "earlier\n" + kNew);
        EXPECT_EQ(statOf("log").st_ino, before.st_ino);
        EXPECT_EQ(entriesOf("."), std::set<std::string>{"log"});
    }
}

// A POSIX access control list as the kernel stores it in the extended
// attribute system.posix_acl_access (and _default): version 2, then
// entries of a tag, rights and an ID, in the order of their tags.
std::string accessList(std::initializer_list<std::array<unsigned, 3>> entries) {
    std::string list("\x02\0\0\0", 4);
    for (const auto& [nTag, nRights, nId] : entries) {
        const unsigned char bytes[8] = {static_cast<unsigned char>(nTag),    static_cast<unsigned char>(nTag >> 8),
                                        static_cast<unsigned char>(nRights), 0,
                                        static_cast<unsigned char>(nId),     static_cast<unsigned char>(nId >> 8),
                                        static_cast<unsigned char>(nId >> 16), static_cast<unsigned char>(nId >> 24)};
        list.append(reinterpret_cast<const char*>(bytes), 8);
    }
    return list;
}
constexpr unsigned kNoId = 0xFFFFFFFFu;
constexpr unsigned kNobody = 65534;   // nobody and nogroup

// An extended attribute of path, or "(none: REASON)".
std::string attributeOf(const std::string& path, const char* szName) {
    char buffer[1024];
    const ssize_t n = getxattr(path.c_str(), szName, buffer, sizeof buffer);
    return n < 0 ? std::string("(none: ") + std::strerror(errno) + ")" : std::string(buffer, std::size_t(n));
}

// The reason to skip where the file system here keeps no lists or no user
// attributes, else empty.
std::string attributesUnsupported() {
    const std::string list = accessList({{0x01, 6, kNoId}, {0x04, 4, kNoId}, {0x20, 0, kNoId}});
    std::ofstream("probe") << "probe";
    std::string why;
    if (setxattr("probe", "system.posix_acl_access", list.data(), list.size(), 0) != 0) {
        why = std::string("no POSIX access control lists here: ") + std::strerror(errno);
    } else if (setxattr("probe", "user.probe", "1", 1, 0) != 0) {
        why = std::string("no user extended attributes here: ") + std::strerror(errno);
    }
    fs::remove("probe");
    return why;
}

// An in-place write keeps the file's access control list, for a named user
// and a named group, and its user attributes: the owning group, whose mode
// bits show the list's mask (rw-), keeps its own r--. A list that the
// folder's default gives a new file is not kept where the file had none.
TEST(FileWritePosix, TheAccessControlListAndExtendedAttributesAreKept) {
    xmltest::CScratchDir dir;
    if (const std::string why = attributesUnsupported(); !why.empty()) GTEST_SKIP() << why;
    struct CCase {
        const char* szName;
        std::string list;      // the file's, empty for none
        std::string folder;    // the folder's default list, empty for none
    };
    const std::string kNamed = accessList({{0x01, 6, kNoId}, {0x02, 6, kNobody}, {0x04, 4, kNoId},
                                           {0x08, 4, kNobody}, {0x10, 6, kNoId}, {0x20, 0, kNoId}});
    const std::string kDefault = accessList({{0x01, 7, kNoId}, {0x02, 7, kNobody}, {0x04, 5, kNoId},
                                             {0x10, 7, kNoId}, {0x20, 5, kNoId}});
    const CCase cases[] = {
        {"a named user and group", kNamed, ""},
        {"a named user and group, and the folder's default", kNamed, kDefault},
        {"no list, and the folder's default", "", kDefault},
    };
    for (const CCase& c : cases) {
        SCOPED_TRACE(c.szName);
        fs::create_directory("folder");
        if (!c.folder.empty()) {
            ASSERT_EQ(setxattr("folder", "system.posix_acl_default", c.folder.data(), c.folder.size(), 0), 0)
                << std::strerror(errno);
        }
        const std::string file = "folder/labels.xml";
        std::ofstream(file) << kOld;
        ASSERT_EQ(chmod(file.c_str(), 0640), 0);
        if (!c.list.empty()) {
            ASSERT_EQ(setxattr(file.c_str(), "system.posix_acl_access", c.list.data(), c.list.size(), 0), 0);
        } else {
            removexattr(file.c_str(), "system.posix_acl_access");
        }
        ASSERT_EQ(setxattr(file.c_str(), "user.comment", "kept", 4, 0), 0);
        const std::string listBefore = attributeOf(file, "system.posix_acl_access");
        const mode_t nModeBefore = statOf(file).st_mode & 07777;
        std::string error;
        std::string warning;
        ASSERT_TRUE(write(file, kNew, &error, &warning, {true, false})) << error;
        EXPECT_EQ(warning, "");
        EXPECT_EQ(xmltest::readFile(file), kNew);
        EXPECT_EQ(attributeOf(file, "system.posix_acl_access"), listBefore);
        EXPECT_EQ(statOf(file).st_mode & 07777, nModeBefore);
        EXPECT_EQ(attributeOf(file, "user.comment"), "kept");
        EXPECT_EQ(entriesOf("folder"), std::set<std::string>{"labels.xml"});
        fs::remove_all("folder");
    }
}

// Writes a whole string to a file of /proc; false when it cannot.
bool writeProcFile(const char* szPath, const std::string& text) {
    const int fd = open(szPath, O_WRONLY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool bWritten = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    close(fd);
    return bWritten;
}

// Where a list cannot be kept, the write says so, the file keeps no list at
// all (neither its own nor the one the folder's default gives a new file),
// and its owning group has its own entry's rights (r--), not the mask's
// (rw-) that the mode's group bits showed. The real case: a user namespace
// (a container's) that maps this user but not the named one, so that the
// list reads with an ID that no file can be given. A child process goes
// into one and writes the file; the folder's lists are set from outside.
TEST(FileWritePosix, AListThatCannotBeKeptIsSaidAndTheNarrowerRightKept) {
    xmltest::CScratchDir dir;
    if (const std::string why = attributesUnsupported(); !why.empty()) GTEST_SKIP() << why;
    const std::string kNamed = accessList({{0x01, 6, kNoId}, {0x02, 6, kNobody}, {0x04, 4, kNoId},
                                           {0x10, 6, kNoId}, {0x20, 0, kNoId}});
    const std::string kDefault = accessList({{0x01, 7, kNoId}, {0x02, 7, kNobody}, {0x04, 5, kNoId},
                                             {0x10, 7, kNoId}, {0x20, 5, kNoId}});
    for (const bool bDefault : {false, true}) {
        SCOPED_TRACE(bDefault ? "with the folder's default list" : "without a default list");
        fs::create_directory("folder");
        if (bDefault) {
            ASSERT_EQ(setxattr("folder", "system.posix_acl_default", kDefault.data(), kDefault.size(), 0), 0);
        }
        const std::string file = "folder/labels.xml";
        std::ofstream(file) << kOld;
        ASSERT_EQ(chmod(file.c_str(), 0640), 0);
        ASSERT_EQ(setxattr(file.c_str(), "system.posix_acl_access", kNamed.data(), kNamed.size(), 0), 0);
        ASSERT_EQ(setxattr(file.c_str(), "user.comment", "kept", 4, 0), 0);
        ASSERT_EQ(statOf(file).st_mode & 07777, 0660u);   // the mask's rw- shows as the group's

        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        const uid_t nUid = geteuid();
        const gid_t nGid = getegid();
        const pid_t pid = fork();
        if (pid == 0) {
            close(fds[0]);
            if (unshare(CLONE_NEWUSER) != 0) _exit(77);
            writeProcFile("/proc/self/setgroups", "deny");
            if (!writeProcFile("/proc/self/uid_map", "0 " + std::to_string(nUid) + " 1") ||
                !writeProcFile("/proc/self/gid_map", "0 " + std::to_string(nGid) + " 1")) {
                _exit(78);
            }
            std::string error;
            std::string warning;
            const bool bWritten = write(file, kNew, &error, &warning);
            const std::string said = bWritten ? warning : "not written: " + error;
            if (::write(fds[1], said.data(), said.size()) != static_cast<ssize_t>(said.size())) _exit(2);
            _exit(0);
        }
        close(fds[1]);
        std::string said;
        char buffer[512];
        for (ssize_t n; (n = read(fds[0], buffer, sizeof buffer)) > 0;) said.append(buffer, std::size_t(n));
        close(fds[0]);
        int nStatus = 0;
        ASSERT_EQ(waitpid(pid, &nStatus, 0), pid);
        ASSERT_TRUE(WIFEXITED(nStatus));
        if (WEXITSTATUS(nStatus) == 77 || WEXITSTATUS(nStatus) == 78) {
            GTEST_SKIP() << "no user namespace can be had here";
        }
        ASSERT_EQ(WEXITSTATUS(nStatus), 0);
        EXPECT_EQ(said, file + ": written, but its extended attributes system.posix_acl_access could not be kept (an "
                               "access control list not kept leaves the owning group its own rights only) (Invalid "
                               "argument)");
        EXPECT_EQ(xmltest::readFile(file), kNew);
        EXPECT_EQ(statOf(file).st_mode & 07777, 0640u);
        EXPECT_EQ(attributeOf(file, "system.posix_acl_access"), "(none: No data available)");
        EXPECT_EQ(attributeOf(file, "user.comment"), "kept");
        EXPECT_EQ(entriesOf("folder"), std::set<std::string>{"labels.xml"});
        fs::remove_all("folder");
    }
}

// The temporary files' modes and owners while bytes are written.
struct CObserved {
    std::set<mode_t> m_modes;
    std::set<uid_t> m_owners;
    std::set<gid_t> m_groups;
};

CSeamScope observing(CObserved* pObserved, const std::string& target) {
    return CSeamScope({[=](EWriteCall call) {
                           if (call != EWriteCall::kWrite) return 0;
                           for (const std::string& name : entriesOf(".")) {
                               if (name == target) continue;
                               const struct stat st = statOf(name);
                               pObserved->m_modes.insert(st.st_mode & 07777);
                               pObserved->m_owners.insert(st.st_uid);
                               pObserved->m_groups.insert(st.st_gid);
                           }
                           return 0;
                       },
                       {}});
}

TEST(FileWritePosix, TheModeIsKeptAndTheTemporaryFileIsNeverMoreOpen) {
    // No umask to hide a temporary file created more open than the target.
    const CUmask mask(0);
    for (const mode_t nMode : {mode_t(0600), mode_t(0640), mode_t(0604), mode_t(0755), mode_t(0400)}) {
        SCOPED_TRACE("mode " + std::to_string(nMode));
        xmltest::CScratchDir dir;
        dir.write("labels.xml", kOld);
        ASSERT_EQ(chmod("labels.xml", nMode), 0);
        CObserved observed;
        {
            const CSeamScope seam = observing(&observed, "labels.xml");
            std::string error;
            std::string warning;
            ASSERT_TRUE(write("labels.xml", kNew, &error, &warning, {true, true})) << error;
            EXPECT_EQ(warning, "");
        }
        EXPECT_EQ(statOf("labels.xml").st_mode & 07777, nMode);
        ASSERT_FALSE(observed.m_modes.empty());
        for (const mode_t nSeen : observed.m_modes)
            EXPECT_EQ(nSeen & ~nMode, 0u) << "temporary mode " << nSeen;
    }
}

TEST(FileWritePosix, ANewFileHasTheModeTheUmaskGives) {
    for (const mode_t nMask : {mode_t(022), mode_t(077), mode_t(002)}) {
        const CUmask mask(nMask);
        xmltest::CScratchDir dir;
        std::string error;
        std::string warning;
        ASSERT_TRUE(write("new.xml", kNew, &error, &warning)) << error;
        EXPECT_EQ(statOf("new.xml").st_mode & 0777, 0666 & ~nMask);
    }
}

TEST(FileWritePosix, OwnerAndGroupAreKeptFromTheStart) {
    if (geteuid() != 0) GTEST_SKIP() << "giving a file to another user takes root";
    const uid_t nUid = 4321;
    const gid_t nGid = 8765;
    xmltest::CScratchDir dir;
    dir.write("labels.xml", kOld);
    ASSERT_EQ(chown("labels.xml", nUid, nGid), 0);
    ASSERT_EQ(chmod("labels.xml", 02640), 0);
    CObserved observed;
    {
        const CSeamScope seam = observing(&observed, "labels.xml");
        std::string error;
        std::string warning;
        ASSERT_TRUE(write("labels.xml", kNew, &error, &warning)) << error;
        EXPECT_EQ(warning, "");
    }
    const struct stat st = statOf("labels.xml");
    EXPECT_EQ(st.st_uid, nUid);
    EXPECT_EQ(st.st_gid, nGid);
    EXPECT_EQ(st.st_mode & 07777, 02640u);
    EXPECT_EQ(observed.m_owners, std::set<uid_t>{nUid});
    EXPECT_EQ(observed.m_groups, std::set<gid_t>{nGid});
}

TEST(FileWritePosix, AnOwnerNotKeptIsSaidAndTheGroupGetsNoAccess) {
    if (geteuid() != 0) GTEST_SKIP() << "giving a file to another user takes root";
    struct CCase {
        const char* szName;
        int nRefusals;  // of the ownership calls, refused with EPERM
        bool bGroupKept;
        const char* szWarning;
    };
    const CCase cases[] = {
        {"group kept", 1, true, "labels.xml: written, but its owner could not be kept; it now belongs to you"},
        {"neither kept", 2, false,
         "labels.xml: written, but its owner and group could not be kept; it now belongs to you, and its group has no "
         "access"},
    };
    for (const CCase& c : cases) {
        SCOPED_TRACE(c.szName);
        xmltest::CScratchDir dir;
        dir.write("labels.xml", kOld);
        ASSERT_EQ(chown("labels.xml", 4321, 8765), 0);
        ASSERT_EQ(chmod("labels.xml", 0664), 0);
        int nSeen = 0;
        const CSeamScope seam(
            {[&](EWriteCall call) { return call == EWriteCall::kOwner && nSeen++ < c.nRefusals ? EPERM : 0; }, {}});
        std::string error;
        std::string warning;
        ASSERT_TRUE(write("labels.xml", kNew, &error, &warning)) << error;
        EXPECT_EQ(warning, std::string(c.szWarning) + " (Operation not permitted)");
        const struct stat st = statOf("labels.xml");
        EXPECT_EQ(st.st_uid, geteuid());
        EXPECT_EQ(st.st_gid, c.bGroupKept ? gid_t(8765) : getegid());
        EXPECT_EQ(st.st_mode & 07777, c.bGroupKept ? 0664u : 0604u);
        EXPECT_EQ(xmltest::readFile("labels.xml"), kNew);
    }
}

TEST(FileWritePosix, AReadOnlyFileIsRefusedEvenToRoot) {
    // Root may write any file; the file's mode still says it is not to be.
    xmltest::CScratchDir dir;
    dir.write("labels.xml", kOld);
    ASSERT_EQ(chmod("labels.xml", 0444), 0);
    std::string error;
    std::string warning;
    EXPECT_FALSE(write("labels.xml", kNew, &error, &warning));
    EXPECT_EQ(error, "labels.xml: is read-only; --force replaces it all the same");
    EXPECT_EQ(xmltest::readFile("labels.xml"), kOld);
}

// A temporary file is removed by the next write of its file only when it is
// provably one that a killed write left: named PID-HEX as a write names its
// own, beside that file, a regular file of this user, of a process that no
// longer runs, and locked by nobody.
TEST(FileWritePosix, OnlyATemporaryFileThatAKilledWriteLeftIsRemoved) {
    xmltest::CScratchDir dir;
    const pid_t dead = fork();
    if (dead == 0) _exit(0);
    ASSERT_GT(dead, 0);
    ASSERT_EQ(waitpid(dead, nullptr, 0), dead);
    const std::string ofDead = std::to_string(dead);
    const std::string ofLive = std::to_string(getppid());
    struct CCase {
        std::string name;
        bool bRemoved;
    };
    const CCase cases[] = {
        {".labels.xml.labeltool-" + ofDead + "-0123456789ab", true},
        {".labels.xml.labeltool-" + ofLive + "-0123456789ab", false},    // its process runs
        {".labels.xml.labeltool-" + ofDead + "-0123456789a", false},     // not a name a write gives
        {".labels.xml.labeltool-" + ofDead + "-0123456789AB", false},
        {".labels.xml.labeltool-x" + ofDead + "-0123456789ab", false},
        {".other.xml.labeltool-" + ofDead + "-0123456789ab", false},     // another file's
        {".labels.xml.labeltool-" + ofDead + "-aaaaaaaaaaaa", false},    // a link (below)
        {".labels.xml.labeltool-" + ofDead + "-bbbbbbbbbbbb", false},    // locked (below)
    };
    for (const CCase& c : cases) {
        SCOPED_TRACE(c.name);
        dir.write("labels.xml", kOld);
        if (c.name.find("aaaa") != std::string::npos) {
            dir.write("kept.txt", "kept");
            fs::create_symlink("kept.txt", c.name);
        } else {
            dir.write(c.name, kOld);
        }
        const int fdLocked = c.name.find("bbbb") != std::string::npos ? open(c.name.c_str(), O_RDONLY) : -1;
        if (fdLocked >= 0) ASSERT_EQ(flock(fdLocked, LOCK_EX), 0);
        std::string error;
        std::string warning;
        ASSERT_TRUE(write("labels.xml", kNew, &error, &warning)) << error;
        if (fdLocked >= 0) close(fdLocked);
        EXPECT_EQ(fs::exists(fs::symlink_status(c.name)), !c.bRemoved);
        EXPECT_EQ(xmltest::readFile("labels.xml"), kNew);
        fs::remove(c.name);
        fs::remove("kept.txt");
    }
}

TEST(FileWritePosix, TheTemporaryNameIsTakenOnlyWhenNothingIsThere) {
    // Links planted at the names the write tries first: neither is followed,
    // and the write goes on under another name.
    xmltest::CScratchDir dir;
    dir.write("labels.xml", kOld);
    dir.write("victim.txt", "victim");
    fs::create_symlink("victim.txt", ".labels.xml.labeltool-first");
    fs::create_symlink("ghost.txt", ".labels.xml.labeltool-second");
    const CSeamScope seam({{}, [](int nAttempt) { return nAttempt == 0 ? "first" : nAttempt == 1 ? "second" : ""; }});
    std::string error;
    std::string warning;
    ASSERT_TRUE(write("labels.xml", kNew, &error, &warning)) << error;
    EXPECT_EQ(xmltest::readFile("labels.xml"), kNew);
    EXPECT_EQ(xmltest::readFile("victim.txt"), "victim");
    EXPECT_FALSE(fs::exists(fs::symlink_status("ghost.txt")));
    EXPECT_EQ(entriesOf("."), (std::set<std::string>{".labels.xml.labeltool-first", ".labels.xml.labeltool-second",
                                                     "labels.xml", "victim.txt"}));
}

}  // namespace
