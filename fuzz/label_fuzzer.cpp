// Arbitrary bytes as a label file: the loader's whole road (read, nesting
// check, parse, walk, conversions), outside an arena and in one as a call
// reads, and lookups in the table it leaves; the nesting scan held against
// the tree the parser builds from the same text; and labeltool's check (in
// memory and as the command), list and diff on the same file. Any crash,
// leak, undefined behaviour or failed check here is a bug.
#include "arena.hpp"
#include "arena_faults.hpp"
#include "document.hpp"
#include "labeltool.hpp"
#include "nesting.hpp"
#include "parser_text.h"
#include "xmultilang.hpp"

#include <tinyxml.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Initial.xml in a directory of this process's own, removed at exit.
class CFuzzFile {
public:
    CFuzzFile() {
        const auto nNow = std::chrono::steady_clock::now().time_since_epoch().count();
        m_dir = fs::temp_directory_path() /
                ("xmultilang-fuzz-" + std::to_string(nNow) + "-" +
                 std::to_string(reinterpret_cast<std::uintptr_t>(this) & 0xFFFFFF));
        fs::create_directories(m_dir);
        m_file = m_dir / "Initial.xml";
        m_wzPath = m_file.u16string();
    }
    ~CFuzzFile() {
        std::error_code err;
        fs::remove_all(m_dir, err);
    }
    const char16_t* write(const std::uint8_t* pData, std::size_t nSize) const {
        std::FILE* pFile = std::fopen(m_file.string().c_str(), "wb");
        if (pFile == nullptr) std::abort();
        if (nSize > 0 && std::fwrite(pData, nSize, 1, pFile) != 1) std::abort();
        std::fclose(pFile);
        return m_wzPath.c_str();
    }
    const char16_t* path() const { return m_wzPath.c_str(); }

private:
    fs::path m_dir;
    fs::path m_file;
    std::u16string m_wzPath;
};


void check(bool bOk, const char* szWhat) {
    if (!bOk) {
        std::fprintf(stderr, "label fuzzer: %s\n", szWhat);
        std::abort();
    }
}

// labeltool with these arguments, its output kept in memory; the file is
// given on standard input as "-".
int runTool(std::initializer_list<std::string> args, const std::string& bytes) {
    std::vector<const char*> argv{"labeltool"};
    for (const std::string& arg : args) argv.push_back(arg.c_str());
    std::istringstream in(bytes);
    std::ostringstream out;
    std::ostringstream err;
    return labeltool::run(static_cast<int>(argv.size()), argv.data(), in, out, err, false);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* pData, std::size_t nSize) {
    static const CFuzzFile s_file;

    // The loader, as Initial_XML drives it, and lookups in what it stored.
    xmultilang::CXMultiLang table;
    table.loadXml(s_file.write(pData, nSize));
    char16_t wzOut[xmultilang::kOutCapacity];
    for (const auto& [nID, text] : table.texts()) {
        check(text.size() < xmultilang::kTextCapacity, "stored text longer than the conversion buffer");
        const int nLength = table.getText(nID, wzOut, xmultilang::kOutCapacity);
        check(static_cast<std::size_t>(nLength) == text.size(), "lookup length differs from stored text");
        check(text.compare(0, std::char_traits<char16_t>::length(wzOut), wzOut) == 0, "lookup text differs");
    }

    // The same file in a call's arena, as the shared library reads it: the
    // parse goes first, within its bound of stack, and the nesting is read
    // from the tree it builds; with a bound of 0 every parse is stopped and
    // the nesting scan decides. The table is the one loaded above.
    const xmultilang::CArenaFaults stopEveryParse{0, 0};
    const xmultilang::CArenaFaults* const apFaults[] = {nullptr, &stopEveryParse};
    for (const xmultilang::CArenaFaults* pFaults : apFaults) {
        xmultilang::CArena arena(pFaults);
        const xmultilang::CArenaScope scope(arena);
        xmultilang::CArenaLeft<xmultilang::CXMultiLang> inArena;
        inArena.get().loadXml(s_file.path(), xmultilang::EParseOrder::kParseFirst);
        check(xmultilang::CArena::servesAllocations(), "the call's arena serves no allocations");
        check(inArena.get().texts() == table.texts(), "a call's arena reads another table");
    }

    // labeltool on the same file: every command reads it through the guarded
    // reading; check's findings are all on one line.
    const std::string bytes(reinterpret_cast<const char*>(pData), nSize);
    const labeltool::CCheckResult result = labeltool::checkLabelBytes(bytes);
    for (const labeltool::CFinding& f : result.m_findings) {
        check(f.m_message.find('\n') == std::string::npos, "check finding spans lines");
    }
    check(result.m_nLabels == table.texts().size(), "check counts other labels than the loader stores");
    // (Standard input: under an emulator every open is costly.)
    const int nCheck = runTool({"--color=always", "check", "--format=json", "-"}, bytes);
    check(nCheck == 0 || nCheck == 1, "check exit code");
    const int nList = runTool({"list", "-"}, bytes);
    check(nList == (table.texts().empty() ? 1 : 0), "list disagrees with the loader");
    runTool({"diff", "-", "-"}, bytes);

    // The nesting scan reads exactly as many levels as the parser builds,
    // also where the parser stops at an error, and so does the loader's
    // reading of the tree: wherever the loader lets the parser see a text,
    // that is, within the limit.
    const std::vector<char> text =
        xmltest::preparedText(std::string(reinterpret_cast<const char*>(pData), nSize));
    const xmultilang::CNestingScan scan = xmultilang::scanNesting(text.data());
    if (scan.m_nLine != 0) return 0;
    TiXmlDocument doc;
    doc.Parse(text.data(), nullptr, TIXML_DEFAULT_ENCODING);
    const std::size_t nTree = xmltest::treeDepth(doc);
    check(nTree <= scan.m_nDepth, "nesting scan read fewer levels than the parser built");
    check(nTree == scan.m_nDepth, "nesting scan read past where the parser stopped");
    check(xmultilang::elementDepth(doc) == nTree, "the loader reads another depth from the tree");
    return 0;
}
