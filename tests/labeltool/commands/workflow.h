// What the translation workflow's tests share (the *_test.cpp files of
// this folder, one program): label files as translators keep them, written
// and read as the commands write and read them.
#ifndef XMULTILANG_WORKFLOW_TEST_H
#define XMULTILANG_WORKFLOW_TEST_H

#include "check/label_check.hpp"
#include "label_file/label_file.hpp"
#include "label_generator.h"
#include "test_support.h"
#include "text/unicode.hpp"
#include "xmultilang.hpp"

#include <cstdint>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace wftest {

// The file at path, read afresh from the disk.
inline bool readLabelFile(labeltool::CLabelFile& file, const std::string& path, std::string* pError) {
    std::istringstream noInput;
    labeltool::CInputs inputs(noInput);
    return file.read(inputs, path, pError);
}

// The lines joined, each ended by eol.
inline std::string joined(const std::vector<std::string>& lines, const std::string& eol = "\n") {
    std::string out;
    for (const std::string& line : lines) out += line + eol;
    return out;
}

inline const std::string kDeclaration = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";
inline const std::string kSmile = "\xF0\x9F\x98\x80";   // U+1F600, two UTF-16 units

// A label file: the declaration, the root and these lines inside it.
inline std::string labels(const std::vector<std::string>& lines, const std::string& eol = "\n") {
    std::vector<std::string> all = {kDeclaration, "<SingleLang>"};
    all.insert(all.end(), lines.begin(), lines.end());
    all.push_back("</SingleLang>");
    return joined(all, eol);
}

// The labels the library loads from a file of the current directory.
inline std::map<int, std::u16string> loaded(const xmltest::CScratchDir&, const std::string& name) {
    xmultilang::CXMultiLang table;
    table.loadXml(labeltool::utf16Text(name).c_str());
    return table.texts();
}

// A check's findings, one a line.
inline std::string findingsText(const labeltool::CCheckResult& result) {
    std::string out;
    for (const labeltool::CFinding& f : result.m_findings) {
        out += std::to_string(f.m_nLine) + ":" + std::to_string(f.m_nColumn) + ":" +
               std::to_string(static_cast<int>(f.m_eSeverity)) + ":" + std::to_string(static_cast<int>(f.m_eRule)) +
               ": " + f.m_message + "\n";
    }
    return out + std::to_string(result.m_nLabels) + " labels\n";
}

// Files of every odd shape: the fuzzing corpus, and generated files as
// translators keep them and as they trip readers up.
inline std::vector<std::pair<std::string, std::string>> oddFiles() {
    std::vector<std::pair<std::string, std::string>> files;
    for (const auto& entry : std::filesystem::directory_iterator(LABELTOOL_SOURCE_DIR "/fuzz/corpus")) {
        files.emplace_back(entry.path().filename().string(), xmltest::readFile(entry.path()));
    }
    for (std::uint64_t nSeed = 1; nSeed <= 20; ++nSeed) {
        files.emplace_back("realistic " + std::to_string(nSeed), xmltest::realisticLabelFile(40, nSeed));
    }
    xmltest::CRandom rng(7);
    for (int i = 0; i < 200; ++i) files.emplace_back("hostile " + std::to_string(i), xmltest::hostileLabelFile(rng, 12));
    return files;
}

// A base of seven labels, odd texts among them (markup, a character outside
// the BMP, 99 units, a label named by IO_Type), a comment between them, CRLF
// line ends: what export, import and pseudo start from.
inline const std::string kExchangeBase =
    labels({"  <Lang id=\"1\">Open &amp; close</Lang>", "  <!-- between -->", "  <Lang id=\"2\">&lt;Back</Lang>",
            "  <Lang id=\"3\">Smile " + kSmile + "</Lang>",
            "  <Lang id=\"4\">" + xmltest::repeat("a", 99) + "</Lang>",
            "  <Lang IO_Type=\"5\">New one</Lang>", "  <Lang id=\"6\">Changed now</Lang>", "  <Lang id=\"7\">OK</Lang>"},
           "\r\n");

}  // namespace wftest

#endif
