// labeltool's one write path, on every platform: what a write leaves, what
// it refuses, and that a failure at any call of it leaves the target as it
// was with no temporary file behind, naming the system's reason.
#include "system/file_write.hpp"
#include "system/file_write_seam.hpp"
#include "file_write_test.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <set>
#include <string>

namespace {

namespace fs = std::filesystem;
using fwtest::CSeamScope;
using labeltool::CWriteOptions;
using labeltool::EWriteCall;

using xmltest::isReadOnly;
using xmltest::makeReadOnly;

// Where a test writes kLarge over kOld, comparing the whole file with either one tells whether the
// write took effect; a half-written file equals neither.
const std::string kOld = xmltest::labelDocument("<Lang id=\"1\">Old</Lang>");
// Several pieces of the write path's writing.
const std::string kLarge = xmltest::repeat("<Lang id=\"2\">New</Lang>\n", 150000);

TEST(FileWrite, CreatesAndReplacesLeavingNothingElse) {
    xmltest::CScratchDir dir;
    std::string error;
    // Starts out non-empty so that the check below proves a write with nothing to warn of clears
    // the caller's string rather than leaving it alone.
    std::string warning = "stale";
    ASSERT_TRUE(labeltool::writeFileAtomically("labels.xml", kOld, CWriteOptions(), &error, &warning)) << error;
    EXPECT_EQ(warning, "");
    EXPECT_EQ(xmltest::readFile("labels.xml"), kOld);
    ASSERT_TRUE(labeltool::writeFileAtomically("labels.xml", kLarge, CWriteOptions(), &error, &warning)) << error;
    EXPECT_EQ(xmltest::readFile("labels.xml"), kLarge);
    // Empty contents are a valid write: the file stays, with no bytes in it, and is not removed.
    ASSERT_TRUE(labeltool::writeFileAtomically("labels.xml", "", CWriteOptions(), &error, &warning)) << error;
    EXPECT_EQ(xmltest::readFile("labels.xml"), "");
    // Comparing the whole set of names checks two things at once: the target is there, and no
    // temporary file is left beside it.
    EXPECT_EQ(fwtest::entriesOf("."), std::set<std::string>{"labels.xml"});
}

TEST(FileWrite, RefusesWhatItMayNotReplace) {
    struct CCase {
        const char* szName;
        bool bReadOnly;
        CWriteOptions options;
        const char* szRefusal;  // null: written
    };
    // The first flag of the options allows replacing an existing file and the second is force.
    // Force does not stand in for the first flag: {false, true} is still refused. A read-only
    // target needs both.
    const CCase cases[] = {
        {"an existing output", false, {false, false}, "labels.xml: already exists; --force replaces it"},
        {"an existing output, forced but not to replace", false, {false, true}, "already exists"},
        {"a read-only file", true, {true, false}, "labels.xml: is read-only; --force replaces it all the same"},
        {"a read-only file, forced", true, {true, true}, nullptr},
    };
    for (const CCase& c : cases) {
        SCOPED_TRACE(c.szName);
        xmltest::CScratchDir dir;
        dir.write("labels.xml", kOld);
        if (c.bReadOnly) makeReadOnly("labels.xml");
        std::string error;
        std::string warning;
        const bool bWritten = labeltool::writeFileAtomically("labels.xml", kLarge, c.options, &error, &warning);
        EXPECT_EQ(bWritten, c.szRefusal == nullptr) << error;
        // A search anywhere in the message, so a case may give just a part of it, as the second
        // one does.
        if (c.szRefusal != nullptr) EXPECT_NE(error.find(c.szRefusal), std::string::npos) << error;
        EXPECT_EQ(xmltest::readFile("labels.xml"), c.szRefusal == nullptr ? kLarge : kOld);
        // A read-only file replaced by force is read-only still.
        EXPECT_EQ(isReadOnly("labels.xml"), c.bReadOnly);
        EXPECT_EQ(fwtest::entriesOf("."), std::set<std::string>{"labels.xml"});
        // Makes the file writable again before dir goes out of scope, since Windows does not
        // delete a read-only file. It has to come after the isReadOnly check, which it would
        // otherwise spoil.
        fs::permissions("labels.xml", fs::perms::owner_all);
    }
}

// The same {false, false} that is refused over an existing file succeeds here, so the refusal
// depends on the target being there and not on the options alone.
TEST(FileWrite, ANewOutputIsWrittenWithoutReplacing) {
    xmltest::CScratchDir dir;
    std::string error;
    std::string warning;
    ASSERT_TRUE(labeltool::writeFileAtomically("new.xml", kOld, {false, false}, &error, &warning)) << error;
    EXPECT_EQ(xmltest::readFile("new.xml"), kOld);
}

TEST(FileWrite, ANewOutputThatAppearsMeanwhileIsNotReplaced) {
    // Someone else's file comes into being while the new bytes are written.
    xmltest::CScratchDir dir;
    // The hook is told of each call of the write path; returning 0 lets the call go ahead, and
    // another value makes it fail with that system error code. It captures dir by reference, so
    // seam is declared after dir and is reset before dir is destroyed.
    CSeamScope seam({[&](EWriteCall call) {
                         // At kSync the write is already under way, so a check for an existing
                         // file made only at the start would miss this one. The last step itself
                         // has to refuse to replace it.
                         if (call == EWriteCall::kSync) dir.write("new.xml", "theirs");
                         return 0;
                     },
                     {}});
    std::string error;
    std::string warning;
    EXPECT_FALSE(labeltool::writeFileAtomically("new.xml", kOld, {false, false}, &error, &warning));
    EXPECT_NE(error.find("new.xml: already exists"), std::string::npos) << error;
    EXPECT_EQ(xmltest::readFile("new.xml"), "theirs");
    EXPECT_EQ(fwtest::entriesOf("."), std::set<std::string>{"new.xml"});
}

// The wording of a system error differs between systems, so one match is enough. An empty list
// matches nothing and gives false.
bool carriesOneOf(const std::string& message, const std::vector<std::string>& texts) {
    for (const std::string& text : texts) {
        if (message.find(text) != std::string::npos) return true;
    }
    return false;
}

// How many times each call comes in a write of kLarge over an existing file.
std::map<EWriteCall, int> callsOfAWrite() {
    // The counts are taken from a real write, not fixed here, so the failure test follows the
    // write path when it gains or loses a call. The hook returns 0 throughout, and the write has
    // to succeed for the counts to be complete.
    xmltest::CScratchDir dir;
    dir.write("labels.xml", kOld);
    std::map<EWriteCall, int> counts;
    CSeamScope seam({[&](EWriteCall call) {
                         ++counts[call];
                         return 0;
                     },
                     {}});
    std::string error;
    std::string warning;
    EXPECT_TRUE(labeltool::writeFileAtomically("labels.xml", kLarge, CWriteOptions(), &error, &warning)) << error;
    return counts;
}

TEST(FileWrite, AFailureAtAnyCallLeavesTheTargetAndNoTemporaryFile) {
    const std::map<EWriteCall, int> counts = callsOfAWrite();
    // kLarge is 150000 lines of 24 bytes, 3.6 million bytes. At least three writes are needed so
    // that a failure can fall on a first, a middle and a last piece.
    EXPECT_GE(counts.at(EWriteCall::kWrite), 3);
    for (const EWriteCall call :
         {EWriteCall::kCreate, EWriteCall::kWrite, EWriteCall::kSync, EWriteCall::kClose, EWriteCall::kReplace}) {
        // The loops below run only over calls that were counted, so a call that never came would
        // go untested without a word. kSyncDirectory and kLock are not demanded here.
        EXPECT_GE(counts.count(call), 1u) << "call " << static_cast<int>(call) << " never came";
    }
    const fwtest::CSystemError fault = fwtest::diskFull();
    for (const bool bExisting : {true, false}) {
        for (const auto& [failing, nCount] : counts) {
            // One run for each occurrence: a call counted four times is failed at #0, #1, #2 and
            // #3 in turn, each in a fresh directory. The counts come from a write over a file and
            // serve for the new file too, so that write has to make each call at least as often.
            for (int nFailing = 0; nFailing < nCount; ++nFailing) {
                SCOPED_TRACE("call " + std::to_string(static_cast<int>(failing)) + " #" + std::to_string(nFailing) +
                             (bExisting ? ", over a file" : ", a new file"));
                xmltest::CScratchDir dir;
                if (bExisting) dir.write("labels.xml", kOld);
                int nSeen = 0;
                // nSeen goes up only when the call is the failing one, because && stops before it
                // otherwise. With nFailing 2, the first two such calls see 0 and 1 and pass, the
                // third sees 2 and gets the fault, and later ones pass again.
                CSeamScope seam(
                    {[&](EWriteCall call) { return call == failing && nSeen++ == nFailing ? fault.m_nCode : 0; }, {}});
                std::string error;
                std::string warning;
                const bool bWritten =
                    labeltool::writeFileAtomically("labels.xml", kLarge, CWriteOptions(), &error, &warning);
                if (failing == EWriteCall::kSyncDirectory) {
                    // After the rename: written, and said that it may not last.
                    EXPECT_TRUE(bWritten) << error;
                    EXPECT_NE(warning.find("labels.xml: written, but its directory could not be synced"),
                              std::string::npos)
                        << warning;
                    EXPECT_TRUE(carriesOneOf(warning, fault.m_reasons)) << warning;
                    EXPECT_EQ(xmltest::readFile("labels.xml"), kLarge);
                    // The checks below are for a target left as it was, which no longer holds once
                    // the new file is in place.
                    continue;
                }
                EXPECT_FALSE(bWritten);
                // rfind from position 0 can match only at the very start, so this checks that the
                // message begins with the file's name.
                EXPECT_EQ(error.rfind("labels.xml: ", 0), 0u) << error;
                EXPECT_TRUE(carriesOneOf(error, fault.m_reasons)) << error;
                EXPECT_EQ(warning, "");
                if (bExisting) {
                    EXPECT_EQ(xmltest::readFile("labels.xml"), kOld);
                    EXPECT_EQ(fwtest::entriesOf("."), std::set<std::string>{"labels.xml"});
                } else {
                    EXPECT_EQ(fwtest::entriesOf("."), std::set<std::string>{});
                }
            }
        }
    }
}

// A write of the file a command read, when something else wrote the file
// after the read and before the write's lock: written only over the bytes
// that were read.
TEST(FileWrite, AFileThatChangedSinceItWasReadIsNotReplaced) {
    struct CCase {
        const char* szName;
        const char* szMeanwhile;   // the file's bytes by the lock; null: removed
        bool bWritten;
    };
    // Odd is as long as Old, so the size alone cannot give the change away. The table below keeps
    // bare pointers, so this string has to outlive the loop.
    const std::string kOther = xmltest::labelDocument("<Lang id=\"1\">Odd</Lang>");
    const CCase cases[] = {
        {"left as it was read", kOld.c_str(), true},
        {"rewritten with the same bytes", kOld.c_str(), true},
        {"other bytes of the same size", kOther.c_str(), false},
        {"a byte added", nullptr, false},
        {"emptied", "", false},
        {"removed", nullptr, false},
    };
    for (const CCase& c : cases) {
        SCOPED_TRACE(c.szName);
        xmltest::CScratchDir dir;
        dir.write("labels.xml", kOld);
        // A std::string, so that the comparisons in the hook are of text and not of pointers.
        const std::string name = c.szName;
        // The change is made when the write comes to its lock, which is after the stamp was taken.
        // A comparison made before the lock would still find the old bytes and let the write
        // through.
        CSeamScope seam({[&](EWriteCall call) {
                             if (call != EWriteCall::kLock) return 0;
                             // Has to be tested before the null check: this case has a null
                             // szMeanwhile as well and would otherwise remove the file.
                             if (name == "a byte added") {
                                 dir.write("labels.xml", kOld + "\n");
                             } else if (c.szMeanwhile == nullptr) {
                                 fs::remove("labels.xml");
                             } else if (name != "left as it was read") {
                                 // Also reached with kOld itself. That case must still be written,
                                 // so what counts is the bytes and not whether the file was
                                 // written again.
                                 dir.write("labels.xml", c.szMeanwhile);
                             }
                             return 0;
                         },
                         {}});
        CWriteOptions options;
        // Stands for the command's own read: the stamp of the bytes the file held at that time.
        options.m_read = labeltool::stampOf(kOld);
        std::string error;
        std::string warning;
        const bool bWritten = labeltool::writeFileAtomically("labels.xml", kLarge, options, &error, &warning);
        EXPECT_EQ(bWritten, c.bWritten) << error;
        if (c.bWritten) {
            EXPECT_EQ(xmltest::readFile("labels.xml"), kLarge);
        } else {
            EXPECT_EQ(error, "labels.xml: changed since it was read (another program wrote it meanwhile); not "
                             "written: run the command again on the file as it is now");
        }
        const bool bRemoved = name == "removed";
        // A file removed meanwhile is not made anew by the refused write, so the directory stays
        // empty.
        EXPECT_EQ(fwtest::entriesOf("."), bRemoved ? std::set<std::string>{} : std::set<std::string>{"labels.xml"});
    }
}

TEST(FileWrite, ALockThatCannotBeTakenLeavesTheTargetAndNoTemporaryFile) {
    xmltest::CScratchDir dir;
    dir.write("labels.xml", kOld);
    const fwtest::CSystemError fault = fwtest::diskFull();
    // Each kLock fails, not just the first, so trying again cannot get past it.
    CSeamScope seam({[&](EWriteCall call) { return call == EWriteCall::kLock ? fault.m_nCode : 0; }, {}});
    CWriteOptions options;
    options.m_read = labeltool::stampOf(kOld);
    std::string error;
    std::string warning;
    EXPECT_FALSE(labeltool::writeFileAtomically("labels.xml", kLarge, options, &error, &warning));
    EXPECT_EQ(error.rfind("labels.xml: cannot be written: it cannot be locked (", 0), 0u) << error;
    EXPECT_TRUE(carriesOneOf(error, fault.m_reasons)) << error;
    EXPECT_EQ(xmltest::readFile("labels.xml"), kOld);
    EXPECT_EQ(fwtest::entriesOf("."), std::set<std::string>{"labels.xml"});
}

// The same bytes read in any pieces have one stamp; other bytes another.
TEST(FileWrite, AStampTellsBytesApart) {
    const std::string bytes = kLarge.substr(0, 1000);
    // 1000 bytes split evenly into pieces of 1 and 8, but leave a last piece of one byte after 333
    // pieces of 3 or one of 999.
    for (const std::size_t nPiece : {std::size_t(1), std::size_t(3), std::size_t(8), std::size_t(999)}) {
        labeltool::CStamping stamping;
        for (std::size_t i = 0; i < bytes.size(); i += nPiece) {
            // The min cuts the last piece to what is left: with pieces of 999, the second starts
            // at 999 and has 1 byte.
            stamping.add(bytes.data() + i, std::min(nPiece, bytes.size() - i));
        }
        EXPECT_EQ(stamping.stamp(), labeltool::stampOf(bytes)) << nPiece;
    }
    // Added zero bytes must change the stamp, as must eight of them against nothing at all, so the
    // length has to count and not only the values of the bytes.
    EXPECT_NE(labeltool::stampOf(bytes), labeltool::stampOf(bytes + std::string(1, '\0')));
    EXPECT_NE(labeltool::stampOf(""), labeltool::stampOf(std::string(8, '\0')));
    std::string changed = bytes;
    // Flips the lowest bit of one byte in the middle, here turning an n into an o; the length
    // stays 1000.
    changed[500] ^= 1;
    EXPECT_NE(labeltool::stampOf(bytes), labeltool::stampOf(changed));
}

TEST(FileWrite, SaysWhyWhenTheDirectoryIsMissing) {
    xmltest::CScratchDir dir;
    std::string error;
    std::string warning;
    EXPECT_FALSE(labeltool::writeFileAtomically("missing/labels.xml", kOld, CWriteOptions(), &error, &warning));
    EXPECT_EQ(error.rfind("missing/labels.xml: cannot be written: no temporary file can be made in missing", 0), 0u)
        << error;
    // The system's reason follows in brackets. Its text depends on the platform, so only the
    // opening bracket is looked for.
    EXPECT_NE(error.find('('), std::string::npos) << error;
    // The missing directory is not created by the failed write.
    EXPECT_EQ(fwtest::entriesOf("."), std::set<std::string>{});
}

}  // namespace
