// What only a POSIX platform can present: directory names that are not UTF-8.
#include "platform.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <fstream>

namespace {

namespace fs = std::filesystem;

TEST(PosixCurrentDirectory, NameThatIsNotUtf8CannotBeDelivered) {
    xmltest::CScratchDir dir;
    const fs::path latin1 = dir.path() / std::string("\xC4rger");  // Latin-1, not UTF-8
    fs::create_directory(latin1);
    std::ofstream(latin1 / "Initial.xml") << xmltest::labelDocument(R"(<Lang id="1">t</Lang>)");
    fs::current_path(latin1);

    char16_t wzBuffer[260] = {u'x'};
    EXPECT_EQ(xmultilang::platform::currentDirectory(wzBuffer, 260), 0u);
    EXPECT_EQ(wzBuffer[0], 0);

    // No label file is read: the lookup misses as for a missing file.
    xmultilang_unit wzOut[XMULTILANG_TEXT_CAPACITY] = {u'x'};
    xmltest::CDebugCapture capture;
    EXPECT_FALSE(xmltest::libraryEntry()(wzOut, 0, 1));
    EXPECT_EQ(wzOut[0], 0);
    EXPECT_NE(capture.text().find("CXMultiLang::getText - ID:1 not found.\n"), std::string::npos);
}

}  // namespace
