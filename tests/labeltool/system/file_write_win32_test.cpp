// The write path on Windows: sharing violations, which scanners and
// indexers give for a moment, tried again; one that lasts is reported with
// the target left as it was.
#include "system/file_write.hpp"
#include "system/file_write_seam.hpp"
#include "file_write_test.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <set>
#include <string>
#include <thread>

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

}  // namespace
