// What labeltool's writing commands do with the file they write: a new
// output, an existing one (refused without --force), a read-only one, "-"
// (standard output, the report on standard error), a write that fails (no
// report, the target as it was), and a translation edited in place, through
// a symbolic link too.
#include "system/file_write_seam.hpp"
#include "labeltool_run.h"
#include "exchange/po.hpp"
#include "test_support.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

namespace {

namespace fs = std::filesystem;
using xmltest::CRun;
using xmltest::runTool;

// Label 2 is in the base but not in the translation below, which gives merge a label to add and
// import a message to apply.
const std::string kBase = xmltest::labelDocument("<Lang id=\"1\">Open</Lang>\n<Lang id=\"2\">Close</Lang>\n");
const std::string kTranslation =
    xmltest::labelDocument("<Lang id=\"1\" x-source=\"Open\" x-state=\"translated\">Ouvrir</Lang>\n");
// Deliberately no XML: a command that wrote even part of its output over it would be noticed.
const std::string kMine = "mine";
// Where the commands write; a name that nothing else in a report carries.
const std::string kOut = "result.dat";

// A scratch directory with a base, its translation and a PO file that
// translates the label the translation lacks.
class COutputDir {
public:
    // The scratch directory, a member, is made before this body runs, so the relative "fr.po"
    // lands in it. A constructor cannot use ASSERT macros, as they return; a PO file that cannot
    // be written is therefore recorded with ADD_FAILURE and the test goes on to fail.
    COutputDir() {
        m_dir.write("en.xml", kBase);
        m_dir.write("fr.xml", kTranslation);
        std::string error;
        labeltool::CPoMessage message;
        message.m_context = "2";
        message.m_id = "Close";
        message.m_str = "Fermer";
        message.m_comments = {"label attribute id"};
        if (!labeltool::writePoFile("fr.po", {message}, &error)) ADD_FAILURE() << error;
    }
    void write(const std::string& name, const std::string& bytes) const { m_dir.write(name, bytes); }

private:
    xmltest::CScratchDir m_dir;
};

using xmltest::entriesOf;
using xmltest::isReadOnly;
using xmltest::makeReadOnly;

// Every occurrence of from in text replaced by to.
std::string replaced(std::string text, const std::string& from, const std::string& to) {
    // The search goes on behind the text just put in, so a replacement that contains the searched
    // text is not replaced again: "a" to "aa" in "ba" gives "baa" and stops. The searched text
    // must not be empty, since an empty one is found at every position.
    for (std::size_t n = text.find(from); n != std::string::npos; n = text.find(from, n + to.size())) {
        text.replace(n, from.size(), to);
    }
    return text;
}

// ---- every writing command with -o ----------------------------------------------

struct COutputCommand {
    const char* m_szName;
    std::vector<std::string> m_args;   // before "-o OUTPUT"
};

// Each row becomes one instance of every Output test. Import and merge are given -o here, so they
// must leave fr.xml alone; their in-place form has its own table further down.
const COutputCommand kCommands[] = {
    {"Init", {"init", "en.xml"}},
    {"Pseudo", {"pseudo", "en.xml"}},
    {"Merge", {"merge", "en.xml", "fr.xml"}},
    {"Import", {"import", "fr.xml", "fr.po"}},
    {"ExportPo", {"export", "en.xml", "fr.xml", "--format=po", "--language=fr"}},
    {"ExportXliff", {"export", "en.xml", "fr.xml", "--format=xliff", "--language=fr", "--source-language=en"}},
};

void PrintTo(const COutputCommand& c, std::ostream* os) { *os << c.m_szName; }

// Each test starts with the three input files and no output. SetUp has by then run the command
// once and kept its bytes and report, which the tests take as the reference for their own runs.
class Output : public ::testing::TestWithParam<COutputCommand> {
protected:
    // Puts the command line together as arguments, -o, output, extras: the Init row with --force
    // runs init en.xml -o result.dat --force.
    CRun run(const std::string& output, const std::vector<std::string>& extra = {}) const {
        std::vector<std::string> args = GetParam().m_args;
        args.insert(args.end(), {"-o", output});
        args.insert(args.end(), extra.begin(), extra.end());
        return runTool(args);
    }
    // What the command writes to a new output, and its report.
    void SetUp() override {
        const CRun fresh = run(kOut);
        // A fatal failure in SetUp makes googletest skip the test body, so no test compares
        // against a reference that was not made.
        ASSERT_EQ(fresh.m_nCode, 0) << fresh.m_err;
        m_report = fresh.m_out;
        m_written = xmltest::readFile(kOut);
        // Taken away again, or the first plain run of a test would be refused because the output
        // exists.
        fs::remove(kOut);
    }
    COutputDir m_dir;
    std::string m_written;
    std::string m_report;
};

TEST_P(Output, ANewOutputIsWrittenAndReported) {
    const CRun fresh = run(kOut);
    ASSERT_EQ(fresh.m_nCode, 0) << fresh.m_err;
    EXPECT_EQ(fresh.m_err, "");
    // The report need not begin with the output's name: merge lists its new labels first. The
    // newline put in front lets one search match the name at the start of any line, the first
    // included.
    EXPECT_NE(("\n" + fresh.m_out).find("\n" + kOut + ": "), std::string::npos) << fresh.m_out;
    EXPECT_FALSE(m_written.empty());
    EXPECT_EQ(xmltest::readFile(kOut), m_written);
    // With -o naming another file, the inputs must keep their bytes, for merge and import too.
    EXPECT_EQ(xmltest::readFile("fr.xml"), kTranslation);
    EXPECT_EQ(xmltest::readFile("en.xml"), kBase);
}

TEST_P(Output, AnExistingOutputIsReplacedOnlyWithForce) {
    m_dir.write(kOut, kMine);
    const CRun refused = run(kOut);
    EXPECT_EQ(refused.m_nCode, labeltool::kExitFailure);
    EXPECT_EQ(refused.m_out, "");
    // rfind with position 0 can match only at the start, so this tests a prefix and leaves room
    // for further lines of advice.
    EXPECT_EQ(refused.m_err.rfind("labeltool: " + kOut + ": already exists; --force replaces it\n", 0), 0u)
        << refused.m_err;
    EXPECT_EQ(xmltest::readFile(kOut), kMine);

    const CRun forced = run(kOut, {"--force"});
    EXPECT_EQ(forced.m_nCode, 0) << forced.m_err;
    EXPECT_EQ(forced.m_out, m_report);
    EXPECT_EQ(xmltest::readFile(kOut), m_written);
    // The whole directory is compared, so a temporary file left behind by the write would fail the
    // test.
    EXPECT_EQ(entriesOf("."), (std::set<std::string>{"en.xml", "fr.xml", "fr.po", kOut}));
}

TEST_P(Output, AReadOnlyOutputIsReplacedOnlyWithForceAndStaysReadOnly) {
    m_dir.write(kOut, kMine);
    makeReadOnly(kOut);
    const CRun refused = run(kOut);
    EXPECT_EQ(refused.m_nCode, labeltool::kExitFailure);
    EXPECT_EQ(refused.m_out, "");
    EXPECT_EQ(xmltest::readFile(kOut), kMine);

    const CRun forced = run(kOut, {"--force"});
    EXPECT_EQ(forced.m_nCode, 0) << forced.m_err;
    EXPECT_EQ(xmltest::readFile(kOut), m_written);
    // Replacing the file must carry its read-only state over to the new one.
    EXPECT_TRUE(isReadOnly(kOut));
    // Windows does not delete a read-only file, so the file is made writable before the scratch
    // directory is cleaned up.
    fs::permissions(kOut, fs::perms::owner_all);
}

TEST_P(Output, DashIsStandardOutputWithTheReportOnStandardError) {
    const CRun piped = run("-");
    ASSERT_EQ(piped.m_nCode, 0) << piped.m_err;
    EXPECT_EQ(piped.m_out, m_written);
    // The report is the same as for a file, but on the other stream and with "-" where the name
    // stood; this keeps the piped bytes free of it.
    EXPECT_EQ(piped.m_err, replaced(m_report, kOut, "-"));
    EXPECT_EQ(entriesOf("."), (std::set<std::string>{"en.xml", "fr.xml", "fr.po"}));
}

TEST_P(Output, AFailedWriteReportsTheReasonAndNoSuccess) {
    // A folder that is not there.
    const CRun missing = run("missing/" + kOut);
    EXPECT_EQ(missing.m_nCode, labeltool::kExitFailure);
    EXPECT_EQ(missing.m_out, "");
    EXPECT_EQ(missing.m_err.rfind("labeltool: missing/" + kOut + ": cannot be written", 0), 0u) << missing.m_err;
    // The missing folder must not be created on the way to the failure.
    EXPECT_FALSE(fs::exists("missing"));

    // A write that the system refuses, over an output that is kept.
    m_dir.write(kOut, kMine);
    const int nCode = 5;   // EIO on POSIX, ERROR_ACCESS_DENIED on Windows
    // Asked of the system rather than spelt out, because the wording differs between platforms and
    // languages.
    const std::string reason = std::error_code(nCode, std::system_category()).message();
    // Fails the write call alone; 0 lets the other calls go ahead. The lambda captures nothing, so
    // its 5 repeats nCode and the two must be changed together.
    labeltool::setWriteSeam({[](labeltool::EWriteCall call) { return call == labeltool::EWriteCall::kWrite ? 5 : 0; },
                             {}});
    const CRun failed = run(kOut, {"--force"});
    // The seam outlives the run, so it is taken out before the first check; left in place, it
    // would fail the writes of later tests as well.
    labeltool::setWriteSeam({});
    EXPECT_EQ(failed.m_nCode, labeltool::kExitFailure);
    EXPECT_EQ(failed.m_out, "");
    EXPECT_EQ(failed.m_err.rfind("labeltool: " + kOut + ": ", 0), 0u) << failed.m_err;
    EXPECT_NE(failed.m_err.find(reason), std::string::npos) << failed.m_err;
    // The old content survives although --force allowed its replacement: permission to replace
    // must not cost the file when the new one cannot be written.
    EXPECT_EQ(xmltest::readFile(kOut), kMine);
    EXPECT_EQ(entriesOf("."), (std::set<std::string>{"en.xml", "fr.xml", "fr.po", kOut}));
}

// Six commands by five tests; the row's name ends the test name, as in
// Labeltool/Output.ANewOutputIsWrittenAndReported/Merge.
INSTANTIATE_TEST_SUITE_P(Labeltool, Output, ::testing::ValuesIn(kCommands),
                         [](const auto& info) { return std::string(info.param.m_szName); });

// ---- merge and import in place ------------------------------------------------

struct CInPlaceCommand {
    const char* m_szName;
    // The translation's place differs between the commands: last in merge en.xml fr.xml, but first
    // in import fr.xml fr.po. Splitting the arguments lets run() put any name, "-" included, in
    // that place.
    std::vector<std::string> m_before;   // before the translation
    std::vector<std::string> m_after;    // after it
};

const CInPlaceCommand kInPlace[] = {
    {"Merge", {"merge", "en.xml"}, {}},
    {"Import", {"import"}, {"fr.po"}},
};

void PrintTo(const CInPlaceCommand& c, std::ostream* os) { *os << c.m_szName; }

// As in Output, SetUp makes the reference, but by way of -o, so that fr.xml still has its old
// bytes when the test edits it in place.
class InPlace : public ::testing::TestWithParam<CInPlaceCommand> {
protected:
    CRun run(const std::string& translation, const std::vector<std::string>& extra = {},
             const std::string& stdinBytes = "") const {
        std::vector<std::string> args = GetParam().m_before;
        args.push_back(translation);
        args.insert(args.end(), GetParam().m_after.begin(), GetParam().m_after.end());
        args.insert(args.end(), extra.begin(), extra.end());
        return runTool(args, false, stdinBytes);
    }
    // The translation as the command leaves it, and its report.
    void SetUp() override {
        const CRun elsewhere = run("fr.xml", {"-o", kOut});
        ASSERT_EQ(elsewhere.m_nCode, 0) << elsewhere.m_err;
        // The reference run reported on result.dat; an in-place run must say the same of fr.xml.
        m_report = replaced(elsewhere.m_out, kOut, "fr.xml");
        m_written = xmltest::readFile(kOut);
        // Were the command to change nothing, the tests that look for m_written in fr.xml would
        // pass without any write.
        ASSERT_NE(m_written, kTranslation);
        fs::remove(kOut);
    }
    COutputDir m_dir;
    std::string m_written;
    std::string m_report;
};

TEST_P(InPlace, ReplacesTheTranslationItRead) {
    // No --force is needed here, although the file exists: the command replaces the very file it
    // was given to edit.
    const CRun edited = run("fr.xml");
    ASSERT_EQ(edited.m_nCode, 0) << edited.m_err;
    EXPECT_EQ(edited.m_out, m_report);
    EXPECT_EQ(xmltest::readFile("fr.xml"), m_written);
    // -o naming the translation itself, however spelt, is in place too.
    m_dir.write("fr.xml", kTranslation);
    const CRun named = run("fr.xml", {"-o", "./fr.xml"});
    EXPECT_EQ(named.m_nCode, 0) << named.m_err;
    EXPECT_EQ(xmltest::readFile("fr.xml"), m_written);
}

TEST_P(InPlace, AReadOnlyTranslationIsReplacedOnlyWithForce) {
    makeReadOnly("fr.xml");
    const CRun refused = run("fr.xml");
    EXPECT_EQ(refused.m_nCode, labeltool::kExitFailure);
    EXPECT_EQ(refused.m_out, "");
    // The whole message is compared: it names the read-only state, not the file's existence, as
    // the reason for the refusal.
    EXPECT_EQ(refused.m_err, "labeltool: fr.xml: is read-only; --force replaces it all the same\n");
    EXPECT_EQ(xmltest::readFile("fr.xml"), kTranslation);

    const CRun forced = run("fr.xml", {"--force"});
    EXPECT_EQ(forced.m_nCode, 0) << forced.m_err;
    EXPECT_EQ(forced.m_out, m_report);
    EXPECT_EQ(xmltest::readFile("fr.xml"), m_written);
    EXPECT_TRUE(isReadOnly("fr.xml"));
    fs::permissions("fr.xml", fs::perms::owner_all);
}

TEST_P(InPlace, AFailedWriteLeavesTheTranslationAndReportsNothing) {
    labeltool::setWriteSeam({[](labeltool::EWriteCall call) { return call == labeltool::EWriteCall::kWrite ? 5 : 0; },
                             {}});
    const CRun failed = run("fr.xml");
    // Taken out before the checks, since the seam applies to every later write in the process.
    labeltool::setWriteSeam({});
    EXPECT_EQ(failed.m_nCode, labeltool::kExitFailure);
    EXPECT_EQ(failed.m_out, "");
    EXPECT_EQ(failed.m_err.rfind("labeltool: fr.xml: ", 0), 0u) << failed.m_err;
    EXPECT_EQ(failed.m_err.find("taken"), std::string::npos) << failed.m_err;
    EXPECT_EQ(xmltest::readFile("fr.xml"), kTranslation);
    EXPECT_EQ(entriesOf("."), (std::set<std::string>{"en.xml", "fr.xml", "fr.po"}));
}

TEST_P(InPlace, ASymbolicLinkStaysALinkToTheNewText) {
    fs::create_directory("real");
    fs::rename("fr.xml", "real/fr.xml");
    std::error_code error;
    // The target is stored as given and resolved from the link's own directory. The overload with
    // an error code does not throw, so a system that forbids links skips the test instead of
    // failing it.
    fs::create_symlink("real/fr.xml", "fr.xml", error);
    if (error) GTEST_SKIP() << "no symbolic link can be made here: " << error.message();
    const CRun edited = run("fr.xml");
    ASSERT_EQ(edited.m_nCode, 0) << edited.m_err;
    // A write that renamed a new file over the name fr.xml would turn the link into a plain file
    // and leave real/fr.xml with the old text.
    EXPECT_TRUE(fs::is_symlink("fr.xml"));
    EXPECT_EQ(fs::read_symlink("fr.xml"), fs::path("real/fr.xml"));
    EXPECT_EQ(xmltest::readFile("real/fr.xml"), m_written);
}

// For a translation read from "-", in place means standard output, and the report moves to
// standard error. The fr.xml on disk holds the same bytes as the input but must stay as it is.
TEST_P(InPlace, ATranslationFromStandardInputGoesToStandardOutput) {
    const CRun piped = run("-", {}, kTranslation);
    ASSERT_EQ(piped.m_nCode, 0) << piped.m_err;
    EXPECT_EQ(piped.m_out, m_written);
    EXPECT_EQ(piped.m_err, replaced(m_report, "fr.xml", "-"));
    EXPECT_EQ(entriesOf("."), (std::set<std::string>{"en.xml", "fr.xml", "fr.po"}));
    EXPECT_EQ(xmltest::readFile("fr.xml"), kTranslation);
}

INSTANTIATE_TEST_SUITE_P(Labeltool, InPlace, ::testing::ValuesIn(kInPlace),
                         [](const auto& info) { return std::string(info.param.m_szName); });

// ---- standard input and the write's warnings ------------------------------------

TEST(StandardInput, IsReadOnceAndTwiceIsAUsageError) {
    COutputDir dir;
    // One stream cannot supply two inputs: the first reader would leave nothing for the second.
    // The export row also names an output, to show that none is made.
    for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
             {"import", "-", "-"},
             {"merge", "-", "-"},
             {"export", "-", "-", "--format=po", "-o", "x.po"},
         }) {
        const CRun run = runTool(args, false, kTranslation);
        EXPECT_EQ(run.m_nCode, labeltool::kExitUsage) << args[0];
        EXPECT_EQ(run.m_out, "") << args[0];
        EXPECT_NE(run.m_err.find("standard input"), std::string::npos) << run.m_err;
    }
    // x.po is not in the list: the usage error must come before any output is created.
    EXPECT_EQ(entriesOf("."), (std::set<std::string>{"en.xml", "fr.xml", "fr.po"}));
}

// The suite runs with SOURCE_DATE_EPOCH set (tests/labeltool/commands/CMakeLists.txt): a PO
// export gives it as its revision, so that the same files export alike.
TEST(ExportRevision, IsSourceDateEpochWhereItIsSet) {
    COutputDir dir;
    const CRun run = runTool({"export", "en.xml", "fr.xml", "--format=po", "-o", "-"});
    ASSERT_EQ(run.m_nCode, 0) << run.m_err;
    // The expected text has to agree with the SOURCE_DATE_EPOCH set for the suite, so the test
    // fails when run without that environment. The doubled backslash stands for the literal \n
    // inside the PO header string.
    EXPECT_NE(run.m_out.find("\"PO-Revision-Date: 2026-01-01 00:00+0000\\n\""), std::string::npos) << run.m_out;
}

TEST(StandardOutput, ThatCannotBeWrittenFailsWithoutAReport) {
    COutputDir dir;
    const std::vector<const char*> argv = {"labeltool", "pseudo", "en.xml", "-o", "-"};
    std::istringstream in;
    std::ostream broken(nullptr);   // every write fails
    std::ostringstream err;
    // Calls the tool's entry directly, because runTool gives no way to pass in a broken output
    // stream.
    EXPECT_EQ(labeltool::run(static_cast<int>(argv.size()), argv.data(), in, broken, err, false),
              labeltool::kExitFailure);
    EXPECT_EQ(err.str().rfind("labeltool: standard output: cannot be written", 0), 0u) << err.str();
    // With "-" the success report would go to standard error, so that is the stream to search for
    // a false one.
    EXPECT_EQ(err.str().find("pseudo-translated"), std::string::npos) << err.str();
}

// Every command's report is what it was run for: one that cannot be written
// fails the command, whose exit code otherwise said it was done.
TEST(StandardOutput, AReportThatCannotBeWrittenFailsTheCommand) {
    struct CCase {
        std::vector<const char*> args;
        int nCode;   // with its report written
    };
    // The two diff rows compare the same files: with --fail-on=empty the command succeeds, without
    // it the exit code is kExitFailure though the report was written. The table thus covers a code
    // that the lost report must leave alone.
    const CCase cases[] = {
        {{"list", "en.xml"}, labeltool::kExitOk},
        {{"check", "en.xml"}, labeltool::kExitOk},
        {{"check", "--format=json", "en.xml"}, labeltool::kExitOk},
        {{"get", "en.xml", "1"}, labeltool::kExitOk},
        {{"diff", "en.xml", "fr.xml", "--fail-on=empty"}, labeltool::kExitOk},
        {{"diff", "en.xml", "fr.xml"}, labeltool::kExitFailure},
        {{"stats", "en.xml", "fr.xml"}, labeltool::kExitOk},
        {{"merge", "en.xml", "fr.xml"}, labeltool::kExitOk},
        {{"pseudo", "en.xml", "-o", "pseudo.xml"}, labeltool::kExitOk},
    };
    for (const CCase& c : cases) {
        SCOPED_TRACE(c.args[0] + std::string(" ") + c.args[1]);
        COutputDir dir;
        std::vector<const char*> argv = {"labeltool"};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        std::istringstream in;
        std::ostringstream written;
        std::ostringstream writtenErr;
        EXPECT_EQ(labeltool::run(static_cast<int>(argv.size()), argv.data(), in, written, writtenErr, false), c.nCode)
            << writtenErr.str();
        // Shows that the command has a report to lose; with nothing to print, the second run would
        // prove nothing.
        EXPECT_NE(written.str(), "");
        // The second run needs fresh files: merge has already edited fr.xml in place, and pseudo
        // would be refused because pseudo.xml exists.
        COutputDir again;
        std::ostream broken(nullptr);   // every write fails
        std::ostringstream err;
        const int nCode = labeltool::run(static_cast<int>(argv.size()), argv.data(), in, broken, err, false);
        // A lost report turns success into failure, while a code that already tells of a failure
        // is kept: list goes from kExitOk to kExitFailure, the plain diff stays at kExitFailure.
        EXPECT_EQ(nCode, c.nCode == labeltool::kExitOk ? labeltool::kExitFailure : c.nCode);
        EXPECT_NE(err.str().find("labeltool: standard output: cannot be written"), std::string::npos) << err.str();
    }
}

TEST(InitOutput, AnExistingTranslationIsPointedToMerge) {
    COutputDir dir;
    const CRun refused = runTool({"init", "en.xml", "-o", "fr.xml"});
    EXPECT_EQ(refused.m_nCode, labeltool::kExitFailure);
    // Compared in full, unlike the prefix check in Output: here the existing output is a real
    // translation, and the second line names the merge command with the user's own file names.
    EXPECT_EQ(refused.m_err, "labeltool: fr.xml: already exists; --force replaces it\n"
                             "labeltool: 'labeltool merge en.xml fr.xml' brings it up to date\n");
    EXPECT_EQ(xmltest::readFile("fr.xml"), kTranslation);
}

TEST(WriteWarning, GoesToStandardErrorAfterASuccessfulWrite) {
    // A directory that cannot be synced once the file is in place: a step
    // of the POSIX write alone.
    if (std::string(LABELTOOL_WRITE_PLATFORM) != "posix") GTEST_SKIP() << "no directory is synced on Windows";
    COutputDir dir;
    // Only the directory sync fails. By then the new file is in place, so the command has to count
    // as done, with exit code 0, and merely warn.
    labeltool::setWriteSeam(
        {[](labeltool::EWriteCall call) { return call == labeltool::EWriteCall::kSyncDirectory ? 5 : 0; }, {}});
    const CRun merged = runTool({"merge", "en.xml", "fr.xml"});
    labeltool::setWriteSeam({});
    ASSERT_EQ(merged.m_nCode, 0) << merged.m_err;
    // The full report still goes to standard output: label 2, which the translation lacked, listed
    // as new, then the summary for fr.xml.
    EXPECT_EQ(merged.m_out.rfind("new\t2\tClose\nfr.xml: 1 new", 0), 0u) << merged.m_out;
    EXPECT_EQ(merged.m_err.rfind("labeltool: fr.xml: written, but its directory could not be synced", 0), 0u)
        << merged.m_err;
    EXPECT_EQ(merged.m_err.back(), '\n');
}

}  // namespace
