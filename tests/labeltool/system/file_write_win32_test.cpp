// The write path on Windows: sharing violations, which scanners and
// indexers give for a moment, tried again; one that lasts is reported with
// the target left as it was.
#include "system/file_write.hpp"
#include "system/file_write_seam.hpp"
#include "file_write_test.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <filesystem>
#include <set>
#include <string>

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
