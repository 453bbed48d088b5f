// labeltool check: walks a label file with the loader's own functions and
// says, with its position, every label that will not reach the host as the
// file's author wrote it. The rules are the loader's; what this file adds is
// where in the file each outcome comes from, and why.
#include "labeltool.hpp"

#include "document.hpp"
#include "label_walk.hpp"
#include "platform.h"

#include <tinyxml.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace labeltool {

namespace {

using xmultilang::ELabelValue;

// Texts quoted in messages are cut to this many units.
constexpr std::size_t kShownUnits = 40;

std::string quoted(const std::u16string& text) {
    if (text.size() <= kShownUnits) return "\"" + escapedText(text) + "\"";
    return "\"" + escapedText(text.substr(0, kShownUnits)) + "...\"";
}

std::string quoted(const char* szText) { return std::string("\"") + szText + "\""; }

std::string named(const char* szName) { return std::string("'") + szName + "'"; }

std::string lowerAscii(const char* sz) {
    std::string out(sz);
    for (char& c : out) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return out;
}

// Edit distance with adjacent transpositions (optimal string alignment).
std::size_t editDistance(const std::string& a, const std::string& b) {
    std::vector<std::vector<std::size_t>> d(a.size() + 1, std::vector<std::size_t>(b.size() + 1));
    for (std::size_t i = 0; i <= a.size(); ++i) d[i][0] = i;
    for (std::size_t j = 0; j <= b.size(); ++j) d[0][j] = j;
    for (std::size_t i = 1; i <= a.size(); ++i) {
        for (std::size_t j = 1; j <= b.size(); ++j) {
            const std::size_t nCost = a[i - 1] == b[j - 1] ? 0 : 1;
            d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + nCost});
            if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1]) {
                d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
            }
        }
    }
    return d[a.size()][b.size()];
}

// The valid spelling that szName was most likely meant to be: one that
// differs only in letter case, or by at most two edits (one for short
// names). Null when szName is valid itself or near none.
const char* nearestName(const char* szName, const char* const* pNames, std::size_t nCount) {
    const std::string name = lowerAscii(szName);
    const char* szBest = nullptr;
    std::size_t nBest = 0;
    for (std::size_t i = 0; i < nCount; ++i) {
        if (std::strcmp(szName, pNames[i]) == 0) return nullptr;
        const std::string candidate = lowerAscii(pNames[i]);
        const std::size_t nAllowed = candidate.size() >= 5 ? 2 : 1;
        const std::size_t nDistance = editDistance(name, candidate);
        if (nDistance <= nAllowed && (szBest == nullptr || nDistance < nBest)) {
            szBest = pNames[i];
            nBest = nDistance;
        }
    }
    return szBest;
}

using xmultilang::labelAttributeIndex;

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

std::string elementName(const TiXmlElement& e) { return std::string("<") + e.Value() + ">"; }

std::string lineText(int nLine) { return "line " + std::to_string(nLine); }

// What a node is, for messages.
std::string nodeKind(const TiXmlNode& node) {
    if (node.ToComment() != nullptr) return "a comment";
    if (node.ToElement() != nullptr) return "element " + elementName(*node.ToElement());
    if (node.ToText() != nullptr) return "text";
    if (node.ToDeclaration() != nullptr) return "an XML declaration";
    return "markup";
}

// The whole UTF-8 text in UTF-16, through the library's conversion, with no
// limit on its length.
std::u16string fullConversion(const char* szText) {
    std::vector<char16_t> wzText(std::strlen(szText) + 1);
    const std::size_t nWritten = xmultilang::platform::utf8ToUtf16(szText, wzText.data(), wzText.size());
    return nWritten == 0 ? std::u16string() : std::u16string(wzText.data(), nWritten - 1);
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

struct CDefinition {
    int m_nLine = 0;
    std::u16string m_text;
};

class CChecker {
public:
    explicit CChecker(const std::string& path) : m_path(path) {}
    CCheckResult check();

private:
    void add(int nLine, int nColumn, ESeverity eSeverity, std::string message) {
        m_result.m_findings.push_back({nLine, nColumn, eSeverity, std::move(message)});
    }
    void add(const TiXmlBase& where, ESeverity eSeverity, std::string message) {
        add(where.Row(), where.Column(), eSeverity, std::move(message));
    }

    bool readFile();
    bool checkBytes();
    void positionOf(std::size_t nOffset, int* pnLine, int* pnColumn) const;
    void checkLoad(const TiXmlDocument& doc, std::size_t nTooDeep);
    void explainNoLabels(const TiXmlDocument& doc);
    void readAsUtf8(const TiXmlElement& first);
    std::string legacyReason(const TiXmlDocument& doc) const;
    void ignoredElement(const TiXmlElement& e, const std::string& where, bool bTextLost);
    void checkOutsideLabels(const TiXmlDocument& doc, const TiXmlElement& first);
    void checkLabelElement(const TiXmlElement& e, const TiXmlDocument& doc);
    void checkLabelId(const TiXmlElement& e, int nIndex, int nID);
    void checkLabelText(const TiXmlElement& e, int nID, const TiXmlDocument& doc);

    std::string m_path;
    std::string m_bytes;
    CCheckResult m_result;
    std::map<int, CDefinition> m_defined;
    // Label texts that would differ had the parser read the file as UTF-8.
    std::map<const TiXmlElement*, std::u16string> m_asUtf8;
};

bool CChecker::readFile() {
    std::FILE* pFile = std::fopen(m_path.c_str(), "rb");
    if (pFile == nullptr) {
        add(0, 0, ESeverity::kError, std::string("cannot read the file: ") + std::strerror(errno));
        return false;
    }
    char buffer[65536];
    std::size_t nRead = 0;
    while ((nRead = std::fread(buffer, 1, sizeof buffer, pFile)) > 0) m_bytes.append(buffer, nRead);
    const bool bFailed = std::ferror(pFile) != 0;
    const int nError = errno;
    std::fclose(pFile);
    if (bFailed) {
        add(0, 0, ESeverity::kError, std::string("cannot read the file: ") + std::strerror(nError));
        return false;
    }
    return true;
}

// Line and column of a byte, counting line breaks as the parser does (CR,
// LF and CR LF each end a line) and each byte as a column.
void CChecker::positionOf(std::size_t nOffset, int* pnLine, int* pnColumn) const {
    int nLine = 1;
    int nColumn = 1;
    for (std::size_t i = 0; i < nOffset && i < m_bytes.size(); ++i) {
        if (m_bytes[i] == '\r' || (m_bytes[i] == '\n' && (i == 0 || m_bytes[i - 1] != '\r'))) {
            ++nLine;
            nColumn = 1;
        } else if (m_bytes[i] != '\n') {
            ++nColumn;
        }
    }
    *pnLine = nLine;
    *pnColumn = nColumn;
}

// What the bytes alone tell: the parser reads a file only up to its first
// zero byte. False when nothing of the file can be read at all.
bool CChecker::checkBytes() {
    if (m_bytes.empty()) {
        add(0, 0, ESeverity::kError, "the file is empty: the library loads no labels");
        return false;
    }
    const bool bUtf16Bom = m_bytes.size() >= 2 && ((m_bytes[0] == '\xFF' && m_bytes[1] == '\xFE') ||
                                                   (m_bytes[0] == '\xFE' && m_bytes[1] == '\xFF'));
    const std::size_t nZero = m_bytes.find('\0');
    if (bUtf16Bom || nZero < 2) {
        add(1, 1, ESeverity::kError,
            "the file is saved as UTF-16: the parser reads nothing past its first zero byte, so "
            "the library loads no labels; save it as UTF-8");
        return false;
    }
    if (nZero != std::string::npos) {
        int nLine = 0;
        int nColumn = 0;
        positionOf(nZero, &nLine, &nColumn);
        add(nLine, nColumn, ESeverity::kError,
            "zero byte: the parser reads nothing past it, so nothing after it is loaded");
    }
    return true;
}

void CChecker::checkLoad(const TiXmlDocument& doc, std::size_t nTooDeep) {
    // A file that the loader refuses outright, for nesting deeper than the
    // parser may recurse: an error at the element that crosses the limit.
    if (nTooDeep != 0) {
        add(static_cast<int>(nTooDeep), 0, ESeverity::kError,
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
    add(doc.ErrorRow(), doc.ErrorRow() > 0 ? doc.ErrorCol() : 0, ESeverity::kError, message);
}

// The loader's structural checks failed: which one, and why.
void CChecker::explainNoLabels(const TiXmlDocument& doc) {
    const char* const kNothing = ": the library loads no labels";
    const TiXmlNode* pRoot = xmultilang::rootNode(doc);
    if (pRoot == nullptr) {
        const TiXmlElement* pTop = doc.FirstChildElement();
        if (pTop == nullptr) {
            add(0, 0, ESeverity::kError, std::string("no root element <SingleLang>") + kNothing);
            return;
        }
        std::string message = "the root element is " + elementName(*pTop) + ", not <SingleLang>";
        const char* const szRoot = xmultilang::kRootName;
        if (nearestName(pTop->Value(), &szRoot, 1) != nullptr) {
            message += " (did you mean <SingleLang>?)";
        }
        add(*pTop, ESeverity::kError, message + kNothing);
        return;
    }
    if (pRoot->ToElement() == nullptr) {
        add(*pRoot, ESeverity::kError,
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
            add(*p, ESeverity::kError,
                "element " + elementName(*p) +
                    " is not <Lang> (did you mean <Lang>?): the root has no <Lang> element, so the "
                    "library loads no labels");
            return;
        }
    }
    add(root, ESeverity::kError, std::string("the root <SingleLang> has no child element <Lang>") + kNothing);
}

// The parser decides per file whether character references give characters
// (UTF-8) or single bytes (legacy 8-bit text). Reading the same file again
// as UTF-8 shows which label texts that decision changes.
void CChecker::readAsUtf8(const TiXmlElement& first) {
    if (m_bytes.find("&#") == std::string::npos) return;
    TiXmlDocument asUtf8;
    asUtf8.LoadFile(m_path.c_str(), TIXML_ENCODING_UTF8);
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
        add(e, ESeverity::kError, "label ID " + std::to_string(nID) + " " + where + " and is not loaded");
        return;
    }
    const std::size_t nLabels = labelsBelow(e);
    if (nLabels > 0) {
        add(e, ESeverity::kError,
            "element " + elementName(e) + " " + where + " and is not read, nor the " +
                std::to_string(nLabels) + (nLabels == 1 ? " label element" : " label elements") +
                " inside it");
    } else if (bTextLost && holdsText(e)) {
        add(e, ESeverity::kError, "element " + elementName(e) + " " + where + " and is not read: its text is lost");
    } else {
        add(e, ESeverity::kWarning, "element " + elementName(e) + " " + where + " and is not read");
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
            add(*a, ESeverity::kError,
                "value " + quoted(a->Value()) + " of " + named(a->Name()) +
                    " is not an integer: the element is not loaded");
            bReported = true;
        }
    }
    if (bReported) return;
    for (const TiXmlAttribute* a = e.FirstAttribute(); a != nullptr; a = a->Next()) {
        const char* szMeant =
            nearestName(a->Name(), xmultilang::kLabelAttributes, xmultilang::kLabelAttributeCount);
        if (szMeant != nullptr) {
            add(*a, ESeverity::kError,
                named(a->Name()) + " is not a label attribute (did you mean " + named(szMeant) +
                    "?): the element is not loaded");
            bReported = true;
        }
    }
    if (!bReported) {
        add(e, ESeverity::kError, "element " + elementName(e) + " has no label attribute: it is not loaded");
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
                add(*a, ESeverity::kWarning,
                    "value " + quoted(a->Value()) + " of " + named(szName) + " is read as label ID " + id +
                        ": only its leading integer counts");
                break;
            case ELabelValue::kOutOfRange:
                add(*a, ESeverity::kError,
                    "value " + quoted(a->Value()) + " of " + named(szName) +
                        " lies outside the signed 32-bit range: the library reads it as label ID " + id);
                break;
            case ELabelValue::kInteger:
            case ELabelValue::kNotInteger:
                break;
            }
        } else if (nOther < nIndex) {
            add(*a, ESeverity::kWarning,
                "value " + quoted(a->Value()) + " of " + named(a->Name()) + " is not an integer and is passed over: " +
                    named(szName) + " gives the label ID " + id);
        } else {
            add(*a, ESeverity::kWarning,
                "several label attributes: " + named(szName) + " comes first in the list and gives the label ID " +
                    id + "; " + named(a->Name()) + " is ignored");
        }
    }

    const std::u16string text = storedText(e);
    const auto [it, bNew] = m_defined.insert({nID, CDefinition{e.Row(), text}});
    if (!bNew) {
        const std::string earlier = lineText(it->second.m_nLine);
        if (it->second.m_text == text) {
            add(e, ESeverity::kWarning,
                "label ID " + id + " is defined again with the same text (before on " + earlier + ")");
        } else if (it->second.m_text.empty()) {
            add(e, ESeverity::kWarning,
                "label ID " + id + " is defined again; the earlier definition on " + earlier +
                    " has an empty text, and this later one wins");
        } else {
            add(e, ESeverity::kError,
                "label ID " + id + " is already defined on " + earlier + "; this later definition wins, so " +
                    "the text on " + earlier + " never reaches the host");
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
        if (pFirst == nullptr) {
            add(e, ESeverity::kWarning, label + " has an empty text: the host gets an empty text");
        } else if (holdsText(e)) {
            add(*pFirst, ESeverity::kError,
                "the text of " + label + " is empty: its content begins with " + nodeKind(*pFirst) +
                    ", and only text that comes first counts");
        } else {
            add(e, ESeverity::kWarning, label + " has an empty text: its content is only " + nodeKind(*pFirst));
        }
        for (const TiXmlElement* p = e.FirstChildElement(); p != nullptr; p = p->NextSiblingElement()) {
            ignoredElement(*p, nested, false);
        }
        return;
    }

    const TiXmlText& text = *pFirst->ToText();
    // The loader's conversion decides; the whole text's length explains.
    const std::u16string stored = storedText(e);
    const std::u16string full = fullConversion(szText);
    if (stored.empty() && !full.empty()) {
        add(text, ESeverity::kError,
            "the text of " + label + " is " + std::to_string(full.size()) + " UTF-16 units long, more than " +
                std::to_string(xmultilang::kTextCapacity - 1) + ": the library stores an empty text");
    } else if (stored.size() > xmultilang::kOutCapacity - 1) {
        add(text, ESeverity::kError,
            "the text of " + label + " is " + std::to_string(stored.size()) + " UTF-16 units long: the host gets " +
                "at most its first " + std::to_string(xmultilang::kOutCapacity - 1));
    }

    const auto itUtf8 = m_asUtf8.find(&e);
    if (itUtf8 != m_asUtf8.end()) {
        add(text, ESeverity::kError,
            "character reference beyond ASCII in the text of " + label + ": the file is read as legacy 8-bit " +
                "text (" + legacyReason(doc) + "), so the host gets " + quoted(stored) + " instead of " +
                quoted(itUtf8->second) + "; write the character itself, or declare encoding=\"UTF-8\"");
    } else if (countOf(full, u'\uFFFD') > countOf(std::string(szText), "\xEF\xBF\xBD")) {
        add(text, ESeverity::kError,
            "the text of " + label + " is not valid UTF-8: each invalid sequence becomes U+FFFD, giving " +
                quoted(full));
    }

    bool bRunReported = false;
    for (const TiXmlNode* p = pFirst->NextSibling(); p != nullptr; p = p->NextSibling()) {
        if (p->ToElement() != nullptr) {
            ignoredElement(*p->ToElement(), nested, true);
        } else if (p->ToText() != nullptr && !bRunReported) {
            add(*p, ESeverity::kError,
                "only the first run of text of " + label + " counts (" + lineText(text.Row()) +
                    "): this text is lost");
            bRunReported = true;
        }
    }
}

CCheckResult CChecker::check() {
    if (readFile() && checkBytes()) {
        TiXmlDocument doc;
        // Columns count characters: a tab is one column, as in most editors'
        // "go to column".
        doc.SetTabSize(1);
        const std::size_t nTooDeep = xmultilang::loadDocument(doc, m_path.c_str());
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
    }
    std::stable_sort(m_result.m_findings.begin(), m_result.m_findings.end(),
                     [](const CFinding& a, const CFinding& b) {
                         return a.m_nLine != b.m_nLine ? a.m_nLine < b.m_nLine : a.m_nColumn < b.m_nColumn;
                     });
    return m_result;
}

}  // namespace

CCheckResult checkLabelFile(const std::string& szPath) { return CChecker(szPath).check(); }

}  // namespace labeltool
