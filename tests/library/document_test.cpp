// loadDocument reads the file once and parses it from memory; the document
// it gives must be exactly the one TiXmlDocument::LoadFile gives: every node,
// attribute and position, and the error state.
#include "document.hpp"
#include "parser_text.h"
#include "test_support.h"
#include "xmultilang.hpp"

#include <gtest/gtest.h>
#include <tinyxml.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace {

using xmltest::readFile;

namespace fs = std::filesystem;

void dump(const TiXmlNode& node, std::ostream& out, int nDepth) {
    out << std::string(static_cast<std::size_t>(nDepth), ' ') << node.Type() << " '" << node.ValueStr() << "' @"
        << node.Row() << ':' << node.Column();
    if (const TiXmlElement* pElement = node.ToElement()) {
        for (const TiXmlAttribute* pA = pElement->FirstAttribute(); pA; pA = pA->Next()) {
            out << ' ' << pA->NameTStr() << "='" << pA->ValueStr() << "'@" << pA->Row() << ':' << pA->Column();
        }
    } else if (const TiXmlText* pText = node.ToText()) {
        out << (pText->CDATA() ? " cdata" : "");
    } else if (const TiXmlDeclaration* pDecl = node.ToDeclaration()) {
        out << " v=" << pDecl->Version() << " e=" << pDecl->Encoding() << " s=" << pDecl->Standalone();
    }
    out << '\n';
    for (const TiXmlNode* pChild = node.FirstChild(); pChild; pChild = pChild->NextSibling()) {
        dump(*pChild, out, nDepth + 1);
    }
}

std::string dump(const TiXmlDocument& doc) {
    std::ostringstream out;
    out << "error " << doc.Error() << ' ' << doc.ErrorId() << " '" << doc.ErrorDesc() << "' @" << doc.ErrorRow()
        << ':' << doc.ErrorCol() << '\n';
    dump(doc, out, 0);
    return out.str();
}

// LoadFile reads past the end of its buffer when the text ends inside a
// UTF-8 sequence (it steps over the terminator): what it gives then depends
// on the bytes after its buffer. loadDocument's buffer has zero bytes there.
bool loadFileReadsPastItsBuffer(const std::string& bytes) {
    const std::vector<char> text = xmltest::preparedText(bytes);
    for (std::size_t i = bytes.size() >= 3 ? bytes.size() - 3 : 0; i < bytes.size(); ++i) {
        if (static_cast<unsigned char>(text[i]) >= 0xC2) return true;
    }
    return false;
}

// Compares the two ways of loading the file at path; false when the file is
// refused for its nesting (and so not compared).
bool expectSameDocument(const fs::path& file, const std::string& what) {
    TiXmlDocument viaLoadFile(file.string().c_str());
    viaLoadFile.LoadFile();
    TiXmlDocument viaLoader;
    if (xmultilang::loadDocument(viaLoader, file.string().c_str(), xmultilang::EParseOrder::kScanFirst) != 0) return false;
    EXPECT_EQ(dump(viaLoader), dump(viaLoadFile)) << what;
    EXPECT_EQ(viaLoader.ValueStr(), viaLoadFile.ValueStr()) << what;
    return true;
}

std::vector<fs::path> filesUnder(const fs::path& dir) {
    std::vector<fs::path> files;
    for (const auto& entry : fs::recursive_directory_iterator(dir)) {
        if (entry.is_regular_file()) files.push_back(entry.path());
    }
    return files;
}

TEST(LoadDocument, SameDocumentAsLoadFileForExamplesAndFuzzCorpus) {
    const fs::path source(XMULTILANG_SOURCE_DIR);
    std::vector<fs::path> files = filesUnder(source / "examples");
    const std::vector<fs::path> corpus = filesUnder(source / "fuzz" / "corpus");
    files.insert(files.end(), corpus.begin(), corpus.end());
    ASSERT_GT(corpus.size(), 10u);
    std::size_t nCompared = 0;
    for (const fs::path& file : files) {
        const std::string bytes = readFile(file);
        if (loadFileReadsPastItsBuffer(bytes)) continue;
        if (expectSameDocument(file, file.filename().string())) {
            ++nCompared;
        } else {
            EXPECT_GT(xmultilang::scanNesting(xmltest::preparedText(bytes).data(), SIZE_MAX).m_nDepth, xmultilang::kMaxNestingDepth)
                << file.filename().string() << " refused";
        }
    }
    EXPECT_GT(nCompared, files.size() / 2);
}

// Line ends, zero bytes and the encoding signals, which LoadFile handles
// before or while it parses, and errors that stop the parser.
const std::pair<const char*, std::string> kFiles[] = {
    {"Empty", ""},
    {"OnlyLineEnds", "\r\n\r\r\n"},
    {"CrLfAndLoneCr", "<SingleLang>\r\n<Lang id=\"1\">a\r\nb\rc</Lang>\r<Lang\rid='2'>x</Lang></SingleLang>\r\n"},
    {"CrInCdataAndAttribute", "<SingleLang><Lang id=\"1\" t=\"a\r\nb\"><![CDATA[a\r\rb\r\n]]></Lang></SingleLang>"},
    {"ZeroByteFirst", std::string("\0<SingleLang/>", 14)},
    {"ZeroByteInText", std::string("<SingleLang><Lang id=\"1\">a\0b</Lang></SingleLang>", 48)},
    {"ZeroByteAfterCr", std::string("<SingleLang>\r\r\n\0\r\n<Lang/></SingleLang>", 36)},
    {"ByteOrderMarkOnly", "\xEF\xBB\xBF"},
    {"ByteOrderMarkAndTabs", "\xEF\xBB\xBF<SingleLang>\t<Lang id=\"1\">\t\xC3\xA9\t</Lang></SingleLang>"},
    {"Utf16", std::string("\xFF\xFE<\0S\0/\0>\0", 10)},
    {"LegacyDeclaration", "<?xml version=\"1.0\" encoding=\"windows-1252\"?>\n<SingleLang><Lang id=\"1\">&#233;</Lang></SingleLang>"},
    {"ErrorMidway", "<SingleLang>\n<Lang id=\"1\">a</Lang>\n<Lang id=\"2\" id=\"3\">b</Lang></SingleLang>"},
    // The two errors at which the parser stops on names, before nesting
    // deeper than the limit that it never reaches.
    {"RepeatedAttributeBeforeDeepNesting",
     "<SingleLang><Lang id=\"1\">one</Lang><x a=\"\" a=\"\"/>" + xmltest::repeat("<d>", 300)},
    {"MismatchedEndTagBeforeDeepNesting",
     "<SingleLang><Lang id=\"1\">one</Lang>\r\n<x></y>" + xmltest::repeat("<d>\r\n", 300)},
};

TEST(LoadDocument, SameDocumentAsLoadFileForLineEndsAndZeroBytes) {
    xmltest::CScratchDir dir;
    for (const auto& [szName, bytes] : kFiles) {
        const fs::path file = dir.write("Initial.xml", bytes);
        EXPECT_TRUE(expectSameDocument(file, szName));
    }
}

// A single CR at every place in the first words of a file, and as its last
// byte: found and turned into LF wherever it stands (in a CDATA section,
// which keeps it as it is given).
TEST(LoadDocument, SameDocumentAsLoadFileForACrAnywhere) {
    xmltest::CScratchDir dir;
    for (std::size_t nBefore = 0; nBefore < 18; ++nBefore) {
        for (std::size_t nAfter = 0; nAfter < 10; ++nAfter) {
            const std::string bytes = "<a><![CDATA[" + std::string(nBefore, 'x') + "\r" + std::string(nAfter, 'y') + "]]></a>";
            EXPECT_TRUE(expectSameDocument(dir.write("Initial.xml", bytes), bytes));
        }
        const std::string bytes = "<a/>" + std::string(nBefore, ' ') + "\r";
        EXPECT_TRUE(expectSameDocument(dir.write("Initial.xml", bytes), bytes));
    }
}

TEST(LoadDocument, SameErrorAsLoadFileForMissingFileAndDirectory) {
    xmltest::CScratchDir dir;
    EXPECT_TRUE(expectSameDocument(dir.path() / "Initial.xml", "missing"));
    EXPECT_TRUE(expectSameDocument("", "empty path"));
    // A directory in the file's place reads as an unreadable file (LoadFile
    // may instead try to allocate the length a directory reports).
    fs::create_directory(dir.path() / "Initial.xml");
    xmultilang::CXMultiLang table;
    xmltest::CDebugCapture capture;
    table.loadXml(dir.labelFile().c_str());
    EXPECT_TRUE(table.texts().empty());
    EXPECT_EQ(capture.text().rfind("Assertion failed: node, file xmultilang.cpp", 0), 0u) << capture.text();
}

}  // namespace
