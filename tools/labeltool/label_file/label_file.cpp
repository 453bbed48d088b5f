// Label files read with the library's loader and located in their bytes by a
// small scanner; edits applied to the bytes.
#include "label_file/label_file.hpp"

#include "system/beside.hpp"
#include "exit_status.hpp"
#include "xml/source_text.hpp"
#include "system/memory.h"
#include "system/paths.h"
#include "text/unicode.hpp"
#include "measure/width_rules.hpp"

#include "document.hpp"
#include "label_walk.hpp"
#include "utf8_text.hpp"

#include <tinyxml.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <map>

namespace labeltool {

namespace {

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

bool isNameChar(char c) {
    const unsigned char u = static_cast<unsigned char>(c);
    return u >= 0x80 || (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') ||
           c == '_' || c == '-' || c == '.' || c == ':';
}

// The child elements of the root and where the root's content ends, found
// in the raw bytes. Only the shape is read: names, attribute places, and the
// constructs (comments, CDATA sections, declarations) inside which a '<'
// does not start an element. Each child goes to a sink as it is found, its
// attributes appended to the given spans.
class CScanner {
public:
    CScanner(const std::string& bytes, std::vector<CAttributeSpan>& attributes) : m_s(bytes), m_attributes(attributes) {}

    // sink(CElementSpan&, nFirst, nCount) takes each child of the root with
    // its attributes (nCount of the spans from nFirst), false to stop the
    // scan; the spans after the root's are the sink's to drop.
    template <class FSink>
    bool scan(CElementSpan* pRoot, std::size_t* pnRootContentEnd, FSink&& sink) {
        if (m_s.compare(0, 3, "\xEF\xBB\xBF") == 0) m_p = 3;
        for (;;) {
            while (m_p < m_s.size() && isSpace(m_s[m_p])) ++m_p;
            if (m_p >= m_s.size() || m_s[m_p] != '<') return false;
            if (at("<?")) {
                if (!skipPast("?>")) return false;
            } else if (at("<!--")) {
                if (!skipPast("-->")) return false;
            } else if (at("<!")) {
                const std::size_t nEnd = m_s.find('>', m_p);
                if (nEnd == std::string::npos || m_s.find('[', m_p) < nEnd) return false;
                m_p = nEnd + 1;
            } else {
                break;
            }
        }
        if (!startTag(pRoot) || pRoot->m_bSelfClosing) return false;
        m_nRootAttributes = m_attributes.size();
        std::size_t nDepth = 1;
        CElementSpan child;
        std::size_t nChildAttributes = 0;   // where the open child's attributes begin
        for (;;) {
            m_p = m_s.find('<', m_p);
            if (m_p == std::string::npos) return false;
            if (at("<!--")) {
                if (!skipPast("-->")) return false;
            } else if (at("<![CDATA[")) {
                if (!skipPast("]]>")) return false;
            } else if (at("<?")) {
                if (!skipPast("?>")) return false;
            } else if (at("<!")) {
                if (!skipPast(">")) return false;
            } else if (at("</")) {
                const std::size_t nBegin = m_p;
                m_p += 2;
                const std::size_t nName = m_p;
                if (!readName()) return false;
                const std::string_view name = std::string_view(m_s).substr(nName, m_p - nName);
                while (m_p < m_s.size() && isSpace(m_s[m_p])) ++m_p;
                if (m_p >= m_s.size() || m_s[m_p] != '>') return false;
                ++m_p;
                if (--nDepth == 0) {
                    *pnRootContentEnd = nBegin;
                    return name == nameIn(m_s, *pRoot);
                }
                if (nDepth == 1) {
                    if (name != nameIn(m_s, child)) return false;
                    child.m_nContentEnd = nBegin;
                    child.m_nEnd = m_p;
                    if (!sink(child, nChildAttributes, m_attributes.size() - nChildAttributes)) return false;
                }
            } else {
                // Below the root's children only the shape counts: their
                // attributes are not kept.
                const std::size_t nAttributes = m_attributes.size();
                CElementSpan element;
                if (!startTag(&element)) return false;
                if (nDepth == 1) {
                    if (element.m_bSelfClosing) {
                        if (!sink(element, nAttributes, m_attributes.size() - nAttributes)) return false;
                    } else {
                        child = element;
                        nChildAttributes = nAttributes;
                        ++nDepth;
                    }
                } else {
                    m_attributes.resize(nAttributes);
                    if (!element.m_bSelfClosing) ++nDepth;
                }
            }
        }
    }

    // Where the scan stopped.
    std::size_t position() const { return m_p; }
    // How many of the spans are the root's.
    std::size_t rootAttributes() const { return m_nRootAttributes; }

    // The start tag at nBegin alone, its attributes appended.
    bool tagAt(std::size_t nBegin, CElementSpan* pElement) {
        m_p = nBegin;
        return startTag(pElement);
    }

private:
    bool at(const char* sz) const { return m_s.compare(m_p, std::strlen(sz), sz) == 0; }

    bool skipPast(const char* sz) {
        const std::size_t n = m_s.find(sz, m_p);
        if (n == std::string::npos) return false;
        m_p = n + std::strlen(sz);
        return true;
    }

    bool readName() {
        const std::size_t nBegin = m_p;
        while (m_p < m_s.size() && isNameChar(m_s[m_p])) ++m_p;
        return m_p > nBegin;
    }

    // At the '<' of a start tag.
    bool startTag(CElementSpan* pElement) {
        pElement->m_nBegin = m_p++;
        if (!readName()) return false;
        pElement->m_nNameEnd = pElement->m_nAttributesEnd = m_p;
        for (;;) {
            while (m_p < m_s.size() && isSpace(m_s[m_p])) ++m_p;
            if (m_p >= m_s.size()) return false;
            if (at("/>") || at(">")) {
                pElement->m_bSelfClosing = m_s[m_p] == '/';
                m_p += pElement->m_bSelfClosing ? 2 : 1;
                pElement->m_nContentBegin = pElement->m_nContentEnd = m_p;
                if (pElement->m_bSelfClosing) pElement->m_nEnd = m_p;
                return true;
            }
            CAttributeSpan attribute;
            attribute.m_nBegin = pElement->m_nAttributesEnd;
            attribute.m_nNameBegin = m_p;
            if (!readName()) return false;
            attribute.m_nNameEnd = m_p;
            while (m_p < m_s.size() && isSpace(m_s[m_p])) ++m_p;
            if (m_p >= m_s.size() || m_s[m_p] != '=') return false;
            ++m_p;
            while (m_p < m_s.size() && isSpace(m_s[m_p])) ++m_p;
            if (m_p >= m_s.size() || (m_s[m_p] != '"' && m_s[m_p] != '\'')) return false;
            const std::size_t nClose = m_s.find(m_s[m_p], m_p + 1);
            if (nClose == std::string::npos) return false;
            attribute.m_nValueBegin = m_p + 1;
            attribute.m_nValueEnd = nClose;
            m_p = nClose + 1;
            pElement->m_nAttributesEnd = m_p;
            m_attributes.push_back(attribute);
        }
    }

    const std::string& m_s;
    std::vector<CAttributeSpan>& m_attributes;
    std::size_t m_p = 0;
    std::size_t m_nRootAttributes = 0;
};

// Line numbers as the parser counts them: CR LF, LF and a lone CR each end
// one line.
class CLines {
public:
    explicit CLines(const std::string& s) {
        m_starts.push_back(0);
        for (std::size_t i = 0; i < s.size(); ++i) {
            if (s[i] == '\r' && i + 1 < s.size() && s[i + 1] == '\n') ++i;
            if (s[i] == '\n' || s[i] == '\r') m_starts.push_back(i + 1);
        }
    }
    int lineOf(std::size_t nPos) const {
        return static_cast<int>(std::upper_bound(m_starts.begin(), m_starts.end(), nPos) - m_starts.begin());
    }

private:
    std::vector<std::size_t> m_starts;
};

std::u16string attributeText(const TiXmlElement& e, const char* szName, bool* pbPresent = nullptr) {
    const char* szValue = e.Attribute(szName);
    if (pbPresent) *pbPresent = szValue != nullptr;
    return szValue ? utf16Text(szValue) : std::u16string();
}

// The parser's white space (IsWhiteSpace in the C locale).
bool isParserSpace(char32_t c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// A text as the loader stores it once written as labelContent writes it:
// each unpaired surrogate U+FFFD, through the loader's own conversion.
std::u16string storedText(const std::u16string& text) {
    char16_t wzBuffer[xmultilang::kTextCapacity];
    return std::u16string(wzBuffer, xmultilang::convertLabelText(utf8Text(text).c_str(), wzBuffer));
}

// Whether storedText gives text back as it is: it fits with its terminator,
// and holds no surrogate and no U+0000, so that its UTF-8 is well-formed and
// converts back unit for unit.
bool storesAsGiven(std::u16string_view text) {
    if (text.size() >= xmultilang::kTextCapacity) return false;
    for (const char16_t c : text) {
        if (c == 0 || (c >= 0xD800 && c <= 0xDFFF)) return false;
    }
    return true;
}

void appendReference(std::string& out, char32_t c) {
    out += "&#" + std::to_string(static_cast<unsigned>(c)) + ";";
}

}  // namespace

std::string labelContent(const std::u16string& text) {
    // White space is one UTF-16 unit, and no surrogate is white space: a
    // character's neighbours are told apart by their units.
    const auto spaceAt = [&text](std::size_t i) { return isParserSpace(text[i]); };
    // The parser drops a text of white space alone, but not a CDATA section.
    if (!text.empty() && std::all_of(text.begin(), text.end(), [](char16_t c) { return isParserSpace(c); })) {
        return "<![CDATA[" + xmultilang::utf8FromUtf16(text) + "]]>";
    }
    std::string out;
    out.reserve(text.size() + text.size() / 2);
    std::size_t i = 0;   // the unit of the character visited
    xmultilang::forEachCodePoint(text, [&](char32_t c, bool bUnpaired) {
        const std::size_t nAt = i;
        i += c > 0xFFFF ? 2 : 1;
        if (bUnpaired) c = 0xFFFD;
        if (c == '&') {
            out += "&amp;";
        } else if (c == '<') {
            out += "&lt;";
        } else if (c == '>') {
            out += "&gt;";
        } else if (isParserSpace(c)) {
            // One space between two characters that are not white space
            // survives the condensing as it is; any other white space is
            // written so that the parser does not see it as white space.
            const bool bLone = c == ' ' && nAt > 0 && nAt + 1 < text.size() && !spaceAt(nAt - 1) && !spaceAt(nAt + 1);
            if (bLone) {
                out += ' ';
            } else {
                appendReference(out, c);
            }
        } else if (c < 0x20 || c == 0x7F) {
            appendReference(out, c);
        } else {
            xmultilang::appendUtf8(out, c);
        }
    });
    return out;
}

std::string attributeValue(const std::u16string& text) {
    std::string out;
    xmultilang::forEachCodePoint(text, [&](char32_t c, bool bUnpaired) {
        if (bUnpaired) c = 0xFFFD;
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            case '\'': out += "&apos;"; break;
            default:
                if (c < 0x20 || c == 0x7F) {
                    appendReference(out, c);
                } else {
                    xmultilang::appendUtf8(out, c);
                }
        }
    });
    return out;
}

// Byte offsets of the file as the parser's offsets in its text, whose line
// ends are normalised (each CR LF one LF).
class CNormalised {
public:
    explicit CNormalised(const std::string& s) {
        for (std::size_t i = s.find("\r\n"); i != std::string::npos; i = s.find("\r\n", i + 2)) m_pairs.push_back(i);
    }
    std::size_t of(std::size_t nRaw) const {
        return nRaw - static_cast<std::size_t>(std::lower_bound(m_pairs.begin(), m_pairs.end(), nRaw) - m_pairs.begin());
    }

private:
    std::vector<std::size_t> m_pairs;   // the CR of each CR LF
};

namespace {

// The scanner's elements matched with the parser's, one for one, each at the
// byte where the parser reads it, and so must their attributes: the root,
// then each child of the root as the scanner finds it.
class CPlacement {
public:
    // source: the text the parser was given, as CSource(bytes).
    CPlacement(const std::string& bytes, const TiXmlDocument& doc, const std::vector<CAttributeSpan>& attributes,
               const CSource& source)
        : m_bytes(bytes), m_attributes(attributes), m_lines(bytes), m_source(source), m_normalised(bytes),
          m_pRoot(xmultilang::rootNode(doc)->ToElement()) {
        m_source.setUtf8(parsesAsUtf8(doc, bytes));
    }

    const TiXmlElement& rootElement() const { return *m_pRoot; }

    // The root, whose attributes are the first nAttributes spans.
    bool root(const CElementSpan& span, std::size_t nAttributes) {
        if (!placed(span.m_nBegin, *m_pRoot) || !sameAttributes(0, nAttributes, *m_pRoot)) m_nMismatch = m_pRoot->Row();
        m_pNext = m_pRoot->FirstChildElement();
        return m_nMismatch == 0;
    }

    // The next child, with nAttributes spans from nFirst; pElement, when
    // given, is the parser's element for it.
    bool child(CElementSpan& span, std::size_t nFirst, std::size_t nAttributes, const TiXmlElement** pElement = nullptr) {
        span.m_nLine = m_lines.lineOf(span.m_nBegin);
        const TiXmlElement* e = m_pNext;
        if (e == nullptr) {
            m_nMismatch = span.m_nLine;
            return false;
        }
        if (nameIn(m_bytes, span) != e->ValueStr() || !placed(span.m_nBegin, *e) ||
            !sameAttributes(nFirst, nAttributes, *e)) {
            m_nMismatch = std::min(e->Row(), span.m_nLine);
            return false;
        }
        if (pElement != nullptr) *pElement = e;
        m_pNext = e->NextSiblingElement();
        return true;
    }

    // After the last child: the line where the two readings part, 0 when
    // they agree; nScanEnd, when the scan failed, is where it stopped.
    int mismatch(bool bScanned, std::size_t nScanEnd) {
        // A file the scanner cannot read is named where the scan stopped.
        if (!bScanned) return m_lines.lineOf(std::min(nScanEnd, m_bytes.size()));
        if (m_nMismatch == 0 && m_pNext != nullptr) m_nMismatch = m_pNext->Row();
        return m_nMismatch;
    }

private:
    bool placed(std::size_t nRaw, const TiXmlBase& node) const {
        int nLine = 0;
        int nColumn = 0;
        m_source.positionOf(m_normalised.of(nRaw), &nLine, &nColumn);
        return nLine == node.Row() && nColumn == node.Column();
    }
    bool sameAttributes(std::size_t nFirst, std::size_t nAttributes, const TiXmlElement& element) const {
        std::size_t i = 0;
        for (const TiXmlAttribute* a = element.FirstAttribute(); a != nullptr; a = a->Next(), ++i) {
            if (i >= nAttributes) return false;
            const CAttributeSpan& attribute = m_attributes[nFirst + i];
            if (nameIn(m_bytes, attribute) != a->NameTStr() ||
                !placed(attribute.m_nNameBegin, *a)) {
                return false;
            }
        }
        return i == nAttributes;
    }

    const std::string& m_bytes;
    const std::vector<CAttributeSpan>& m_attributes;
    const CLines m_lines;
    CSource m_source;
    const CNormalised m_normalised;
    const TiXmlElement* m_pRoot;
    const TiXmlElement* m_pNext = nullptr;
    int m_nMismatch = 0;
};

std::string unplacedMessage(const std::string& path, int nLine) {
    return path + ": line " + std::to_string(nLine) + ": labeltool cannot place the elements here exactly where the "
           "library reads them (markup inside a processing instruction, a declaration or an attribute value, a "
           "DOCTYPE with an internal subset, unquoted attribute values, or similar), so it does not edit the file "
           "in place; write that part plainly";
}

// Each child element of the root, marked with its index in the file's
// elements plus one (0: none), so that a label finds its span.
void markElement(const TiXmlElement& e, std::size_t nIndex) {
    // The document is the caller's own and not const; the walk hands out
    // const elements.
    const_cast<TiXmlElement&>(e).SetUserData(reinterpret_cast<void*>(nIndex + 1));
}

std::size_t markOf(const TiXmlElement& e) { return reinterpret_cast<std::size_t>(e.GetUserData()); }

}  // namespace

bool CLabelFile::read(CInputs& inputs, const std::string& path, std::string* pError, bool bLocate,
                      CProgress* pProgress) {
    // Read once, then parsed from those bytes through the library's guarded
    // reading, whatever the path's length.
    m_pInput = inputs.share(path);
    m_bUnreadable = m_pInput->m_nError != 0;
    m_ownBytes.clear();
    m_pBytes = &m_ownBytes;
    if (m_bUnreadable) {
        *pError = path + ": " + m_pInput->failure();
        m_pInput.reset();
        return false;
    }
    m_pBytes = &m_pInput->m_bytes;
    const bool bRead = parseBytes(path, pError, bLocate, pProgress);
    // The parsed document is gone: its pages are free for others.
    returnFreeMemory();
    return bRead;
}

bool CLabelFile::parse(const std::string& path, const std::string& bytes, std::string* pError, bool bLocate,
                       CProgress* pProgress) {
    m_ownBytes = bytes;
    m_pBytes = &m_ownBytes;
    m_pInput.reset();
    return parseBytes(path, pError, bLocate, pProgress);
}

bool CLabelFile::parseBytes(const std::string& path, std::string* pError, bool bLocate, CProgress* pProgress) {
    const std::string& bytes = *m_pBytes;
    m_path = path;
    m_labels.clear();
    m_byID.clear();
    m_shadowed.clear();
    m_elements.clear();
    m_rootAttributeSpans.clear();
    m_root = CElementSpan();
    TiXmlDocument doc;
    doc.SetTabSize(1);
    xmultilang::parseDocument(doc, bytes.data(), bytes.size());
    xmultilang::CFailedCheck failed;
    const TiXmlElement* pFirst = xmultilang::firstLabelElement(doc, &failed);
    if (pFirst == nullptr || (bLocate && doc.Error())) {
        *pError = path + ": the library does not read it as a label file ('labeltool check " + path +
                  "' tells why)";
        return false;
    }
    if (bLocate && bytes.find('\0') != std::string::npos) {
        *pError = path + ": holds a zero byte ('labeltool check " + path + "' tells where)";
        return false;
    }

    const TiXmlElement* pRoot = xmultilang::rootNode(doc)->ToElement();
    if (bLocate) {
        // Matched as they are scanned; once they part the scan goes on, so
        // that a file the scanner cannot read is named where the scan stops.
        // A child's attributes are dropped once matched.
        std::vector<CAttributeSpan> attributes;
        CScanner scanner(bytes, attributes);
        CPlacement placement(bytes, doc, attributes, CSource(bytes));
        bool bRootMatched = false;
        bool bPlacing = true;
        const bool bScanned = scanner.scan(&m_root, &m_nRootContentEnd, [&](CElementSpan& span, std::size_t nFirst,
                                                                           std::size_t nAttributes) {
            if (!bRootMatched) {
                bRootMatched = true;
                bPlacing = placement.root(m_root, scanner.rootAttributes());
            }
            const TiXmlElement* e = nullptr;
            if (bPlacing && (bPlacing = placement.child(span, nFirst, nAttributes, &e))) markElement(*e, m_elements.size());
            attributes.resize(scanner.rootAttributes());
            m_elements.push_back(span);
            return true;
        });
        if (bScanned && !bRootMatched) placement.root(m_root, scanner.rootAttributes());
        m_rootAttributeSpans = attributes;
        if (const int nMismatch = placement.mismatch(bScanned, scanner.position())) {
            *pError = unplacedMessage(path, nMismatch);
            return false;
        }
    }

    m_rootAttributes.clear();
    for (const TiXmlAttribute* a = pRoot->FirstAttribute(); a != nullptr; a = a->Next()) {
        m_rootAttributes[a->Name()] = a->Value();
    }

    // Every label element in document order; then, in place, each ID once
    // at the element that defines it.
    std::vector<CLabel>& all = m_labels;
    all.reserve(bLocate ? m_elements.size() : 0);
    std::size_t nWalked = 0;
    for (const TiXmlElement* e = pFirst; e != nullptr; e = xmultilang::nextLabelElement(*e)) {
        if (pProgress != nullptr) pProgress->step(path, ++nWalked, m_elements.size());
        CLabel label;
        label.m_nAttribute = xmultilang::findLabelAttribute(*e, &label.m_nID);
        if (label.m_nAttribute < 0) continue;
        char16_t wzBuffer[xmultilang::kTextCapacity];
        const std::size_t n = xmultilang::convertLabelText(*e, wzBuffer);
        label.m_text.assign(wzBuffer, n);
        label.m_source = attributeText(*e, kSourceAttribute, &label.m_bHasSource);
        label.m_previous = attributeText(*e, kPreviousAttribute);
        const char* szState = e->Attribute(kStateAttribute);
        label.m_state = szState ? szState : "";
        const char* szWidth = e->Attribute(kWidthAttribute);
        label.m_width = szWidth ? szWidth : "";
        const std::size_t nMark = markOf(*e);
        label.m_nElement = nMark == 0 ? 0 : nMark - 1;
        label.m_nLine = e->Row();
        all.push_back(std::move(label));
    }
    if (pProgress != nullptr) pProgress->clear();

    // By ID, then in document order: the last of each ID defines it, the
    // earlier ones are shadowed by it.
    std::vector<std::pair<int, std::size_t>> byID;
    byID.reserve(all.size());
    for (std::size_t i = 0; i < all.size(); ++i) byID.emplace_back(all[i].m_nID, i);
    std::sort(byID.begin(), byID.end());
    std::vector<bool> defines(all.size(), true);
    for (std::size_t i = 0; i < byID.size();) {
        std::size_t j = i;
        while (j + 1 < byID.size() && byID[j + 1].first == byID[i].first) ++j;
        if (j > i) {
            CLabel& definition = all[byID[j].second];
            for (std::size_t k = i; k < j; ++k) {
                m_shadowed[definition.m_nElement].push_back(all[byID[k].second].m_nElement);
                defines[byID[k].second] = false;
            }
        }
        i = j + 1;
    }
    std::vector<std::size_t> kept(all.size());
    std::size_t nKept = 0;
    for (std::size_t i = 0; i < all.size(); ++i) {
        if (!defines[i]) continue;
        kept[i] = nKept;
        if (nKept != i) all[nKept] = std::move(all[i]);
        ++nKept;
    }
    all.resize(nKept);
    // Moved to a smaller block only when much is left over: the move holds
    // both at once.
    if (all.capacity() - nKept > nKept / 4) all.shrink_to_fit();
    m_byID.reserve(nKept);
    for (const auto& [nID, nIndex] : byID) {
        if (defines[nIndex]) m_byID.emplace_back(nID, kept[nIndex]);
    }

    if (m_labels.empty()) {
        *pError = path + ": the library loads no labels from it ('labeltool check " + path + "' tells why)";
        return false;
    }

    const std::size_t nBreak = bytes.find_first_of("\r\n");
    if (nBreak != std::string::npos) {
        m_lineEnd = bytes[nBreak] == '\n' ? "\n" : bytes.compare(nBreak, 2, "\r\n") == 0 ? "\r\n" : "\r";
    }
    return true;
}

std::vector<CAttributeSpan> CLabelFile::attributesOf(const CElementSpan& element) const {
    if (&element == &m_root) return m_rootAttributeSpans;
    std::vector<CAttributeSpan> attributes;
    CElementSpan tag;
    CScanner(*m_pBytes, attributes).tagAt(element.m_nBegin, &tag);
    return attributes;
}

const CLabel* CLabelFile::find(int nID) const {
    const auto it = std::lower_bound(m_byID.begin(), m_byID.end(), std::make_pair(nID, std::size_t{0}));
    return it == m_byID.end() || it->first != nID ? nullptr : &m_labels[it->second];
}

const std::vector<std::size_t>& CLabelFile::shadowedBy(const CLabel& label) const {
    static const std::vector<std::size_t> kNone;
    const auto it = m_shadowed.find(label.m_nElement);
    return it == m_shadowed.end() ? kNone : it->second;
}

std::string CLabelFile::rootAttribute(const char* szName) const {
    const auto it = m_rootAttributes.find(szName);
    return it == m_rootAttributes.end() ? std::string() : it->second;
}

std::string CLabelFile::indentOf(const CElementSpan& element) const {
    std::size_t nStart = element.m_nBegin;
    while (nStart > 0 && (bytes()[nStart - 1] == ' ' || bytes()[nStart - 1] == '\t')) --nStart;
    if (nStart > 0 && bytes()[nStart - 1] != '\n' && bytes()[nStart - 1] != '\r') return "    ";
    return bytes().substr(nStart, element.m_nBegin - nStart);
}

void CLabelEditor::add(std::size_t nBegin, std::size_t nEnd, const std::string& bytes) {
    m_edits.push_back({nBegin, nEnd, m_editBytes.size(), bytes.size(), m_edits.size()});
    m_editBytes += bytes;
}

void CLabelEditor::addTextEvent(int nID, CTextEvent::EKind eKind, const std::u16string& text) {
    m_textEvents.push_back({nID, eKind, m_textBytes.size(), text.size()});
    m_textBytes += text;
}

std::optional<CAttributeSpan> CLabelEditor::attribute(const CLabel& label, const char* szName) const {
    for (const CAttributeSpan& a : m_file.attributesOf(element(label))) {
        if (m_file.nameOf(a) == szName) return a;
    }
    return std::nullopt;
}

void CLabelEditor::setText(const CLabel& label, const std::u16string& text) {
    addTextEvent(label.m_nID, CTextEvent::EKind::kSet, text);
    const CElementSpan& e = element(label);
    if (e.m_bSelfClosing) {
        add(e.m_nAttributesEnd, e.m_nEnd, ">" + labelContent(text) + "</" + std::string(m_file.nameOf(e)) + ">");
    } else {
        add(e.m_nContentBegin, e.m_nContentEnd, labelContent(text));
    }
}

void CLabelEditor::setAttribute(const CLabel& label, const char* szName, const std::u16string& value) {
    setElementAttribute(element(label), szName, value);
}

void CLabelEditor::setRootAttribute(const char* szName, const std::u16string& value) {
    setElementAttribute(m_file.root(), szName, value);
}

void CLabelEditor::setElementAttribute(const CElementSpan& e, const char* szName, const std::u16string& value) {
    for (const CAttributeSpan& a : m_file.attributesOf(e)) {
        if (m_file.nameOf(a) == szName) return add(a.m_nValueBegin, a.m_nValueEnd, attributeValue(value));
    }
    const char cQuote = quoteOf(e);
    add(e.m_nAttributesEnd, e.m_nAttributesEnd, std::string(" ") + szName + "=" + cQuote + attributeValue(value) + cQuote);
}

char CLabelEditor::quoteOf(const CElementSpan& e) const {
    const CElementSpan& first = m_file.elements()[m_file.labels().front().m_nElement];
    for (const CElementSpan* p : {&e, &first}) {
        const std::vector<CAttributeSpan> attributes = m_file.attributesOf(*p);
        if (!attributes.empty() && attributes.front().m_nValueBegin > 0) {
            return m_file.bytes()[attributes.front().m_nValueBegin - 1];
        }
    }
    return '"';
}

std::size_t CLabelEditor::lineAfter(const CElementSpan& e) const {
    const std::string& s = m_file.bytes();
    std::size_t p = e.m_nEnd;
    for (;;) {
        while (p < s.size() && (s[p] == ' ' || s[p] == '\t')) ++p;
        if (s.compare(p, 4, "<!--") != 0) break;
        const std::size_t nEnd = s.find("-->", p + 4);
        if (nEnd == std::string::npos) return std::string::npos;
        p = nEnd + 3;
    }
    if (s.compare(p, 2, "\r\n") == 0) return p + 2;
    if (p < s.size() && (s[p] == '\n' || s[p] == '\r')) return p + 1;
    return std::string::npos;
}

void CLabelEditor::removeAttribute(const CLabel& label, const char* szName) {
    if (const std::optional<CAttributeSpan> a = attribute(label, szName)) add(a->m_nBegin, a->m_nValueEnd + 1, "");
}

void CLabelEditor::insertLabel(const CLabel* pAfter, int nAttribute, int nID, const std::u16string& text,
                               const std::vector<std::pair<std::string, std::u16string>>& attributes) {
    const CElementSpan& near = m_file.elements()[(pAfter ? *pAfter : m_file.labels().front()).m_nElement];
    const std::string q(1, quoteOf(near));
    std::string element = std::string("<") + xmultilang::kFirstLabelName + " " +
                          xmultilang::kLabelAttributes[nAttribute] + "=" + q + std::to_string(nID) + q;
    for (const auto& [name, value] : attributes) element += " " + name + "=" + q + attributeValue(value) + q;
    element += ">" + labelContent(text) + "</" + xmultilang::kFirstLabelName + ">";
    addTextEvent(nID, CTextEvent::EKind::kInserted, text);
    if (pAfter != nullptr) {
        // After the anchor's whole line, the comments that end it included,
        // so that a note stays with the label it is written beside.
        const CElementSpan& anchor = near;
        const std::size_t nLine = lineAfter(anchor);
        if (nLine != std::string::npos) {
            add(nLine, nLine, m_file.indentOf(anchor) + element + m_file.lineEnd());
        } else {
            add(anchor.m_nEnd, anchor.m_nEnd, m_file.lineEnd() + m_file.indentOf(anchor) + element);
        }
    } else {
        const CElementSpan& anchor = m_file.elements()[m_file.labels().front().m_nElement];
        add(anchor.m_nBegin, anchor.m_nBegin, element + m_file.lineEnd() + m_file.indentOf(anchor));
    }
}

void CLabelEditor::removeLabel(const CLabel& label) {
    addTextEvent(label.m_nID, CTextEvent::EKind::kRemoved, std::u16string());
    for (const std::size_t nElement : m_file.shadowedBy(label)) removeElement(m_file.elements()[nElement]);
    removeElement(element(label));
}

void CLabelEditor::removeElement(const CElementSpan& e) {
    const std::string& s = m_file.bytes();
    std::size_t nBegin = e.m_nBegin;
    while (nBegin > 0 && (s[nBegin - 1] == ' ' || s[nBegin - 1] == '\t')) --nBegin;
    std::size_t nEnd = e.m_nEnd;
    while (nEnd < s.size() && (s[nEnd] == ' ' || s[nEnd] == '\t')) ++nEnd;
    const bool bLineStart = nBegin == 0 || s[nBegin - 1] == '\n' || s[nBegin - 1] == '\r';
    const bool bLineEnd = nEnd < s.size() && (s[nEnd] == '\n' || s[nEnd] == '\r');
    if (bLineStart && bLineEnd) {
        nEnd += s.compare(nEnd, 2, "\r\n") == 0 ? 2 : 1;
        add(nBegin, nEnd, "");
    } else {
        add(e.m_nBegin, e.m_nEnd, "");
    }
}

std::string CLabelEditor::applied() const {
    std::vector<const CEdit*> edits;
    edits.reserve(m_edits.size());
    for (const CEdit& edit : m_edits) edits.push_back(&edit);
    const std::size_t nGrowth = m_editBytes.size();
    std::sort(edits.begin(), edits.end(), [](const CEdit* a, const CEdit* b) {
        if (a->m_nBegin != b->m_nBegin) return a->m_nBegin < b->m_nBegin;
        if (a->m_nEnd != b->m_nEnd) return a->m_nEnd < b->m_nEnd;
        return a->m_nOrder < b->m_nOrder;
    });
    const std::string& s = m_file.bytes();
    std::string out;
    out.reserve(s.size() + nGrowth);
    std::size_t nDone = 0;
    for (const CEdit* pEdit : edits) {
        const CEdit& edit = *pEdit;
        if (edit.m_nBegin < nDone) throw std::logic_error("overlapping edits of a label file");
        out.append(s, nDone, edit.m_nBegin - nDone);
        out.append(m_editBytes, edit.m_nBytes, edit.m_nLength);
        nDone = edit.m_nEnd;
    }
    out.append(s, nDone, std::string::npos);
    return out;
}

CExpectedLabels CLabelEditor::expected() const {
    CExpectedLabels expected;
    if (m_edits.empty()) return expected;
    using EKind = CExpectedLabels::EKind;
    using EEvent = CTextEvent::EKind;

    // Each ID's events replayed in order: a text set or inserted is its
    // text, a removal takes the text away; a text set after a removal
    // leaves the label removed, an insertion brings it back.
    struct CFinal {
        int m_nID;
        bool m_bRemoved;
        const CTextEvent* m_pText;   // null: none
    };
    std::vector<const CTextEvent*> events;
    events.reserve(m_textEvents.size());
    for (const CTextEvent& event : m_textEvents) events.push_back(&event);
    std::stable_sort(events.begin(), events.end(),
                     [](const CTextEvent* a, const CTextEvent* b) { return a->m_nID < b->m_nID; });
    std::vector<CFinal> finals;
    for (const CTextEvent* pEvent : events) {
        if (finals.empty() || finals.back().m_nID != pEvent->m_nID) finals.push_back({pEvent->m_nID, false, nullptr});
        CFinal& final = finals.back();
        switch (pEvent->m_eKind) {
            case EEvent::kSet: final.m_pText = pEvent; break;
            case EEvent::kInserted: final.m_pText = pEvent; final.m_bRemoved = false; break;
            case EEvent::kRemoved: final.m_pText = nullptr; final.m_bRemoved = true; break;
        }
    }
    std::vector<const CTextEvent*>().swap(events);
    const auto finalOf = [&finals](int nID) -> const CFinal* {
        const auto it = std::lower_bound(finals.begin(), finals.end(), nID,
                                         [](const CFinal& f, int n) { return f.m_nID < n; });
        return it == finals.end() || it->m_nID != nID ? nullptr : &*it;
    };
    const auto textOf = [this](const CTextEvent& event) {
        return std::u16string_view(m_textBytes).substr(event.m_nText, event.m_nLength);
    };

    std::vector<CExpectedLabels::CEntry>& entries = expected.m_entries;
    entries.reserve(m_file.labels().size() + finals.size());
    const auto add = [&](int nID, int nLine, std::size_t nOrder, EKind eKind, std::u16string_view text) {
        entries.push_back({nID, nLine, nOrder, expected.m_texts.size(), text.size(), eKind});
        expected.m_texts += text;
    };
    const auto addStored = [&](int nID, int nLine, std::size_t nOrder, EKind eKind, std::u16string_view text) {
        if (storesAsGiven(text)) return add(nID, nLine, nOrder, eKind, text);
        add(nID, nLine, nOrder, eKind, storedText(std::u16string(text)));
    };
    const std::vector<CLabel>& labels = m_file.labels();
    std::size_t nRemoved = 0;
    std::size_t nTexts = 0;
    for (const CFinal& final : finals) {
        nRemoved += final.m_bRemoved;
        nTexts += final.m_pText != nullptr;
    }
    for (std::size_t i = 0; i < labels.size(); ++i) {
        const CLabel& label = labels[i];
        const CFinal* pFinal = finalOf(label.m_nID);
        if (pFinal != nullptr && pFinal->m_bRemoved) {
            add(label.m_nID, label.m_nLine, i, EKind::kRemoved, std::u16string_view());
        } else if (pFinal != nullptr && pFinal->m_pText != nullptr) {
            addStored(label.m_nID, label.m_nLine, i, EKind::kEdited, textOf(*pFinal->m_pText));
        } else {
            add(label.m_nID, label.m_nLine, i, EKind::kKept, label.m_text);
        }
    }
    for (const CFinal& final : finals) {
        if (final.m_pText != nullptr && m_file.find(final.m_nID) == nullptr) {
            addStored(final.m_nID, 0, labels.size(), EKind::kAdded, textOf(*final.m_pText));
        }
    }
    std::sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) { return a.m_nID < b.m_nID; });
    // Held while the edited file is read back: no more than it needs.
    expected.m_texts.shrink_to_fit();
    expected.m_bEmptied = labels.size() == nRemoved && nTexts == 0;
    return expected;
}

const CExpectedLabels::CEntry* CExpectedLabels::find(int nID) const {
    const auto it = std::lower_bound(m_entries.begin(), m_entries.end(), nID,
                                     [](const CEntry& entry, int n) { return entry.m_nID < n; });
    return it == m_entries.end() || it->m_nID != nID ? nullptr : &*it;
}

CParsedBytes::~CParsedBytes() {
    if (!m_bInArena) delete m_pDoc;
}

void parseEdited(const std::string& bytes, CParsedBytes* pParsed) {
    // The parser reads the text where it lies, prepared once for both.
    pParsed->m_source.emplace(bytes);
    {
        // Whatever is allocated here lies in the arena for as long as it
        // lives, and nothing here outlives it but the document.
        const xmultilang::CArenaScope scope(pParsed->m_arena);
        const auto inArena = [pParsed] { pParsed->m_bInArena = xmultilang::CArena::servesAllocations(); };
        try {
            pParsed->m_pDoc = new TiXmlDocument();
            inArena();
            TiXmlDocument& doc = *pParsed->m_pDoc;
            doc.SetTabSize(1);
            pParsed->m_nTooDeep = bytes.empty() ? xmultilang::parseDocument(doc, bytes.data(), bytes.size())
                                                : xmultilang::parsePreparedText(doc, pParsed->m_source->text());
        } catch (...) {
            inArena();
            throw;
        }
    }
    pParsed->m_bParsed = true;
}

bool verifyEdited(const std::string& path, const std::string& bytes, const CExpectedLabels& expected,
                  std::string* pError, CProgress* pProgress, CParsedBytes* pParsed) {
    if (expected.empty()) return true;
    using EKind = CExpectedLabels::EKind;
    CParsedBytes own;
    CParsedBytes& parsed = pParsed != nullptr ? *pParsed : own;
    if (!parsed.m_bParsed) parseEdited(bytes, &parsed);
    const TiXmlDocument& doc = parsed.doc();

    // Each label element as the library reads it, the last of an ID winning:
    // where it stands (its place among the label elements and its line) and
    // whether it reads as expected.
    struct CSeen {
        std::size_t m_nOrder = SIZE_MAX;   // SIZE_MAX: not read
        int m_nLine = 0;
        bool m_bAsExpected = false;
    };
    std::vector<CSeen> seen(expected.m_entries.size());
    std::map<int, CSeen> unexpected;   // IDs no edit gave and the file did not have
    xmultilang::CFailedCheck failed;
    const TiXmlElement* pFirst = xmultilang::firstLabelElement(doc, &failed);
    const bool bParsed = pFirst != nullptr && !doc.Error() && bytes.find('\0') == std::string::npos;
    // The labels as the library reads them, on a thread of their own beside
    // the placement (both only read the parse); what they find counts only
    // where the elements are placed.
    std::size_t nLabels = 0;
    std::future<void> reading = beside([&] {
        for (const TiXmlElement* e = bParsed ? pFirst : nullptr; e != nullptr; e = xmultilang::nextLabelElement(*e)) {
            int nID = 0;
            if (xmultilang::findLabelAttribute(*e, &nID) < 0) continue;
            if (pProgress != nullptr) pProgress->step(path, nLabels + 1, expected.m_entries.size());
            const std::size_t nOrder = nLabels++;
            const CExpectedLabels::CEntry* pEntry = expected.find(nID);
            CSeen& at = pEntry != nullptr ? seen[static_cast<std::size_t>(pEntry - expected.m_entries.data())]
                                          : unexpected[nID];
            at.m_nOrder = nOrder;
            at.m_nLine = e->Row();
            if (pEntry != nullptr && pEntry->m_eKind != EKind::kRemoved) {
                char16_t wzBuffer[xmultilang::kTextCapacity];
                const std::size_t n = xmultilang::convertLabelText(*e, wzBuffer);
                at.m_bAsExpected = expected.text(*pEntry) == std::u16string_view(wzBuffer, n);
            }
        }
    });
    bool bRead = bParsed;
    if (bRead) {
        // Its elements must be where labeltool would place them again.
        std::vector<CAttributeSpan> attributes;
        CPlacement placement(bytes, doc, attributes, *parsed.m_source);
        CScanner scanner(bytes, attributes);
        CElementSpan root;
        std::size_t nRootContentEnd = 0;
        bool bRootPlaced = false;
        const bool bScanned = scanner.scan(&root, &nRootContentEnd, [&](CElementSpan& span, std::size_t nFirst,
                                                                        std::size_t nAttributes) {
            if (!bRootPlaced && !(bRootPlaced = placement.root(root, scanner.rootAttributes()))) return false;
            const bool bPlaced = placement.child(span, nFirst, nAttributes);
            attributes.resize(scanner.rootAttributes());
            return bPlaced;
        });
        if (bScanned && !bRootPlaced) placement.root(root, scanner.rootAttributes());
        bRead = placement.mismatch(bScanned, scanner.position()) == 0;
    }
    reading.get();
    if (pProgress != nullptr) pProgress->clear();
    if (!bRead || nLabels == 0) {
        // A file left with no labels at all is what removing them all gives.
        bool bNoLabels = true;
        for (const TiXmlElement* e = pFirst; e != nullptr && bNoLabels; e = xmultilang::nextLabelElement(*e)) {
            int nID = 0;
            bNoLabels = xmultilang::findLabelAttribute(*e, &nID) < 0;
        }
        if (expected.m_bEmptied && bNoLabels) return true;
        *pError = path + ": labeltool's edits would leave a file it cannot read back as it wrote it; left "
                         "unchanged";
        return false;
    }

    const auto refuse = [&](int nLine, int nID) {
        *pError = path + ": line " + std::to_string(nLine) + ": an edit would change what the library reads for "
                  "label ID " + std::to_string(nID) + " otherwise than labeltool meant; left unchanged (write that "
                  "part of the file plainly)";
        return false;
    };
    // The first label, in the order the library reads them, that reads
    // otherwise than meant.
    std::size_t nFirst = SIZE_MAX;
    int nLine = 0;
    int nID = 0;
    const auto consider = [&](std::size_t nOrder, int nAtLine, int nAtID) {
        if (nOrder < nFirst) {
            nFirst = nOrder;
            nLine = nAtLine;
            nID = nAtID;
        }
    };
    for (const auto& [nUnexpected, at] : unexpected) consider(at.m_nOrder, at.m_nLine, nUnexpected);
    for (std::size_t i = 0; i < seen.size(); ++i) {
        const CExpectedLabels::CEntry& entry = expected.m_entries[i];
        const CSeen& at = seen[i];
        if (at.m_nOrder == SIZE_MAX || at.m_bAsExpected) continue;
        const bool bBeforeLine = entry.m_eKind == EKind::kRemoved || (entry.m_eKind == EKind::kEdited);
        consider(at.m_nOrder, bBeforeLine ? entry.m_nLine : at.m_nLine, entry.m_nID);
    }
    if (nFirst != SIZE_MAX) return refuse(nLine, nID);
    // Every label that stays must still be read: the first of the file's
    // that is not, else the first added one.
    const CExpectedLabels::CEntry* pMissing = nullptr;
    const CExpectedLabels::CEntry* pMissingAdded = nullptr;
    for (std::size_t i = 0; i < seen.size(); ++i) {
        const CExpectedLabels::CEntry& entry = expected.m_entries[i];
        if (seen[i].m_nOrder != SIZE_MAX || entry.m_eKind == EKind::kRemoved) continue;
        if (entry.m_eKind == EKind::kAdded) {
            if (pMissingAdded == nullptr) pMissingAdded = &entry;
        } else if (pMissing == nullptr || entry.m_nOrder < pMissing->m_nOrder) {
            pMissing = &entry;
        }
    }
    if (pMissing != nullptr) return refuse(pMissing->m_nLine, pMissing->m_nID);
    if (pMissingAdded != nullptr) {
        *pError = path + ": label ID " + std::to_string(pMissingAdded->m_nID) + " would not be read where labeltool "
                  "adds it; left unchanged";
        return false;
    }
    return true;
}

bool CLabelEditor::verifiedResult(std::string* pBytes, std::string* pError, CProgress* pProgress,
                                  CParsedBytes* pParsed) const {
    *pBytes = applied();
    return verifyEdited(m_file.path(), *pBytes, expected(), pError, pProgress, pParsed);
}

std::string CLabelEditor::result() const {
    std::string bytes;
    std::string error;
    if (!verifiedResult(&bytes, &error)) throw CEditRefused(error);
    return bytes;
}

bool writeFileBytes(const std::string& path, const std::string& bytes, std::string* pError) {
    return writeFileAtomically(path, bytes, CWriteOptions(), pError);
}

bool writeFileBytes(const std::string& path, const std::string& bytes, const CWriteOptions& options,
                    std::string* pError, std::string* pWarning) {
    return writeFileAtomically(path, bytes, options, pError, pWarning);
}

int readFailure(std::ostream& err, const CLabelFile& file, const std::string& message) {
    return fail(err, message, file.unreadable() ? kExitUnreadable : kExitFailure);
}

}  // namespace labeltool
