// Load under pressure, through Initial_XML as a host calls it: a label file
// of a million labels, and many threads reading while the file is replaced.
#include "test_support.h"
#include "xmultilang.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

std::u16string call(XMultiLangInitialXmlFn pfn, int nID, bool* pbResult) {
    xmultilang_unit wzOut[XMULTILANG_TEXT_CAPACITY];
    *pbResult = pfn(wzOut, 0, nID);
    return std::u16string(reinterpret_cast<const char16_t*>(wzOut));
}

std::string labelsFile(std::size_t nLabels) {
    std::string body = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<SingleLang>\n";
    body.reserve(nLabels * 40);
    for (std::size_t i = 0; i < nLabels; ++i) {
        const std::string n = std::to_string(i);
        body += "<Lang id=\"" + n + "\">Label \xE2\x82\xAC" + n + "</Lang>\n";
    }
    return body + "</SingleLang>\n";
}

std::u16string expectedLabel(std::size_t i) {
    std::u16string text = u"Label \u20AC";
    for (char c : std::to_string(i)) text += static_cast<char16_t>(c);
    return text;
}

// Seconds to load a file of nLabels labels into a table; the best of nTries.
double loadSeconds(const xmltest::CScratchDir& dir, std::size_t nLabels, int nTries,
                   xmultilang::CXMultiLang* pTable) {
    dir.write("Initial.xml", labelsFile(nLabels));
    double dBest = 1e9;
    for (int nTry = 0; nTry < nTries; ++nTry) {
        const auto start = Clock::now();
        pTable->loadXml(dir.labelFile().c_str());
        dBest = std::min(dBest, std::chrono::duration<double>(Clock::now() - start).count());
    }
    EXPECT_EQ(pTable->texts().size(), nLabels);
    return dBest;
}

TEST(LargeFile, MillionLabelsReadCorrectlyInLinearTime) {
    xmltest::CScratchDir dir;
    xmultilang::CXMultiLang table;
    const double dSmall = loadSeconds(dir, 125000, 2, &table);
    const double dMiddle = loadSeconds(dir, 250000, 2, &table);
    const double dLarge = loadSeconds(dir, 1000000, 1, &table);
    std::printf("[ timing ] 125k labels %.3f s, 250k %.3f s, 1M %.3f s\n", dSmall, dMiddle, dLarge);
    // Linear: eight times the labels take about eight times as long (a
    // little more, as the tree outgrows the caches); quadratic would be 64.
    EXPECT_LT(dLarge, 24 * dSmall) << "125k labels: " << dSmall << " s, 1M labels: " << dLarge << " s";

    std::size_t nWrong = 0;
    std::size_t i = 0;
    for (const auto& [nID, text] : table.texts()) {
        if (nID != static_cast<int>(i) || text != expectedLabel(i)) ++nWrong;
        ++i;
    }
    EXPECT_EQ(nWrong, 0u);

    // And through the host's road, the last label of the file.
    bool bResult = false;
    EXPECT_EQ(call(xmltest::libraryEntry(), 999999, &bResult), expectedLabel(999999));
    EXPECT_TRUE(bResult);
}

// Many readers and one writer that replaces the label file the way editors
// and installers do: write a new file under another name, rename it over the
// old one. Every reader must see one whole file or the other: a read that
// no replacement overlapped must see exactly the file then in place, one
// that a replacement overlapped the old or the new one.
TEST(Concurrency, ReadersSeeTheOldOrTheNewFileWhileItIsReplaced) {
    xmltest::CScratchDir dir;
    const XMultiLangInitialXmlFn pfn = xmltest::libraryEntry();
    // Big enough that a read takes a while; the text of label 7 tells the
    // versions apart, and the last label proves the whole file was read.
    auto version = [](const char* szText) {
        std::string body;
        for (int i = 0; i < 2000; ++i) body += "<Lang id=\"" + std::to_string(i) + "\">filler " + std::to_string(i) + "</Lang>\n";
        return xmltest::labelDocument(body + "<Lang id=\"7\">" + szText + "</Lang>");
    };
    const std::string files[2] = {version("old text"), version("new text, a little longer")};
    const std::u16string texts[2] = {u"old text", u"new text, a little longer"};
    dir.write("Initial.xml", files[0]);

    // The writer replaces the file again once a reader has read the current
    // one whole (or after 5 s), so that both are read whatever the
    // scheduling; the run lasts 1.5 s, and at most 30 s until both have been
    // read without a replacement overlapping (under Wine concurrent reads are
    // slow: its heap serialises them).
    const auto deadline = Clock::now() + std::chrono::milliseconds(1500);
    const auto limit = Clock::now() + std::chrono::seconds(30);
    std::atomic<unsigned long> nVersion{0};   // replacements done; the file is files[nVersion % 2]
    std::atomic<unsigned long> nReads{0}, nWrong{0}, nOverlapped{0};
    std::atomic<unsigned long> nClean[2] = {{0}, {0}};
    std::atomic<bool> bStop{false};
    auto finished = [&] {
        const auto now = Clock::now();
        return now >= limit || (now >= deadline && nClean[0] > 0 && nClean[1] > 0);
    };
    std::thread writer([&] {
        while (!bStop) {
            const unsigned long nNext = nVersion + 1;
            const fs::path temp = dir.write("Initial.xml.tmp", files[nNext % 2]);
            // Windows refuses while a reader has the file open: try again.
            while (!bStop && !xmltest::replaceFile(temp, dir.path() / "Initial.xml")) {
                std::this_thread::sleep_for(std::chrono::microseconds(200));
            }
            if (bStop) break;
            nVersion = nNext;
            const unsigned long nSeen = nClean[nNext % 2];
            const auto wait = Clock::now() + std::chrono::seconds(5);
            while (!bStop && nClean[nNext % 2] == nSeen && Clock::now() < wait) {
                std::this_thread::sleep_for(std::chrono::microseconds(200));
            }
        }
    });
    const unsigned nReaders = std::max(4u, std::thread::hardware_concurrency());
    std::vector<std::thread> readers;
    for (unsigned i = 0; i < nReaders; ++i) {
        readers.emplace_back([&] {
            while (!finished()) {
                const unsigned long nBefore = nVersion;
                bool bResult = false;
                const std::u16string text = call(pfn, 7, &bResult);
                const unsigned long nAfter = nVersion;
                ++nReads;
                if (nBefore == nAfter && bResult && text == texts[nBefore % 2]) {
                    ++nClean[nBefore % 2];
                } else if (nBefore != nAfter && bResult && (text == texts[0] || text == texts[1])) {
                    ++nOverlapped;
                } else {
                    ++nWrong;
                    std::printf("[ soak   ] wrong: \"%s\" (%s), file version %lu to %lu\n", xmltest::utf8(text).c_str(),
                                bResult ? "true" : "false", nBefore, nAfter);
                }
            }
        });
    }
    for (std::thread& reader : readers) reader.join();
    bStop = true;
    writer.join();
    std::printf("[ soak   ] %u readers, %lu reads (%lu old, %lu new, %lu overlapping a replacement), %lu replacements\n",
                nReaders, nReads.load(), nClean[0].load(), nClean[1].load(), nOverlapped.load(), nVersion.load());
    EXPECT_EQ(nWrong, 0u);
    EXPECT_GT(nClean[0], 0u);
    EXPECT_GT(nClean[1], 0u);
}

}  // namespace
