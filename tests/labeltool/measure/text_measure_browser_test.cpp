// CTextMeasure against a browser: headless Chromium lays out a page of a few
// hundred texts (the example label files' and phrases in Arabic, Thai,
// Devanagari, Chinese and Japanese, and emoji) in the same font files at
// several sizes, and each text's width there is within a pixel of the
// measure's.
#include "test_support.h"
#include "measure/text_measure.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#ifndef LABELTOOL_CHROMIUM
#define LABELTOOL_CHROMIUM ""
#endif

namespace {

using labeltool::CTextMeasure;

struct CFontWords {
    const char* m_szPath;
    const char* m_szPackage;
    // Must be in an order that reads well joined, as neighbours are run together. Each word is
    // also measured alone.
    std::vector<std::string> m_words;   // UTF-8; joined in runs of one to three
    // Empty for Thai, Chinese, Japanese and emoji, so that their runs join with no space in
    // between.
    const char* m_szSeparator;
};

const std::vector<CFontWords>& fonts() {
    // A font's index here is its identity everywhere else: the page's family name F0 to F5,
    // CSample::m_nFont and the slot in the test's measures. Reordering the list is harmless, since
    // all of them are derived from it on each run.
    static const std::vector<CFontWords> kFonts = {
        {"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", "fonts-dejavu-core",
         {"Kassenschublade", "öffnen", "Überprüfung", "AVAVA", "office", "Wolf", "Tür", "Ça", "déjà",
          "façade", "Привет", "касса", "Ελληνικά", "ταμείο", "naïve", "fi", "ffl", "T.Y.", "L'été", "q\xCC\x81"},
         " "},
        {"/usr/share/fonts/truetype/noto/NotoSansArabic-Regular.ttf", "fonts-noto-core",
         {"مرحبا", "بالعالم", "افتح", "الدرج", "خطأ", "في", "الجهاز", "لا", "يستجيب", "بببب"}, " "},
        {"/usr/share/fonts/truetype/noto/NotoSansThai-Regular.ttf", "fonts-noto-core",
         {"สวัสดี", "ครับ", "เปิด", "ลิ้นชัก", "เงินสด", "อุปกรณ์", "ไม่", "ตอบสนอง", "ที่นี่", "น้ำ"}, ""},
        {"/usr/share/fonts/truetype/noto/NotoSansDevanagari-Regular.ttf", "fonts-noto-core",
         {"नमस्ते", "दुनिया", "दराज़", "खोलें", "क्षमा", "करें", "उपकरण", "प्रतिक्रिया", "नहीं", "श्री"}, " "},
        {"/usr/share/fonts/truetype/droid/DroidSansFallbackFull.ttf", "fonts-droid-fallback",
         {"打开", "钱箱", "设备", "没有", "响应", "引き出し", "を開く", "デバイス", "确认", "取消"}, ""},
        {"/usr/share/fonts/truetype/noto/NotoColorEmoji.ttf", "fonts-noto-color-emoji",
         {"\xF0\x9F\x91\x8D", "\xF0\x9F\x92\xB6", "\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x92\xBB",
          "\xF0\x9F\x87\xA9\xF0\x9F\x87\xAA", "\xF0\x9F\x91\x8B\xF0\x9F\x8F\xBD", "\xE2\x9C\x85"},
         ""},
    };
    return kFonts;
}

// Sizes in CSS pixels: whole ones and 10 pt at 96 DPI.
const std::vector<double> kSizes = {12.0, labeltool::pixelsFromPoints(10), 16.0, 23.5};

struct CSample {
    std::size_t m_nFont;
    double m_dPixels;
    std::string m_text;   // UTF-8
    // The unrounded width, so that the one-pixel tolerance is not partly used up by rounding to
    // whole pixels.
    double m_dMeasured = 0;
};

// The texts of a label file's elements, entities resolved.
std::vector<std::string> labelTexts(const std::filesystem::path& file) {
    const std::string bytes = xmltest::readFile(file);
    std::vector<std::string> texts;
    // Matches only an opening tag with a space after its name, then non-empty text running
    // straight to a closing tag. Elements without attributes, or whose content begins with a child
    // element, give no match.
    static const std::regex kText("<[A-Za-z_]+ [^<>]*>([^<>]+)</");
    for (std::sregex_iterator it(bytes.begin(), bytes.end(), kText), end; it != end; ++it) {
        std::string text = (*it)[1];
        // The ampersand comes last: "&amp;lt;" stands for the text "&lt;", and resolving it first
        // would leave an entity that a later step turned into "<".
        for (const auto& [entity, c] : std::vector<std::pair<std::string, std::string>>{
                 {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&apos;", "'"}, {"&amp;", "&"}}) {
            // Ends because every replacement is shorter than the entity it replaces.
            for (std::size_t n; (n = text.find(entity)) != std::string::npos;) text.replace(n, entity.size(), c);
        }
        texts.push_back(text);
    }
    return texts;
}

// Makes a quoted literal for the page's script. Bytes of 0x80 and above pass through unchanged,
// which works because the page declares UTF-8.
std::string jsonString(const std::string& utf8) {
    std::string out = "\"";
    for (const char c : utf8) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (static_cast<unsigned char>(c) < 0x20) {
            char sz[8];
            std::snprintf(sz, sizeof sz, "\\u%04x", c);
            out += sz;
        } else {
            out += c;
        }
    }
    return out + "\"";
}

// Builds a page that measures itself. The spans start empty and the script fills them through
// textContent, so the texts need no HTML escaping; span i, text i and sample i belong together,
// and the widths come out in that order.
std::string page(const std::vector<CSample>& samples) {
    std::ostringstream html;
    html << "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><style>\n";
    for (std::size_t i = 0; i < fonts().size(); ++i) {
        html << "@font-face{font-family:F" << i << ";src:url(\"file://" << fonts()[i].m_szPath << "\");}\n";
    }
    // Without pre, the browser would collapse runs of spaces and wrap long texts, and the widths
    // would no longer be those of one unbroken line.
    html << "span{white-space:pre}</style></head><body><div id=\"texts\">\n";
    for (const CSample& sample : samples) {
        // The stream writes six significant digits, so 10 pt goes out as 13.3333px, off by a few
        // millionths of the size.
        html << "<div><span style=\"font-family:F" << sample.m_nFont << ";font-size:" << sample.m_dPixels
             << "px\"></span></div>\n";
    }
    html << "</div><pre id=\"out\"></pre><script>\nconst texts=[";
    for (std::size_t i = 0; i < samples.size(); ++i) html << (i ? "," : "") << jsonString(samples[i].m_text);
    html << "];\nconst spans=document.querySelectorAll('#texts span');\n"
            "texts.forEach((t,i)=>{spans[i].textContent=t;});\n"
            "Promise.all([";
    // Loads each font explicitly and waits for it. Widths read earlier could be those of a
    // fallback font; if a load is rejected, the output stays empty and the test finds no widths.
    for (std::size_t i = 0; i < fonts().size(); ++i) html << (i ? "," : "") << "document.fonts.load('16px F" << i << "')";
    // The labels are written in two pieces, 'WIDTHS'+':', because the dumped DOM contains this
    // script too: a search for the joined label then finds the output and not the source.
    html << "]).then(()=>document.fonts.ready).then(()=>{\n"
            "const w=Array.from(spans,s=>s.getBoundingClientRect().width);\n"
            "const f=Array.from(document.fonts,x=>x.family+'='+x.status);\n"
            "document.getElementById('out').textContent='FONTS'+':'+f.join(',')+';WIDTHS'+':'+w.join(',')+';';});\n"
            "</script></body></html>\n";
    return html.str();
}

TEST(TextMeasureBrowser, WidthsAgreeWithChromiumToAPixel) {
    const std::string chromium = LABELTOOL_CHROMIUM;
    ASSERT_FALSE(chromium.empty()) << "headless Chromium is missing: install Debian's package chromium";
    // One measure for each pair of font and size: with four sizes, font 2 at size 1 is slot 9.
    std::vector<CTextMeasure> measures(fonts().size() * kSizes.size());
    std::vector<CSample> samples;
    for (std::size_t nFont = 0; nFont < fonts().size(); ++nFont) {
        const CFontWords& font = fonts()[nFont];
        ASSERT_TRUE(std::filesystem::exists(font.m_szPath))
            << font.m_szPath << " is missing: install Debian's package " << font.m_szPackage;
        std::vector<std::string> texts;
        for (std::size_t n = 1; n <= 3; ++n) {
            // Steps by n, so runs of one length do not overlap and a remainder too short for a run
            // is left out. Twenty words give 20 singles, 10 pairs and 6 triples.
            for (std::size_t i = 0; i + n <= font.m_words.size(); i += n) {
                std::string text = font.m_words[i];
                for (std::size_t k = 1; k < n; ++k) text += font.m_szSeparator + font.m_words[i + k];
                texts.push_back(text);
            }
        }
        if (nFont == 0) {
            for (const char* szFile : {"Initial.xml", "de/Initial.xml"}) {
                const auto labels = labelTexts(std::filesystem::path(LABELTOOL_EXAMPLES_DIR) / szFile);
                texts.insert(texts.end(), labels.begin(), labels.end());
            }
        }
        for (std::size_t nSize = 0; nSize < kSizes.size(); ++nSize) {
            CTextMeasure& measure = measures[nFont * kSizes.size() + nSize];
            std::string error;
            // The browser renderer is named because the default one is for Windows, which leaves
            // Latin text unkerned.
            ASSERT_TRUE(measure.open(std::make_shared<const std::string>(xmltest::readFile(font.m_szPath)),
                                     font.m_szPath, kSizes[nSize], &error, 0, std::string(),
                                     labeltool::ERenderer::kBrowser))
                << error;
            for (const std::string& text : texts) {
                const auto& width = measure.measureUtf8(text);
                // The browser would draw a missing character from another font.
                ASSERT_TRUE(width.m_missing.empty()) << text << " in " << font.m_szPath;
                samples.push_back({nFont, kSizes[nSize], text, width.m_dPixels});
            }
        }
    }
    // The word lists alone give 119 texts at four sizes, 476 samples, so a shortfall means the
    // lists or the loops have shrunk.
    ASSERT_GE(samples.size(), 300u);

    xmltest::CScratchDir dir;
    const std::filesystem::path pagePath = dir.write("widths.html", page(samples));
    // The page is itself a file, so it needs file access to load the fonts. A fresh profile in the
    // scratch directory keeps user settings out, the time budget lets the script's promises finish
    // before the DOM is dumped, and timeout ends a browser that hangs.
    const std::string command = "timeout 120 " + chromium +
                                " --headless --no-sandbox --disable-gpu --no-first-run --user-data-dir=" +
                                (dir.path() / "profile").string() +
                                " --allow-file-access-from-files --virtual-time-budget=20000 --dump-dom file://" +
                                pagePath.string() + " 2>" + (dir.path() / "chromium.log").string();
    std::FILE* pOut = popen(command.c_str(), "r");
    ASSERT_NE(pOut, nullptr);
    std::string dom;
    char buffer[65536];
    // Reads to the end before pclose, as the browser could otherwise block on a full pipe or lose
    // its reader.
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pOut)) > 0;) dom.append(buffer, n);
    const int nStatus = pclose(pOut);
    const std::size_t nAt = dom.find("WIDTHS:");
    ASSERT_NE(nAt, std::string::npos) << "Chromium (status " << nStatus << ") gave no widths:\n"
                                      << xmltest::readFile(dir.path() / "chromium.log").substr(0, 2000);
    // Each font from its file, not one the browser found for itself.
    const std::size_t nFontsAt = dom.find("FONTS:");
    ASSERT_NE(nFontsAt, std::string::npos);
    std::string expectedFonts;
    for (std::size_t i = 0; i < fonts().size(); ++i) expectedFonts += (i ? ",F" : "F") + std::to_string(i) + "=loaded";
    // The 6 skips "FONTS:" and the text runs up to the next semicolon, giving
    // "F0=loaded,F1=loaded" and so on in the order of the page's rules.
    EXPECT_EQ(dom.substr(nFontsAt + 6, dom.find(';', nFontsAt) - nFontsAt - 6), expectedFonts);
    std::istringstream widths(dom.substr(nAt + 7, dom.find(';', nAt) - nAt - 7));
    double dWorst = 0;
    std::string worst;
    std::size_t nCompared = 0;
    for (std::string field; std::getline(widths, field, ',');) {
        // Stops at more widths than samples, before the index runs past the end; the count after
        // the loop catches fewer.
        ASSERT_LT(nCompared, samples.size());
        const CSample& sample = samples[nCompared++];
        const double dBrowser = std::strtod(field.c_str(), nullptr);
        EXPECT_LT(std::fabs(dBrowser - sample.m_dMeasured), 1.0)
            << sample.m_text << " in " << fonts()[sample.m_nFont].m_szPath << " at " << sample.m_dPixels
            << " px: Chromium " << dBrowser << ", measured " << sample.m_dMeasured;
        // Keeps the largest difference even when all widths pass, so the printed line shows how
        // much of the tolerance is used.
        if (std::fabs(dBrowser - sample.m_dMeasured) > dWorst) {
            dWorst = std::fabs(dBrowser - sample.m_dMeasured);
            worst = sample.m_text + " at " + std::to_string(sample.m_dPixels) + " px";
        }
    }
    EXPECT_EQ(nCompared, samples.size());
    std::printf("%zu texts; the widest difference from Chromium's layout: %.4f px (%s)\n", nCompared, dWorst,
                worst.c_str());
}

}  // namespace
