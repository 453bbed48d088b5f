// What the POSIX platform layer does its own way: narrow paths are UTF-8, so
// a path's narrow form can outgrow its UTF-16 form, and the debug output
// channel carries UTF-8.
#include "platform.h"
#include "test_support.h"
#include "xmultilang.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

using namespace xmultilang::platform;
using xmltest::labelDocument;
using xmultilang::CXMultiLang;

TEST(PathToNarrow, TwoByteCharactersCountTwice) {
    char szPath[8];
    EXPECT_EQ(pathToNarrow(u"/\u00E9\u00E9\u00E9", szPath, sizeof szPath), 8u);
    EXPECT_STREQ(szPath, "/\xC3\xA9\xC3\xA9\xC3\xA9");
    EXPECT_EQ(pathToNarrow(u"/\u00E9\u00E9\u00E9\u00E9", szPath, sizeof szPath), 0u);
    EXPECT_STREQ(szPath, "");
}

TEST(PathToNarrow, UnpairedSurrogateDoesNotConvert) {
    char szPath[16];
    const char16_t wzPath[] = {u'/', 0xD800, u'x', 0};
    EXPECT_EQ(pathToNarrow(wzPath, szPath, sizeof szPath), 0u);
    EXPECT_STREQ(szPath, "");
}

TEST(LoaderPath, NarrowPathMustFit260BytesWithTerminator) {
    // A directory name of two-byte characters makes the narrow path longer
    // than the UTF-16 one: 259 bytes and the terminator fit, 260 do not.
    xmltest::CScratchDir dir;
    const std::size_t nBase = dir.path().u8string().size() + std::string("//Initial.xml").size();
    for (std::size_t nBytes : {259u, 260u}) {
        std::string name(nBytes == 259u ? "a" : "b");
        if ((nBytes - nBase - name.size()) % 2) name += "d";
        while (nBase + name.size() < nBytes) name += "\xC3\xA9";
        const std::filesystem::path file = dir.write(std::filesystem::u8path(name) / "Initial.xml",
                                                     labelDocument(R"(<Lang id="1">t</Lang>)"));
        ASSERT_EQ(file.u8string().size(), nBytes);
        ASSERT_LT(file.u16string().size(), 259u);
        CXMultiLang table;
        xmltest::CDebugCapture capture;
        table.loadXml(file.u16string().c_str());
        EXPECT_EQ(table.texts().size(), nBytes == 259u ? 1u : 0u) << nBytes << " bytes";
    }
}

TEST(DebugOutput, LineArrivesAsUtf8) {
    xmltest::CDebugCapture capture;
    debugOutput(u"Gr\u00FC\u00DF \U0001F600\n");
    EXPECT_EQ(capture.text(), "Gr\xC3\xBC\xC3\x9F \xF0\x9F\x98\x80\n");
}

}  // namespace
