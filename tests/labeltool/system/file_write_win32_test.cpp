// The write path on Windows: sharing violations, which scanners and
// indexers give for a moment, tried again; one that lasts is reported with
// the target left as it was; a reader always finds the file; what a write
// ended outright left, the next write removes.
#include "system/file_write.hpp"
#include "system/file_write_seam.hpp"
#include "file_write_test.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <windows.h>
#include <sddl.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace fwtest {

// Windows, and Wine.
CSystemError diskFull() { return {ERROR_DISK_FULL, {"not enough space on the disk", "Disk full"}}; }

}  // namespace fwtest

namespace {

namespace fs = std::filesystem;
using labeltool::EWriteCall;

const std::string kOld = xmltest::labelDocument("<Lang id=\"1\">Old</Lang>");
const std::string kNew = xmltest::labelDocument("<Lang id=\"1\">New</Lang>");

TEST(FileWriteWin32, AMomentarySharingViolationIsTriedAgain) {
    xmltest::CScratchDir dir;
    dir.write("labels.xml", kOld);
    int nTries = 0;
    const fwtest::CSeamScope seam(
        {[&](EWriteCall call) { return call == EWriteCall::kReplace && nTries++ < 3 ? ERROR_SHARING_VIOLATION : 0; },
         {}});
    std::string error;
    std::string warning;
    EXPECT_TRUE(labeltool::writeFileAtomically("labels.xml", kNew, {}, &error, &warning)) << error;
    EXPECT_EQ(nTries, 4);
    EXPECT_EQ(xmltest::readFile("labels.xml"), kNew);
    EXPECT_EQ(fwtest::entriesOf("."), std::set<std::string>{"labels.xml"});
}

TEST(FileWriteWin32, AFileHeldOpenIsReportedAndLeftAsItWas) {
    xmltest::CScratchDir dir;
    dir.write("labels.xml", kOld);
    // Open with no sharing at all, as a program that locks what it reads.
    const HANDLE h = CreateFileW(L"labels.xml", GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    std::string error;
    std::string warning;
    const bool bWritten = labeltool::writeFileAtomically("labels.xml", kNew, {}, &error, &warning);
    CloseHandle(h);
    EXPECT_FALSE(bWritten);
    EXPECT_EQ(error.rfind("labels.xml: cannot be replaced (", 0), 0u) << error;
    EXPECT_EQ(xmltest::readFile("labels.xml"), kOld);
    EXPECT_EQ(fwtest::entriesOf("."), std::set<std::string>{"labels.xml"});
}

// The host opens the label file on every screen: while the file is
// rewritten, every open finds it, whole, old or new. A replace in two steps
// (the target moved aside, then the new file moved in) leaves a moment with
// no file at the name. A file open cannot be replaced (the writer tries
// again): the reader, like a host drawing its screens, opens it for a moment
// and lets it be for a moment.
TEST(FileWriteWin32, AReaderOpeningTheFileMeanwhileFindsItEveryTime) {
    xmltest::CScratchDir dir;
    dir.write("labels.xml", kOld);
    std::atomic<bool> bDone{false};
    std::atomic<int> nOpens{0};
    std::atomic<int> nMissing{0};
    std::atomic<int> nTorn{0};
    std::thread reader([&] {
        // At least some opens, whatever the writer's pace.
        while (!bDone.load() || nOpens.load() < 100) {
            const HANDLE h =
                CreateFileW(L"labels.xml", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                            nullptr, OPEN_EXISTING, 0, nullptr);
            if (h == INVALID_HANDLE_VALUE) {
                if (GetLastError() != ERROR_SHARING_VIOLATION) ++nMissing;
                continue;
            }
            ++nOpens;
            char buffer[4096];
            DWORD nRead = 0;
            const bool bRead = ReadFile(h, buffer, sizeof buffer, &nRead, nullptr) != 0;
            CloseHandle(h);
            Sleep(1);
            if (!bRead || (std::string(buffer, nRead) != kOld && std::string(buffer, nRead) != kNew)) ++nTorn;
        }
    });
    std::string error;
    std::string warning;
    int nWritten = 0;
    for (int i = 0; i < 100; ++i) {
        if (labeltool::writeFileAtomically("labels.xml", i % 2 == 0 ? kNew : kOld, {}, &error, &warning)) ++nWritten;
    }
    bDone = true;
    reader.join();
    EXPECT_EQ(nWritten, 100) << error;
    EXPECT_EQ(nMissing.load(), 0) << "of " << nOpens.load() << " opens";
    EXPECT_EQ(nTorn.load(), 0);
    EXPECT_EQ(fwtest::entriesOf("."), std::set<std::string>{"labels.xml"});
}

TEST(FileWriteWin32, TheTargetsAttributesAreKept) {
    xmltest::CScratchDir dir;
    dir.write("labels.xml", kOld);
    ASSERT_TRUE(SetFileAttributesW(L"labels.xml", FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_HIDDEN));
    const DWORD nBefore = GetFileAttributesW(L"labels.xml");
    std::string error;
    std::string warning;
    ASSERT_TRUE(labeltool::writeFileAtomically("labels.xml", kNew, {}, &error, &warning)) << error;
    EXPECT_EQ(GetFileAttributesW(L"labels.xml"), nBefore);
    EXPECT_EQ(xmltest::readFile("labels.xml"), kNew);
}

// The parts of a file's security that info names, in the security
// descriptor language; empty when they cannot be read.
std::wstring securityText(const wchar_t* wzPath, SECURITY_INFORMATION info) {
    DWORD nNeeded = 0;
    GetFileSecurityW(wzPath, info, nullptr, 0, &nNeeded);
    std::vector<char> descriptor(nNeeded);
    wchar_t* wzText = nullptr;
    if (nNeeded == 0 || !GetFileSecurityW(wzPath, info, descriptor.data(), nNeeded, &nNeeded) ||
        !ConvertSecurityDescriptorToStringSecurityDescriptorW(descriptor.data(), SDDL_REVISION_1, info, &wzText,
                                                              nullptr)) {
        return L"";
    }
    std::wstring text = wzText;
    LocalFree(wzText);
    return text;
}

bool setSecurityText(const wchar_t* wzPath, SECURITY_INFORMATION info, const std::wstring& text) {
    PSECURITY_DESCRIPTOR pDescriptor = nullptr;
    if (!ConvertStringSecurityDescriptorToSecurityDescriptorW(text.c_str(), SDDL_REVISION_1, &pDescriptor, nullptr)) {
        return false;
    }
    const bool bSet = SetFileSecurityW(wzPath, info, pDescriptor) != 0;
    LocalFree(pDescriptor);
    return bSet;
}

// The target's access control list, narrower than the one a new file gets
// (no one but the system and the file's owner), is the new file's from the
// start and after the replace.
TEST(FileWriteWin32, TheAccessControlListIsKept) {
    xmltest::CScratchDir dir;
    dir.write("labels.xml", kOld);
    const std::wstring owner = securityText(L"labels.xml", OWNER_SECURITY_INFORMATION);
    ASSERT_EQ(owner.rfind(L"O:", 0), 0u) << "no owner to be read";
    ASSERT_TRUE(setSecurityText(L"labels.xml", DACL_SECURITY_INFORMATION,
                                L"D:(A;;FA;;;SY)(A;;FA;;;" + owner.substr(2) + L")"));
    const std::wstring before = securityText(L"labels.xml", DACL_SECURITY_INFORMATION);
    dir.write("fresh.xml", kOld);
    ASSERT_NE(before, securityText(L"fresh.xml", DACL_SECURITY_INFORMATION)) << "the list is a new file's";
    fs::remove("fresh.xml");
    std::set<std::wstring> seen;
    const fwtest::CSeamScope seam({[&](EWriteCall call) {
                                       if (call != EWriteCall::kWrite) return 0;
                                       for (const std::string& name : fwtest::entriesOf(".")) {
                                           if (name == "labels.xml") continue;
                                           const std::wstring wide(name.begin(), name.end());
                                           seen.insert(securityText(wide.c_str(), DACL_SECURITY_INFORMATION));
                                       }
                                       return 0;
                                   },
                                   {}});
    std::string error;
    std::string warning;
    ASSERT_TRUE(labeltool::writeFileAtomically("labels.xml", kNew, {}, &error, &warning)) << error;
    EXPECT_EQ(warning, "");
    EXPECT_EQ(securityText(L"labels.xml", DACL_SECURITY_INFORMATION), before);
    EXPECT_EQ(seen, std::set<std::wstring>{before}) << "the temporary file's list while it is written";
    EXPECT_EQ(xmltest::readFile("labels.xml"), kNew);
}

// A file of another owner (Administrators) keeps its owner where this user
// may give it one (the right to restore files); Wine keeps no owner but the
// file's user.
TEST(FileWriteWin32, TheOwnerIsKeptWhereItCanBeGiven) {
    xmltest::CScratchDir dir;
    dir.write("labels.xml", kOld);
    const std::wstring mine = securityText(L"labels.xml", OWNER_SECURITY_INFORMATION);
    if (!setSecurityText(L"labels.xml", OWNER_SECURITY_INFORMATION, L"O:BA") ||
        securityText(L"labels.xml", OWNER_SECURITY_INFORMATION) == mine) {
        GTEST_SKIP() << "a file cannot be given another owner here (Wine keeps none)";
    }
    const std::wstring before = securityText(L"labels.xml", OWNER_SECURITY_INFORMATION);
    std::string error;
    std::string warning;
    ASSERT_TRUE(labeltool::writeFileAtomically("labels.xml", kNew, {}, &error, &warning)) << error;
    EXPECT_EQ(warning, "");
    EXPECT_EQ(securityText(L"labels.xml", OWNER_SECURITY_INFORMATION), before);
}

// What a replace by the system keeps besides: the creation time and the
// alternate data streams (a downloaded file's zone). Wine keeps neither.
TEST(FileWriteWin32, TheCreationTimeAndStreamsAreKept) {
    xmltest::CScratchDir dir;
    dir.write("labels.xml", kOld);
    const FILETIME created{0x12345678u, 0x01D00000u};
    {
        const HANDLE h = CreateFileW(L"labels.xml", FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                     0, nullptr);
        ASSERT_NE(h, INVALID_HANDLE_VALUE);
        SetFileTime(h, &created, nullptr, nullptr);
        CloseHandle(h);
    }
    const auto creationOf = [] {
        WIN32_FILE_ATTRIBUTE_DATA data{};
        GetFileAttributesExW(L"labels.xml", GetFileExInfoStandard, &data);
        return std::make_pair(data.ftCreationTime.dwHighDateTime, data.ftCreationTime.dwLowDateTime);
    };
    const bool bTimeKept = creationOf() == std::make_pair(created.dwHighDateTime, created.dwLowDateTime);
    {
        const HANDLE h = CreateFileW(L"labels.xml:Zone.Identifier", GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        ASSERT_NE(h, INVALID_HANDLE_VALUE);
        DWORD nWritten = 0;
        WriteFile(h, "[ZoneTransfer]\r\nZoneId=3\r\n", 26, &nWritten, nullptr);
        CloseHandle(h);
    }
    WIN32_FIND_STREAM_DATA stream;
    const HANDLE hFind = FindFirstStreamW(L"labels.xml", FindStreamInfoStandard, &stream, 0);
    if (hFind != INVALID_HANDLE_VALUE) FindClose(hFind);
    const bool bStreams = hFind != INVALID_HANDLE_VALUE;
    if (!bTimeKept && !bStreams) GTEST_SKIP() << "no creation time is kept and no stream made here (Wine)";
    std::string error;
    std::string warning;
    ASSERT_TRUE(labeltool::writeFileAtomically("labels.xml", kNew, {}, &error, &warning)) << error;
    EXPECT_EQ(warning, "");
    EXPECT_EQ(xmltest::readFile("labels.xml"), kNew);
    if (bTimeKept) EXPECT_EQ(creationOf(), std::make_pair(created.dwHighDateTime, created.dwLowDateTime));
    if (bStreams) EXPECT_EQ(xmltest::readFile("labels.xml:Zone.Identifier"), "[ZoneTransfer]\r\nZoneId=3\r\n");
}

// A device (NUL) is written as it stands, only with --force, as an
// existing output; nothing is made beside it.
TEST(FileWriteWin32, ADeviceIsWrittenAsItStands) {
    xmltest::CScratchDir dir;
    std::string error;
    std::string warning;
    EXPECT_TRUE(labeltool::writeFileAtomically("NUL", kNew, {true, true}, &error, &warning)) << error;
    EXPECT_FALSE(labeltool::writeFileAtomically("NUL", kNew, {false, false}, &error, &warning));
    EXPECT_EQ(error, "NUL: already exists; --force replaces it");
    EXPECT_EQ(fwtest::entriesOf("."), std::set<std::string>{});
}

TEST(FileWriteWin32, ALinkStaysALinkAndTheFileItNamesIsWritten) {
    xmltest::CScratchDir dir;
    dir.write("real.xml", kOld);
    // Wine says it made the link and makes none.
    if (!CreateSymbolicLinkW(L"link.xml", L"real.xml", SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE) ||
        GetFileAttributesW(L"link.xml") == INVALID_FILE_ATTRIBUTES) {
        GTEST_SKIP() << "no symbolic link can be made here";
    }
    std::string error;
    std::string warning;
    ASSERT_TRUE(labeltool::writeFileAtomically("link.xml", kNew, {}, &error, &warning)) << error;
    EXPECT_NE(GetFileAttributesW(L"link.xml") & FILE_ATTRIBUTE_REPARSE_POINT, 0u);
    EXPECT_EQ(xmltest::readFile("real.xml"), kNew);
    EXPECT_EQ(fwtest::entriesOf("."), (std::set<std::string>{"link.xml", "real.xml"}));
}

// A process of this user, suspended: it runs until it is ended.
PROCESS_INFORMATION suspendedProcess() {
    wchar_t wzSystem[MAX_PATH];
    const UINT nLength = GetSystemDirectoryW(wzSystem, MAX_PATH);
    std::wstring command = L"\"" + std::wstring(wzSystem, nLength) + L"\\cmd.exe\" /c exit";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    EXPECT_TRUE(CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, CREATE_SUSPENDED, nullptr, nullptr,
                               &startup, &process))
        << GetLastError();
    CloseHandle(process.hThread);
    return process;
}

void endProcess(const PROCESS_INFORMATION& process) {
    TerminateProcess(process.hProcess, 1);
    WaitForSingleObject(process.hProcess, INFINITE);
    CloseHandle(process.hProcess);
}

// A temporary file is removed by the next write of its file only when it is
// provably one that a write ended outright left: named PID-HEX as a write
// names its own, beside that file, a file of this user, of a process that no
// longer runs, and open in no one's hands.
TEST(FileWriteWin32, OnlyATemporaryFileThatAnEndedWriteLeftIsRemoved) {
    xmltest::CScratchDir dir;
    const PROCESS_INFORMATION ended = suspendedProcess();
    const std::string ofEnded = std::to_string(ended.dwProcessId);
    endProcess(ended);
    const PROCESS_INFORMATION running = suspendedProcess();
    const std::string ofRunning = std::to_string(running.dwProcessId);
    struct CCase {
        std::string name;
        bool bRemoved;
        const char* szWhat = "";   // "folder", "open", "read-only"
    };
    const CCase cases[] = {
        {".labels.xml.labeltool-" + ofEnded + "-0123456789ab", true},
        {".labels.xml.labeltool-" + ofEnded + "-abcdef012345", true, "read-only"},
        {".labels.xml.labeltool-" + ofRunning + "-0123456789ab", false},    // its process runs
        {".labels.xml.labeltool-" + ofEnded + "-0123456789a", false},       // not a name a write gives
        {".labels.xml.labeltool-" + ofEnded + "-0123456789AB", false},
        {".labels.xml.labeltool-x" + ofEnded + "-0123456789ab", false},
        {".other.xml.labeltool-" + ofEnded + "-0123456789ab", false},       // another file's
        {".labels.xml.labeltool-" + ofEnded + "-aaaaaaaaaaaa", false, "folder"},
        {".labels.xml.labeltool-" + ofEnded + "-bbbbbbbbbbbb", false, "open"},
    };
    for (const CCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string what = c.szWhat;
        dir.write("labels.xml", kOld);
        if (what == "folder") {
            fs::create_directory(c.name);
        } else {
            dir.write(c.name, kOld);
        }
        if (what == "read-only") ASSERT_TRUE(SetFileAttributesA(c.name.c_str(), FILE_ATTRIBUTE_READONLY));
        // Open as a program that reads it would hold it.
        const HANDLE hOpen = what == "open" ? CreateFileA(c.name.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                                          OPEN_EXISTING, 0, nullptr)
                                            : INVALID_HANDLE_VALUE;
        if (what == "open") ASSERT_NE(hOpen, INVALID_HANDLE_VALUE);
        std::string error;
        std::string warning;
        ASSERT_TRUE(labeltool::writeFileAtomically("labels.xml", kNew, {}, &error, &warning)) << error;
        if (hOpen != INVALID_HANDLE_VALUE) CloseHandle(hOpen);
        EXPECT_EQ(fs::exists(c.name), !c.bRemoved);
        EXPECT_EQ(xmltest::readFile("labels.xml"), kNew);
        SetFileAttributesA(c.name.c_str(), FILE_ATTRIBUTE_NORMAL);
        fs::remove(c.name);
    }
    endProcess(running);
}

// The child of the next test: a write of the file it read, which stops in
// the write path's test pause with its temporary file written, until it is
// ended.
TEST(FileWriteWin32Child, DISABLED_WritesUntilEnded) {
    if (std::getenv("LABELTOOL_TEST_WRITE_PAUSE") == nullptr) GTEST_SKIP() << "run by the test below only";
    labeltool::CWriteOptions options;
    options.m_read = labeltool::stampOf(xmltest::readFile("labels.xml"));
    std::string error;
    labeltool::writeFileAtomically("labels.xml", kNew, options, &error);
}

// A write ended outright (TerminateProcess, as a crash or Task Manager ends
// it) with its temporary file written: the file is its whole old self, and
// the next write of it removes what the ended one left.
TEST(FileWriteWin32, WhatAWriteEndedOutrightLeftTheNextWriteRemoves) {
    xmltest::CScratchDir dir;
    dir.write("labels.xml", kOld);
    wchar_t wzProgram[MAX_PATH];
    ASSERT_NE(GetModuleFileNameW(nullptr, wzProgram, MAX_PATH), 0u);
    std::wstring command = L"\"" + std::wstring(wzProgram) +
                           L"\" --gtest_also_run_disabled_tests --gtest_filter=FileWriteWin32Child.DISABLED_WritesUntilEnded";
    // The pause waits for two writers; the child is the one.
    SetEnvironmentVariableW(L"LABELTOOL_TEST_WRITE_PAUSE", (dir.path() / "pause").wstring().append(L":2").c_str());
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION child{};
    const bool bStarted = CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr,
                                         dir.path().wstring().c_str(), &startup, &child) != 0;
    SetEnvironmentVariableW(L"LABELTOOL_TEST_WRITE_PAUSE", nullptr);
    ASSERT_TRUE(bStarted) << GetLastError();
    CloseHandle(child.hThread);
    // In the pause once it has left its mark there (or ended, which fails).
    std::error_code ignored;
    while (fs::is_empty(dir.path() / "pause", ignored) || ignored) {
        ASSERT_EQ(WaitForSingleObject(child.hProcess, 10), static_cast<DWORD>(WAIT_TIMEOUT)) << "the child ended";
    }
    const std::string prefix = ".labels.xml.labeltool-" + std::to_string(child.dwProcessId) + "-";
    std::set<std::string> left;
    for (const std::string& name : fwtest::entriesOf(".")) {
        if (name.rfind(prefix, 0) == 0) left.insert(name);
    }
    EXPECT_EQ(left.size(), 1u) << "no temporary file of the child's";
    TerminateProcess(child.hProcess, 9);
    WaitForSingleObject(child.hProcess, INFINITE);
    CloseHandle(child.hProcess);
    EXPECT_EQ(xmltest::readFile("labels.xml"), kOld);
    for (const std::string& name : left) EXPECT_TRUE(fs::exists(name)) << name;

    fs::remove_all("pause");
    std::string error;
    std::string warning;
    ASSERT_TRUE(labeltool::writeFileAtomically("labels.xml", kNew, {}, &error, &warning)) << error;
    EXPECT_EQ(xmltest::readFile("labels.xml"), kNew);
    EXPECT_EQ(fwtest::entriesOf("."), std::set<std::string>{"labels.xml"});
}

// labeltool.exe beside this program, or empty.
std::wstring labeltoolProgram() {
    wchar_t wzProgram[MAX_PATH];
    const DWORD nLength = GetModuleFileNameW(nullptr, wzProgram, MAX_PATH);
    std::wstring path(wzProgram, nLength);
    path = path.substr(0, path.find_last_of(L"\\/") + 1) + L"labeltool.exe";
    return GetFileAttributesW(path.c_str()) == INVALID_FILE_ATTRIBUTES ? std::wstring() : path;
}

// The exit code of a command line run to its end in the current directory.
DWORD run(std::wstring command) {
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process)) {
        return static_cast<DWORD>(-1);
    }
    CloseHandle(process.hThread);
    WaitForSingleObject(process.hProcess, INFINITE);
    DWORD nExit = static_cast<DWORD>(-1);
    GetExitCodeProcess(process.hProcess, &nExit);
    CloseHandle(process.hProcess);
    return nExit;
}

// As the host does on every screen, a reader opens the label file (as the C
// library's fopen shares it) while labeltool.exe rewrites it, over and
// over: every open finds the file, whole, old or new.
TEST(FileWriteWin32, AReaderFindsTheFileEveryTimeLabeltoolRewritesIt) {
    const std::wstring program = labeltoolProgram();
    if (program.empty()) GTEST_SKIP() << "no labeltool.exe beside this program";
    xmltest::CScratchDir dir;
    dir.write("first.xml", xmltest::labelDocument("<Lang id=\"1\">First</Lang>"));
    dir.write("second.xml", xmltest::labelDocument("<Lang id=\"1\">Second</Lang>\n<Lang id=\"2\">Two</Lang>"));
    const auto init = [&](const wchar_t* wzBase) {
        return run(L"\"" + program + L"\" init " + wzBase + L" -o Initial.xml --force");
    };
    // The two files the reader may find.
    ASSERT_EQ(init(L"second.xml"), 0u);
    const std::string second = xmltest::readFile("Initial.xml");
    ASSERT_EQ(init(L"first.xml"), 0u);
    const std::string first = xmltest::readFile("Initial.xml");
    ASSERT_NE(first, second);

    std::atomic<bool> bDone{false};
    std::atomic<int> nOpens{0};
    std::atomic<int> nMissing{0};
    std::atomic<int> nTorn{0};
    std::thread reader([&] {
        while (!bDone.load() || nOpens.load() < 100) {
            const HANDLE h = CreateFileW(L"Initial.xml", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                         OPEN_EXISTING, 0, nullptr);
            if (h == INVALID_HANDLE_VALUE) {
                const DWORD nError = GetLastError();
                if (nError == ERROR_FILE_NOT_FOUND || nError == ERROR_PATH_NOT_FOUND) ++nMissing;
                continue;
            }
            ++nOpens;
            std::string bytes(65536, '\0');
            DWORD nRead = 0;
            const bool bRead = ReadFile(h, bytes.data(), static_cast<DWORD>(bytes.size()), &nRead, nullptr) != 0;
            CloseHandle(h);
            bytes.resize(nRead);
            if (!bRead || (bytes != first && bytes != second)) ++nTorn;
            Sleep(1);
        }
    });
    int nFailed = 0;
    for (int i = 0; i < 30; ++i) {
        if (init(i % 2 == 0 ? L"second.xml" : L"first.xml") != 0) ++nFailed;
    }
    bDone = true;
    reader.join();
    EXPECT_EQ(nFailed, 0);
    EXPECT_EQ(nMissing.load(), 0) << "of " << nOpens.load() << " opens";
    EXPECT_EQ(nTorn.load(), 0);
    EXPECT_EQ(xmltest::readFile("Initial.xml"), first);
    EXPECT_EQ(fwtest::entriesOf("."), (std::set<std::string>{"Initial.xml", "first.xml", "second.xml"}));
}

}  // namespace
