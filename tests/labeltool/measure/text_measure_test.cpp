// CTextMeasure with the fonts of Debian's packages: widths against the fonts'
// own advances read through FreeType, shaping that changes them (kerning,
// Arabic joining, Devanagari conjuncts, emoji sequences), characters the font
// lacks, and the reasons it gives when a font cannot be opened.
#include "test_support.h"
#include "measure/text_measure.hpp"

#include <gtest/gtest.h>

#include <ft2build.h>
#include FT_FREETYPE_H

#include <cmath>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

using labeltool::CTextMeasure;
using labeltool::CTextWidth;

struct CFont {
    const char* m_szPath;
    const char* m_szPackage;
};
const CFont kDejaVuSans{LABELTOOL_FONTS_DIR "/dejavu/DejaVuSans.ttf", "fonts-dejavu-core"};
const CFont kDejaVuSansMono{LABELTOOL_FONTS_DIR "/dejavu/DejaVuSansMono.ttf", "fonts-dejavu-core"};
const CFont kNotoSymbols{LABELTOOL_FONTS_DIR "/noto/NotoSansSymbols-Regular.ttf", "fonts-noto-core"};
const CFont kNotoArabic{LABELTOOL_FONTS_DIR "/noto/NotoSansArabic-Regular.ttf", "fonts-noto-core"};
const CFont kNotoThai{LABELTOOL_FONTS_DIR "/noto/NotoSansThai-Regular.ttf", "fonts-noto-core"};
const CFont kNotoDevanagari{LABELTOOL_FONTS_DIR "/noto/NotoSansDevanagari-Regular.ttf", "fonts-noto-core"};
const CFont kDroidFallback{LABELTOOL_FONTS_DIR "/droid/DroidSansFallbackFull.ttf", "fonts-droid-fallback"};
const CFont kNotoEmoji{LABELTOOL_FONTS_DIR "/noto/NotoColorEmoji.ttf", "fonts-noto-color-emoji"};

// A font file's bytes, as a command reads them to open the font.
std::shared_ptr<const std::string> fontBytes(const char* szPath) {
    return std::make_shared<const std::string>(xmltest::readFile(szPath));
}

// Opens the font at dPixels, as a browser draws it, failing the test with
// the package to install when its file is absent.
#define OPEN_FONT(measure, font, dPixels)                                                                   \
    do {                                                                                                    \
        ASSERT_TRUE(std::filesystem::exists((font).m_szPath))                                               \
            << (font).m_szPath << " is missing: install Debian's package " << (font).m_szPackage;           \
        std::string openError;                                                                              \
        ASSERT_TRUE((measure).open(fontBytes((font).m_szPath), (font).m_szPath, (dPixels), &openError, 0,  \
                                   std::string(), labeltool::ERenderer::kBrowser))                          \
            << openError;                                                                                   \
    } while (0)

// Each character's own advance in the font (its nominal glyph, unshaped), in
// pixels at the size, as the font's units give it.
std::vector<double> nominalAdvances(const CFont& font, const std::u32string& text, double dPixels) {
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    EXPECT_EQ(FT_Init_FreeType(&library), 0);
    EXPECT_EQ(FT_New_Face(library, font.m_szPath, 0, &face), 0) << font.m_szPath;
    std::vector<double> out;
    for (const char32_t c : text) {
        const FT_UInt nGlyph = FT_Get_Char_Index(face, c);
        EXPECT_NE(nGlyph, 0u) << "no glyph for U+" << std::hex << static_cast<unsigned>(c);
        EXPECT_EQ(FT_Load_Glyph(face, nGlyph, FT_LOAD_NO_SCALE), 0);
        out.push_back(static_cast<double>(face->glyph->advance.x) * dPixels / face->units_per_EM);
    }
    FT_Done_Face(face);
    FT_Done_FreeType(library);
    return out;
}

// Their sum: what a text measures when shaping changes nothing.
double nominalWidth(const CFont& font, const std::u32string& text, double dPixels) {
    double dWidth = 0;
    for (const double dAdvance : nominalAdvances(font, text, dPixels)) dWidth += dAdvance;
    return dWidth;
}

// One HarfBuzz unit is 1/65536 px; a glyph's advance rounds to it.
constexpr double kPerGlyph = 1.0 / 65536;

// A text in a font at a size; its characters all in the BMP.
struct CFontText {
    const CFont* m_pFont;
    std::u32string m_text;
    double m_dPixels;
    std::u16string utf16() const { return std::u16string(m_text.begin(), m_text.end()); }
};

TEST(TextMeasureWidth, UnshapedTextsMeasureTheFontsOwnAdvancesRoundedUp) {
    const std::vector<CFontText> cases = {
        {&kDejaVuSans, U"0123456789", 16.0},            // tabular digits: no kerning
        {&kDejaVuSans, U"0123456789", labeltool::pixelsFromPoints(10)},   // 13.33 px
        {&kDroidFallback, U"中文字体", 16.0},            // ideographs, one em each
        {&kNotoThai, U"สวสด", 16.0},                    // Thai consonants alone
    };
    for (const CFontText& c : cases) {
        CTextMeasure measure;
        OPEN_FONT(measure, *c.m_pFont, c.m_dPixels);
        const CTextWidth& width = measure.measure(c.utf16());
        const double dExpected = nominalWidth(*c.m_pFont, c.m_text, c.m_dPixels);
        EXPECT_NEAR(width.m_dPixels, dExpected, kPerGlyph * c.m_text.size()) << c.m_pFont->m_szPath;
        EXPECT_EQ(width.m_nPixels, static_cast<int>(std::ceil(width.m_dPixels)));
        EXPECT_TRUE(width.m_missing.empty());
    }
    CTextMeasure cjk;
    OPEN_FONT(cjk, kDroidFallback, 16.0);
    EXPECT_EQ(cjk.measure(u"中文字体").m_nPixels, 64);
}

TEST(TextMeasureWidth, ShapingChangesWhatTheNominalGlyphsWouldGive) {
    // Each text is drawn with forms its characters' nominal glyphs do not
    // have: kerned pairs, joined Arabic letters (initial, medial and final
    // beh are narrower than the isolated one), a Devanagari conjunct.
    const std::vector<CFontText> cases = {
        {&kDejaVuSans, U"AVAVAV", 16.0},
        {&kNotoArabic, U"\u0628\u0628\u0628\u0628", 16.0},
        {&kNotoDevanagari, U"\u0915\u094D\u0937", 16.0},   // क्ष
    };
    for (const CFontText& c : cases) {
        CTextMeasure measure;
        OPEN_FONT(measure, *c.m_pFont, c.m_dPixels);
        const double dShaped = measure.measure(c.utf16()).m_dPixels;
        const double dNominal = nominalWidth(*c.m_pFont, c.m_text, c.m_dPixels);
        EXPECT_LT(dShaped, dNominal - 0.5) << c.m_pFont->m_szPath;
    }
}

TEST(TextMeasureWidth, CombiningMarksTakeNoWidthAndComposeLikeTheirPrecomposedForm) {
    CTextMeasure latin;
    OPEN_FONT(latin, kDejaVuSans, 16.0);
    EXPECT_DOUBLE_EQ(latin.measure(u"e\u0301").m_dPixels, latin.measure(u"\u00E9").m_dPixels);
    // No precomposed q with acute: the mark is placed over the q.
    EXPECT_DOUBLE_EQ(latin.measure(u"q\u0301").m_dPixels, latin.measure(u"q").m_dPixels);
    EXPECT_TRUE(latin.measure(u"q\u0301").m_missing.empty());

    CTextMeasure thai;
    OPEN_FONT(thai, kNotoThai, 16.0);
    // สวัสดี: the vowel signs above the consonants add nothing to the width.
    EXPECT_NEAR(thai.measure(u"\u0E2A\u0E27\u0E31\u0E2A\u0E14\u0E35").m_dPixels,
                thai.measure(u"\u0E2A\u0E27\u0E2A\u0E14").m_dPixels, 4 * kPerGlyph);
}

TEST(TextMeasureWidth, EachScriptRunIsShapedInItsOwnScriptAndDirection) {
    // DejaVu Sans has Latin and joining Arabic: the Arabic after the Latin
    // is joined as it is alone, not left in isolated forms.
    CTextMeasure measure;
    OPEN_FONT(measure, kDejaVuSans, 16.0);
    const double dLatin = measure.measure(u"Total ").m_dPixels;
    const double dArabic = measure.measure(u"\u0628\u0628\u0628\u0628").m_dPixels;
    EXPECT_NEAR(measure.measure(u"Total \u0628\u0628\u0628\u0628").m_dPixels, dLatin + dArabic, 8 * kPerGlyph);
    EXPECT_LT(dArabic, nominalWidth(kDejaVuSans, U"\u0628\u0628\u0628\u0628", 16.0) - 0.5);
}

TEST(TextMeasureWidth, AstralEmojiAndTheirSequencesAreOneGlyph) {
    CTextMeasure measure;
    OPEN_FONT(measure, kNotoEmoji, 16.0);
    const CTextWidth& thumb = measure.measure(u"\U0001F44D");
    EXPECT_GT(thumb.m_dPixels, 12.0);
    EXPECT_TRUE(thumb.m_missing.empty());
    // Woman, zero-width joiner, laptop: one glyph, the width of one emoji.
    const CTextWidth& technologist = measure.measure(u"\U0001F469\u200D\U0001F4BB");
    EXPECT_TRUE(technologist.m_missing.empty());
    EXPECT_NEAR(technologist.m_dPixels, thumb.m_dPixels, 2 * kPerGlyph);
    EXPECT_NEAR(measure.measure(u"\U0001F44D\U0001F44D").m_dPixels, 2 * thumb.m_dPixels, 2 * kPerGlyph);
}

TEST(TextMeasureWidth, AddingACharacterNeverNarrowsALatinText) {
    CTextMeasure measure;
    OPEN_FONT(measure, kDejaVuSans, 16.0);
    for (const std::u16string text : {u"AVAVAV Wolf office", u"Kassenschublade \u00F6ffnen", u"T.Y.'W"}) {
        double dBefore = 0;
        for (std::size_t n = 1; n <= text.size(); ++n) {
            const double dWidth = measure.measure(text.substr(0, n)).m_dPixels;
            EXPECT_GT(dWidth, dBefore) << "after " << n << " characters";
            dBefore = dWidth;
        }
    }
}

TEST(TextMeasureWidth, SizesScaleTheWidthAndUtf8MeasuresAsUtf16) {
    CTextMeasure at16;
    OPEN_FONT(at16, kDejaVuSans, 16.0);
    CTextMeasure at32;
    OPEN_FONT(at32, kDejaVuSans, 32.0);
    const std::u16string text = u"Open drawer \u2014 K\u00E4stchen";
    EXPECT_NEAR(at32.measure(text).m_dPixels, 2 * at16.measure(text).m_dPixels, 32 * kPerGlyph);
    EXPECT_EQ(at16.measureUtf8("Open drawer \xE2\x80\x94 K\xC3\xA4stchen").m_dPixels, at16.measure(text).m_dPixels);
    // Ill-formed UTF-8 and an unpaired surrogate count as U+FFFD.
    EXPECT_EQ(at16.measureUtf8("a\xC3").m_dPixels, at16.measure(u"a\uFFFD").m_dPixels);
    EXPECT_EQ(at16.measure(std::u16string(u"a") + char16_t(0xD800)).m_dPixels, at16.measure(u"a\uFFFD").m_dPixels);
    EXPECT_EQ(labeltool::pixelsFromPoints(12), 16.0);
    EXPECT_EQ(labeltool::pixelsFromPoints(12, 72), 12.0);
}

TEST(TextMeasureWidth, ResultsAreKeptPerTextUntilTheNextOpen) {
    CTextMeasure measure;
    OPEN_FONT(measure, kDejaVuSans, 16.0);
    const CTextWidth* pFirst = &measure.measure(u"Open drawer");
    EXPECT_EQ(&measure.measure(u"Open drawer"), pFirst);
    EXPECT_EQ(&measure.measureUtf8("Open drawer"), pFirst);
    const double dAt16 = pFirst->m_dPixels;
    OPEN_FONT(measure, kDejaVuSans, 24.0);
    EXPECT_NEAR(measure.measure(u"Open drawer").m_dPixels, dAt16 * 1.5, 11 * kPerGlyph);
}

TEST(TextMeasureMissing, CharactersWithoutAGlyphAreNamedOnceInTextOrder) {
    CTextMeasure measure;
    OPEN_FONT(measure, kDejaVuSans, 16.0);
    // An astral emoji takes two UTF-16 units, so 中 is at 3.
    const CTextWidth& width = measure.measure(u"a\U0001F9FE\u4E2D b\u4E2D\u0E2A");
    ASSERT_EQ(width.m_missing.size(), 3u);
    EXPECT_EQ(width.m_missing[0].m_c, U'\U0001F9FE');
    EXPECT_EQ(width.m_missing[0].m_nOffset, 1u);
    EXPECT_EQ(width.m_missing[1].m_c, U'\u4E2D');
    EXPECT_EQ(width.m_missing[1].m_nOffset, 3u);
    EXPECT_EQ(width.m_missing[2].m_c, U'\u0E2A');
    EXPECT_FALSE(width.m_missing[1].m_bMark);
    // A box still takes room.
    EXPECT_GT(width.m_dPixels, measure.measure(u"a b").m_dPixels + 4);

    // A mark the font lacks is told apart from the base it sits on; missing
    // letters in a right-to-left run come in the order of the text.
    CTextMeasure cjk;
    OPEN_FONT(cjk, kDroidFallback, 16.0);
    const CTextWidth& marked = cjk.measure(u"\u4E2D\u0E31");
    ASSERT_EQ(marked.m_missing.size(), 1u);
    EXPECT_EQ(marked.m_missing[0].m_c, U'\u0E31');
    EXPECT_TRUE(marked.m_missing[0].m_bMark);
    const CTextWidth& hebrew = measure.measure(u"\u05D0\u0780\u0781");   // DejaVu has Hebrew, not Thaana
    ASSERT_EQ(hebrew.m_missing.size(), 2u);
    EXPECT_EQ(hebrew.m_missing[0].m_c, U'\u0780');
    EXPECT_EQ(hebrew.m_missing[1].m_c, U'\u0781');
}

// The Windows renderers (held against Windows' own API under Wine in
// windows_widths_test.cpp): what sets each apart.
using labeltool::ERenderer;

std::unique_ptr<CTextMeasure> openAs(const CFont& font, double dPixels, ERenderer eRenderer) {
    auto pMeasure = std::make_unique<CTextMeasure>();
    std::string error;
    EXPECT_TRUE(std::filesystem::exists(font.m_szPath)) << "install Debian's package " << font.m_szPackage;
    EXPECT_TRUE(pMeasure->open(fontBytes(font.m_szPath), font.m_szPath, dPixels, &error, 0, std::string(), eRenderer))
        << error;
    return pMeasure;
}

// Each character's advance hinted at the size, in whole pixels, as FreeType
// gives it (the .notdef glyph's for a character the font lacks): what GDI
// adds up.
int hintedWidth(const CFont& font, const std::u32string& text, unsigned nPixels) {
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    EXPECT_EQ(FT_Init_FreeType(&library), 0);
    EXPECT_EQ(FT_New_Face(library, font.m_szPath, 0, &face), 0) << font.m_szPath;
    EXPECT_EQ(FT_Set_Pixel_Sizes(face, 0, nPixels), 0);
    int nWidth = 0;
    for (const char32_t c : text) {
        EXPECT_EQ(FT_Load_Glyph(face, FT_Get_Char_Index(face, c), FT_LOAD_DEFAULT), 0);
        nWidth += static_cast<int>((face->glyph->advance.x + 63) >> 6);
    }
    FT_Done_Face(face);
    FT_Done_FreeType(library);
    return nWidth;
}

std::u32string missingOf(const CTextWidth& width) {
    std::u32string out;
    for (const auto& glyph : width.m_missing) out += glyph.m_c;
    return out;
}

TEST(TextMeasureRenderer, GdiAddsHintedAdvancesAtTheWholePixelSizeWithoutKerning) {
    const auto gdi = openAs(kDejaVuSans, 13.4, ERenderer::kGdi);   // drawn at 13 px
    const auto uniscribe = openAs(kDejaVuSans, 13.4, ERenderer::kUniscribe);
    const auto browser = openAs(kDejaVuSans, 13.4, ERenderer::kBrowser);
    for (const std::u32string text : {U"AVAVAV To: We", U"iiiiiiiiii", U"Kassenschublade \u00F6ffnen"}) {
        const std::u16string utf16(text.begin(), text.end());
        EXPECT_EQ(gdi->measure(utf16).m_nPixels, hintedWidth(kDejaVuSans, text, 13));
        EXPECT_EQ(gdi->measure(utf16).m_dPixels, gdi->measure(utf16).m_nPixels);
    }
    // Uniscribe and the browser kern the pairs; GDI does not.
    EXPECT_LT(uniscribe->measure(u"AVAVAV").m_nPixels, gdi->measure(u"AVAVAV").m_nPixels - 2);
    EXPECT_LT(browser->measure(u"AVAVAV").m_nPixels, gdi->measure(u"AVAVAV").m_nPixels - 2);
    // A mark is not composed with its base: e + U+0301 is e and the mark.
    EXPECT_EQ(gdi->measure(u"e\u0301").m_nPixels, hintedWidth(kDejaVuSans, U"e\u0301", 13));
}

// Each character's advance in the font's units scaled to the size, rounded
// to the nearest pixel (kUp: rounded up): what Windows adds up for a font
// that declares linear widths.
enum class ERounding { kNearest, kUp };
int linearWidth(const CFont& font, const std::u32string& text, unsigned nPixels, ERounding eRounding) {
    int nWidth = 0;
    for (const double dAdvance : nominalAdvances(font, text, nPixels)) {
        nWidth += static_cast<int>(eRounding == ERounding::kNearest ? std::lround(dAdvance) : std::ceil(dAdvance));
    }
    return nWidth;
}

TEST(TextMeasureRenderer, AFontOfLinearWidthsGivesEachGlyphItsLinearAdvanceRounded) {
    // Noto Sans Devanagari's head table declares linear widths, and its
    // instructions change no advance; at 13 px they fail FreeType's pedantic
    // checks for its digits and punctuation, which is no reason for another
    // width: a digit's 7.16 px is 7, never the 8 of the unhinted advance
    // rounded up.
    const struct {
        std::u32string m_text;
        unsigned m_nPixels;
    } kCases[] = {{U"0123456789", 13}, {U"(+49) 30 1234-5678", 13}, {U"1,234,567.89 50 %", 13}, {U"0123456789", 15}};
    for (const ERenderer eRenderer : {ERenderer::kGdi, ERenderer::kUniscribe}) {
        for (const auto& test : kCases) {
            const auto measure = openAs(kNotoDevanagari, test.m_nPixels, eRenderer);
            const std::u16string utf16(test.m_text.begin(), test.m_text.end());
            const int nNearest = linearWidth(kNotoDevanagari, test.m_text, test.m_nPixels, ERounding::kNearest);
            EXPECT_EQ(measure->measure(utf16).m_nPixels, nNearest) << test.m_nPixels << " px";
            EXPECT_LT(nNearest, linearWidth(kNotoDevanagari, test.m_text, test.m_nPixels, ERounding::kUp));
        }
    }
}

TEST(TextMeasureRenderer, GdiDrawsABoxForEachCharacterTheCharacterMapLacks) {
    // DejaVu Sans Mono has no U+3000, U+034F or U+200B: GDI draws a box for
    // each, where a browser gives the wide space a space's glyph and hides
    // the other two.
    const std::u16string text = u"1\u3000000 a\u034Fb a\u200Bb \u3000";
    const auto gdi = openAs(kDejaVuSansMono, 16, ERenderer::kGdi);
    const auto browser = openAs(kDejaVuSansMono, 16, ERenderer::kBrowser);
    EXPECT_EQ(missingOf(gdi->measure(text)), U"\u3000\u034F\u200B");
    EXPECT_EQ(gdi->measure(text).m_missing[0].m_nOffset, 1u);
    EXPECT_EQ(missingOf(browser->measure(text)), U"");
    // Each box as wide as the font's .notdef glyph.
    EXPECT_EQ(gdi->measure(text).m_nPixels,
              hintedWidth(kDejaVuSansMono, std::u32string(text.begin(), text.end()), 16));
    // A combining mark the font lacks is a box of its own, told as a mark.
    const auto symbols = openAs(kNotoSymbols, 16, ERenderer::kGdi);
    const CTextWidth& marked = symbols->measure(u"e\u0301");
    ASSERT_EQ(missingOf(marked), U"\u0301");
    EXPECT_TRUE(marked.m_missing[0].m_bMark);
    EXPECT_EQ(marked.m_nPixels, symbols->measure(u"e\uFFFF").m_nPixels);   // as wide as any box
}

TEST(TextMeasureRenderer, WindowsShapesComplexRunsAndDrawsTheRestAsGdi) {
    const auto windows = openAs(kDejaVuSans, 16, ERenderer::kWindows);
    const auto gdi = openAs(kDejaVuSans, 16, ERenderer::kGdi);
    const auto uniscribe = openAs(kDejaVuSans, 16, ERenderer::kUniscribe);
    // Latin as GDI draws it, unkerned; Arabic joined, as Uniscribe shapes it.
    EXPECT_EQ(windows->measure(u"AVAVAV").m_nPixels, gdi->measure(u"AVAVAV").m_nPixels);
    const std::u16string arabic = u"\u0628\u0628\u0628\u0628";
    EXPECT_EQ(windows->measure(arabic).m_nPixels, uniscribe->measure(arabic).m_nPixels);
    EXPECT_LT(windows->measure(arabic).m_nPixels, gdi->measure(arabic).m_nPixels - 5);
    EXPECT_EQ(windows->measure(u"AVAVAV " + arabic).m_nPixels,
              gdi->measure(u"AVAVAV ").m_nPixels + uniscribe->measure(arabic).m_nPixels);
    // The tool's renderer unless told otherwise.
    CTextMeasure byDefault;
    std::string error;
    ASSERT_TRUE(byDefault.open(fontBytes(kDejaVuSans.m_szPath), "DejaVuSans.ttf", 16, &error));
    EXPECT_EQ(byDefault.renderer(), ERenderer::kWindows);
    EXPECT_EQ(byDefault.measure(u"AVAVAV").m_nPixels, gdi->measure(u"AVAVAV").m_nPixels);
}

TEST(TextMeasureRenderer, LineBreaksMakeLinesAndTabsAdvanceToTabStops) {
    for (const ERenderer eRenderer : {ERenderer::kGdi, ERenderer::kWindows, ERenderer::kBrowser}) {
        SCOPED_TRACE(labeltool::rendererName(eRenderer));
        const auto measure = openAs(kDejaVuSans, 16, eRenderer);
        const int nLong = measure->measure(u"much longer line").m_nPixels;
        for (const std::u16string text : {u"short\nmuch longer line", u"much longer line\r\nshort",
                                          u"short\rmuch longer line\n"}) {
            const CTextWidth& width = measure->measure(text);
            EXPECT_EQ(width.m_nPixels, nLong);
            EXPECT_TRUE(width.m_missing.empty());
        }
        EXPECT_EQ(measure->measure(u"short\nmuch longer line").m_lines.size(), 2u);
        EXPECT_EQ(measure->measure(u"a\r\nb").m_lines.size(), 2u);
        EXPECT_EQ(measure->measure(u"a\n").m_lines.size(), 2u);
        // Tab stops at a fixed spacing: "a" and "ab" reach the same stop.
        const CTextWidth& one = measure->measure(u"a\tx");
        const CTextWidth& two = measure->measure(u"ab\tx");
        ASSERT_EQ(one.m_lines.size(), 1u);
        ASSERT_EQ(one.m_lines[0].m_segments.size(), 2u);
        const int nStop = one.m_lines[0].m_segments[1].m_nX;
        EXPECT_EQ(two.m_lines[0].m_segments[1].m_nX, nStop);
        EXPECT_EQ(one.m_lines[0].m_segments[1].m_nBegin, 2u);
        EXPECT_EQ(one.m_nPixels, two.m_nPixels);
        EXPECT_GT(nStop, measure->measure(u"ab").m_nPixels);
        // Text past the first stop goes to the second, at twice its place.
        EXPECT_NEAR(measure->measure(u"\t\tx").m_lines[0].m_segments[2].m_nX, 2 * nStop, 1);
        EXPECT_TRUE(one.m_missing.empty());
    }
    // DrawTextW's stops: every 8 average character widths (DejaVu Sans:
    // 1038 units of 2048 an em, 8 px at 16 px).
    EXPECT_EQ(openAs(kDejaVuSans, 16, ERenderer::kWindows)->measure(u"a\tx").m_lines[0].m_segments[1].m_nX, 64);
}

// What cannot be read at all is the command's to tell (labeltool_fit_test.cpp).
TEST(TextMeasureOpen, FailsWithTheReasonOfFreeType) {
    const auto bytes = [](const std::string& text) { return std::make_shared<const std::string>(text); };
    const std::string cut = xmltest::readFile(kDejaVuSans.m_szPath).substr(0, 5000);
    // A bitmap font that FreeType reads and HarfBuzz does not.
    const std::string bdf = "STARTFONT 2.1\nFONT -x-t-medium-r-normal--8-80-75-75-c-80-iso10646-1\nSIZE 8 75 75\n"
                            "FONTBOUNDINGBOX 8 8 0 0\nCHARS 1\nSTARTCHAR A\nENCODING 65\nSWIDTH 500 0\n"
                            "DWIDTH 8 0\nBBX 8 8 0 0\nBITMAP\n" + xmltest::repeat("FF\n", 8) + "ENDCHAR\nENDFONT\n";
    struct CCase {
        std::shared_ptr<const std::string> m_font;
        double m_dPixels;
        std::string m_reason;
    };
    const std::vector<CCase> cases = {
        {bytes(xmltest::repeat("not a font\n", 100)), 16, "notes.ttf: unknown file format"},
        {bytes(""), 16, "notes.ttf: the file is empty"},
        {nullptr, 16, "notes.ttf: the file is empty"},
        {bytes(cut), 16, "notes.ttf: unknown file format"},
        {bytes(bdf), 16, "notes.ttf: not an OpenType or TrueType font"},
        {fontBytes(kDejaVuSans.m_szPath), 0, "the font size must be more than 0 and at most 1000 pixels"},
        {fontBytes(kDejaVuSans.m_szPath), 1001, "the font size must be more than 0 and at most 1000 pixels"},
    };
    for (const CCase& c : cases) {
        CTextMeasure measure;
        std::string error;
        EXPECT_FALSE(measure.open(c.m_font, "notes.ttf", c.m_dPixels, &error)) << c.m_reason;
        EXPECT_EQ(error, c.m_reason);
        EXPECT_FALSE(measure.isOpen());
        EXPECT_EQ(measure.measure(u"abc").m_nPixels, 0);
    }
    std::string reason;
    EXPECT_FALSE(CTextMeasure::canOpen(1001, &reason));
    EXPECT_EQ(reason, "the font size must be more than 0 and at most 1000 pixels");
    EXPECT_TRUE(CTextMeasure::canOpen(1000, &reason));
}

}  // namespace
