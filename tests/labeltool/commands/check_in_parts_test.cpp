// labeltool check: a check made in parts finds exactly what the check made
// in one go finds.
#include "check/label_check.hpp"
#include "label_generator.h"
#include "test_support.h"
#include "workflow.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

using wftest::labels;
using wftest::findingsText;
using wftest::oddFiles;

// Every finding of a check, down to the label and the text each names.
std::string everythingFound(const labeltool::CCheckResult& result) {
    std::string out = findingsText(result);
    for (const labeltool::CFinding& f : result.m_findings) {
        out += std::to_string(f.m_nLabelId.value_or(-1)) + " " + (f.m_host ? xmltest::utf8(*f.m_host) : "-") + "\n";
    }
    return out;
}

// A check made in parts, the texts of the second half of the labels on a
// thread of their own, finds exactly what the check made in one go finds, in
// the same order, down to the label and the text each finding names.
TEST(CheckInParts, FindsWhatTheCheckInOneGoFinds) {
    const auto everything = everythingFound;
    std::vector<std::pair<std::string, std::string>> files = oddFiles();
    xmltest::CRandom rng(11);
    files.emplace_back("large hostile", xmltest::hostileLabelFile(rng, 3000));
    for (const auto& [name, bytes] : files) {
        const std::string inOneGo = everything(labeltool::checkLabelBytes(bytes, SIZE_MAX));
        EXPECT_EQ(everything(labeltool::checkLabelBytes(bytes, 1)), inOneGo) << name;
        EXPECT_EQ(everything(labeltool::checkLabelBytes(bytes, 3)), inOneGo) << name;
    }
}

// A file large enough to be checked in parts as labeltool checks it (from
// kCheckInPartsFrom label elements on) finds what the check in one go finds,
// where what the check has found of the file before its labels decides what
// their texts' findings say: how the parser counts columns, whether the
// encoding is told already, which texts a UTF-8 reading would change.
TEST(CheckInParts, ALargeFileFindsWhatTheCheckInOneGoFinds) {
    const std::string utf8 = xmltest::realisticLabelFile(labeltool::kCheckInPartsFrom + 2000, 5);
    const auto replaced = [](std::string bytes, const std::string& from, const std::string& to) {
        for (std::size_t i = bytes.find(from); i != std::string::npos; i = bytes.find(from, i + to.size())) {
            bytes.replace(i, from.size(), to);
        }
        return bytes;
    };
    const auto declared = [](const std::string& bytes, const std::string& declaration) {
        return declaration + bytes.substr(bytes.find("?>") + 2);
    };
    // Each character beyond ASCII one byte of an 8-bit encoding.
    std::string eightBit;
    for (std::size_t i = 0; i < utf8.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(utf8[i]);
        if (c >= 0x80 && c < 0xC0) continue;
        eightBit += c >= 0xC0 ? '\xE9' : utf8[i];
    }
    const std::vector<std::pair<std::string, std::string>> files = {
        {"UTF-8, references after characters beyond ASCII", replaced(utf8, "Retry", "\xC3\xA9&bogus;Retry")},
        {"8-bit throughout", declared(eightBit, "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>")},
        {"declared ISO-8859-1, references beyond ASCII",
         declared(replaced(utf8, "Retry", "R&#233;try"), "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>")},
        {"stray bytes in UTF-8", replaced(utf8, "Retry", "Re\xFFtry")},
    };
    for (const auto& [name, bytes] : files) {
        const labeltool::CCheckResult inParts = labeltool::checkLabelBytes(bytes);
        ASSERT_GT(inParts.m_nLabels, labeltool::kCheckInPartsFrom) << name;
        EXPECT_EQ(everythingFound(inParts), everythingFound(labeltool::checkLabelBytes(bytes, SIZE_MAX))) << name;
    }
}

}  // namespace
