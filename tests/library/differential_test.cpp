// The loader against the plain reading of the same file (plain_reading.h):
// for the example files, for realistic generated files and for many hostile
// ones, the two tables are equal. And the reading of an ID alone against
// TinyXML's QueryIntValue.
#include "label_generator.h"
#include "label_walk.hpp"
#include "plain_reading.h"
#include "test_support.h"
#include "xmultilang.hpp"

#include <gtest/gtest.h>
#include <tinyxml.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

namespace fs = std::filesystem;
using xmltest::printable;
using xmltest::readFile;
using xmultilang::CXMultiLang;

// Loads the file in dir with the loader and reads it the plain way; a
// failure shows the file.
void expectSameTables(const xmltest::CScratchDir& dir, const std::string& bytes, const std::string& what) {
    dir.write("Initial.xml", bytes);
    CXMultiLang table;
    {
        xmltest::CDebugCapture quiet;   // a broken file's assertion report
        table.loadXml(dir.labelFile().c_str());
    }
    const xmltest::PlainTable plain = xmltest::plainTable((dir.path() / "Initial.xml").string().c_str());
    ASSERT_EQ(table.texts(), plain) << what << "\n--- file:\n" << bytes << "\n--- loader:\n"
                                    << printable(table.texts()) << "--- plain:\n" << printable(plain);
}

TEST(Differential, ExampleFiles) {
    // Read before the scratch directory becomes current.
    const std::string english = readFile(fs::path(XMULTILANG_EXAMPLES_DIR) / "Initial.xml");
    const std::string german = readFile(fs::path(XMULTILANG_EXAMPLES_DIR) / "de" / "Initial.xml");
    ASSERT_FALSE(english.empty());
    ASSERT_FALSE(german.empty());
    xmltest::CScratchDir dir;
    expectSameTables(dir, english, "examples/Initial.xml");
    expectSameTables(dir, german, "examples/de/Initial.xml");
}

TEST(Differential, RealisticFiles) {
    xmltest::CScratchDir dir;
    for (std::size_t nLabels : {1, 10, 100, 1000, 5000}) {
        expectSameTables(dir, xmltest::realisticLabelFile(nLabels, 20240601 + nLabels),
                         "realistic, " + std::to_string(nLabels) + " labels");
    }
}

TEST(Differential, HostileFiles) {
    // Fixed seeds, all of them, on every machine.
    xmltest::CScratchDir dir;
    for (std::uint64_t nSeed = 1; nSeed <= 3000; ++nSeed) {
        xmltest::CRandom rng(nSeed);
        expectSameTables(dir, xmltest::hostileLabelFile(rng, 40), "seed " + std::to_string(nSeed));
        if (HasFatalFailure()) return;
    }
}

// ---- one value ----------------------------------------------------------

// What the loader reads from the value: the ID, or nothing.
std::string loaderReads(const std::string& value) {
    int nID = 12345;
    return xmultilang::readLabelId(value.c_str(), &nID) ? std::to_string(nID) : "none";
}

// What TinyXML reads from it, within the 32-bit range; beyond it, the rule.
std::string tinyXmlReads(const std::string& value) {
    TiXmlAttribute attribute("n", value);
    int nID = 12345;
    if (attribute.QueryIntValue(&nID) != TIXML_SUCCESS) return "none";
    return std::to_string(xmltest::plainId(attribute.Value(), nID));
}

TEST(DifferentialId, HostileValues) {
    xmltest::CRandom rng(7);
    std::size_t nBeyond = 0;
    for (int i = 0; i < 200000; ++i) {
        const std::string value = xmltest::hostileIdValue(rng);
        ASSERT_EQ(loaderReads(value), tinyXmlReads(value)) << "value '" << value << "'";
        nBeyond += xmltest::beyond32Bits(value.c_str());
    }
    EXPECT_GT(nBeyond, 1000u);   // the rule was exercised, not only the range
}

TEST(DifferentialId, EveryByteAroundADigit) {
    // Each byte value before and after digits: white space, signs and the
    // rest of the 8-bit range are told apart as "%d" tells them.
    for (int c = 1; c < 256; ++c) {
        const std::string ch(1, static_cast<char>(c));
        for (const std::string& value : {ch + "42", ch + ch + "7", "-" + ch + "3", "5" + ch, ch}) {
            ASSERT_EQ(loaderReads(value), tinyXmlReads(value)) << "byte " << c;
        }
    }
}

struct BeyondCase {
    const char* m_szValue;
    int m_nID;
};

// The rule beyond 32 bits: the value modulo 2^32, as a signed 32-bit integer.
const BeyondCase kBeyondCases[] = {
    {"2147483648", -2147483647 - 1},
    {"-2147483649", 2147483647},
    {"4294967295", -1},
    {"4294967296", 0},
    {"4294967297", 1},
    {"-4294967297", -1},
    {"00000000000000000002147483647", 2147483647},   // leading zeros: in range
    {"99999999999999999999", 1661992959},           // 10^20 - 1 modulo 2^32
    {"18446744073709551617", 1},                    // 2^64 + 1
};

TEST(DifferentialId, RuleBeyond32Bits) {
    for (const BeyondCase& c : kBeyondCases) {
        int nID = 0;
        ASSERT_TRUE(xmultilang::readLabelId(c.m_szValue, &nID)) << c.m_szValue;
        EXPECT_EQ(nID, c.m_nID) << c.m_szValue;
        EXPECT_EQ(tinyXmlReads(c.m_szValue), std::to_string(c.m_nID)) << c.m_szValue;
    }
}

}  // namespace
