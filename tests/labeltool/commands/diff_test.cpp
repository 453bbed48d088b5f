// labeltool diff: every kind of label reported, final honoured, and the exit
// status of --fail-on.
#include "labeltool_run.h"
#include "test_support.h"
#include "workflow.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using xmltest::CRun;
using xmltest::runTool;
using wftest::labels;

// ---- diff -------------------------------------------------------------------------

const std::string kDiffBase = labels({"<Lang id=\"1\">Open</Lang>", "<Lang id=\"2\">OK</Lang>",
                                      "<Lang id=\"3\">Close</Lang>", "<Lang id=\"4\">Print</Lang>",
                                      "<Lang id=\"5\">Cancel</Lang>", "<Lang id=\"6\">Save</Lang>",
                                      "<Lang id=\"8\">COM1</Lang>"});
// Against kDiffBase each label lands in its own kind: ID 1 matches its recorded source and goes
// unreported, ID 2 equals the base but is final, ID 3 records "Close it" where the base now says
// "Close", ID 6 is absent here and ID 7 is absent there.
const std::string kDiffTranslation =
    labels({"<Lang id=\"1\" x-source=\"Open\" x-state=\"translated\">Ouvrir</Lang>",
            "<Lang id=\"2\" x-source=\"OK\" x-state=\"final\">OK</Lang>",
            "<Lang id=\"3\" x-source=\"Close it\" x-state=\"translated\">Fermer</Lang>",
            "<Lang id=\"4\" x-source=\"Print\" x-state=\"new\">Print</Lang>", "<Lang id=\"5\"></Lang>",
            "<Lang id=\"7\">Extra</Lang>", "<Lang id=\"8\">COM1</Lang>"});

TEST(Diff, ReportsEveryKindAndHonoursFinal) {
    xmltest::CScratchDir dir;
    dir.write("en.xml", kDiffBase);
    dir.write("fr.xml", kDiffTranslation);
    const CRun diff = runTool({"diff", "en.xml", "fr.xml"});
    EXPECT_EQ(diff.m_nCode, 1);
    // Lines are grouped by kind, not ordered by ID, and show the base text ("Cancel" for the empty
    // ID 5); only an added label shows its own. ID 2 is not listed as identical, it is only
    // counted as final.
    EXPECT_EQ(diff.m_out,
              "missing\t6\tSave\n"
              "empty\t5\tCancel\n"
              "stale\t3\tClose\n"
              "new\t4\tPrint\n"
              "added\t7\tExtra\n"
              "identical\t8\tCOM1\n"
              "fr.xml: 1 missing, 1 added, 1 empty, 1 stale, 1 new, 1 final, 0 with other placeholders, 1 identical to en.xml (7 labels)\n");
}

struct FailOnCase {
    const char* m_szName;
    std::string m_base;
    std::string m_translation;
    std::vector<std::string> m_options;
    int m_nCode;
};

// It records no source to compare with, so the needs-review state alone has to make the label
// stale.
const std::string kOnlyStale = labels({"<Lang id=\"1\" x-state=\"needs-review\">Ouvrir</Lang>"});

const std::string kOneBase = labels({"<Lang id=\"1\">Open</Lang>"});
// ID 2 is absent from kOnlyStale, which would fail under the default kinds; passing with
// --fail-on=empty shows that a given list replaces the default rather than adding to it.
const std::string kTwoBase = labels({"<Lang id=\"1\">Open</Lang>", "<Lang id=\"2\">Close</Lang>"});

// Exit status 1 means a label of a listed kind was found, 0 that none was, and 2 that the option
// itself was not understood.
const FailOnCase kFailOnCases[] = {
    {"DefaultFailsOnMissing", kDiffBase, kDiffTranslation, {}, 1},
    {"DefaultPassesStale", kOneBase, kOnlyStale, {}, 0},
    {"StaleMarkedForReview", kOneBase, kOnlyStale, {"--fail-on=stale"}, 1},
    {"ListWithoutTheKind", kOneBase, kOnlyStale, {"--fail-on=missing,empty,new"}, 0},
    {"ListReplacesTheDefault", kTwoBase, kOnlyStale, {"--fail-on=empty"}, 0},
    {"EmptyInAList", kDiffBase, kDiffTranslation, {"--fail-on", "empty,identical"}, 1},
    {"UnknownKind", kOneBase, kOnlyStale, {"--fail-on=stal"}, 2},
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// FailOnCase; without it a failure would print the parameter as raw bytes.
void PrintTo(const FailOnCase& c, std::ostream* os) { *os << c.m_szName; }

class DiffFailOn : public ::testing::TestWithParam<FailOnCase> {};

TEST_P(DiffFailOn, SetsTheExitStatus) {
    xmltest::CScratchDir dir;
    dir.write("en.xml", GetParam().m_base);
    dir.write("fr.xml", GetParam().m_translation);
    std::vector<std::string> args = {"diff", "en.xml", "fr.xml"};
    args.insert(args.end(), GetParam().m_options.begin(), GetParam().m_options.end());
    const CRun diff = runTool(args);
    EXPECT_EQ(diff.m_nCode, GetParam().m_nCode) << diff.m_out << diff.m_err;
}

// The names become part of the test names, so each m_szName must be unique and made of letters,
// digits and underscores only.
INSTANTIATE_TEST_SUITE_P(Labeltool, DiffFailOn, ::testing::ValuesIn(kFailOnCases),
                         [](const auto& info) { return std::string(info.param.m_szName); });

}  // namespace
