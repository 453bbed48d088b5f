/*
 * Builds label files as strings from a stream of pseudo-random numbers. CRandom holds the one
 * piece of state, and the choices of name, value, text and kind of element draw from it, so
 * adding, dropping or moving a draw changes what follows it in the output. realisticLabelFile
 * seeds a generator of its own, whereas the hostile functions advance the caller's, so that two
 * calls in a row differ. Texts are built as finished markup and go into the file unchanged;
 * hostile attribute values are built as the bytes wanted after parsing and go through escapeValue
 * first.
 */
#include "label_generator.h"

#include "label_format.h"

#include <iterator>

namespace xmltest {

// The state moves on by an odd constant, so it runs through 2^64 values before it repeats; the
// shifts and multiplications then spread each bit over the result. The sums and products are meant
// to wrap, which unsigned arithmetic defines.
std::uint64_t CRandom::next() {
    std::uint64_t z = (m_nState += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

std::size_t CRandom::below(std::size_t nBound) { return static_cast<std::size_t>(next() % nBound); }

// Uses up one draw whatever the chance is, so percent(0) and percent(100) still move the sequence
// on. below(100) gives 0 to 99: with 3, the values 0, 1 and 2 count as true.
bool CRandom::percent(unsigned nPercent) { return below(100) < nPercent; }

namespace {

using xmultilang::kLabelAttributeCount;
using xmultilang::kLabelAttributes;

// N comes from the array's type, so the index stays within the table and a plain pointer does not
// compile. The result points to a string literal, which outlives the local tables some callers
// pass.
template <std::size_t N>
const char* pick(CRandom& rng, const char* const (&szChoices)[N]) {
    return szChoices[rng.below(N)];
}

const char* labelName(CRandom& rng) { return kLabelAttributes[rng.below(kLabelAttributeCount)]; }

// ---- realistic files --------------------------------------------------------

const char* const kEnglish[] = {"Open", "drawer", "Close", "status", "port", "Device", "serial", "Read",
                                "Write", "timeout", "Retry", "count", "Apply", "settings", "Cash",
                                "printer", "Monitor", "voltage", "Test", "Reset", "(ms)", "not", "found"};
// A hex escape takes in every hex digit that follows it, so a literal is split where the next
// letter is one of a to f: in "\xC3\x9F" "en" the e would otherwise join the escape.
const char* const kGerman[] = {"Schublade", "\xC3\xB6" "ffnen", "schlie\xC3\x9F" "en", "Ger\xC3\xA4t",
                               "Anschluss", "\xC3\x9C" "berwachung", "Spannung", "Z\xC3\xA4hler",
                               "Einstellungen", "\xC3\xBC" "bernehmen", "Kassenlade", "Pr\xC3\xBC" "fen"};
const char* const kFrench[] = {"Tiroir", "ouvrir", "fermer", "P\xC3\xA9riph\xC3\xA9rique", "tension",
                               "r\xC3\xA9" "essayer", "param\xC3\xA8tres", "d\xC3\xA9lai", "\xC3\xA9tat",
                               "caisse", "s\xC3\xA9rie"};
const char* const kJapanese[] = {"\xE5\xBC\x95\xE3\x81\x8D\xE5\x87\xBA\xE3\x81\x97",   // 引き出し
                                 "\xE9\x96\x8B\xE3\x81\x8F",                           // 開く
                                 "\xE9\x96\x89\xE3\x81\x98\xE3\x82\x8B",               // 閉じる
                                 "\xE7\x8A\xB6\xE6\x85\x8B",                           // 状態
                                 "\xE3\x83\x9D\xE3\x83\xBC\xE3\x83\x88",               // ポート
                                 "\xE9\x9B\xBB\xE5\x9C\xA7",                           // 電圧
                                 "\xE8\xA8\xAD\xE5\xAE\x9A"};                          // 設定

std::string phrase(CRandom& rng) {
    // One draw fixes the language for the whole phrase: 0 to 54 English, 55 to 69 German, 70 to 79
    // French, 80 to 99 Japanese, whose words follow each other without a blank.
    const std::size_t nLanguage = rng.below(100);
    const std::size_t nWords = 1 + rng.below(5);
    std::string text;
    for (std::size_t i = 0; i < nWords; ++i) {
        if (nLanguage < 80 && i > 0) text += ' ';
        if (nLanguage < 55) {
            text += pick(rng, kEnglish);
        } else if (nLanguage < 70) {
            text += pick(rng, kGerman);
        } else if (nLanguage < 80) {
            text += pick(rng, kFrench);
        } else {
            text += pick(rng, kJapanese);
        }
    }
    if (rng.percent(3)) text += " &amp; more";
    if (rng.percent(2)) text += " \xE2\x9A\xA0";            // U+26A0, warning sign
    if (rng.percent(1)) text += " \xF0\x9F\x94\x92";        // U+1F512, outside the BMP
    return text;
}

// ---- hostile files ----------------------------------------------------------

std::string escapeValue(const std::string& value) {
    std::string out;
    for (const char c : value) {
        // Where char is signed, a UTF-8 byte such as 0xC3 is negative and would pass the test for
        // control characters below; the unsigned copy keeps it out.
        const unsigned char u = static_cast<unsigned char>(c);
        if (c == '&') {
            out += "&amp;";
        } else if (c == '<') {
            out += "&lt;";
        } else if (c == '"') {
            out += "&quot;";
        } else if (u < 0x20 && c != ' ') {
            out += "&#" + std::to_string(u) + ";";
        } else {
            out += c;
        }
    }
    return out;
}

std::string digits(CRandom& rng, std::size_t nCount) {
    std::string out;
    for (std::size_t i = 0; i < nCount; ++i) out += static_cast<char>('0' + rng.below(10));
    return out;
}

std::string otherName(CRandom& rng) {
    std::string name = labelName(rng);
    switch (rng.below(4)) {
        case 0:  // one letter in the other case
            for (char& c : name) {
                // The break leaves the loop after the first letter, so a single letter changes:
                // "id" becomes "Id".
                if (c >= 'a' && c <= 'z') { c = static_cast<char>(c - 'a' + 'A'); break; }
                if (c >= 'A' && c <= 'Z') { c = static_cast<char>(c - 'A' + 'a'); break; }
            }
            return name;
        case 1:  // a prefix or an extension of a label name
            return rng.percent(50) ? name.substr(0, name.size() - 1) : name + "0";
        default: {
            const char* const kOthers[] = {"ID", "name", "note", "x", "Id", "IBUTTON", "Cash_Drawer3",
                                           "Cash_Drawer1_Action21", "Cash_Drawer1_Action0", "lang"};
            return pick(rng, kOthers);
        }
    }
}

std::string hostileText(CRandom& rng) {
    switch (rng.below(16)) {
        case 0: return "";
        case 1: return "   \n\t  ";
        case 2: return "  Cash \n\t drawer  ";
        case 3: return std::string(250 + rng.below(20), 'x');                 // about the limit
        case 4: {                                                           // 3-byte units about the limit
            std::string s;
            const std::size_t n = 255 + rng.below(8);
            for (std::size_t i = 0; i < n; ++i) s += "\xE2\x82\xAC";
            return s;
        }
        // With the emoji counting as two UTF-16 units, the text is 258, 259 or 260 units long; 259
        // is the longest the library stores, so the last of these is one too long.
        case 5: return std::string(256 + rng.below(3), 'y') + "\xF0\x9F\x98\x80";  // astral at the limit
        case 6: return "a\xFF" "b\xE2\x82" "c\xC3";                         // invalid UTF-8
        case 7: return "<![CDATA[  raw <text>\n  kept ]]>";
        case 8: return "<!-- first --> then text";
        case 9: return "one<b id=\"77\">two</b>three";
        case 10: return "&#xE9;&#233;&#x1F600;&lt;&amp;";
        case 11: return "<Lang id=\"" + digits(rng, 2) + "\">nested</Lang>";
        default: return phrase(rng);
    }
}

std::string hostileDeclaration(CRandom& rng) {
    switch (rng.below(6)) {
        case 0: return "";
        case 1: return "\xEF\xBB\xBF";
        case 2: return "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n";
        case 3: return "<?xml version=\"1.0\"?>\n";
        default: return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    }
}

}  // namespace

std::string hostileIdValue(CRandom& rng) {
    const char* const kBlanks[] = {" ", "  ", "\t", "\n", "\r", "\v", "\f", "\xC2\xA0"};
    const char* const kSigns[] = {"+", "-", "--", "+-", "-+", "- ", "+ "};
    const char* const kTails[] = {"abc", " 5", ".5", "e3", "x", "-", "\xC3\xA4", "\t"};
    std::string value;
    if (rng.percent(25)) value += pick(rng, kBlanks);
    if (rng.percent(10)) value += pick(rng, kBlanks);
    if (rng.percent(30)) value += rng.percent(80) ? (rng.percent(50) ? "-" : "+") : pick(rng, kSigns);
    switch (rng.below(12)) {
        case 0: break;                                                  // no digits
        case 1: value += pick(rng, kTails); break;                      // a word
        case 2: value += std::string(rng.below(12), '0') + digits(rng, 1 + rng.below(9)); break;
        case 3: value += digits(rng, 10); break;                        // about the 32-bit limit
        case 4: value += digits(rng, 11 + rng.below(20)); break;        // beyond 32 (and 64) bits
        case 5: {
            // Values on both sides of 2^31, 2^32 and 2^63, and 2^64 itself. A sign added above
            // shifts the meaning: "-2147483648" still fits signed 32 bits, "2147483648" does not.
            const char* const kEdges[] = {"2147483647", "2147483648", "2147483649", "4294967295",
                                          "4294967296", "4294967297", "9223372036854775807",
                                          "9223372036854775808", "18446744073709551616", "0", "00"};
            value += pick(rng, kEdges);
            break;
        }
        default: value += digits(rng, 1 + rng.below(4)); break;       // an ordinary ID
    }
    if (rng.percent(20)) value += pick(rng, kTails);
    // The length is given because a literal "\0" would end at its first byte and add nothing. The
    // 7 behind the zero shows whether a reader stops there.
    if (rng.percent(2)) value += std::string(1, '\0') + "7";
    return value;
}

std::string hostileLabelFile(CRandom& rng, std::size_t nElements) {
    std::string file = hostileDeclaration(rng);
    if (rng.percent(5)) file += "<!--SingleLang-->";
    file += rng.percent(3) ? "<Labels>\n" : "<SingleLang>\n";
    if (rng.percent(10)) file += "<Head id=\"1\">before the first Lang</Head>\n";
    // nElements must be above 0, since below takes a remainder by it.
    const std::size_t nCount = 1 + rng.below(nElements);
    for (std::size_t i = 0; i < nCount; ++i) {
        if (rng.percent(5)) file += "<!-- note -->\n";
        // The first element has to be a Lang, because the loader takes in nothing before one; the
        // later ones may carry another name and still be loaded.
        const char* szElement = (i == 0 || rng.percent(85)) ? "Lang" : (rng.percent(50) ? "Label" : "X");
        file += std::string("<") + szElement;
        std::string names[6];
        const std::size_t nAttributes = rng.below(6);
        for (std::size_t j = 0; j < nAttributes; ++j) {
            std::string& name = names[j];
            // Without the test for j the first attribute would call below(0), a division by zero,
            // and have no earlier name to repeat.
            if (j > 0 && rng.percent(2)) {
                name = names[rng.below(j)];                              // repeated: an XML error
            } else if (rng.percent(75)) {
                name = labelName(rng);
            } else {
                name = otherName(rng);
            }
            file += " " + name + "=\"" + escapeValue(hostileIdValue(rng)) + "\"";
        }
        if (rng.percent(8)) {
            file += "/>\n";
        } else {
            file += ">" + hostileText(rng) + "</" + szElement + ">\n";
        }
    }
    if (rng.percent(5)) {
        file += "<Lang id=\"5\">broken off";                            // an XML error at the end
    } else {
        file += "</SingleLang>\n";
    }
    return file;
}

std::string realisticLabelFile(std::size_t nLabels, std::uint64_t nSeed) {
    CRandom rng(nSeed);
    std::string file =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<!-- Label texts of the settings screens. Save as UTF-8. -->\n"
        "<SingleLang>\n";
    int nID = 0;
    for (std::size_t i = 0; i < nLabels; ++i) {
        nID += i == 0 ? 1 : 1 + static_cast<int>(rng.below(rng.percent(90) ? 2 : 40));
        // Shows a number 1 to 50 below nID now and then: at nID 30 a draw of 4 gives 25. It may
        // repeat an ID, hit a gap or fall below 1; nID stays as it is, so the next label goes on
        // from 30.
        const int nShownID = i > 0 && rng.percent(1) ? nID - 1 - static_cast<int>(rng.below(50)) : nID;
        const std::string value = std::to_string(nShownID);
        if (rng.percent(2)) file += "    <!-- " + std::string(pick(rng, kEnglish)) + " -->\n";
        file += "    <Lang";
        const std::size_t nKind = i == 0 ? 0 : rng.below(100);
        if (nKind < 45) {
            file += " id=\"" + value + "\"";
        } else if (nKind < 85) {
            file += std::string(" ") + labelName(rng) + "=\"" + value + "\"";
        } else if (nKind < 90) {                        // an early name and a late one
            // The ID under the second name lies 100000 above nID, so a reader that lets the wrong
            // attribute win gives a plainly different ID.
            file += std::string(" Cash_Drawer1=\"") + value + "\" id=\"" + std::to_string(nID + 100000) + "\"";
        } else if (nKind < 94) {                        // a word, then the number under a later name
            file += std::string(" IO_Type=\"serial\" ") + kLabelAttributes[1 + rng.below(kLabelAttributeCount - 1)] +
                    "=\"" + value + "\"";
        } else if (nKind < 98) {                        // a note beside the label attribute
            file += " note=\"" + std::string(pick(rng, kEnglish)) + "\" id=\"" + value + "\"";
        } else {                                        // no label attribute
            file += " name=\"" + value + "\"";
        }
        file += ">" + phrase(rng) + "</Lang>\n";
    }
    file += "</SingleLang>\n";
    return file;
}

}  // namespace xmltest
