// Load under pressure, through Initial_XML as a host calls it: a label file
// of a million labels, and readers calling while the file is replaced. These
// run alone (RUN_SERIAL): each keeps several threads busy on its own.
#include "test_support.h"
#include "xmultilang.hpp"

#include <gtest/gtest.h>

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

TEST(LargeFile, MillionLabelsReadCorrectly) {
    // How the load time grows with the file is measured by the benchmark
    // (bench/), not here: this proves that every label of a large file
    // arrives, in order, with its text.
    constexpr std::size_t kLabels = 1000000;
    xmltest::CScratchDir dir;
    dir.write("Initial.xml", labelsFile(kLabels));
    xmultilang::CXMultiLang table;
    table.loadXml(dir.labelFile().c_str());
    ASSERT_EQ(table.texts().size(), kLabels);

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

// Readers calling Initial_XML while a writer replaces the label file the way
// editors and installers do: write a new file under another name, rename it
// over the old one. A read that no replacement overlapped must see exactly the
// file then in place; one that a replacement overlapped, the old file or the
// new one, whole. Both versions must be read cleanly.
//
// The writer announces each replacement before the rename and publishes it
// after: a read is clean when the count published before the call equals the
// count announced after it, for then no replacement was under way at any
// moment of the call. The work is fixed (kReaders readers, kReplacements
// replacements, each followed by a clean read of the new file), whatever the
// machine's cores or speed: a slow machine takes longer, it does not test
// less. Windows refuses the rename while a reader has the file open; when a
// rename has been refused for a while, readers hold off starting new calls
// until it succeeds, so the writer's progress never depends on a gap between
// the readers' calls.
TEST(Concurrency, ReadersSeeTheOldOrTheNewFileWhileItIsReplaced) {
    constexpr unsigned kReaders = 4;
    constexpr unsigned long kReplacements = 50;
    // A wait that only ends a run that can no longer succeed; never reached
    // on a working library, however slow the machine.
    constexpr auto kGiveUp = std::chrono::seconds(120);

    xmltest::CScratchDir dir;
    const XMultiLangInitialXmlFn pfn = xmltest::libraryEntry();
    // Big enough that a read takes a while. The text of label 7 tells the
    // versions apart, and it stands last, so it proves the whole file was
    // read; the versions' label elements differ in name and length
    // throughout, so that a read made of the start of one and the end of the
    // other breaks the document and loses label 7.
    auto version = [](const char* szElement, const char* szFiller, const char* szText) {
        std::string body = "<Lang id=\"0\">first</Lang>\n";
        for (int i = 1; i < 2000; ++i) {
            const std::string n = std::to_string(i);
            body += std::string("<") + szElement + " id=\"" + n + "\">" + szFiller + n + "</" + szElement + ">\n";
        }
        return xmltest::labelDocument(body + "<Lang id=\"7\">" + szText + "</Lang>");
    };
    const std::string files[2] = {version("Lang", "filler ", "old text"),
                                  version("Label", "a longer filler ", "new text, a little longer")};
    const std::u16string texts[2] = {u"old text", u"new text, a little longer"};
    dir.write("Initial.xml", files[0]);

    // The file in place is files[nPublished % 2] while nAnnounced == nPublished.
    std::atomic<unsigned long> nAnnounced{0}, nPublished{0};
    std::atomic<unsigned long> nClean[2] = {{0}, {0}};
    std::atomic<unsigned long> nReads{0}, nWrong{0}, nOverlapped{0}, nRefused{0}, nHeldOff{0};
    std::atomic<bool> bHoldOff{false}, bDone{false};

    auto reader = [&] {
        while (!bDone) {
            if (bHoldOff) {
                std::this_thread::sleep_for(std::chrono::microseconds(100));
                continue;
            }
            const unsigned long nBefore = nPublished;
            bool bResult = false;
            const std::u16string text = call(pfn, 7, &bResult);
            const unsigned long nAfter = nAnnounced;
            ++nReads;
            if (nBefore == nAfter && bResult && text == texts[nBefore % 2]) {
                ++nClean[nBefore % 2];
            } else if (nBefore != nAfter && bResult && (text == texts[0] || text == texts[1])) {
                ++nOverlapped;
            } else {
                ++nWrong;
                std::printf("[ soak   ] wrong: \"%s\" (%s), published %lu before, announced %lu after\n",
                            xmltest::utf8(text).c_str(), bResult ? "true" : "false", nBefore, nAfter);
            }
        }
    };
    std::vector<std::thread> readers;
    for (unsigned i = 0; i < kReaders; ++i) readers.emplace_back(reader);

    bool bGaveUp = false;
    const auto giveUp = Clock::now() + kGiveUp;
    for (unsigned long n = 1; n <= kReplacements && !bGaveUp; ++n) {
        const fs::path temp = dir.write("Initial.xml.tmp", files[n % 2]);
        nAnnounced = n;
        const auto holdOffAt = Clock::now() + std::chrono::milliseconds(20);
        while (!xmltest::replaceFile(temp, dir.path() / "Initial.xml")) {
            ++nRefused;
            if (!bHoldOff && Clock::now() >= holdOffAt) {
                bHoldOff = true;
                ++nHeldOff;
            }
            if (Clock::now() >= giveUp) {
                bGaveUp = true;
                break;
            }
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        if (bGaveUp) break;
        const unsigned long nSeen = nClean[n % 2];
        nPublished = n;
        bHoldOff = false;
        // The new file read whole by a call that no replacement overlapped.
        while (nClean[n % 2] == nSeen) {
            if (Clock::now() >= giveUp) {
                bGaveUp = true;
                break;
            }
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
    }
    bDone = true;
    bHoldOff = false;
    for (std::thread& thread : readers) thread.join();

    std::printf("[ soak   ] %u readers, %lu reads (%lu old, %lu new, %lu overlapping a replacement), "
                "%lu replacements, %lu refused renames, %lu hold-offs\n",
                kReaders, nReads.load(), nClean[0].load(), nClean[1].load(), nOverlapped.load(),
                nPublished.load(), nRefused.load(), nHeldOff.load());
    EXPECT_EQ(nWrong, 0u);
    EXPECT_FALSE(bGaveUp) << "no clean read of the file in place within " << kGiveUp.count() << " s";
    EXPECT_EQ(nPublished, kReplacements);
    EXPECT_GT(nClean[0], 0u);
    EXPECT_GT(nClean[1], 0u);
}

}  // namespace
