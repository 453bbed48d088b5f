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
    // The refused tags each break one rule: "f" is too short and "toolonglanguage" too long for a
    // language subtag, "fr-", "-fr" and "fr--CA" hold an empty subtag, and "en-x" has nothing
    // after the private-use singleton.
    struct {
        const char* szTag;
        // Stricter than the shape of the subtags: a repeated variant (de-1901-1901) and a repeated
        // extension singleton (en-a-bbb-a-ccc) count as false too.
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
    // The suggestion is built from a POSIX locale name: ".UTF-8" is dropped and "_" becomes "-",
    // which gives fr-CA. The whole sentence is compared, so a change of wording must be made here
    // as well.
    EXPECT_EQ(labeltool::languageTagProblem("fr_CA.UTF-8"),
              "'fr_CA.UTF-8' is not a BCP 47 language tag (did you mean 'fr-CA'?)");
}

// init and merge record the languages once, on the root, where the library
// does not look; export writes them where translation tools look.
TEST(Languages, AreRecordedOnceAndExported) {
    xmltest::CScratchDir dir;
    dir.write("en.xml", labels({"<Lang id=\"1\">Open</Lang>"}));
    // fr.xml does not exist yet, so a usage error here means that the tag is refused before the
    // translation is read. The message is checked along with the exit code, because the code alone
    // would not tell which argument was refused.
    for (const char* szCommand : {"init", "export", "merge"}) {
        const CRun bad = runTool({szCommand, "en.xml", "fr.xml", "-o", "x", "--format=po", "--language=fr_FR"});
        EXPECT_EQ(bad.m_nCode, labeltool::kExitUsage) << szCommand;
        EXPECT_NE(bad.m_err.find("did you mean 'fr-FR'?"), std::string::npos) << bad.m_err;
    }
    ASSERT_EQ(runTool({"init", "en.xml", "-o", "fr.xml", "--language=fr-FR", "--source-language=en"}).m_nCode, 0);
    // The expected file is the plain one with its root swapped: size() + 1 skips the declaration
    // and its line end, and 12 is the length of "<SingleLang>".
    EXPECT_EQ(xmltest::readFile(dir.path() / "fr.xml"),
              labels({"<Lang id=\"1\" x-source=\"Open\" x-state=\"new\">Open</Lang>"})
                  .replace(kDeclaration.size() + 1, 12, "<SingleLang x-language=\"fr-FR\" x-source-language=\"en\">"));
    // The attributes added to the root and to the label must not change what is loaded: still one
    // label, 1, with its text.
    EXPECT_EQ(loaded(dir, "fr.xml"), (std::map<int, std::u16string>{{1, u"Open"}}));
    // Only --language is given, so merge must replace fr-FR with fr-CA and keep the recorded
    // source language, en.
    ASSERT_EQ(runTool({"merge", "en.xml", "fr.xml", "--language=fr-CA"}).m_nCode, 0);
    const std::string merged = xmltest::readFile(dir.path() / "fr.xml");
    EXPECT_NE(merged.find("<SingleLang x-language=\"fr-CA\" x-source-language=\"en\">"), std::string::npos) << merged;

    // No language option here: both languages of the XLIFF must come from the root of fr.xml, as
    // the merge above left it.
    ASSERT_EQ(runTool({"export", "en.xml", "fr.xml", "--format=xliff", "-o", "fr.xlf"}).m_nCode, 0);
    EXPECT_NE(xmltest::readFile(dir.path() / "fr.xlf").find("source-language=\"en\" target-language=\"fr-CA\""),
              std::string::npos);
    // The option wins over the record: fr.xml says fr-CA, the PO must say fr-BE.
    ASSERT_EQ(runTool({"export", "en.xml", "fr.xml", "--format=po", "-o", "fr.po", "--language=fr-BE"}).m_nCode, 0);
    const std::string po = xmltest::readFile(dir.path() / "fr.po");
    // The doubled backslash stands for the two characters \n that a PO header holds inside its
    // quotes. PO-Revision-Date is compared only up to the first digits of the year, since the rest
    // changes from run to run.
    for (const char* szField : {"\"Project-Id-Version: \\n\"", "\"Language: fr-BE\\n\"",
                                "\"Content-Type: text/plain; charset=UTF-8\\n\"",
                                "\"Content-Transfer-Encoding: 8bit\\n\"",
                                "\"Plural-Forms: nplurals=2; plural=(n > 1);\\n\"",
                                "\"PO-Revision-Date: 20", "\"Last-Translator: \\n\"", "\"Language-Team: \\n\""}) {
        EXPECT_NE(po.find(szField), std::string::npos) << szField << "\n" << po;
    }
}

// The PO header's Plural-Forms are the language's (by its tag, or by its
// language subtag), or left out for a language not in labeltool's table; a
// language not known at all is said on standard error, and no path of the
// machine becomes the project's name.
TEST(ExportLanguages, PluralFormsAreTheLanguagesAndAnUnknownLanguageIsSaid) {
    xmltest::CScratchDir dir;
    dir.write("en.xml", labels({"<Lang id=\"1\">Open</Lang>"}));
    // Without language options init records none, so in the loop below --language is the sole
    // source, and the exports after it have no language at all.
    ASSERT_EQ(runTool({"init", "en.xml", "-o", "fr.xml"}).m_nCode, 0);
    // A full tag must be looked up before its language subtag: pt-BR counts 0 as singular (n > 1
    // is false), while pt counts it as plural (n != 1 is true). fr-CA has the forms of fr, and
    // de-CH-1901 needs both of its later subtags ignored.
    const struct {
        const char* szLanguage;
        const char* szForms;   // null: no Plural-Forms
    } cases[] = {
        {"fr", "nplurals=2; plural=(n > 1);"},
        {"fr-CA", "nplurals=2; plural=(n > 1);"},
        {"pt-BR", "nplurals=2; plural=(n > 1);"},
        {"pt", "nplurals=2; plural=(n != 1);"},
        {"de-CH-1901", "nplurals=2; plural=(n != 1);"},
        {"zh-Hant-TW", "nplurals=1; plural=0;"},
        {"ru",
         "nplurals=3; plural=(n%10==1 && n%100!=11 ? 0 : n%10>=2 && n%10<=4 && (n%100<10 || n%100>=20) ? 1 : 2);"},
        {"cs", "nplurals=3; plural=(n==1) ? 0 : (n>=2 && n<=4) ? 1 : 2;"},
        {"ar-EG",
         "nplurals=6; plural=(n==0 ? 0 : n==1 ? 1 : n==2 ? 2 : n%100>=3 && n%100<=10 ? 3 : n%100>=11 ? 4 : 5);"},
        {"kl", nullptr},
    };
    for (const auto& c : cases) {
        // With "-o -" the PO goes to standard output, so it is read from m_out and no file is left
        // between cases.
        const CRun exported =
            runTool({"export", "en.xml", "fr.xml", "--format=po", "-o", "-", std::string("--language=") + c.szLanguage});
        EXPECT_EQ(exported.m_nCode, 0) << c.szLanguage;
        // The base's language is unknown in these runs too, yet a PO export says nothing of it;
        // the XLIFF export further down does.
        EXPECT_EQ(exported.m_err.find("labeltool:"), std::string::npos) << exported.m_err;
        EXPECT_NE(exported.m_out.find("\"Project-Id-Version: \\n\""), std::string::npos) << exported.m_out;
        // kl is a known language without an entry in the table: the field is left out, and the
        // check above still demands silence.
        if (c.szForms == nullptr) {
            EXPECT_EQ(exported.m_out.find("Plural-Forms"), std::string::npos) << c.szLanguage << exported.m_out;
        } else {
            EXPECT_NE(exported.m_out.find("\"Plural-Forms: " + std::string(c.szForms) + "\\n\""), std::string::npos)
                << c.szLanguage << exported.m_out;
        }
    }
    // An unknown language is a notice and not a failure: the PO is written and the exit code stays
    // 0.
    const CRun po = runTool({"export", "en.xml", "fr.xml", "--format=po", "-o", "fr.po"});
    EXPECT_EQ(po.m_nCode, 0);
    // Compared whole, so this must be the only message of the run.
    EXPECT_EQ(po.m_err,
              "labeltool: fr.po: the translation's language is not known (fr.xml records no x-language and --language "
              "gives none): the PO has no Language and no Plural-Forms (msgfmt -c warns of the Language); give "
              "--language, or record it with 'labeltool merge --language'\n");
    const std::string text = xmltest::readFile(dir.path() / "fr.po");
    // The colon matters: "Language-Team:" does not contain "Language:", so that field cannot trip
    // this check.
    EXPECT_EQ(text.find("Language:"), std::string::npos) << text;
    EXPECT_EQ(text.find("Plural-Forms"), std::string::npos) << text;
    // A base path used as the project's name would end in en.xml followed by the header's \n,
    // whatever directory stood before it.
    EXPECT_EQ(text.find("en.xml\\n"), std::string::npos) << text;
    const CRun xliff = runTool({"export", "en.xml", "fr.xml", "--format=xliff", "-o", "fr.xlf"});
    EXPECT_EQ(xliff.m_nCode, 0);
    EXPECT_NE(xliff.m_err.find("labeltool: fr.xlf: the translation's language is not known (fr.xml records no "
                               "x-language and --language gives none): the XLIFF names no target-language"),
              std::string::npos)
        << xliff.m_err;
    // The two languages are treated differently: an unknown target is left out, while
    // source-language is written as "und", the standard code for an undetermined language.
    EXPECT_NE(xliff.m_err.find("labeltool: fr.xlf: the base's language is not known (fr.xml records no "
                               "x-source-language and --source-language gives none): the XLIFF's source-language is "
                               "\"und\""),
              std::string::npos)
        << xliff.m_err;
    // Recorded, they are said no more.
    ASSERT_EQ(runTool({"merge", "en.xml", "fr.xml", "--language=fr", "--source-language=en"}).m_nCode, 0);
    // Same export as above under another output name; empty standard error shows that merge
    // recorded both languages.
    EXPECT_EQ(runTool({"export", "en.xml", "fr.xml", "--format=xliff", "-o", "again.xlf"}).m_err, "");
}

}  // namespace
