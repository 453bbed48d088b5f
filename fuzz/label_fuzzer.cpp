// Arbitrary bytes as a label file: the loader's whole road (read, nesting
// check, parse, walk, conversions) and lookups in the table it leaves, then
// the nesting scan held against the tree the parser builds from the same
// text. Any crash, leak, undefined behaviour or failed check here is a bug.
#include "document.hpp"
#include "parser_text.h"
#include "xmultilang.hpp"

#include <tinyxml.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <vector>
#include <string>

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

    // The nesting scan reads exactly as many levels as the parser builds,
    // also where the parser stops at an error: wherever the loader lets the
    // parser see a text, that is, within the limit.
    const std::vector<char> text =
        xmltest::preparedText(std::string(reinterpret_cast<const char*>(pData), nSize));
    const xmultilang::CNestingScan scan = xmultilang::scanNesting(text.data());
    if (scan.m_nLine != 0) return 0;
    TiXmlDocument doc;
    doc.Parse(text.data(), nullptr, TIXML_DEFAULT_ENCODING);
    const std::size_t nTree = xmltest::treeDepth(doc);
    check(nTree <= scan.m_nDepth, "nesting scan read fewer levels than the parser built");
    check(nTree == scan.m_nDepth, "nesting scan read past where the parser stopped");
    return 0;
}
