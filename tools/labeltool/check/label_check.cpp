// labeltool check: walks a label file with the loader's own functions and
// says, with its position, every label that will not reach the host as the
// file's author wrote it. The rules are the loader's; what this file adds is
// where in the file each outcome comes from, and why. The file's bytes are
// read once and parsed only through the library's guarded reading. The
// findings model, the source text and the reading of references have files
// of their own beside this one.
#include "check/label_check.hpp"

#include "check/label_nodes.hpp"
#include "check/leading_text.hpp"
#include "check/message_text.hpp"
#include "check/references.hpp"
#include "xml/source_text.hpp"
#include "xml/well_formed.h"
#include "system/beside.hpp"
#include "system/inputs.hpp"
#include "label_file/label_file.hpp"
#include "label_file/read_back.hpp"
#include "measure/width_rules.hpp"
#include "text/placeholders.hpp"
#include "text/review.hpp"
#include "system/progress.hpp"
#include "system/charset.h"
#include "text/spelling.hpp"
#include "text/unicode.hpp"

#include "document.hpp"
#include "label_walk.hpp"
#include "utf8_sequence.h"

#include <tinyxml.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace labeltool {

namespace {

using xmultilang::ELabelValue;
using xmultilang::labelAttributeIndex;

constexpr ESeverity E = ESeverity::kError;
constexpr ESeverity W = ESeverity::kWarning;

std::size_t countOf(const std::u16string& text, char16_t c) {
    return static_cast<std::size_t>(std::count(text.begin(), text.end(), c));
}

std::size_t countOf(const char* szText, const char* szPart) {
    std::size_t n = 0;
    for (const char* p = std::strstr(szText, szPart); p != nullptr; p = std::strstr(p + 1, szPart)) ++n;
    return n;
}

// What the bytes are as UTF-8, up to the parser's end of text.
struct CUtf8Survey {
    std::size_t m_nInvalid = 0;     // bytes that start no well-formed sequence
    std::size_t m_nMultiByte = 0;   // well-formed sequences of more than one byte
    std::size_t m_nFirstInvalid = 0;
};

// The survey of the zero-terminated text of nLength bytes.
CUtf8Survey surveyUtf8(const char* szText, std::size_t nLength) {
    CUtf8Survey survey;
    const unsigned char* u = reinterpret_cast<const unsigned char*>(szText);
    // Whether the eight bytes from i are ASCII.
    const auto asciiEight = [u](std::size_t i) {
        std::uint64_t nEight = 0;
        std::memcpy(&nEight, u + i, sizeof nEight);
        return (nEight & 0x8080808080808080u) == 0;
    };
    for (std::size_t i = 0; i < nLength;) {
        while (i + 8 <= nLength && asciiEight(i)) i += 8;
        if (i >= nLength) break;
        if (u[i] < 0x80) {
            ++i;
            continue;
        }
        // Unicode's table of well-formed sequences, as the library converts
        // by it; an ill-formed byte is counted one by one.
        const xmultilang::utf8::CSequence sequence = xmultilang::utf8::sequenceAt(u + i);
        if (sequence.m_bWellFormed) {
            if (sequence.m_nBytes > 1) ++survey.m_nMultiByte;
            i += sequence.m_nBytes;
        } else {
            if (survey.m_nInvalid++ == 0) survey.m_nFirstInvalid = i;
            ++i;
        }
    }
    return survey;
}


class CChecker {
public:
    // pSource: the text the parser was given, CSource(bytes), when it is
    // at hand.
    explicit CChecker(const std::string& bytes, const CSource* pSource = nullptr)
        : m_bytes(bytes), m_source(pSource != nullptr ? *pSource : CSource(bytes)) {
        m_source.setUtf8(false);
    }
    // pParsed: the bytes as parseDocument parsed them (tab size 1), with
    // what it returned; null to parse them here.
    CCheckResult check(const TiXmlDocument* pParsed = nullptr, std::size_t nTooDeepParsed = 0);
    // Shows the labels as they are checked, as labels of what.
    void showProgress(CProgress* pProgress, std::string what) {
        m_pProgress = pProgress;
        m_what = std::move(what);
    }
    // Where the verdict of a conforming parser comes from, when it is
    // reached elsewhere.
    void takeWellFormedness(std::function<CWellFormedness()> wellFormed) { m_wellFormed = std::move(wellFormed); }
    // From how many label elements on the texts of the second half are
    // checked on a thread of their own, beside the rest.
    void checkInPartsFrom(std::size_t nLabels) { m_nInPartsFrom = nLabels; }

private:
    // A checker for a part of the check, on a thread of its own: a copy of
    // this one as it stands, every field of it, so that the part reads the
    // file as this one has found it read so far, whatever a rule keeps;
    // only what the part must not share starts anew: its findings, and the
    // progress and the parser's verdict, which stay this one's.
    CChecker partBeside() const {
        CChecker part(*this);
        part.m_findings = CFindings();
        part.m_pProgress = nullptr;
        part.m_wellFormed = nullptr;
        return part;
    }

    CFinding& add(int nLine, int nColumn, ESeverity eSeverity, ERule eRule, std::string message) {
        return m_findings.add(nLine, nColumn, eSeverity, eRule, std::move(message));
    }
    CFinding& add(const TiXmlBase& where, ESeverity eSeverity, ERule eRule, std::string message) {
        return add(where.Row(), where.Column(), eSeverity, eRule, std::move(message));
    }
    CFinding& addAt(std::size_t nOffset, ESeverity eSeverity, ERule eRule, std::string message) {
        return labeltool::addAt(m_findings, m_source, nOffset, eSeverity, eRule, std::move(message));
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
    void checkLabelElements(const TiXmlElement& first, const TiXmlDocument& doc);
    // nPlace: the element's place among the label elements, for its
    // findings' tags; bText: its text too (else a part beside checks it).
    void checkLabelElement(const TiXmlElement& e, const TiXmlDocument& doc, std::size_t nPlace, bool bText);
    void checkLabelId(const TiXmlElement& e, int nIndex, int nID);
    void checkBudget(const TiXmlElement& e, int nID);
    void checkLabelText(const TiXmlElement& e, int nID, const TiXmlDocument& doc);
    // The findings of a translation held to its base text, but those its
    // x-skip names.
    void reviewTranslation(const TiXmlElement& e, const TiXmlText& text, int nID, const std::u16string& base,
                           const std::u16string& stored, const std::u16string& host);
    const char* suggestedAttribute(const char* szName);

    const std::string& m_bytes;
    CSource m_source;
    CFindings m_findings;
    // Each label ID: the element that defines it so far (the document
    // outlives the check), whose text is taken again only for a duplicate.
    std::unordered_map<int, const TiXmlElement*> m_defined;
    // Label texts that would differ had the parser read the file as UTF-8.
    std::map<const TiXmlElement*, std::u16string> m_asUtf8;
    // The nearest label attribute for each name seen that is not one.
    std::unordered_map<std::string, const char*> m_suggestions;
    bool m_bEncodingReported = false;
    bool m_bValidUtf8 = true;
    CProgress* m_pProgress = nullptr;
    std::string m_what;
    std::function<CWellFormedness()> m_wellFormed;
    std::size_t m_nInPartsFrom = kCheckInPartsFrom;
};

// The tags of the findings (CFindings::tag), as the check made in one go
// makes them: 0 before the labels, each label's attributes, then its text,
// and after the labels.
std::uint64_t attributesTag(std::size_t nPlace) { return 1 + 2 * static_cast<std::uint64_t>(nPlace); }
std::uint64_t textTag(std::size_t nPlace) { return 2 + 2 * static_cast<std::uint64_t>(nPlace); }
std::uint64_t afterLabelsTag(std::size_t nLabels) { return attributesTag(nLabels); }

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
    // The parser counts columns in UTF-8 characters once it reads UTF-8.
    m_source.setUtf8(parsesAsUtf8(doc, m_bytes));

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
    const CWellFormedness verdict = m_wellFormed ? m_wellFormed() : wellFormedness(m_bytes);
    if (verdict.m_bWellFormed || m_bEncodingReported) return;
    for (const CFinding& f : m_findings.list()) {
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

// The label elements in order. In a large file the texts of the second half
// are checked beside the rest, by a checker of their own that starts as this
// one stands (partBeside); their findings then join this one's, tagged as
// the check made in one go makes them, so that they sort into its order.
void CChecker::checkLabelElements(const TiXmlElement& first, const TiXmlDocument& doc) {
    std::vector<const TiXmlElement*> elements;
    for (const TiXmlElement* p = &first; p != nullptr; p = xmultilang::nextLabelElement(*p)) elements.push_back(p);
    const std::size_t nBeside = elements.size() >= m_nInPartsFrom ? elements.size() / 2 : elements.size();
    CChecker texts = partBeside();
    m_defined.reserve(elements.size());
    std::future<void> besideTexts = beside([&texts, &elements, &doc, nBeside] {
        for (std::size_t i = nBeside; i < elements.size(); ++i) {
            int nID = 0;
            if (xmultilang::findLabelAttribute(*elements[i], &nID) < 0) continue;
            texts.m_findings.tag(textTag(i));
            texts.checkLabelText(*elements[i], nID, doc);
        }
    });
    for (std::size_t i = 0; i < elements.size(); ++i) {
        if (m_pProgress != nullptr) m_pProgress->step(m_what, i + 1, 0);
        checkLabelElement(*elements[i], doc, i, i < nBeside);
    }
    if (m_pProgress != nullptr) m_pProgress->clear();
    besideTexts.get();
    m_findings.append(std::move(texts.m_findings));
    m_findings.tag(afterLabelsTag(elements.size()));
}

void CChecker::checkLabelElement(const TiXmlElement& e, const TiXmlDocument& doc, std::size_t nPlace, bool bText) {
    m_findings.tag(attributesTag(nPlace));
    int nID = 0;
    const int nIndex = xmultilang::findLabelAttribute(e, &nID);
    if (nIndex >= 0) {
        checkLabelId(e, nIndex, nID);
        checkBudget(e, nID);
        m_findings.tag(textTag(nPlace));
        if (bText) checkLabelText(e, nID, doc);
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

// x-width holds what a width file's line would: a value that is no budget
// there is none here either.
void CChecker::checkBudget(const TiXmlElement& e, int nID) {
    for (const TiXmlAttribute* a = e.FirstAttribute(); a != nullptr; a = a->Next()) {
        int nWidth = 0;
        if (std::strcmp(a->Name(), kWidthAttribute) != 0 || parseBudget(a->Value(), &nWidth)) continue;
        about(add(*a, E, ERule::kWidthNotABudget,
                  "value " + quoted(a->Value()) + " of " + named(kWidthAttribute) + " is not a width (" +
                      budgetRule() + "): the text of label ID " + std::to_string(nID) +
                      " is measured against no budget"),
              nID);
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

    const auto [it, bNew] = m_defined.insert({nID, &e});
    if (!bNew) {
        const std::u16string text = storedText(e);
        const std::u16string earlierText = storedText(*it->second);
        const std::string earlier = lineText(it->second->Row());
        if (earlierText == text) {
            about(add(e, W, ERule::kDuplicateLabel,
                      "label ID " + id + " is defined again with the same text (before on " + earlier + ")"),
                  nID, &text);
        } else if (earlierText.empty()) {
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
        it->second = &e;
    }
}

void CChecker::checkLabelText(const TiXmlElement& e, int nID, const TiXmlDocument& doc) {
    const std::string label = "label ID " + std::to_string(nID);
    // Where an element inside the label is: said only for one.
    const auto nested = [&] { return "is nested inside " + label + " (" + lineText(e.Row()) + ")"; };
    const TiXmlNode* pFirst = e.FirstChild();
    const char* szText = e.GetText();
    // The loader's conversion decides; the whole text's length explains.
    const std::u16string stored = szText != nullptr ? storedText(e) : std::u16string();
    const std::u16string host = szText != nullptr ? hostText(stored) : std::u16string();

    // What the parser passes over before the text: a character written
    // there as itself that the host never gets, and a text of white space
    // references that the parser reads and drops.
    const CLeadingRun run = leadingRun(m_source, e);
    if (run.m_bFound && run.m_cZeroWidth != 0) {
        about(addAt(run.m_nZeroWidth, E, ERule::kLeadingZeroWidth,
                    "the text of " + label + " begins with " + hexCode(run.m_cZeroWidth) +
                        ", which the parser passes over as white space: the host gets " + quoted(host) +
                        " without it" + (run.m_cZeroWidth == 0xFEFF ? "; write it as &#xFEFF; to keep it" : "")),
              nID, &host);
    }
    const bool bDropped = run.m_bFound && szText == nullptr && run.m_nTextBegin < m_source.length() &&
                          m_source.text()[run.m_nTextBegin] != '<';
    if (bDropped) {
        const char* szRun = m_source.text() + run.m_nTextBegin;
        const std::string written(szRun, std::strcspn(szRun, "<"));
        about(addAt(run.m_nTextBegin, E, ERule::kWhiteSpaceReferences,
                    "the text of " + label + ", " + quoted(written.c_str()) +
                        ", is white space alone, which the parser drops: the host gets an empty text \"\"; write "
                        "it in a CDATA section (<![CDATA[...]]>) to keep it"),
              nID, &host);
    }

    if (szText == nullptr) {
        const std::u16string empty;
        if (bDropped) {
            // Told above.
        } else if (pFirst == nullptr) {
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
            ignoredElement(*p, nested(), false);
        }
        return;
    }

    const TiXmlText& text = *pFirst->ToText();
    // What the host is handed (host above): at most 99 units, a surrogate
    // pair kept whole.
    const std::u16string full = utf16Text(szText);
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
    const std::size_t nBefore = m_findings.list().size();
    const bool bCut = !text.CDATA() && checkReferences(m_source, text, nID, host, m_findings);
    // A reference that gives no character explains the U+FFFD it leaves.
    const bool bFound = m_findings.list().size() > nBefore;

    const auto itUtf8 = m_asUtf8.find(&e);
    if (itUtf8 != m_asUtf8.end()) {
        about(add(text, E, ERule::kReferenceInLegacyText,
                  "character reference beyond ASCII in the text of " + label + ": the file is read as legacy " +
                      "8-bit text (" + legacyReason(doc) + "), so the host gets " + quoted(stored) + " instead of " +
                      quoted(itUtf8->second) + "; write the character itself, or declare encoding=\"UTF-8\""),
              nID, &host);
    } else if (!m_bEncodingReported && !bFound && countOf(full, u'\uFFFD') > countOf(szText, "\xEF\xBF\xBD")) {
        about(add(text, E, ERule::kInvalidUtf8,
                  "the text of " + label + " is not valid UTF-8: each invalid sequence becomes U+FFFD, giving " +
                      quoted(full)),
              nID, &host);
    }
    if (bCut) return;

    // A translation is held to the base text it records.
    if (const char* szSource = e.Attribute(kSourceAttribute)) reviewTranslation(e, text, nID, utf16Text(szSource), stored, host);

    bool bRunReported = false;
    for (const TiXmlNode* p = pFirst->NextSibling(); p != nullptr; p = p->NextSibling()) {
        if (p->ToElement() != nullptr) {
            ignoredElement(*p->ToElement(), nested(), true);
        } else if (p->ToText() != nullptr && !bRunReported) {
            about(add(*p, E, ERule::kTextRunLost,
                      "only the first run of text of " + label + " counts (" + lineText(text.Row()) +
                          "): this text is lost"),
                  nID, &host);
            bRunReported = true;
        }
    }
}

void CChecker::reviewTranslation(const TiXmlElement& e, const TiXmlText& text, int nID, const std::u16string& base,
                                 const std::u16string& stored, const std::u16string& host) {
    const std::string label = "label ID " + std::to_string(nID);
    // x-skip: the names of findings left out, apart by spaces or commas.
    std::vector<ERule> skipped;
    if (const char* szSkip = e.Attribute(kSkipAttribute)) {
        std::vector<const char*> names;
        for (std::size_t i = 0; i < kRuleCount; ++i) {
            if (skippable(static_cast<ERule>(i))) names.push_back(ruleInfo(static_cast<ERule>(i)).m_szName);
        }
        for (const std::string& name : skippedNames(szSkip)) {
            const std::optional<ERule> eRule = ruleNamed(name);
            if (eRule && skippable(*eRule)) {
                skipped.push_back(*eRule);
            } else {
                const char* szMeant = nearestName(name.c_str(), names.data(), names.size());
                about(add(e, W, ERule::kUnknownSkip,
                          named(kSkipAttribute) + " of " + label + " names " + quoted(name.c_str()) +
                              ", which is no finding it can skip" +
                              (szMeant != nullptr ? std::string(" (did you mean ") + quoted(szMeant) + "?)" : "")),
                      nID);
            }
        }
    }
    const auto report = [&](ERule eRule, const std::string& message) {
        if (std::find(skipped.begin(), skipped.end(), eRule) == skipped.end()) {
            about(add(text, W, eRule, message), nID, &host);
        }
    };
    // One finding a label and kind, however many placeholders differ.
    const std::string problems = placeholderSummary(base, stored);
    if (!problems.empty()) {
        report(ERule::kPlaceholderMismatch,
               "the placeholders of " + label + " differ from its base text's (x-source): " + problems);
    }
    // A text meant to stay as its base: marked final, or not yet translated.
    const char* szState = e.Attribute(kStateAttribute);
    const bool bUnchangedCounts =
        szState == nullptr || (std::strcmp(szState, kStateFinal) != 0 && std::strcmp(szState, kStateNew) != 0);
    for (const CReviewProblem& problem : reviewProblems(base, stored, bUnchangedCounts)) {
        static_assert(static_cast<int>(ERule::kUnchanged) - static_cast<int>(ERule::kLeadingSpace) ==
                      static_cast<int>(EReview::kUnchanged) - static_cast<int>(EReview::kLeadingSpace));
        const auto eRule = static_cast<ERule>(static_cast<int>(ERule::kLeadingSpace) + static_cast<int>(problem.m_eKind));
        report(eRule, "the translation of " + label + " " + problem.m_message);
    }
}

const char* CChecker::suggestedAttribute(const char* szName) {
    // Computed once per distinct name: a file may misspell one name on
    // every line.
    const auto [it, bNew] = m_suggestions.try_emplace(szName, nullptr);
    if (bNew) it->second = nearestName(szName, xmultilang::kLabelAttributes, xmultilang::kLabelAttributeCount);
    return it->second;
}

CCheckResult CChecker::check(const TiXmlDocument* pParsed, std::size_t nTooDeepParsed) {
    if (checkBytes()) {
        TiXmlDocument parsed;
        std::size_t nTooDeep = nTooDeepParsed;
        if (pParsed == nullptr) {
            // Columns count characters: a tab is one column, as in most
            // editors' "go to column".
            parsed.SetTabSize(1);
            nTooDeep = xmultilang::parseDocument(parsed, m_bytes.data(), m_bytes.size());
        }
        const TiXmlDocument& doc = pParsed != nullptr ? *pParsed : parsed;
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
            checkLabelElements(*pFirst, doc);
        }
        if (nTooDeep == 0) checkWellFormed();
    }
    CCheckResult result;
    result.m_findings = std::move(m_findings).sorted();
    result.m_nLabels = m_defined.size();
    return result;
}

}  // namespace

CCheckResult checkLabelBytes(const std::string& bytes, std::size_t nInPartsFrom) {
    CChecker checker(bytes);
    checker.checkInPartsFrom(nInPartsFrom);
    return checker.check();
}

CCheckResult checkParsedLabelBytes(const std::string& bytes, const CParsedBytes& parsed, CProgress* pProgress,
                                   const std::string& what, const std::function<CWellFormedness()>& wellFormed) {
    CChecker checker(bytes, parsed.m_source ? &*parsed.m_source : nullptr);
    checker.showProgress(pProgress, what);
    checker.takeWellFormedness(wellFormed);
    return checker.check(&parsed.doc(), parsed.m_nTooDeep);
}

CCheckResult checkInput(const CInput& input) {
    if (input.readable()) return checkLabelBytes(input.m_bytes);
    CCheckResult result;
    result.m_nReadError = input.m_nError;
    CFinding f;
    f.m_eRule = ERule::kUnreadableFile;
    f.m_message = input.failure();
    result.m_findings.push_back(f);
    return result;
}

CCheckResult checkLabelFile(const std::string& szPath) {
    CInput input;
    input.m_name = szPath;
    input.m_nError = readFileBytes(szPath, input.m_bytes);
    return checkInput(input);
}

}  // namespace labeltool
