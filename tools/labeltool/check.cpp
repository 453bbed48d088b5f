// labeltool check: walks a label file with the loader's own functions and
// says, with its position, every label that will not reach the host as the
// file's author wrote it. The rules are the loader's; what this file adds is
// where in the file each outcome comes from, and why. The file's bytes are
// read once and parsed only through the library's guarded reading.
#include "labeltool.hpp"

#include "console.h"
#include "document.hpp"
#include "host_text.h"
#include "label_walk.hpp"
#include "well_formed.h"

#include <tinyxml.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

namespace labeltool {

namespace {

using xmultilang::ELabelValue;
using xmultilang::labelAttributeIndex;

constexpr ESeverity E = ESeverity::kError;
constexpr ESeverity W = ESeverity::kWarning;

constexpr CRuleInfo kRules[kRuleCount] = {
    {"unreadable-file", "The file cannot be opened or read."},
    {"empty-file", "The file is empty: the library loads no labels."},
    {"wrong-encoding", "The file is not saved as UTF-8, the encoding the library reads texts in."},
    {"declared-encoding", "The XML declaration names an encoding other than UTF-8."},
    {"zero-byte", "A zero byte: the parser reads nothing past it."},
    {"not-xml", "The parser stops at an error: nothing after it is loaded."},
    {"nested-too-deep", "Elements nest deeper than the library allows: it refuses the whole file."},
    {"no-root", "No root element <SingleLang>: the library loads no labels."},
    {"root-shadowed", "A node whose text is \"SingleLang\" comes before the root and is taken for it."},
    {"no-lang-element", "The root has no <Lang> element: the library loads no labels."},
    {"unread-label", "A label element the library does not read."},
    {"unread-element", "An element the library does not read."},
    {"no-label-attribute", "An element without a label attribute is not loaded."},
    {"unknown-attribute", "A misspelt label attribute: the element is not loaded."},
    {"value-not-integer", "A label attribute's value is not an integer: the element is not loaded."},
    {"value-prefix", "Only the leading integer of a label attribute's value is read."},
    {"value-out-of-range", "A label ID outside the signed 32-bit range is read modulo 2^32."},
    {"value-passed-over", "A label attribute whose value is not an integer is passed over."},
    {"several-label-attributes", "Several label attributes: the first in the list gives the label ID."},
    {"duplicate-label", "A label ID defined more than once: the later definition wins."},
    {"empty-text", "A label with an empty text."},
    {"text-not-first", "A label's content does not begin with its text: the host gets an empty text."},
    {"text-too-long", "A label text too long for the library: it stores an empty text."},
    {"text-cut", "A label text longer than the host is handed: it is cut."},
    {"text-run-lost", "Only the first run of a label's text counts: the rest is lost."},
    {"invalid-utf8", "A label text that is not valid UTF-8: invalid sequences become U+FFFD."},
    {"reference-in-legacy-text", "A character reference beyond ASCII in a file read as 8-bit text."},
    {"bare-ampersand", "An '&' that starts no reference: the parser drops it."},
    {"unknown-entity", "An entity XML does not define: the parser keeps its name without the '&'."},
    {"reference-without-semicolon", "A reference without its ';': the parser drops the '&'."},
    {"null-reference", "A reference to U+0000: the text ends there."},
    {"forbidden-character", "A reference to a character that XML does not allow."},
    {"less-than-in-text", "A '<' inside a text starts markup: the text is cut there."},
    {"not-well-formed", "The library loads the file, but conforming XML parsers refuse it."},
};

// Texts quoted in messages are cut to this many units.
constexpr std::size_t kShownUnits = 40;

std::string quoted(const std::u16string& text) {
    if (text.size() <= kShownUnits) return "\"" + escapedText(text) + "\"";
    return "\"" + escapedText(text.substr(0, kShownUnits)) + "...\"";
}

// A value from the file, quoted with its control characters escaped, so
// that a message stays on one line.
std::string quoted(const char* szText) { return quoted(fullConversion(szText)); }

std::string named(const char* szName) { return "'" + escapedText(fullConversion(szName)) + "'"; }

// Visits every node below top, depth first, without recursion: the
// document's nesting is the file's to choose.
template <class F>
void forEachDescendant(const TiXmlNode& top, F visit) {
    const TiXmlNode* p = top.FirstChild();
    while (p != nullptr) {
        visit(*p);
        if (p->FirstChild() != nullptr) {
            p = p->FirstChild();
            continue;
        }
        while (p != &top && p->NextSibling() == nullptr) p = p->Parent();
        p = p == &top ? nullptr : p->NextSibling();
    }
}

bool holdsText(const TiXmlNode& top) {
    bool bText = false;
    forEachDescendant(top, [&](const TiXmlNode& node) { bText = bText || node.ToText() != nullptr; });
    return bText;
}

// Elements below top that would give a label ID if they were read.
std::size_t labelsBelow(const TiXmlNode& top) {
    std::size_t nLabels = 0;
    forEachDescendant(top, [&](const TiXmlNode& node) {
        int nID = 0;
        if (node.ToElement() != nullptr && xmultilang::findLabelAttribute(*node.ToElement(), &nID) >= 0) {
            ++nLabels;
        }
    });
    return nLabels;
}

std::string elementName(const TiXmlElement& e) { return "<" + escapedText(fullConversion(e.Value())) + ">"; }

std::string lineText(int nLine) { return "line " + std::to_string(nLine); }

// What a node is, for messages.
std::string nodeKind(const TiXmlNode& node) {
    if (node.ToComment() != nullptr) return "a comment";
    if (node.ToElement() != nullptr) return "element " + elementName(*node.ToElement());
    if (node.ToText() != nullptr) return "text";
    if (node.ToDeclaration() != nullptr) return "an XML declaration";
    return "markup";
}

std::size_t countOf(const std::u16string& text, char16_t c) {
    return static_cast<std::size_t>(std::count(text.begin(), text.end(), c));
}

std::size_t countOf(const std::string& text, const char* szPart) {
    std::size_t n = 0;
    for (std::size_t at = text.find(szPart); at != std::string::npos; at = text.find(szPart, at + 1)) ++n;
    return n;
}

std::u16string storedText(const TiXmlElement& e) {
    char16_t wzBuffer[xmultilang::kTextCapacity];
    const std::size_t nLength = xmultilang::convertLabelText(e, wzBuffer);
    return std::u16string(wzBuffer, nLength);
}

std::string hexCode(std::uint32_t nCode) {
    char sz[16];
    std::snprintf(sz, sizeof sz, "U+%04X", static_cast<unsigned>(nCode));
    return sz;
}

// Bytes of one UTF-8 character by its lead byte, as the parser counts them.
constexpr std::size_t utf8Length(unsigned char u) {
    return u < 0xC2 ? 1 : u < 0xE0 ? 2 : u < 0xF0 ? 3 : u < 0xF5 ? 4 : 1;
}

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

bool isNameByte(unsigned char u) {
    return u >= 0x80 || (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '_' ||
           u == '-' || u == '.' || u == ':';
}

// The text the parser is given, with the parser's way of counting lines and
// columns (tab size 1): a line per LF (line ends are normalised), a column
// per byte, or per UTF-8 character once the parser reads UTF-8.
class CSource {
public:
    explicit CSource(const std::string& bytes) : m_text(bytes.size() + 1 + xmultilang::kTextSlack) {
        bytes.copy(m_text.data(), bytes.size());
        xmultilang::prepareDocumentText(m_text.data(), bytes.size());
        m_nLength = std::strlen(m_text.data());
        m_lineStarts.push_back(0);
        for (std::size_t i = 0; i < m_nLength; ++i) {
            if (m_text[i] == '\n') m_lineStarts.push_back(i + 1);
        }
    }

    const char* text() const { return m_text.data(); }
    std::size_t length() const { return m_nLength; }
    void setUtf8(bool bUtf8) { m_bUtf8 = bUtf8; }
    bool utf8() const { return m_bUtf8; }

    // The byte at which the parser's (1-based) line and column stand.
    std::size_t offsetAt(int nLine, int nColumn) const {
        if (nLine < 1 || static_cast<std::size_t>(nLine) > m_lineStarts.size()) return m_nLength;
        std::size_t i = m_lineStarts[static_cast<std::size_t>(nLine - 1)];
        for (int nCol = 1; nCol < nColumn && i < m_nLength && m_text[i] != '\n';) i = step(i, &nCol);
        return i;
    }

    // The parser's line and column of a byte.
    void positionOf(std::size_t nOffset, int* pnLine, int* pnColumn) const {
        const auto it = std::upper_bound(m_lineStarts.begin(), m_lineStarts.end(), nOffset);
        const std::size_t nLine = static_cast<std::size_t>(it - m_lineStarts.begin());
        int nCol = 1;
        for (std::size_t i = m_lineStarts[nLine - 1]; i < nOffset && i < m_nLength;) i = step(i, &nCol);
        *pnLine = static_cast<int>(nLine);
        *pnColumn = nCol;
    }

    // The byte after the character at i, as the parser steps (GetChar).
    std::size_t next(std::size_t i) const {
        return i + (m_bUtf8 ? utf8Length(static_cast<unsigned char>(m_text[i])) : 1);
    }

private:
    // One step of TiXmlParsingData::Stamp within a line.
    std::size_t step(std::size_t i, int* pnCol) const {
        const unsigned char* u = reinterpret_cast<const unsigned char*>(m_text.data()) + i;
        if (!m_bUtf8) {
            ++*pnCol;
            return i + 1;
        }
        if (u[0] == 0xEF) {
            if (u[1] == 0 || u[2] == 0) return i + 1;
            const bool bZeroWidth = (u[1] == 0xBB && u[2] == 0xBF) || (u[1] == 0xBF && (u[2] == 0xBE || u[2] == 0xBF));
            if (!bZeroWidth) ++*pnCol;
            return i + 3;
        }
        ++*pnCol;
        return i + utf8Length(u[0]);
    }

    std::vector<char> m_text;
    std::size_t m_nLength = 0;
    std::vector<std::size_t> m_lineStarts;
    bool m_bUtf8 = false;
};

// What the bytes are as UTF-8, up to the parser's end of text.
struct CUtf8Survey {
    std::size_t m_nInvalid = 0;     // invalid sequences
    std::size_t m_nMultiByte = 0;   // valid sequences of more than one byte
    std::size_t m_nFirstInvalid = 0;
};

CUtf8Survey surveyUtf8(const char* szText, std::size_t nLength) {
    CUtf8Survey survey;
    const unsigned char* u = reinterpret_cast<const unsigned char*>(szText);
    for (std::size_t i = 0; i < nLength;) {
        if (u[i] < 0x80) {
            ++i;
            continue;
        }
        std::size_t n = 0;
        std::uint32_t nMin = 0;
        if (u[i] >= 0xC2 && u[i] <= 0xDF) n = 2, nMin = 0x80;
        else if (u[i] >= 0xE0 && u[i] <= 0xEF) n = 3, nMin = 0x800;
        else if (u[i] >= 0xF0 && u[i] <= 0xF4) n = 4, nMin = 0x10000;
        bool bValid = n > 0 && i + n <= nLength;
        std::uint32_t nCode = n > 0 ? (u[i] & (0x7Fu >> n)) : 0;
        for (std::size_t k = 1; bValid && k < n; ++k) {
            bValid = (u[i + k] & 0xC0) == 0x80;
            nCode = (nCode << 6) | (u[i + k] & 0x3Fu);
        }
        bValid = bValid && nCode >= nMin && nCode <= 0x10FFFF && (nCode < 0xD800 || nCode > 0xDFFF);
        if (bValid) {
            ++survey.m_nMultiByte;
            i += n;
        } else {
            if (survey.m_nInvalid++ == 0) survey.m_nFirstInvalid = i;
            ++i;
        }
    }
    return survey;
}

struct CDefinition {
    int m_nLine = 0;
    std::u16string m_text;
};

class CChecker {
public:
    explicit CChecker(const std::string& bytes) : m_bytes(bytes), m_source(bytes) {}
    CCheckResult check();

private:
    CFinding& add(int nLine, int nColumn, ESeverity eSeverity, ERule eRule, std::string message) {
        CFinding f;
        f.m_nLine = nLine;
        f.m_nColumn = nColumn;
        f.m_eSeverity = eSeverity;
        f.m_eRule = eRule;
        f.m_message = std::move(message);
        m_result.m_findings.push_back(std::move(f));
        return m_result.m_findings.back();
    }
    CFinding& add(const TiXmlBase& where, ESeverity eSeverity, ERule eRule, std::string message) {
        return add(where.Row(), where.Column(), eSeverity, eRule, std::move(message));
    }
    CFinding& addAt(std::size_t nOffset, ESeverity eSeverity, ERule eRule, std::string message) {
        int nLine = 0;
        int nColumn = 0;
        m_source.positionOf(nOffset, &nLine, &nColumn);
        return add(nLine, nColumn, eSeverity, eRule, std::move(message));
    }
    // A finding about label nID, whose text the host gets as host.
    static void about(CFinding& f, int nID, const std::u16string* pHost = nullptr) {
        f.m_nLabelId = nID;
        if (pHost != nullptr) f.m_host = *pHost;
    }

    bool checkBytes();
    void checkEncoding(const TiXmlDocument& doc);
    void checkLoad(const TiXmlDocument& doc, std::size_t nTooDeep);
    void checkWellFormed();
    void explainNoLabels(const TiXmlDocument& doc);
    void readAsUtf8(const TiXmlElement& first);
    std::string legacyReason(const TiXmlDocument& doc) const;
    void ignoredElement(const TiXmlElement& e, const std::string& where, bool bTextLost);
    void checkOutsideLabels(const TiXmlDocument& doc, const TiXmlElement& first);
    void checkLabelElement(const TiXmlElement& e, const TiXmlDocument& doc);
    void checkLabelId(const TiXmlElement& e, int nIndex, int nID);
    void checkLabelText(const TiXmlElement& e, int nID, const TiXmlDocument& doc);
    bool checkReferences(const TiXmlText& text, int nID, const std::u16string& host);
    const char* suggestedAttribute(const char* szName);

    const std::string& m_bytes;
    CSource m_source;
    CCheckResult m_result;
    std::map<int, CDefinition> m_defined;
    // Label texts that would differ had the parser read the file as UTF-8.
    std::map<const TiXmlElement*, std::u16string> m_asUtf8;
    // The nearest label attribute for each name seen that is not one.
    std::unordered_map<std::string, const char*> m_suggestions;
    bool m_bEncodingReported = false;
    bool m_bValidUtf8 = true;
};

// What the bytes alone tell: the parser reads a file only up to its first
// zero byte. False when nothing of the file can be read at all.
bool CChecker::checkBytes() {
    if (m_bytes.empty()) {
        add(0, 0, E, ERule::kEmptyFile, "the file is empty: the library loads no labels");
        return false;
    }
    const bool bBomLe = m_bytes.size() >= 2 && m_bytes[0] == '\xFF' && m_bytes[1] == '\xFE';
    const bool bBomBe = m_bytes.size() >= 2 && m_bytes[0] == '\xFE' && m_bytes[1] == '\xFF';
    const std::size_t nZero = m_bytes.find('\0');
    if (bBomLe || bBomBe || nZero < 2) {
        const char* szName = bBomLe || (!bBomBe && nZero == 1) ? "UTF-16LE" : "UTF-16BE";
        add(1, 1, E, ERule::kWrongEncoding,
            std::string("the file is saved as ") + szName +
                ": the parser reads nothing past its first zero byte, so the library loads no labels; "
                "convert it to UTF-8 (iconv -f " + szName + " -t UTF-8, or save it as UTF-8 in the editor)");
        return false;
    }
    if (nZero != std::string::npos) {
        addAt(m_source.length(), E, ERule::kZeroByte,
              "zero byte: the parser reads nothing past it, so nothing after it is loaded");
    }
    return true;
}

// How the parser reads the file's bytes, and what the library makes of
// them: it converts every text from UTF-8, whatever the file declares. A file
// in another encoding is reported once.
void CChecker::checkEncoding(const TiXmlDocument& doc) {
    const TiXmlDeclaration* pDeclaration = nullptr;
    const TiXmlNode* pRoot = doc.FirstChildElement();
    for (const TiXmlNode* p = doc.FirstChild(); p != nullptr && p != pRoot; p = p->NextSibling()) {
        if (p->ToDeclaration() != nullptr) {
            pDeclaration = p->ToDeclaration();
            break;
        }
    }
    const std::string declared = pDeclaration != nullptr ? pDeclaration->Encoding() : "";
    const std::string lower = [&] {
        std::string s = declared;
        for (char& c : s) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
        return s;
    }();
    const bool bDeclaresUtf8 = lower.empty() || lower.rfind("utf-8", 0) == 0 || lower.rfind("utf8", 0) == 0;
    const bool bBom = m_bytes.rfind("\xEF\xBB\xBF", 0) == 0;
    // The parser counts columns in UTF-8 characters once it reads UTF-8.
    m_source.setUtf8(bBom || (pDeclaration != nullptr && bDeclaresUtf8));

    const CUtf8Survey survey = surveyUtf8(m_source.text(), m_source.length());
    m_bValidUtf8 = survey.m_nInvalid == 0;
    if (survey.m_nInvalid > 0 && survey.m_nMultiByte == 0) {
        // Not a stray byte in a UTF-8 file: the whole file is in an 8-bit
        // encoding.
        // A declared name is taken only when it looks like one.
        const bool bName = !declared.empty() && declared.size() < 40 &&
                           std::all_of(declared.begin(), declared.end(), [](char c) {
                               return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                                      c == '-' || c == '_' || c == '.' || c == ':';
                           });
        const std::string likely = likelyEncoding(m_bytes, bDeclaresUtf8 || !bName ? "" : declared);
        std::string message = "the file is not UTF-8";
        if (!bDeclaresUtf8) message += " (its XML declaration names encoding " + quoted(declared.c_str()) + ")";
        message += ": it is most likely " + likely +
                   ", and the library reads every text as UTF-8, so each character beyond ASCII becomes U+FFFD "
                   "(the first one here); convert the file to UTF-8 (iconv -f " + likely + " -t UTF-8)";
        if (!bDeclaresUtf8) message += " and declare encoding=\"UTF-8\"";
        addAt(survey.m_nFirstInvalid, E, ERule::kWrongEncoding, message);
        m_bEncodingReported = true;
    } else if (!bDeclaresUtf8) {
        add(*pDeclaration, W, ERule::kDeclaredEncoding,
            "the XML declaration names encoding " + quoted(declared.c_str()) +
                ", but the file's bytes are UTF-8 and the library reads them as UTF-8: other XML tools will "
                "read them as " + quoted(declared.c_str()) + "; declare encoding=\"UTF-8\"");
        m_bEncodingReported = true;
    }
}

void CChecker::checkLoad(const TiXmlDocument& doc, std::size_t nTooDeep) {
    // A file that the loader refuses outright, for nesting deeper than the
    // parser may recurse: an error at the element that crosses the limit.
    if (nTooDeep != 0) {
        add(static_cast<int>(nTooDeep), 0, E, ERule::kNestedTooDeep,
            "elements nest more than " + std::to_string(xmultilang::kMaxNestingDepth) +
                " levels deep here: the library refuses the whole file and loads no labels");
        return;
    }
    // The parser's own verdict, at the line where it gave up.
    if (!doc.Error()) return;
    // Cut off at a zero byte, the parser gives no position; the zero byte
    // has been reported where it is.
    if (doc.ErrorRow() == 0 && m_bytes.find('\0') != std::string::npos) return;
    std::string message = std::string("not XML: ") + doc.ErrorDesc();
    while (!message.empty() && message.back() == '.') message.pop_back();
    if (doc.ErrorRow() > 0) message += "; nothing from here on is loaded";
    add(doc.ErrorRow(), doc.ErrorRow() > 0 ? doc.ErrorCol() : 0, E, ERule::kNotXml, message);
}

// A file that the library loads but a conforming XML parser refuses: one
// warning, where that parser stops, unless a finding already tells what is
// wrong there (an error or a forbidden character on that line, the parser's
// own error, the encoding).
void CChecker::checkWellFormed() {
    const CWellFormedness verdict = wellFormedness(m_bytes);
    if (verdict.m_bWellFormed || m_bEncodingReported) return;
    for (const CFinding& f : m_result.m_findings) {
        if (f.m_eRule == ERule::kNotXml || f.m_eRule == ERule::kZeroByte) return;
        const bool bExplains = f.m_eSeverity == E || f.m_eRule == ERule::kForbiddenCharacter;
        if (bExplains && f.m_nLine == verdict.m_nLine) return;
    }
    add(verdict.m_nLine, verdict.m_nColumn, W, ERule::kNotWellFormed,
        "the library loads this file, but conforming XML parsers refuse it here (" + verdict.m_reason +
            "): editors, diff tools and converters may fail on it");
}

// The loader's structural checks failed: which one, and why.
void CChecker::explainNoLabels(const TiXmlDocument& doc) {
    const char* const kNothing = ": the library loads no labels";
    const TiXmlNode* pRoot = xmultilang::rootNode(doc);
    if (pRoot == nullptr) {
        const TiXmlElement* pTop = doc.FirstChildElement();
        if (pTop == nullptr) {
            add(0, 0, E, ERule::kNoRoot, std::string("no root element <SingleLang>") + kNothing);
            return;
        }
        std::string message = "the root element is " + elementName(*pTop) + ", not <SingleLang>";
        const char* const szRoot = xmultilang::kRootName;
        if (nearestName(pTop->Value(), &szRoot, 1) != nullptr) {
            message += " (did you mean <SingleLang>?)";
        }
        add(*pTop, E, ERule::kNoRoot, message + kNothing);
        return;
    }
    if (pRoot->ToElement() == nullptr) {
        add(*pRoot, E, ERule::kRootShadowed,
            nodeKind(*pRoot) + " whose whole text is \"SingleLang\" comes before the root element: "
                               "the library takes it for the root and loads no labels");
        return;
    }
    // The root is there: the check that failed is the one for the first
    // label element.
    const TiXmlElement& root = *pRoot->ToElement();
    const char* const szLang = xmultilang::kFirstLabelName;
    for (const TiXmlElement* p = root.FirstChildElement(); p != nullptr; p = p->NextSiblingElement()) {
        if (nearestName(p->Value(), &szLang, 1) != nullptr) {
            add(*p, E, ERule::kNoLangElement,
                "element " + elementName(*p) +
                    " is not <Lang> (did you mean <Lang>?): the root has no <Lang> element, so the "
                    "library loads no labels");
            return;
        }
    }
    add(root, E, ERule::kNoLangElement, std::string("the root <SingleLang> has no child element <Lang>") + kNothing);
}

// The parser decides per file whether character references give characters
// (UTF-8) or single bytes (legacy 8-bit text). Reading the same file again
// as UTF-8 shows which label texts that decision changes.
void CChecker::readAsUtf8(const TiXmlElement& first) {
    // Bytes that are not UTF-8 read as UTF-8 tell nothing about references.
    if (!m_bValidUtf8 || m_bytes.find("&#") == std::string::npos) return;
    TiXmlDocument asUtf8;
    // Read as UTF-8, a lead byte can swallow the next end tag and so nest
    // what was shallow: the reading is guarded like any other, and a file
    // too deep under it is not compared.
    if (xmultilang::parseDocument(asUtf8, m_bytes.data(), m_bytes.size(), xmultilang::ETextEncoding::kUtf8) != 0) {
        return;
    }
    xmultilang::CFailedCheck failed;
    const TiXmlElement* pOther = xmultilang::firstLabelElement(asUtf8, &failed);
    for (const TiXmlElement* p = &first; p != nullptr && pOther != nullptr;
         p = xmultilang::nextLabelElement(*p), pOther = xmultilang::nextLabelElement(*pOther)) {
        // Invalid UTF-8 can make the two readings part ways; compare only
        // while they agree on the structure.
        if (p->Row() != pOther->Row() || std::strcmp(p->Value(), pOther->Value()) != 0) break;
        const std::u16string asRead = storedText(*p);
        const std::u16string asUtf8Text = storedText(*pOther);
        if (asRead != asUtf8Text) m_asUtf8[p] = asUtf8Text;
    }
}

std::string CChecker::legacyReason(const TiXmlDocument& doc) const {
    const TiXmlNode* pRoot = xmultilang::rootNode(doc);
    for (const TiXmlNode* p = doc.FirstChild(); p != nullptr && p != pRoot; p = p->NextSibling()) {
        if (p->ToDeclaration() != nullptr) {
            return std::string("no UTF-8 byte-order mark, and its XML declaration names encoding \"") +
                   p->ToDeclaration()->Encoding() + "\"";
        }
    }
    return "no UTF-8 byte-order mark and no XML declaration";
}

// An element the loader does not read: where says why.
void CChecker::ignoredElement(const TiXmlElement& e, const std::string& where, bool bTextLost) {
    int nID = 0;
    if (xmultilang::findLabelAttribute(e, &nID) >= 0) {
        about(add(e, E, ERule::kUnreadLabel, "label ID " + std::to_string(nID) + " " + where + " and is not loaded"),
              nID);
        return;
    }
    const std::size_t nLabels = labelsBelow(e);
    if (nLabels > 0) {
        add(e, E, ERule::kUnreadLabel,
            "element " + elementName(e) + " " + where + " and is not read, nor the " +
                std::to_string(nLabels) + (nLabels == 1 ? " label element" : " label elements") +
                " inside it");
    } else if (bTextLost && holdsText(e)) {
        add(e, E, ERule::kUnreadElement, "element " + elementName(e) + " " + where + " and is not read: its text is lost");
    } else {
        add(e, W, ERule::kUnreadElement, "element " + elementName(e) + " " + where + " and is not read");
    }
}

void CChecker::checkOutsideLabels(const TiXmlDocument& doc, const TiXmlElement& first) {
    const TiXmlNode* pRoot = first.Parent();
    for (const TiXmlElement* p = doc.FirstChildElement(); p != nullptr; p = p->NextSiblingElement()) {
        if (p != pRoot) ignoredElement(*p, "lies outside the root <SingleLang>", false);
    }
    for (const TiXmlElement* p = pRoot->FirstChildElement(); p != &first; p = p->NextSiblingElement()) {
        ignoredElement(*p, "comes before the first <Lang> element", false);
    }
}

void CChecker::checkLabelElement(const TiXmlElement& e, const TiXmlDocument& doc) {
    int nID = 0;
    const int nIndex = xmultilang::findLabelAttribute(e, &nID);
    if (nIndex >= 0) {
        checkLabelId(e, nIndex, nID);
        checkLabelText(e, nID, doc);
        return;
    }
    // No label attribute reads as an integer: the element is passed over.
    bool bReported = false;
    for (const TiXmlAttribute* a = e.FirstAttribute(); a != nullptr; a = a->Next()) {
        if (labelAttributeIndex(a->Name()) >= 0) {
            add(*a, E, ERule::kValueNotInteger,
                "value " + quoted(a->Value()) + " of " + named(a->Name()) +
                    " is not an integer: the element is not loaded");
            bReported = true;
        }
    }
    if (bReported) return;
    for (const TiXmlAttribute* a = e.FirstAttribute(); a != nullptr; a = a->Next()) {
        const char* szMeant = suggestedAttribute(a->Name());
        if (szMeant != nullptr) {
            add(*a, E, ERule::kUnknownAttribute,
                named(a->Name()) + " is not a label attribute (did you mean " + named(szMeant) +
                    "?): the element is not loaded");
            bReported = true;
        }
    }
    if (!bReported) {
        add(e, E, ERule::kNoLabelAttribute, "element " + elementName(e) + " has no label attribute: it is not loaded");
    }
}

void CChecker::checkLabelId(const TiXmlElement& e, int nIndex, int nID) {
    const char* szName = xmultilang::kLabelAttributes[nIndex];
    const std::string id = std::to_string(nID);
    for (const TiXmlAttribute* a = e.FirstAttribute(); a != nullptr; a = a->Next()) {
        const int nOther = labelAttributeIndex(a->Name());
        if (nOther < 0) continue;
        if (nOther == nIndex) {
            int nRead = 0;
            switch (xmultilang::classifyLabelValue(a->Value(), &nRead)) {
            case ELabelValue::kPrefix:
                about(add(*a, W, ERule::kValuePrefix,
                          "value " + quoted(a->Value()) + " of " + named(szName) + " is read as label ID " + id +
                              ": only its leading integer counts"),
                      nID);
                break;
            case ELabelValue::kOutOfRange:
                about(add(*a, E, ERule::kValueOutOfRange,
                          "value " + quoted(a->Value()) + " of " + named(szName) +
                              " lies outside the signed 32-bit range: the library reads it as label ID " + id),
                      nID);
                break;
            case ELabelValue::kInteger:
            case ELabelValue::kNotInteger:
                break;
            }
        } else if (nOther < nIndex) {
            about(add(*a, W, ERule::kValuePassedOver,
                      "value " + quoted(a->Value()) + " of " + named(a->Name()) +
                          " is not an integer and is passed over: " + named(szName) + " gives the label ID " + id),
                  nID);
        } else {
            about(add(*a, W, ERule::kSeveralLabelAttributes,
                "several label attributes: " + named(szName) + " comes first in the list and gives the label ID " +
                    id + "; " + named(a->Name()) + " is ignored"), nID);
        }
    }

    const std::u16string text = storedText(e);
    const auto [it, bNew] = m_defined.insert({nID, CDefinition{e.Row(), text}});
    if (!bNew) {
        const std::string earlier = lineText(it->second.m_nLine);
        if (it->second.m_text == text) {
            about(add(e, W, ERule::kDuplicateLabel,
                      "label ID " + id + " is defined again with the same text (before on " + earlier + ")"),
                  nID, &text);
        } else if (it->second.m_text.empty()) {
            about(add(e, W, ERule::kDuplicateLabel,
                      "label ID " + id + " is defined again; the earlier definition on " + earlier +
                          " has an empty text, and this later one wins"),
                  nID, &text);
        } else {
            about(add(e, E, ERule::kDuplicateLabel,
                      "label ID " + id + " is already defined on " + earlier + "; this later definition wins, so " +
                          "the text on " + earlier + " never reaches the host"),
                  nID, &text);
        }
        it->second = CDefinition{e.Row(), text};
    }
}

void CChecker::checkLabelText(const TiXmlElement& e, int nID, const TiXmlDocument& doc) {
    const std::string label = "label ID " + std::to_string(nID);
    const std::string nested = "is nested inside " + label + " (" + lineText(e.Row()) + ")";
    const TiXmlNode* pFirst = e.FirstChild();
    const char* szText = e.GetText();

    if (szText == nullptr) {
        const std::u16string empty;
        if (pFirst == nullptr) {
            about(add(e, W, ERule::kEmptyText, label + " has an empty text: the host gets an empty text"), nID,
                  &empty);
        } else if (holdsText(e)) {
            about(add(*pFirst, E, ERule::kTextNotFirst,
                      "the text of " + label + " is empty: its content begins with " + nodeKind(*pFirst) +
                          ", and only text that comes first counts"),
                  nID, &empty);
        } else {
            about(add(e, W, ERule::kEmptyText, label + " has an empty text: its content is only " + nodeKind(*pFirst)),
                  nID, &empty);
        }
        for (const TiXmlElement* p = e.FirstChildElement(); p != nullptr; p = p->NextSiblingElement()) {
            ignoredElement(*p, nested, false);
        }
        return;
    }

    const TiXmlText& text = *pFirst->ToText();
    // The loader's conversion decides; the whole text's length explains.
    const std::u16string stored = storedText(e);
    // What the host is handed: at most 99 units, a surrogate pair kept whole.
    const std::u16string host = stored.substr(0, xmultilang::handedLength(stored.data(), stored.size()));
    const std::u16string full = fullConversion(szText);
    if (stored.empty() && !full.empty()) {
        about(add(text, E, ERule::kTextTooLong,
                  "the text of " + label + " is " + std::to_string(full.size()) + " UTF-16 units long, more than " +
                      std::to_string(xmultilang::kTextCapacity - 1) + ": the library stores an empty text"),
              nID, &host);
    } else if (stored.size() > xmultilang::kOutCapacity - 1) {
        about(add(text, E, ERule::kTextCut,
                  "the text of " + label + " is " + std::to_string(stored.size()) + " UTF-16 units long: the host " +
                      "gets at most its first " + std::to_string(xmultilang::kOutCapacity - 1)),
              nID, &host);
    }

    // A '<' inside the text swallows the markup after it, end tags included:
    // what that hides is said once, with the '<'.
    const std::size_t nBefore = m_result.m_findings.size();
    const bool bCut = !text.CDATA() && checkReferences(text, nID, host);
    // A reference that gives no character explains the U+FFFD it leaves.
    const bool bFound = m_result.m_findings.size() > nBefore;

    const auto itUtf8 = m_asUtf8.find(&e);
    if (itUtf8 != m_asUtf8.end()) {
        about(add(text, E, ERule::kReferenceInLegacyText,
                  "character reference beyond ASCII in the text of " + label + ": the file is read as legacy " +
                      "8-bit text (" + legacyReason(doc) + "), so the host gets " + quoted(stored) + " instead of " +
                      quoted(itUtf8->second) + "; write the character itself, or declare encoding=\"UTF-8\""),
              nID, &host);
    } else if (!m_bEncodingReported && !bFound && countOf(full, u'\uFFFD') > countOf(std::string(szText), "\xEF\xBF\xBD")) {
        about(add(text, E, ERule::kInvalidUtf8,
                  "the text of " + label + " is not valid UTF-8: each invalid sequence becomes U+FFFD, giving " +
                      quoted(full)),
              nID, &host);
    }
    if (bCut) return;

    bool bRunReported = false;
    for (const TiXmlNode* p = pFirst->NextSibling(); p != nullptr; p = p->NextSibling()) {
        if (p->ToElement() != nullptr) {
            ignoredElement(*p->ToElement(), nested, true);
        } else if (p->ToText() != nullptr && !bRunReported) {
            about(add(*p, E, ERule::kTextRunLost,
                      "only the first run of text of " + label + " counts (" + lineText(text.Row()) +
                          "): this text is lost"),
                  nID, &host);
            bRunReported = true;
        }
    }
}

// The references of a label text as the parser reads them (GetEntity), and
// the '<' that ends it: each one that gives the host something else than the
// file's author meant. True when a '<' inside the text cuts it.
bool CChecker::checkReferences(const TiXmlText& text, int nID, const std::u16string& host) {
    const char* const sz = m_source.text();
    const std::size_t nEnd = m_source.length();
    const std::string label = "label ID " + std::to_string(nID);
    const std::string gets = "the host gets " + quoted(host);
    std::size_t i = m_source.offsetAt(text.Row(), text.Column());
    while (i < nEnd && sz[i] != '<') {
        if (sz[i] != '&') {
            i = m_source.next(i);
            continue;
        }
        const std::size_t nAmp = i;
        if (sz[i + 1] == '#' && sz[i + 2] != 0) {
            // A character reference runs to the next ';'; the parser has
            // read its digits (it stops at an error otherwise).
            const bool bHex = sz[i + 2] == 'x';
            const char* pSemicolon = std::strchr(sz + i + 2, ';');
            if (pSemicolon == nullptr) return false;
            const std::string digits(sz + i + (bHex ? 3 : 2), pSemicolon);
            const std::string written(sz + i, pSemicolon + 1);
            i = static_cast<std::size_t>(pSemicolon - sz) + 1;
            const char* const szDigits = bHex ? "0123456789abcdefABCDEF" : "0123456789";
            if (digits.find_first_not_of(szDigits) != std::string::npos) return false;   // the parser stops here
            std::uint64_t nCode = 0;
            for (char c : digits) {
                const int nDigit = c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10;
                nCode = std::min<std::uint64_t>(nCode * (bHex ? 16u : 10u) + static_cast<unsigned>(nDigit), 0x7FFFFFFF);
            }
            // Read as 8-bit text, a reference gives the low byte of its code.
            const bool bNull = digits.empty() || nCode == 0 || (!m_source.utf8() && (nCode & 0xFF) == 0);
            if (bNull) {
                about(addAt(nAmp, E, ERule::kNullReference,
                            quoted(written.c_str()) + " in the text of " + label +
                                " gives U+0000, which ends the text: " + gets +
                                "; remove it (XML has no way to write U+0000)"),
                      nID, &host);
            } else if (!isXmlChar(static_cast<std::uint32_t>(nCode))) {
                // Surrogates and codes beyond U+10FFFF give no character
                // (U+FFFD or nothing, by platform); the others arrive as
                // written.
                const bool bLost = nCode > 0x10FFFF || (nCode >= 0xD800 && nCode <= 0xDFFF);
                const std::string code = nCode > 0x10FFFF ? "a code beyond U+10FFFF"
                                                          : hexCode(static_cast<std::uint32_t>(nCode));
                about(addAt(nAmp, bLost ? E : W, ERule::kForbiddenCharacter,
                            quoted(written.c_str()) + " in the text of " + label + " refers to " + code +
                                ", which XML does not allow" +
                                (bLost ? ": it is no character, and the host gets U+FFFD or nothing in its place; "
                                         "write the character meant instead"
                                       : ": other XML tools refuse the file; remove it")),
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
        if (bSemicolon) {
            const std::string written = "&" + name + ";";
            std::string fix = "write &amp;" + name + "; for the text " + quoted(written.c_str());
            for (const CHtmlEntity& entity : kHtmlEntities) {
                if (name == entity.m_szName) {
                    const std::u16string character(1, static_cast<char16_t>(entity.m_nCode));
                    fix = "write the character itself (" + hexCode(entity.m_nCode) + ", " + quoted(character) + ")";
                }
            }
            about(addAt(nAmp, E, ERule::kUnknownEntity,
                        "unknown entity " + quoted(written.c_str()) + " in the text of " + label +
                            ": XML defines only &amp; &lt; &gt; &quot; &apos;, and the parser keeps \"" + name +
                            ";\" without the '&': " + gets + "; " + fix),
                  nID, &host);
        } else if (bXmlName) {
            about(addAt(nAmp, E, ERule::kReferenceWithoutSemicolon,
                        quoted(("&" + name).c_str()) + " in the text of " + label +
                            " lacks its ';': the parser drops the '&', so " + gets + "; write &" + name + ";"),
                  nID, &host);
        } else {
            about(addAt(nAmp, E, ERule::kBareAmpersand,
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
    std::string message = "'<' in the text of " + label + " starts markup: the text ends there, so " + gets +
                          ", and the parser takes " + quoted(swallowed.c_str()) + " for one unknown tag";
    const TiXmlElement* pElement = text.Parent() != nullptr ? text.Parent()->ToElement() : nullptr;
    const std::size_t nHidden = pElement != nullptr ? labelsBelow(*pElement) : 0;
    if (nHidden > 0) {
        message += nHidden == 1 ? std::string(" and the label element after it is")
                                : " and the " + std::to_string(nHidden) + " label elements after it are";
        message += " nested inside " + label + " and not loaded";
    }
    about(addAt(i, E, ERule::kLessThanInText, message + "; write &lt;"), nID, &host);
    return true;
}

const char* CChecker::suggestedAttribute(const char* szName) {
    // Computed once per distinct name: a file may misspell one name on
    // every line.
    const auto [it, bNew] = m_suggestions.try_emplace(szName, nullptr);
    if (bNew) it->second = nearestName(szName, xmultilang::kLabelAttributes, xmultilang::kLabelAttributeCount);
    return it->second;
}

CCheckResult CChecker::check() {
    if (checkBytes()) {
        TiXmlDocument doc;
        // Columns count characters: a tab is one column, as in most editors'
        // "go to column".
        doc.SetTabSize(1);
        const std::size_t nTooDeep = xmultilang::parseDocument(doc, m_bytes.data(), m_bytes.size());
        checkEncoding(doc);
        checkLoad(doc, nTooDeep);

        xmultilang::CFailedCheck failed;
        const TiXmlElement* pFirst = xmultilang::firstLabelElement(doc, &failed);
        if (nTooDeep != 0) {
            // Refused unparsed: there is nothing more to explain.
        } else if (pFirst == nullptr) {
            explainNoLabels(doc);
        } else {
            readAsUtf8(*pFirst);
            checkOutsideLabels(doc, *pFirst);
            for (const TiXmlElement* p = pFirst; p != nullptr; p = xmultilang::nextLabelElement(*p)) {
                checkLabelElement(*p, doc);
            }
            m_result.m_nLabels = m_defined.size();
        }
        if (nTooDeep == 0) checkWellFormed();
    }
    std::stable_sort(m_result.m_findings.begin(), m_result.m_findings.end(),
                     [](const CFinding& a, const CFinding& b) {
                         return a.m_nLine != b.m_nLine ? a.m_nLine < b.m_nLine : a.m_nColumn < b.m_nColumn;
                     });
    return m_result;
}

}  // namespace

const CRuleInfo& ruleInfo(ERule eRule) { return kRules[static_cast<std::size_t>(eRule)]; }

CCheckResult checkLabelBytes(const std::string& bytes) { return CChecker(bytes).check(); }

CCheckResult checkLabelFile(const std::string& szPath) {
    std::string bytes;
    const int nError = xmultilang::readFileBytes(szPath.c_str(), bytes);
    return nError == 0 ? checkLabelBytes(bytes) : unreadableResult(nError);
}

CCheckResult unreadableResult(int nError) {
    CCheckResult result;
    result.m_nReadError = nError;
    CFinding f;
    f.m_eRule = ERule::kUnreadableFile;
    f.m_message = std::string("cannot read the file: ") + std::strerror(nError);
    result.m_findings.push_back(f);
    return result;
}

}  // namespace labeltool
