// The languages of a translation: tags checked as BCP 47, recorded once by
// init and merge where the library does not look, exported where translation
// tools look.
#include "labeltool.hpp"
#include "labeltool_run.h"
#include "test_support.h"
#include "text/language_tag.hpp"
#include "workflow.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace {

using xmltest::CRun;
using xmltest::runTool;
using wftest::kDeclaration;
using wftest::labels;
using wftest::loaded;

// ---- languages ----------------------------------------------------------------------

TEST(LanguageTag, IsCheckedAsBcp47) {
    struct {
        const char* szTag;
        bool bWellFormed;
    } const cases[] = {
        {"fr", true},          {"fr-CA", true},      {"zh-Hant-TW", true},   {"es-419", true},
        {"sr-Latn-RS", true},  {"de-CH-1901", true}, {"en-US-x-pos", true},  {"x-klingon", true},
        {"ast", true},         {"zh-yue-HK", true},  {"en-a-bbb-x-ccc", true},
        {"", false},           {"f", false},         {"fr_CA", false},       {"fr-", false},
        {"-fr", false},        {"fr--CA", false},    {"toolonglanguage", false}, {"de-1901-1901", false},
        {"en-a-bbb-a-ccc", false}, {"en-x", false},  {"fr-CA.UTF-8", false}, {"1fr", false},
    };
    for (const auto& c : cases) EXPECT_EQ(labeltool::isLanguageTag(c.szTag), c.bWellFormed) << c.szTag;
    EXPECT_EQ(labeltool::languageTagProblem("fr_CA.UTF-8"),
              "'fr_CA.UTF-8' is not a BCP 47 language tag (did you mean 'fr-CA'?)");
}

// init and merge record the languages once, on the root, where the library
// does not look; export writes them where translation tools look.
TEST(Languages, AreRecordedOnceAndExported) {
    xmltest::CScratchDir dir;
    dir.write("en.xml", labels({"<Lang id=\"1\">Open</Lang>"}));
    for (const char* szCommand : {"init", "export", "merge"}) {
        const CRun bad = runTool({szCommand, "en.xml", "fr.xml", "-o", "x", "--format=po", "--language=fr_FR"});
        EXPECT_EQ(bad.m_nCode, labeltool::kExitUsage) << szCommand;
        EXPECT_NE(bad.m_err.find("did you mean 'fr-FR'?"), std::string::npos) << bad.m_err;
    }
    ASSERT_EQ(runTool({"init", "en.xml", "-o", "fr.xml", "--language=fr-FR", "--source-language=en"}).m_nCode, 0);
    EXPECT_EQ(xmltest::readFile(dir.path() / "fr.xml"),
              labels({"<Lang id=\"1\" x-source=\"Open\" x-state=\"new\">Open</Lang>"})
                  .replace(kDeclaration.size() + 1, 12, "<SingleLang x-language=\"fr-FR\" x-source-language=\"en\">"));
    EXPECT_EQ(loaded(dir, "fr.xml"), (std::map<int, std::u16string>{{1, u"Open"}}));
    ASSERT_EQ(runTool({"merge", "en.xml", "fr.xml", "--language=fr-CA"}).m_nCode, 0);
    const std::string merged = xmltest::readFile(dir.path() / "fr.xml");
    EXPECT_NE(merged.find("<SingleLang x-language=\"fr-CA\" x-source-language=\"en\">"), std::string::npos) << merged;

    ASSERT_EQ(runTool({"export", "en.xml", "fr.xml", "--format=xliff", "-o", "fr.xlf"}).m_nCode, 0);
    EXPECT_NE(xmltest::readFile(dir.path() / "fr.xlf").find("source-language=\"en\" target-language=\"fr-CA\""),
              std::string::npos);
    ASSERT_EQ(runTool({"export", "en.xml", "fr.xml", "--format=po", "-o", "fr.po", "--language=fr-BE"}).m_nCode, 0);
    const std::string po = xmltest::readFile(dir.path() / "fr.po");
    for (const char* szField : {"\"Project-Id-Version: en.xml\\n\"", "\"Language: fr-BE\\n\"",
                                "\"Content-Type: text/plain; charset=UTF-8\\n\"",
                                "\"Content-Transfer-Encoding: 8bit\\n\"", "\"Plural-Forms: nplurals=1; plural=0;\\n\"",
                                "\"PO-Revision-Date: 20", "\"Last-Translator: \\n\"", "\"Language-Team: \\n\""}) {
        EXPECT_NE(po.find(szField), std::string::npos) << szField << "\n" << po;
    }
}

}  // namespace
