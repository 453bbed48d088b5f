#include "check/references.hpp"

#include "check/label_nodes.hpp"
#include "check/message_text.hpp"

#include "reference_number.h"

#include <tinyxml.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <iterator>

namespace labeltool {

namespace {

constexpr ESeverity E = ESeverity::kError;
constexpr ESeverity W = ESeverity::kWarning;

// Whether nCode may appear in an XML document.
bool isXmlChar(std::uint32_t nCode) {
    if (nCode < 0x20) return nCode == 0x9 || nCode == 0xA || nCode == 0xD;
    if (nCode >= 0xD800 && nCode <= 0xDFFF) return false;
    return nCode != 0xFFFE && nCode != 0xFFFF && nCode <= 0x10FFFF;
}

// A few entities of HTML that translators write, with the character meant.
struct CHtmlEntity {
    const char* m_szName;
    std::uint32_t m_nCode;
};
constexpr CHtmlEntity kHtmlEntities[] = {
    {"nbsp", 0xA0},   {"copy", 0xA9},   {"reg", 0xAE},    {"trade", 0x2122}, {"euro", 0x20AC},
    {"pound", 0xA3},  {"yen", 0xA5},    {"cent", 0xA2},   {"deg", 0xB0},     {"micro", 0xB5},
    {"times", 0xD7},  {"divide", 0xF7}, {"plusmn", 0xB1}, {"hellip", 0x2026}, {"ndash", 0x2013},
    {"mdash", 0x2014}, {"laquo", 0xAB}, {"raquo", 0xBB},  {"bdquo", 0x201E}, {"ldquo", 0x201C},
    {"rdquo", 0x201D}, {"lsquo", 0x2018}, {"rsquo", 0x2019}, {"sect", 0xA7},  {"para", 0xB6},
    {"middot", 0xB7}, {"bull", 0x2022}, {"auml", 0xE4},   {"ouml", 0xF6},    {"uuml", 0xFC},
    {"Auml", 0xC4},   {"Ouml", 0xD6},   {"Uuml", 0xDC},   {"szlig", 0xDF},   {"eacute", 0xE9},
    {"egrave", 0xE8}, {"agrave", 0xE0}, {"ccedil", 0xE7}, {"ntilde", 0xF1},  {"Eacute", 0xC9},
};

// The five entities XML predefines.
constexpr const char* kXmlEntities[] = {"amp", "lt", "gt", "quot", "apos"};

// What the host gets in place of a reference to nCode that is no character:
// in UTF-8 the parser writes a surrogate as three bytes and a code up to
// 0x1FFFFF as four, each of which becomes U+FFFD, and nothing for a code
// beyond; read as 8-bit text, the code's low byte, which beyond ASCII
// becomes U+FFFD.
std::string inPlaceOf(std::uint32_t nCode, bool bUtf8) {
    if (!bUtf8) return (nCode & 0xFF) < 0x80 ? hexCode(nCode & 0xFF) + " in its place" : "U+FFFD in its place";
    if (nCode > 0x1FFFFF) return "nothing in its place";
    return nCode > 0xFFFF ? "four U+FFFD in its place" : "three U+FFFD in its place";
}

bool isNameByte(unsigned char u) {
    return u >= 0x80 || (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '_' ||
           u == '-' || u == '.' || u == ':';
}

}  // namespace

bool checkReferences(const CSource& source, const TiXmlText& text, int nID, const std::u16string& host,
                     CFindings& findings) {
    const char* const sz = source.text();
    const std::size_t nEnd = source.length();
    // The words of a finding, made only for one: most texts have none.
    std::string label;
    std::string gets;
    const auto words = [&] {
        if (!label.empty()) return;
        label = "label ID " + std::to_string(nID);
        gets = "the host gets " + quoted(host);
    };
    std::size_t i = source.offsetAt(text.Row(), text.Column());
    while (i < nEnd && sz[i] != '<') {
        if (sz[i] != '&') {
            i = source.next(i);
            continue;
        }
        const std::size_t nAmp = i;
        if (sz[i + 1] == '#' && sz[i + 2] != 0) {
            // A character reference runs to the next ';'; the parser has
            // read its digits (it stops at an error otherwise).
            const char* pSemicolon = std::strchr(sz + i + 2, ';');
            if (pSemicolon == nullptr) return false;
            const std::string written(sz + i, pSemicolon + 1);
            const xmultilang::CReferenceNumber number =
                xmultilang::referenceNumber(xmultilang::referenceDigits(sz + i, pSemicolon), pSemicolon, sz[i + 2] == 'x');
            i = static_cast<std::size_t>(pSemicolon - sz) + 1;
            if (!number.m_bDigits) return false;   // the parser stops here
            const std::uint32_t nCode = number.m_nCode;
            // Every build reads a number of 2^32 or more modulo 2^32.
            const std::string beyond = " is 2^32 or more, which the parser reads modulo 2^32 as " + hexCode(nCode);
            // Read as 8-bit text, a reference gives the low byte of its code.
            const bool bNull = nCode == 0 || (!source.utf8() && (nCode & 0xFF) == 0);
            if (bNull) {
                words();
                about(addAt(findings, source, nAmp, E, ERule::kNullReference,
                            quoted(written.c_str()) + " in the text of " + label +
                                (number.m_bBeyond32Bits ? beyond + ", which" : std::string(" gives U+0000, which")) +
                                " ends the text: " + gets + "; remove it (XML has no way to write U+0000)"),
                      nID, &host);
            } else if (number.m_bBeyond32Bits || !isXmlChar(nCode)) {
                words();
                // Surrogates and codes beyond U+10FFFF give no character; the
                // others arrive as written.
                const bool bLost = nCode > 0x10FFFF || (nCode >= 0xD800 && nCode <= 0xDFFF);
                const std::string code = nCode > 0x10FFFF ? "a code beyond U+10FFFF" : hexCode(nCode);
                std::string message = quoted(written.c_str()) + " in the text of " + label;
                if (number.m_bBeyond32Bits) {
                    message += bLost ? beyond + ", which is no character: the host gets " + inPlaceOf(nCode, source.utf8())
                                     : beyond + ": " + gets;
                    message += "; write the character meant instead";
                } else if (bLost) {
                    message += " refers to " + code + ", which XML does not allow: it is no character, and the host gets " +
                               inPlaceOf(nCode, source.utf8()) + "; write the character meant instead";
                } else {
                    message += " refers to " + code + ", which XML does not allow: other XML tools refuse the file; remove it";
                }
                about(addAt(findings, source, nAmp, bLost || number.m_bBeyond32Bits ? E : W, ERule::kForbiddenCharacter,
                            message),
                      nID, &host);
            }
            continue;
        }
        bool bPredefined = false;
        for (const char* szEntity : kXmlEntities) {
            const std::size_t n = std::strlen(szEntity);
            if (std::strncmp(sz + i + 1, szEntity, n) == 0 && sz[i + 1 + n] == ';') {
                i += n + 2;
                bPredefined = true;
                break;
            }
        }
        if (bPredefined) continue;
        // Anything else: the parser drops the '&' and reads on after it.
        std::size_t nName = i + 1;
        while (nName < nEnd && isNameByte(static_cast<unsigned char>(sz[nName]))) ++nName;
        const std::string name(sz + i + 1, sz + nName);
        const bool bSemicolon = !name.empty() && sz[nName] == ';';
        const bool bXmlName =
            std::find_if(std::begin(kXmlEntities), std::end(kXmlEntities),
                         [&](const char* szEntity) { return name == szEntity; }) != std::end(kXmlEntities);
        words();
        if (bSemicolon) {
            const std::string written = "&" + name + ";";
            std::string fix = "write &amp;" + name + "; for the text " + quoted(written.c_str());
            for (const CHtmlEntity& entity : kHtmlEntities) {
                if (name == entity.m_szName) {
                    const std::u16string character(1, static_cast<char16_t>(entity.m_nCode));
                    fix = "write the character itself (" + hexCode(entity.m_nCode) + ", " + quoted(character) + ")";
                }
            }
            about(addAt(findings, source, nAmp, E, ERule::kUnknownEntity,
                        "unknown entity " + quoted(written.c_str()) + " in the text of " + label +
                            ": XML defines only &amp; &lt; &gt; &quot; &apos;, and the parser keeps \"" + name +
                            ";\" without the '&': " + gets + "; " + fix),
                  nID, &host);
        } else if (bXmlName) {
            about(addAt(findings, source, nAmp, E, ERule::kReferenceWithoutSemicolon,
                        quoted(("&" + name).c_str()) + " in the text of " + label +
                            " lacks its ';': the parser drops the '&', so " + gets + "; write &" + name + ";"),
                  nID, &host);
        } else {
            about(addAt(findings, source, nAmp, E, ERule::kBareAmpersand,
                        "'&' in the text of " + label + " starts no reference: the parser drops it, so " + gets +
                            "; write &amp;"),
                  nID, &host);
        }
        ++i;
    }
    // The parser ends the text at '<'; markup follows unless the '<' starts
    // no tag, comment or declaration.
    if (i >= nEnd) return false;
    const unsigned char u = static_cast<unsigned char>(sz[i + 1]);
    const bool bMarkup = u == '/' || u == '!' || u == '?' || u == '_' || u >= 0x80 || (u >= 'a' && u <= 'z') ||
                         (u >= 'A' && u <= 'Z');
    if (bMarkup) return false;
    const char* pClose = std::strchr(sz + i, '>');
    const std::string swallowed = pClose == nullptr ? std::string(sz + i) : std::string(sz + i, pClose + 1);
    words();
    std::string message = "'<' in the text of " + label + " starts markup: the text ends there, so " + gets +
                          ", and the parser takes " + quoted(swallowed.c_str()) + " for one unknown tag";
    const TiXmlElement* pElement = text.Parent() != nullptr ? text.Parent()->ToElement() : nullptr;
    const std::size_t nHidden = pElement != nullptr ? labelsBelow(*pElement) : 0;
    if (nHidden > 0) {
        message += nHidden == 1 ? std::string(" and the label element after it is")
                                : " and the " + std::to_string(nHidden) + " label elements after it are";
        message += " nested inside " + label + " and not loaded";
    }
    about(addAt(findings, source, i, E, ERule::kLessThanInText, message + "; write &lt;"), nID, &host);
    return true;
}

}  // namespace labeltool
