// Writing a file on Windows: the temporary file is created with CREATE_NEW
// beside the file that a link names, with the target's access control list
// from the start, and given its creation time, owner and group (where they
// can be given), alternate data streams and attributes, as a replace by the
// system keeps them; flushed, and put in the target's place in one step by
// MoveFileExW (MOVEFILE_REPLACE_EXISTING, write-through): the target's name
// never stands for nothing, so that a reader opening it meanwhile finds its
// old or its new self. The sharing violations that virus scanners, indexers
// and Wine give for a moment are tried again a bounded number of times. A
// write of a file the command read holds a mutex named after the target
// from its last look at it until the move, and refuses a target that
// changed since it was read. Ctrl+C, Ctrl+Break and closing the console
// remove the temporary file; one that a write ended outright left, the next
// write of the file removes.
#include "system/file_write.hpp"
#include "system/file_write_seam.hpp"

#include "system/paths.h"

#include <windows.h>

#include <vector>

namespace labeltool {

namespace {

constexpr DWORD kPiece = DWORD(1) << 20;
constexpr int kNameAttempts = 100;
constexpr int kReplaceAttempts = 20;
constexpr std::size_t kNameUnits = 200;
// The attributes that SetFileAttributesW sets.
constexpr DWORD kSettable = FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED |
                            FILE_ATTRIBUTE_OFFLINE | FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_SYSTEM |
                            FILE_ATTRIBUTE_TEMPORARY;

// The temporary file in flight, for the console's control handler: its
// handle while it is open, then its name.
SRWLOCK g_lock = SRWLOCK_INIT;
HANDLE g_hInFlight = INVALID_HANDLE_VALUE;
const wchar_t* g_wzInFlight = nullptr;

BOOL WINAPI removeInFlight(DWORD nEvent) {
    if (nEvent == CTRL_C_EVENT || nEvent == CTRL_BREAK_EVENT || nEvent == CTRL_CLOSE_EVENT) {
        AcquireSRWLockExclusive(&g_lock);
        if (g_hInFlight != INVALID_HANDLE_VALUE) {
            FILE_DISPOSITION_INFO info{};
            info.DeleteFile = TRUE;
            SetFileInformationByHandle(g_hInFlight, FileDispositionInfo, &info, sizeof info);
        } else if (g_wzInFlight != nullptr) {
            DeleteFileW(g_wzInFlight);
        }
        g_hInFlight = INVALID_HANDLE_VALUE;
        g_wzInFlight = nullptr;
        ReleaseSRWLockExclusive(&g_lock);
    }
    // Whatever would have happened then happens.
    return FALSE;
}

class CInFlightLock {
public:
    CInFlightLock() { AcquireSRWLockExclusive(&g_lock); }
    ~CInFlightLock() { ReleaseSRWLockExclusive(&g_lock); }
    CInFlightLock(const CInFlightLock&) = delete;
    CInFlightLock& operator=(const CInFlightLock&) = delete;
};

class CControlGuard {
public:
    CControlGuard() : m_bInstalled(SetConsoleCtrlHandler(removeInFlight, TRUE) != 0) {}
    ~CControlGuard() {
        if (m_bInstalled) SetConsoleCtrlHandler(removeInFlight, FALSE);
    }
    CControlGuard(const CControlGuard&) = delete;
    CControlGuard& operator=(const CControlGuard&) = delete;

private:
    bool m_bInstalled;
};

// The system's text for an error, in the code page of the command line.
std::string reason(DWORD nError) {
    char* szText = nullptr;
    const DWORD nLength =
        FormatMessageA(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                       nullptr, nError, 0, reinterpret_cast<char*>(&szText), 0, nullptr);
    std::string text = nLength != 0 && szText != nullptr ? std::string(szText, nLength) : std::string();
    LocalFree(szText);
    while (!text.empty() && (text.back() == '\r' || text.back() == '\n' || text.back() == ' ' || text.back() == '.')) {
        text.pop_back();
    }
    return text.empty() ? "error " + std::to_string(nError) : text;
}

// A call of the write path, through the seam: false with the last error set
// to what the seam chose, or the call's own verdict.
template <typename Call>
bool seamed(EWriteCall call, Call&& fn) {
    if (const int nFault = injectedFault(call)) {
        SetLastError(static_cast<DWORD>(nFault));
        return false;
    }
    return fn();
}

bool isTransient(DWORD nError) {
    return nError == ERROR_SHARING_VIOLATION || nError == ERROR_LOCK_VIOLATION || nError == ERROR_ACCESS_DENIED ||
           nError == ERROR_UNABLE_TO_REMOVE_REPLACED;
}

// The mutex that labeltool's writes of one file take turns on: named after
// the file's full path (the final path of an existing target, spelt as the
// file system spells it), its ASCII letters upper-cased, as a hash (a name
// has at most MAX_PATH characters).
std::wstring mutexName(const std::wstring& path) {
    std::vector<wchar_t> full(32768);
    DWORD nLength = GetFullPathNameW(path.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
    if (nLength == 0 || nLength >= full.size()) nLength = 0;
    std::wstring key = nLength != 0 ? std::wstring(full.data(), nLength) : path;
    for (wchar_t& c : key) {
        if (c >= L'a' && c <= L'z') c = static_cast<wchar_t>(c - L'a' + L'A');
    }
    const CReadStamp stamp = stampOf(std::string_view(reinterpret_cast<const char*>(key.data()),
                                                      key.size() * sizeof(wchar_t)));
    static const wchar_t kDigits[] = L"0123456789abcdef";
    std::wstring name = L"Local\\labeltool-write-";
    for (int i = 0; i < 16; ++i) name += kDigits[(stamp.m_nHash >> (4 * i)) & 0xF];
    return name;
}

std::size_t lastSeparator(const std::wstring& path) { return path.find_last_of(L"\\/"); }

std::wstring wideOf(const std::string& text) {
    const int nUnits = MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(nUnits > 0 ? nUnits : 0), L'\0');
    if (nUnits > 0) MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), wide.data(), nUnits);
    return wide;
}

// The start of the temporary files' names beside the file at path (a full
// path): the directory, then ".NAME.labeltool-".
std::wstring temporaryPrefix(const std::wstring& path) {
    const std::size_t nSeparator = lastSeparator(path);
    const std::wstring directory = nSeparator == std::wstring::npos ? std::wstring() : path.substr(0, nSeparator + 1);
    const std::wstring name = path.substr(nSeparator == std::wstring::npos ? 0 : nSeparator + 1);
    return directory + L"." + name.substr(0, kNameUnits) + L".labeltool-";
}

// Whether the process nPid has ended (or never ran); one that runs, or that
// cannot be asked about, has not.
bool processEnded(DWORD nPid) {
    const HANDLE h = OpenProcess(SYNCHRONIZE, FALSE, nPid);
    if (h == nullptr) return GetLastError() == ERROR_INVALID_PARAMETER;
    const bool bEnded = WaitForSingleObject(h, 0) == WAIT_OBJECT_0;
    CloseHandle(h);
    return bEnded;
}

// Whether the file at path belongs to the user this process runs as (its
// owner is the process's user, or the owner the process gives new files).
bool ownedByThisUser(const std::wstring& path) {
    DWORD nNeeded = 0;
    GetFileSecurityW(path.c_str(), OWNER_SECURITY_INFORMATION, nullptr, 0, &nNeeded);
    std::vector<char> descriptor(nNeeded);
    PSID pOwner = nullptr;
    BOOL bDefaulted = FALSE;
    if (nNeeded == 0 ||
        !GetFileSecurityW(path.c_str(), OWNER_SECURITY_INFORMATION, descriptor.data(), nNeeded, &nNeeded) ||
        !GetSecurityDescriptorOwner(descriptor.data(), &pOwner, &bDefaulted) || pOwner == nullptr) {
        return false;
    }
    HANDLE hToken = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &hToken)) return false;
    bool bOwned = false;
    for (const TOKEN_INFORMATION_CLASS info : {TokenUser, TokenOwner}) {
        DWORD nSize = 0;
        GetTokenInformation(hToken, info, nullptr, 0, &nSize);
        std::vector<char> buffer(nSize);
        if (nSize == 0 || !GetTokenInformation(hToken, info, buffer.data(), nSize, &nSize)) continue;
        const PSID pSid = info == TokenUser ? reinterpret_cast<const TOKEN_USER*>(buffer.data())->User.Sid
                                            : reinterpret_cast<const TOKEN_OWNER*>(buffer.data())->Owner;
        bOwned = bOwned || EqualSid(pSid, pOwner);
    }
    CloseHandle(hToken);
    return bOwned;
}

// Removes the temporary files that writes of the file at path (its final
// path) left when they were ended outright (TerminateProcess, a crash), each
// provably one: named as this write names its own, PID-HEX, beside the file,
// a file (no folder, no link) of this user whose process no longer runs, and
// open in no one's hands (a write holds its own open, unshared, while it
// writes it; it is opened here unshared as well, and removed through that
// handle).
void removeLeftTemporaryFiles(const std::wstring& path) {
    const std::wstring prefix = temporaryPrefix(path);
    const std::size_t nSeparator = lastSeparator(prefix);
    const std::wstring directory = prefix.substr(0, nSeparator + 1);
    const std::wstring namePrefix = prefix.substr(nSeparator + 1);
    WIN32_FIND_DATAW found;
    const HANDLE hFind = FindFirstFileW((prefix + L"*").c_str(), &found);
    if (hFind == INVALID_HANDLE_VALUE) return;
    constexpr DWORD kNoFile = FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT;
    do {
        // The pattern also matches short names: the long name is compared.
        const std::wstring name = found.cFileName;
        if (name.compare(0, namePrefix.size(), namePrefix) != 0 || (found.dwFileAttributes & kNoFile)) continue;
        std::string tail;
        for (std::size_t i = namePrefix.size(); i < name.size() && name[i] < 0x80; ++i) tail += static_cast<char>(name[i]);
        const unsigned long long nPid = writerOfTail(tail);
        if (tail.size() != name.size() - namePrefix.size() || nPid == 0 || nPid > MAXDWORD ||
            nPid == GetCurrentProcessId() || !processEnded(static_cast<DWORD>(nPid))) {
            continue;
        }
        const std::wstring file = directory + name;
        const HANDLE h = CreateFileW(file.c_str(), DELETE | FILE_READ_ATTRIBUTES | FILE_WRITE_ATTRIBUTES, 0, nullptr,
                                     OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
        if (h == INVALID_HANDLE_VALUE) continue;
        BY_HANDLE_FILE_INFORMATION info{};
        if (GetFileInformationByHandle(h, &info) && !(info.dwFileAttributes & kNoFile) && ownedByThisUser(file)) {
            // A write killed after it gave its file a read-only target's
            // attributes left it read-only. (Times of 0 stay as they are.)
            if (info.dwFileAttributes & FILE_ATTRIBUTE_READONLY) {
                FILE_BASIC_INFO basic{};
                basic.FileAttributes = info.dwFileAttributes & ~static_cast<DWORD>(FILE_ATTRIBUTE_READONLY);
                if (basic.FileAttributes == 0) basic.FileAttributes = FILE_ATTRIBUTE_NORMAL;
                SetFileInformationByHandle(h, FileBasicInfo, &basic, sizeof basic);
            }
            FILE_DISPOSITION_INFO disposition{};
            disposition.DeleteFile = TRUE;
            SetFileInformationByHandle(h, FileDispositionInfo, &disposition, sizeof disposition);
        }
        CloseHandle(h);
    } while (FindNextFileW(hFind, &found));
    FindClose(hFind);
}

// The parts of the security of the file at path that info names, or empty.
std::vector<char> securityOf(const std::wstring& path, SECURITY_INFORMATION info) {
    DWORD nNeeded = 0;
    GetFileSecurityW(path.c_str(), info, nullptr, 0, &nNeeded);
    std::vector<char> descriptor(nNeeded);
    if (nNeeded == 0 || !GetFileSecurityW(path.c_str(), info, descriptor.data(), nNeeded, &nNeeded)) descriptor.clear();
    return descriptor;
}

// Whether two descriptors have the same owner (bOwner) or group.
bool sameSid(const std::vector<char>& a, const std::vector<char>& b, bool bOwner) {
    PSID pA = nullptr;
    PSID pB = nullptr;
    BOOL bDefaulted = FALSE;
    const auto get = [&](const std::vector<char>& descriptor, PSID* pSid) {
        return !descriptor.empty() && (bOwner ? GetSecurityDescriptorOwner(const_cast<char*>(descriptor.data()), pSid, &bDefaulted)
                                              : GetSecurityDescriptorGroup(const_cast<char*>(descriptor.data()), pSid, &bDefaulted));
    };
    if (!get(a, &pA) || !get(b, &pB)) return true;   // nothing to tell: nothing to keep
    if (pA == nullptr || pB == nullptr) return pA == pB;
    return EqualSid(pA, pB) != 0;
}

class CWrite {
public:
    CWrite(const std::string& path, const CWriteOptions& options) : m_path(path), m_options(options) {}
    ~CWrite() { discard(); }
    CWrite(const CWrite&) = delete;
    CWrite& operator=(const CWrite&) = delete;

    bool run(std::string_view bytes, std::string* pError, std::string* pWarning);

private:
    bool fail(std::string* pError, const std::string& what, DWORD nError) {
        *pError = writeFailure(m_path, what, nError ? reason(nError) : std::string());
        return false;
    }
    bool resolve(std::string* pError);
    bool create(std::string* pError);
    bool writeAll(std::string_view bytes, std::string* pError);
    bool writeInPlace(std::string_view bytes, std::string* pError);
    bool lockUnchanged(std::string* pError);
    void keepOwner(std::string* pWarning);
    void keepStreams(std::string* pWarning);
    bool replace(std::string* pError);
    bool replaceOnce();
    void discard();

    const std::string& m_path;
    const CWriteOptions& m_options;
    std::wstring m_final;
    DWORD m_nAttributes = INVALID_FILE_ATTRIBUTES;   // the target's, when it exists
    FILETIME m_created{};                            // the target's creation time, when it has one
    bool m_bInPlace = false;                         // a device or a pipe, written as it stands
    std::wstring m_temporary;
    HANDLE m_hFile = INVALID_HANDLE_VALUE;
    HANDLE m_hMutex = nullptr;   // owned while the target's turn is held
};

// Whether a name that cannot be opened stands for something all the same:
// a link that names nothing. (Windows gives the link's attributes; Wine,
// which shows a link as the file it names, finds its entry and drops it.)
bool standsForSomething(const std::wstring& path) {
    WIN32_FIND_DATAW found;
    const HANDLE h = FindFirstFileW(path.c_str(), &found);
    if (h != INVALID_HANDLE_VALUE) {
        FindClose(h);
        return true;
    }
    const DWORD nError = GetLastError();
    return nError != ERROR_FILE_NOT_FOUND && nError != ERROR_PATH_NOT_FOUND;
}

bool CWrite::resolve(std::string* pError) {
    const std::u16string wide = widePath(m_path);
    m_final.assign(wide.begin(), wide.end());
    // A device (NUL, CON) or a named pipe is written as it stands.
    const HANDLE hProbe = CreateFileW(m_final.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (hProbe != INVALID_HANDLE_VALUE) {
        const DWORD nType = GetFileType(hProbe);
        CloseHandle(hProbe);
        m_bInPlace = nType == FILE_TYPE_CHAR || nType == FILE_TYPE_PIPE;
        if (m_bInPlace && !m_options.m_bReplaceExisting) return fail(pError, "already exists; --force replaces it", 0);
        if (m_bInPlace) return true;
    }
    m_nAttributes = GetFileAttributesW(m_final.c_str());
    if (m_nAttributes == INVALID_FILE_ATTRIBUTES) {
        const DWORD nError = GetLastError();
        if (nError != ERROR_FILE_NOT_FOUND && nError != ERROR_PATH_NOT_FOUND) {
            return fail(pError, "cannot be written", nError);
        }
        // A link to nothing is replaced by the file only when forced.
        if (!m_options.m_bReplaceExisting && standsForSomething(m_final)) {
            return fail(pError, "already exists; --force replaces it", 0);
        }
        return true;
    }
    if (!m_options.m_bReplaceExisting) return fail(pError, "already exists; --force replaces it", 0);
    // The file at the end of any links, which is written in place of the
    // link: a link's attribute tells one on Windows, only the final path on
    // Wine.
    const bool bLink = (m_nAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
    const HANDLE h = CreateFileW(m_final.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                 OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        if (bLink) return fail(pError, "cannot be written", GetLastError());
    } else {
        std::vector<wchar_t> wzFinal(MAX_PATH);
        DWORD nLength = GetFinalPathNameByHandleW(h, wzFinal.data(), static_cast<DWORD>(wzFinal.size()), 0);
        if (nLength >= wzFinal.size()) {
            wzFinal.resize(nLength + 1);
            nLength = GetFinalPathNameByHandleW(h, wzFinal.data(), static_cast<DWORD>(wzFinal.size()), 0);
        }
        const DWORD nError = GetLastError();
        CloseHandle(h);
        if (nLength != 0 && nLength < wzFinal.size()) {
            m_final.assign(wzFinal.data(), nLength);
            m_nAttributes = GetFileAttributesW(m_final.c_str());
            if (m_nAttributes == INVALID_FILE_ATTRIBUTES) return fail(pError, "cannot be written", GetLastError());
        } else if (bLink) {
            return fail(pError, "cannot be written", nError);
        }
    }
    if (m_nAttributes & FILE_ATTRIBUTE_DIRECTORY) {
        return fail(pError, "is not a regular file; labeltool writes only files", 0);
    }
    if ((m_nAttributes & FILE_ATTRIBUTE_READONLY) && !m_options.m_bForce) {
        return fail(pError, "is read-only; --force replaces it all the same", 0);
    }
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (GetFileAttributesExW(m_final.c_str(), GetFileExInfoStandard, &data)) m_created = data.ftCreationTime;
    return true;
}

bool CWrite::create(std::string* pError) {
    const std::wstring prefix = temporaryPrefix(m_final);
    const std::string shownDirectory =
        lastSeparator(m_final) == std::wstring::npos ? "." : m_path.substr(0, m_path.find_last_of("\\/") + 1);

    // The target's access control list from the start, so that the
    // temporary file is never more open than the target.
    std::vector<char> descriptor;
    SECURITY_ATTRIBUTES security{sizeof(SECURITY_ATTRIBUTES), nullptr, FALSE};
    if (m_nAttributes != INVALID_FILE_ATTRIBUTES) {
        DWORD nNeeded = 0;
        GetFileSecurityW(m_final.c_str(), DACL_SECURITY_INFORMATION, nullptr, 0, &nNeeded);
        descriptor.resize(nNeeded);
        if (nNeeded != 0 &&
            GetFileSecurityW(m_final.c_str(), DACL_SECURITY_INFORMATION, descriptor.data(), nNeeded, &nNeeded)) {
            security.lpSecurityDescriptor = descriptor.data();
        }
    }
    for (int nAttempt = 0; nAttempt < kNameAttempts; ++nAttempt) {
        // The writer's process in the name, so that the next write of the
        // file can tell a temporary file that a killed write left.
        std::wstring candidate = prefix + wideOf(temporaryTail(GetCurrentProcessId(), nAttempt));
        const CInFlightLock lock;
        HANDLE h = INVALID_HANDLE_VALUE;
        const bool bCreated = seamed(EWriteCall::kCreate, [&] {
            h = CreateFileW(candidate.c_str(), GENERIC_WRITE | DELETE, 0, &security, CREATE_NEW, FILE_ATTRIBUTE_NORMAL,
                            nullptr);
            return h != INVALID_HANDLE_VALUE;
        });
        if (bCreated) {
            m_hFile = h;
            m_temporary = std::move(candidate);
            g_hInFlight = h;
            return true;
        }
        const DWORD nError = GetLastError();
        if (nError != ERROR_FILE_EXISTS && nError != ERROR_ALREADY_EXISTS) {
            return fail(pError, "cannot be written: no temporary file can be made in " + shownDirectory, nError);
        }
    }
    return fail(pError, "cannot be written: no temporary file can be made in " + shownDirectory, ERROR_FILE_EXISTS);
}

// Every byte written to h, a piece at a time: 0, or the error of the write
// that failed.
DWORD writePieces(HANDLE h, std::string_view bytes) {
    while (!bytes.empty()) {
        const DWORD nPiece = bytes.size() < kPiece ? static_cast<DWORD>(bytes.size()) : kPiece;
        DWORD nWritten = 0;
        if (!seamed(EWriteCall::kWrite, [&] { return WriteFile(h, bytes.data(), nPiece, &nWritten, nullptr) != 0; })) {
            return GetLastError();
        }
        if (nWritten == 0) return ERROR_WRITE_FAULT;
        bytes.remove_prefix(nWritten);
    }
    return 0;
}

bool CWrite::writeAll(std::string_view bytes, std::string* pError) {
    if (const DWORD nError = writePieces(m_hFile, bytes)) return fail(pError, "cannot be written", nError);
    // The target's creation time, as a replace by the system keeps it.
    if (m_created.dwLowDateTime != 0 || m_created.dwHighDateTime != 0) SetFileTime(m_hFile, &m_created, nullptr, nullptr);
    if (!seamed(EWriteCall::kSync, [&] { return FlushFileBuffers(m_hFile) != 0; })) {
        return fail(pError, "cannot be written", GetLastError());
    }
    const CInFlightLock lock;
    const HANDLE h = m_hFile;
    m_hFile = INVALID_HANDLE_VALUE;
    g_hInFlight = INVALID_HANDLE_VALUE;
    g_wzInFlight = m_temporary.c_str();
    if (!seamed(EWriteCall::kClose, [&] { return CloseHandle(h) != 0; })) {
        const DWORD nError = GetLastError();
        CloseHandle(h);
        return fail(pError, "cannot be written", nError);
    }
    return true;
}

bool CWrite::writeInPlace(std::string_view bytes, std::string* pError) {
    const HANDLE h = CreateFileW(m_final.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                 OPEN_EXISTING, 0, nullptr);
    if (h == INVALID_HANDLE_VALUE) return fail(pError, "cannot be written", GetLastError());
    const DWORD nError = writePieces(h, bytes);
    CloseHandle(h);
    if (nError != 0) return fail(pError, "cannot be written", nError);
    return true;
}

bool CWrite::lockUnchanged(std::string* pError) {
    if (!m_options.m_read) return true;
    pauseForTests();
    const HANDLE hMutex = CreateMutexW(nullptr, FALSE, mutexName(m_final).c_str());
    if (hMutex == nullptr) return fail(pError, notLocked(), GetLastError());
    bool bOwned = false;
    if (!seamed(EWriteCall::kLock, [&] {
            const DWORD nWait = WaitForSingleObject(hMutex, INFINITE);
            // An abandoned mutex is owned all the same: the writer that
            // held it ended without a move.
            bOwned = nWait == WAIT_OBJECT_0 || nWait == WAIT_ABANDONED;
            return bOwned;
        })) {
        const DWORD nError = GetLastError();
        if (bOwned) ReleaseMutex(hMutex);
        CloseHandle(hMutex);
        return fail(pError, notLocked(), nError);
    }
    m_hMutex = hMutex;
    const HANDLE h = CreateFileW(m_final.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                 nullptr, OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        const DWORD nError = GetLastError();
        if (nError == ERROR_FILE_NOT_FOUND || nError == ERROR_PATH_NOT_FOUND) {
            return fail(pError, changedSinceRead(), 0);
        }
        return fail(pError, notReadAgain(), nError);
    }
    int nError = 0;
    const std::string refusal = refusalOfTarget(
        [&](char* p, std::size_t n, int* pReadError) -> long long {
            DWORD nRead = 0;
            if (!ReadFile(h, p, static_cast<DWORD>(n), &nRead, nullptr)) {
                *pReadError = static_cast<int>(GetLastError());
                return -1;
            }
            return nRead;
        },
        *m_options.m_read, &nError);
    CloseHandle(h);
    if (!refusal.empty()) return fail(pError, refusal, static_cast<DWORD>(nError));
    return true;
}

// The target's owner and group on the new file, where it was created with
// others (the target belongs to another user): changing them takes the
// right to restore files, and where that is missing the file belongs to its
// writer, which is said. Its access control list it had from the start.
void CWrite::keepOwner(std::string* pWarning) {
    const std::vector<char> target = securityOf(m_final, OWNER_SECURITY_INFORMATION | GROUP_SECURITY_INFORMATION);
    const std::vector<char> created = securityOf(m_temporary, OWNER_SECURITY_INFORMATION | GROUP_SECURITY_INFORMATION);
    const bool bOwner = sameSid(target, created, true);
    const bool bGroup = sameSid(target, created, false);
    if (bOwner && bGroup) return;
    const auto set = [&](SECURITY_INFORMATION info) {
        return seamed(EWriteCall::kOwner, [&] {
            return SetFileSecurityW(m_temporary.c_str(), info, const_cast<char*>(target.data())) != 0;
        });
    };
    if (set((bOwner ? 0 : OWNER_SECURITY_INFORMATION) | (bGroup ? 0 : GROUP_SECURITY_INFORMATION))) return;
    const DWORD nError = GetLastError();
    const char* szWhat = "written, but its group could not be kept";
    if (!bOwner) {
        const bool bGroupKept = bGroup || set(GROUP_SECURITY_INFORMATION);
        szWhat = bGroupKept ? "written, but its owner could not be kept; it now belongs to you"
                            : "written, but its owner and group could not be kept; it now belongs to you";
    }
    if (!pWarning->empty()) *pWarning += "; ";
    *pWarning += writeFailure(m_path, szWhat, reason(nError));
}

// The target's alternate data streams (a file's zone, its summary) copied
// to the new file, as a replace by the system keeps them; one that cannot
// be copied is said.
void CWrite::keepStreams(std::string* pWarning) {
    WIN32_FIND_STREAM_DATA stream;
    const HANDLE hFind = FindFirstStreamW(m_final.c_str(), FindStreamInfoStandard, &stream, 0);
    if (hFind == INVALID_HANDLE_VALUE) return;
    std::string notKept;
    DWORD nNotKept = 0;
    do {
        const std::wstring name = stream.cStreamName;   // ":NAME:$DATA"
        if (name == L"::$DATA") continue;
        const HANDLE hFrom = CreateFileW((m_final + name).c_str(), GENERIC_READ,
                                         FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                         FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
        const HANDLE hTo = hFrom == INVALID_HANDLE_VALUE ? INVALID_HANDLE_VALUE
                                                         : CreateFileW((m_temporary + name).c_str(), GENERIC_WRITE, 0,
                                                                       nullptr, CREATE_ALWAYS, 0, nullptr);
        bool bCopied = hTo != INVALID_HANDLE_VALUE;
        for (char buffer[1 << 16]; bCopied;) {
            DWORD nRead = 0;
            DWORD nWritten = 0;
            if (!ReadFile(hFrom, buffer, sizeof buffer, &nRead, nullptr)) bCopied = false;
            if (!bCopied || nRead == 0) break;
            bCopied = WriteFile(hTo, buffer, nRead, &nWritten, nullptr) && nWritten == nRead;
        }
        if (!bCopied) nNotKept = GetLastError();
        if (hTo != INVALID_HANDLE_VALUE) CloseHandle(hTo);
        if (hFrom != INVALID_HANDLE_VALUE) CloseHandle(hFrom);
        if (bCopied) continue;
        std::string shown;
        for (const wchar_t c : name.substr(1, name.rfind(L':') - 1)) shown += c < 0x80 ? static_cast<char>(c) : '?';
        notKept += (notKept.empty() ? "" : ", ") + shown;
    } while (FindNextStreamW(hFind, &stream));
    FindClose(hFind);
    if (notKept.empty()) return;
    if (!pWarning->empty()) *pWarning += "; ";
    *pWarning += writeFailure(m_path, "written, but its alternate data streams " + notKept + " could not be kept",
                              reason(nNotKept));
}

bool CWrite::replaceOnce() {
    return seamed(EWriteCall::kReplace, [&] {
        const DWORD nFlags = (m_options.m_bReplaceExisting ? MOVEFILE_REPLACE_EXISTING : 0) | MOVEFILE_WRITE_THROUGH;
        return MoveFileExW(m_temporary.c_str(), m_final.c_str(), nFlags) != 0;
    });
}

bool CWrite::replace(std::string* pError) {
    const CInFlightLock lock;
    const bool bExists = m_nAttributes != INVALID_FILE_ATTRIBUTES;
    // The target's attributes on the new file before it takes the name (its
    // access control list it had from the start).
    if (bExists) SetFileAttributesW(m_temporary.c_str(), m_nAttributes & kSettable);
    // A read-only file is replaced only without the attribute.
    const bool bReadOnly = bExists && (m_nAttributes & FILE_ATTRIBUTE_READONLY);
    if (bReadOnly && !SetFileAttributesW(m_final.c_str(), m_nAttributes & kSettable & ~FILE_ATTRIBUTE_READONLY)) {
        return fail(pError, "cannot be replaced", GetLastError());
    }
    bool bReplaced = false;
    DWORD nError = 0;
    for (int nAttempt = 0; nAttempt < kReplaceAttempts && !bReplaced; ++nAttempt) {
        if (nAttempt > 0) Sleep(static_cast<DWORD>(nAttempt < 10 ? 10 * nAttempt : 100));
        bReplaced = replaceOnce();
        nError = bReplaced ? 0 : GetLastError();
        if (!bReplaced && !isTransient(nError)) break;
    }
    if (!bReplaced) {
        if (bReadOnly) SetFileAttributesW(m_final.c_str(), m_nAttributes & kSettable);
        if (nError == ERROR_ALREADY_EXISTS || nError == ERROR_FILE_EXISTS) {
            return fail(pError, "already exists; --force replaces it", 0);
        }
        return fail(pError, "cannot be replaced", nError);
    }
    // Where the move did not carry them over.
    if (bExists && (GetFileAttributesW(m_final.c_str()) & kSettable) != (m_nAttributes & kSettable)) {
        SetFileAttributesW(m_final.c_str(), m_nAttributes & kSettable);
    }
    g_wzInFlight = nullptr;
    m_temporary.clear();
    return true;
}

void CWrite::discard() {
    const CInFlightLock lock;
    if (m_hFile != INVALID_HANDLE_VALUE) CloseHandle(m_hFile);
    m_hFile = INVALID_HANDLE_VALUE;
    if (!m_temporary.empty()) DeleteFileW(m_temporary.c_str());
    m_temporary.clear();
    g_hInFlight = INVALID_HANDLE_VALUE;
    g_wzInFlight = nullptr;
    if (m_hMutex != nullptr) {
        ReleaseMutex(m_hMutex);
        CloseHandle(m_hMutex);
    }
    m_hMutex = nullptr;
}

bool CWrite::run(std::string_view bytes, std::string* pError, std::string* pWarning) {
    if (m_path.empty()) return fail(pError, "no file name to write to", 0);
    if (!resolve(pError)) return false;
    if (m_bInPlace) return writeInPlace(bytes, pError);
    removeLeftTemporaryFiles(m_final);
    const CControlGuard guard;
    if (!create(pError)) return false;
    if (!writeAll(bytes, pError)) {
        discard();
        return false;
    }
    if (m_nAttributes != INVALID_FILE_ATTRIBUTES) {
        keepOwner(pWarning);
        keepStreams(pWarning);
    }
    if (!lockUnchanged(pError) || !replace(pError)) {
        discard();
        return false;
    }
    discard();
    return true;
}

}  // namespace

bool writePlatformFile(const std::string& path, std::string_view bytes, const CWriteOptions& options,
                       std::string* pError, std::string* pWarning) {
    CWrite write(path, options);
    return write.run(bytes, pError, pWarning);
}

}  // namespace labeltool
