// Label files read with the library's loader and located in their bytes by a
// small scanner; edits applied to the bytes.
#include "label_file.hpp"

#include "exit_status.hpp"
#include "check/source_text.hpp"
#include "paths.h"
#include "unicode.hpp"
#include "width_rules.hpp"

#include "document.hpp"
#include "label_walk.hpp"
#include "utf8_text.hpp"

#include <tinyxml.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <unordered_map>

namespace labeltool {

namespace {

// Narrower than isParserSpace below, which also takes vertical tab and form feed; the scanner
// accepts these four alone between the parts of a tag.
bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// Every byte from 0x80 up counts, so a name with multi-byte UTF-8 characters is read whole without
// being decoded.
bool isNameChar(char c) {
    const unsigned char u = static_cast<unsigned char>(c);
    return u >= 0x80 || (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') ||
           c == '_' || c == '-' || c == '.' || c == ':';
}

// The child elements of the root and where the root's content ends, found
// in the raw bytes. Only the shape is read: names, attribute places, and the
// constructs (comments, CDATA sections, declarations) inside which a '<'
// does not start an element.
class CScanner {
public:
    // Holds a reference, so the bytes must outlive the scanner.
    explicit CScanner(const std::string& bytes) : m_s(bytes) {}

    // Passes over the prolog, then follows the content with a depth count that starts at 1 for the
    // open root. Only elements met at depth 1 are recorded: a self-closing one at once, another
    // when its end tag brings the depth back to 1. In <r><a>x</a><b/></r>, a begins at 3, its
    // content is 6 to 7 and it ends at 11; b is 11 to 15, and the root's content ends at 15.
    bool scan(CElementSpan* pRoot, std::vector<CElementSpan>* pChildren, std::size_t* pnRootContentEnd) {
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
                // A '[' before the first '>' opens an internal subset, whose own '>' characters
                // would make this search end too early, so the scan gives up.
                if (nEnd == std::string::npos || m_s.find('[', m_p) < nEnd) return false;
                m_p = nEnd + 1;
            } else {
                break;
            }
        }
        if (!startTag(pRoot) || pRoot->m_bSelfClosing) return false;
        std::size_t nDepth = 1;
        CElementSpan child;
        for (;;) {
            m_p = m_s.find('<', m_p);
            // Leaves m_p at npos, past any real offset, so a caller must clamp position() before
            // using it.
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
                std::string name;
                if (!readName(&name)) return false;
                while (m_p < m_s.size() && isSpace(m_s[m_p])) ++m_p;
                if (m_p >= m_s.size() || m_s[m_p] != '>') return false;
                ++m_p;
                // The scan ends with the root's end tag; what follows it is not looked at. The
                // root's own m_nContentEnd is not updated, its place being given through
                // pnRootContentEnd.
                if (--nDepth == 0) {
                    *pnRootContentEnd = nBegin;
                    return name == pRoot->m_name;
                }
                if (nDepth == 1) {
                    // Names are compared for the root's children and the root itself; deeper end
                    // tags only lower the depth.
                    if (name != child.m_name) return false;
                    child.m_nContentEnd = nBegin;
                    child.m_nEnd = m_p;
                    pChildren->push_back(std::move(child));
                    child = CElementSpan();
                }
            } else {
                CElementSpan element;
                if (!startTag(&element)) return false;
                if (nDepth == 1) {
                    const bool bSelfClosing = element.m_bSelfClosing;
                    if (bSelfClosing) {
                        pChildren->push_back(std::move(element));
                    } else {
                        child = std::move(element);
                    }
                    if (!bSelfClosing) ++nDepth;
                } else if (!element.m_bSelfClosing) {
                    ++nDepth;
                }
            }
        }
    }

    // Where the scan stopped.
    std::size_t position() const { return m_p; }

private:
    // Near the end of the bytes compare sees a shorter piece, which is simply unequal. m_p must
    // not be past the end, where compare throws.
    bool at(const char* sz) const { return m_s.compare(m_p, std::strlen(sz), sz) == 0; }

    bool skipPast(const char* sz) {
        const std::size_t n = m_s.find(sz, m_p);
        if (n == std::string::npos) return false;
        m_p = n + std::strlen(sz);
        return true;
    }

    bool readName(std::string* pName) {
        const std::size_t nBegin = m_p;
        while (m_p < m_s.size() && isNameChar(m_s[m_p])) ++m_p;
        *pName = m_s.substr(nBegin, m_p - nBegin);
        return m_p > nBegin;
    }

    // At the '<' of a start tag.
    bool startTag(CElementSpan* pElement) {
        pElement->m_nBegin = m_p++;
        if (!readName(&pElement->m_name)) return false;
        // Moves on to just after each attribute's closing quote, so it ends up where a new
        // attribute can be inserted, before any white space that precedes the '>' or '/>'.
        pElement->m_nAttributesEnd = m_p;
        for (;;) {
            while (m_p < m_s.size() && isSpace(m_s[m_p])) ++m_p;
            if (m_p >= m_s.size()) return false;
            if (at("/>") || at(">")) {
                pElement->m_bSelfClosing = m_s[m_p] == '/';
                m_p += pElement->m_bSelfClosing ? 2 : 1;
                // For an element with an end tag these are provisional: scan sets a child's
                // m_nContentEnd and m_nEnd when that tag is met.
                pElement->m_nContentBegin = pElement->m_nContentEnd = m_p;
                if (pElement->m_bSelfClosing) pElement->m_nEnd = m_p;
                return true;
            }
            CAttributeSpan attribute;
            // Starts at the end of what came before, so the span takes in the white space before
            // the name and removing it leaves no gap. In <a x="1" y="2">, y has m_nBegin 8, its
            // name at 9 and its value from 12 to 13; cutting 8 to 14 leaves <a x="1">.
            attribute.m_nBegin = pElement->m_nAttributesEnd;
            attribute.m_nNameBegin = m_p;
            if (!readName(&attribute.m_name)) return false;
            while (m_p < m_s.size() && isSpace(m_s[m_p])) ++m_p;
            if (m_p >= m_s.size() || m_s[m_p] != '=') return false;
            ++m_p;
            while (m_p < m_s.size() && isSpace(m_s[m_p])) ++m_p;
            if (m_p >= m_s.size() || (m_s[m_p] != '"' && m_s[m_p] != '\'')) return false;
            // Looks for the same quote that opened the value, so the other kind of quote, or a
            // '>', inside it ends nothing.
            const std::size_t nClose = m_s.find(m_s[m_p], m_p + 1);
            if (nClose == std::string::npos) return false;
            attribute.m_nValueBegin = m_p + 1;
            attribute.m_nValueEnd = nClose;
            m_p = nClose + 1;
            pElement->m_nAttributesEnd = m_p;
            pElement->m_attributes.push_back(attribute);
        }
    }

    const std::string& m_s;
    std::size_t m_p = 0;
};

// Line numbers as the parser counts them: CR LF, LF and a lone CR each end
// one line.
class CLines {
public:
    // Records the offset at which each line starts; for "a", CR LF, "b", CR, "c" these are 0, 3
    // and 5.
    explicit CLines(const std::string& s) {
        m_starts.push_back(0);
        for (std::size_t i = 0; i < s.size(); ++i) {
            if (s[i] == '\r' && i + 1 < s.size() && s[i + 1] == '\n') ++i;
            if (s[i] == '\n' || s[i] == '\r') m_starts.push_back(i + 1);
        }
    }
    // The number of starts at or before nPos is the line, counted from 1: with starts 0, 3 and 5,
    // offset 4 gives 2.
    int lineOf(std::size_t nPos) const {
        return static_cast<int>(std::upper_bound(m_starts.begin(), m_starts.end(), nPos) - m_starts.begin());
    }

private:
    std::vector<std::size_t> m_starts;
};

// An absent attribute and an empty one both give an empty text; pbPresent tells them apart.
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
    // The same capacity as parse gives each label's text, so that verifiedResult compares two
    // texts that met the same limit.
    char16_t wzBuffer[xmultilang::kTextCapacity];
    return std::u16string(wzBuffer, xmultilang::convertLabelText(utf8Text(text).c_str(), wzBuffer));
}

void appendReference(std::string& out, char32_t c) {
    out += "&#" + std::to_string(static_cast<unsigned>(c)) + ";";
}

}  // namespace

// Writes a text so that the loader gives it back unchanged but for unpaired surrogates, which
// become U+FFFD. An empty text gives empty content.
std::string labelContent(const std::u16string& text) {
    std::vector<char32_t> chars;
    xmultilang::forEachCodePoint(text, [&](char32_t c, bool bUnpaired) { chars.push_back(bUnpaired ? 0xFFFD : c); });
    // The parser drops a text of white space alone, but not a CDATA section.
    if (!chars.empty() && std::all_of(chars.begin(), chars.end(), isParserSpace)) {
        // White space cannot contain "]]>", so nothing in the text can close the section early.
        return "<![CDATA[" + xmultilang::utf8FromUtf16(text) + "]]>";
    }
    std::string out;
    for (std::size_t i = 0; i < chars.size(); ++i) {
        const char32_t c = chars[i];
        if (c == '&') {
            out += "&amp;";
        } else if (c == '<') {
            out += "&lt;";
        } else if (c == '>') {
            // Escaped so that "]]>", which XML does not allow in character data, cannot arise from
            // the text.
            out += "&gt;";
        } else if (isParserSpace(c)) {
            // One space between two characters that are not white space
            // survives the condensing as it is; any other white space is
            // written so that the parser does not see it as white space.
            const bool bLone = c == ' ' && i > 0 && i + 1 < chars.size() && !isParserSpace(chars[i - 1]) &&
                               !isParserSpace(chars[i + 1]);
            if (bLone) {
                out += ' ';
            } else {
                // Leading, trailing, repeated and non-blank white space ends here. "a b" stays as
                // it is, while "a", two spaces, "b" becomes a&#32;&#32;b, since each space has the
                // other as a neighbour.
                appendReference(out, c);
            }
        } else if (c < 0x20 || c == 0x7F) {
            appendReference(out, c);
        } else {
            xmultilang::appendUtf8(out, c);
        }
    }
    return out;
}

// Escapes both kinds of quote, so the value fits whichever quote the element uses. Tabs and line
// ends become references, because an XML parser may turn them into spaces when they stand raw in
// an attribute; plain spaces are left as they are.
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
    // Takes one off for each CR LF whose CR lies before nRaw. For "a", CR LF, "b", CR LF, "c" the
    // pairs are at 1 and 4, so raw offset 6 becomes 4. A lone CR shifts nothing, being one
    // character before and after.
    std::size_t of(std::size_t nRaw) const {
        return nRaw - static_cast<std::size_t>(std::lower_bound(m_pairs.begin(), m_pairs.end(), nRaw) - m_pairs.begin());
    }

private:
    std::vector<std::size_t> m_pairs;   // the CR of each CR LF
};

bool CLabelFile::read(CInputs& inputs, const std::string& path, std::string* pError, bool bLocate,
                      CProgress* pProgress) {
    // Read once, then parsed from those bytes through the library's guarded
    // reading, whatever the path's length.
    const CInput& input = inputs.get(path);
    // Kept so that readFailure can tell a file that could not be read from one that was read and
    // then refused; the two end with different exit codes.
    m_bUnreadable = input.m_nError != 0;
    if (m_bUnreadable) {
        *pError = path + ": " + input.failure();
        m_bytes.clear();
        return false;
    }
    return parse(path, input.m_bytes, pError, bLocate, pProgress);
}

// Loads the labels, and with bLocate also the byte spans that edits need. The library parses
// first, the scanner then finds the same elements in the raw bytes, and the two are compared
// before any label is collected. Without bLocate no spans are made, so m_elements stays empty.
bool CLabelFile::parse(const std::string& path, const std::string& bytes, std::string* pError, bool bLocate,
                       CProgress* pProgress) {
    m_path = path;
    // All spans are offsets into this copy, so it must not change while they are in use.
    m_bytes = bytes;
    m_labels.clear();
    m_byID.clear();
    TiXmlDocument doc;
    // A tab then counts as one column, which placed below relies on when it compares columns.
    doc.SetTabSize(1);
    xmultilang::parseDocument(doc, m_bytes.data(), m_bytes.size());
    xmultilang::CFailedCheck failed;
    const TiXmlElement* pFirst = xmultilang::firstLabelElement(doc, &failed);
    // Plain reading goes on after a parse error as long as a first label element is found; editing
    // in place does not, since the rest of the document would be unaccounted for.
    if (pFirst == nullptr || (bLocate && doc.Error())) {
        *pError = path + ": the library does not read it as a label file ('labeltool check " + path +
                  "' tells why)";
        return false;
    }
    if (bLocate && m_bytes.find('\0') != std::string::npos) {
        *pError = path + ": holds a zero byte ('labeltool check " + path + "' tells where)";
        return false;
    }

    // The scanner's elements must be the parser's, one for one, each at the
    // byte where the parser reads it, and so must their attributes.
    CElementSpan& root = m_root;
    root = CElementSpan();
    m_elements.clear();
    const CLines lines(m_bytes);
    const TiXmlElement* pRoot = xmultilang::rootNode(doc)->ToElement();
    // Each child element of the root: its index in m_elements.
    std::unordered_map<const TiXmlElement*, std::size_t> index;

    CSource source(m_bytes);
    // The parser counts a multi-byte sequence as one column only when it reads the document as
    // UTF-8, so the source must count the same way or columns after such characters would differ.
    source.setUtf8(parsesAsUtf8(doc, m_bytes));
    const CNormalised normalised(m_bytes);
    // Whether a raw offset is the line and column the parser gave the node, after allowing for its
    // normalised line ends.
    const auto placed = [&](std::size_t nRaw, const TiXmlBase& node) {
        int nLine = 0;
        int nColumn = 0;
        source.positionOf(normalised.of(nRaw), &nLine, &nColumn);
        return nLine == node.Row() && nColumn == node.Column();
    };
    // Walks both attribute lists in step, comparing name and place; the last test catches
    // attributes that only the scanner found.
    const auto sameAttributes = [&](const CElementSpan& span, const TiXmlElement& element) {
        std::size_t i = 0;
        for (const TiXmlAttribute* a = element.FirstAttribute(); a != nullptr; a = a->Next(), ++i) {
            if (i >= span.m_attributes.size() || span.m_attributes[i].m_name != a->Name() ||
                !placed(span.m_attributes[i].m_nNameBegin, *a)) {
                return false;
            }
        }
        return i == span.m_attributes.size();
    };
    int nMismatch = 0;   // the line where the two readings part; 0 while they agree
    if (bLocate) {
        CScanner scanner(m_bytes);
        if (!scanner.scan(&root, &m_elements, &m_nRootContentEnd)) {
            // The scan may have stopped at npos, which the minimum turns into the end of the file,
            // so the message names the last line.
            nMismatch = lines.lineOf(std::min(scanner.position(), m_bytes.size()));
        } else if (!placed(root.m_nBegin, *pRoot) || !sameAttributes(root, *pRoot)) {
            nMismatch = pRoot->Row();
        }
    }
    index.reserve(m_elements.size());
    const TiXmlElement* e = pRoot->FirstChildElement();
    for (std::size_t i = 0; bLocate && nMismatch == 0 && e != nullptr; e = e->NextSiblingElement(), ++i) {
        // The parser has a child that the scanner did not find.
        if (i >= m_elements.size()) {
            nMismatch = e->Row();
            break;
        }
        const CElementSpan& span = m_elements[i];
        m_elements[i].m_nLine = lines.lineOf(span.m_nBegin);
        if (span.m_name != e->Value() || !placed(span.m_nBegin, *e) || !sameAttributes(span, *e)) {
            // The earlier of the two lines, since that is where the readings began to differ.
            nMismatch = std::min(e->Row(), span.m_nLine);
        }
        index[e] = i;
    }
    // The opposite case: the scanner found more children. They were matched in order from 0, so
    // index.size() is the position of the first one left over.
    if (bLocate && nMismatch == 0 && index.size() != m_elements.size()) {
        nMismatch = lines.lineOf(m_elements[index.size()].m_nBegin);
    }
    if (nMismatch != 0) {
        *pError = path + ": line " + std::to_string(nMismatch) + ": labeltool cannot place the elements here exactly where the library reads them (markup inside "
                  "a processing instruction, a declaration or an attribute value, a DOCTYPE with an internal "
                  "subset, unquoted attribute values, or similar), so it does not edit the file in place; write "
                  "that part plainly";
        return false;
    }

    m_rootAttributes.clear();
    for (const TiXmlAttribute* a = pRoot->FirstAttribute(); a != nullptr; a = a->Next()) {
        m_rootAttributes[a->Name()] = a->Value();
    }

    // Every label element in document order; then, in place, each ID once
    // at the element that defines it.
    std::vector<CLabel>& all = m_labels;
    all.clear();
    all.reserve(m_elements.size());
    std::size_t nWalked = 0;
    for (e = pFirst; e != nullptr; e = xmultilang::nextLabelElement(*e)) {
        if (pProgress != nullptr) pProgress->step(path, ++nWalked, m_elements.size());
        CLabel label;
        label.m_nAttribute = xmultilang::findLabelAttribute(*e, &label.m_nID);
        // An element without an ID gives no label, though its span stays in m_elements.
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
        const auto it = index.find(e);
        // Without bLocate the index is empty and each label gets 0, which then refers to no span.
        label.m_nElement = it == index.end() ? 0 : it->second;
        label.m_nLine = e->Row();
        all.push_back(std::move(label));
    }
    if (pProgress != nullptr) pProgress->clear();
    // The last element with an ID defines it. With IDs 5, 7, 5 on elements 0, 1, 2, last holds 2
    // for 5 and 1 for 7. The loop below sets element 0 aside, keeps 7 in slot 0 and the second 5
    // in slot 1, and gives that 5 the shadowed list {0}.
    std::unordered_map<int, std::size_t> last;
    last.reserve(all.size());
    for (std::size_t i = 0; i < all.size(); ++i) last[all[i].m_nID] = i;
    m_byID.clear();
    m_byID.reserve(last.size());
    std::unordered_map<int, std::vector<std::size_t>> shadowed;
    std::size_t nKept = 0;
    for (std::size_t i = 0; i < all.size(); ++i) {
        const int nID = all[i].m_nID;
        if (last[nID] != i) {
            shadowed[nID].push_back(all[i].m_nElement);
            continue;
        }
        const auto it = shadowed.find(nID);
        if (it != shadowed.end()) all[i].m_shadowed = std::move(it->second);
        // The index after compaction, not i, because the label is about to move to slot nKept.
        m_byID[nID] = nKept;
        // nKept never passes i, so a move overwrites only slots already dealt with; the test
        // avoids moving a label onto itself.
        if (nKept != i) all[nKept] = std::move(all[i]);
        ++nKept;
    }
    all.resize(nKept);
    all.shrink_to_fit();

    // A file without labels is a failure here; verifiedResult allows for this when an edit removes
    // every label.
    if (m_labels.empty()) {
        *pError = path + ": the library loads no labels from it ('labeltool check " + path + "' tells why)";
        return false;
    }

    const std::size_t nBreak = m_bytes.find_first_of("\r\n");
    if (nBreak != std::string::npos) {
        // The first line break in the file decides for all inserted lines, even where later ones
        // differ. With no break at all m_lineEnd is left as it was.
        m_lineEnd = m_bytes[nBreak] == '\n' ? "\n" : m_bytes.compare(nBreak, 2, "\r\n") == 0 ? "\r\n" : "\r";
    }
    return true;
}

// Null for an unknown ID. The pointer goes into m_labels, so another read or parse of this object
// makes it invalid.
const CLabel* CLabelFile::find(int nID) const {
    const auto it = m_byID.find(nID);
    return it == m_byID.end() ? nullptr : &m_labels[it->second];
}

std::string CLabelFile::rootAttribute(const char* szName) const {
    const auto it = m_rootAttributes.find(szName);
    return it == m_rootAttributes.end() ? std::string() : it->second;
}

// The blanks before the element when it is the first thing on its line; otherwise four spaces,
// because what precedes it is not indentation.
std::string CLabelFile::indentOf(const CElementSpan& element) const {
    std::size_t nStart = element.m_nBegin;
    while (nStart > 0 && (m_bytes[nStart - 1] == ' ' || m_bytes[nStart - 1] == '\t')) --nStart;
    if (nStart > 0 && m_bytes[nStart - 1] != '\n' && m_bytes[nStart - 1] != '\r') return "    ";
    return m_bytes.substr(nStart, element.m_nBegin - nStart);
}

// Offsets refer to the file as read, whatever was edited before; nothing is changed until applied.
// An empty range inserts and empty bytes delete. The running count keeps insertions at one place
// in the order they were made.
void CLabelEditor::add(std::size_t nBegin, std::size_t nEnd, std::string bytes) {
    m_edits.push_back({nBegin, nEnd, std::move(bytes), m_edits.size()});
}

const CAttributeSpan* CLabelEditor::attribute(const CLabel& label, const char* szName) const {
    for (const CAttributeSpan& a : element(label).m_attributes) {
        if (a.m_name == szName) return &a;
    }
    return nullptr;
}

void CLabelEditor::setText(const CLabel& label, const std::u16string& text) {
    // Remembered so that verifiedResult can check what the loader reads for this ID afterwards.
    m_texts[label.m_nID] = text;
    const CElementSpan& e = element(label);
    if (e.m_bSelfClosing) {
        // Replaces everything from the end of the attributes through "/>", so <a x="1"/> with the
        // text hi becomes <a x="1">hi</a>.
        add(e.m_nAttributesEnd, e.m_nEnd, ">" + labelContent(text) + "</" + e.m_name + ">");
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
    for (const CAttributeSpan& a : e.m_attributes) {
        // Only the bytes between the quotes are replaced, so the file's own quotes stay.
        if (a.m_name == szName) return add(a.m_nValueBegin, a.m_nValueEnd, attributeValue(value));
    }
    const char cQuote = quoteOf(e);
    add(e.m_nAttributesEnd, e.m_nAttributesEnd, std::string(" ") + szName + "=" + cQuote + attributeValue(value) + cQuote);
}

// The character just before the first attribute's value is its opening quote. An element without
// attributes follows the first label, so the file needs at least one label, which a successful
// parse ensures.
char CLabelEditor::quoteOf(const CElementSpan& e) const {
    const CElementSpan& first = m_file.elements()[m_file.labels().front().m_nElement];
    for (const CElementSpan* p : {&e, &first}) {
        if (!p->m_attributes.empty() && p->m_attributes.front().m_nValueBegin > 0) {
            return m_file.bytes()[p->m_attributes.front().m_nValueBegin - 1];
        }
    }
    return '"';
}

// The offset just after the line break that ends the element's line, passing over blanks and
// comments; a comment may itself run over several lines. It is npos when other content follows or
// the file ends first.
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
    // The span begins with the white space before the name, and the 1 takes in the closing quote.
    // An absent attribute makes no edit.
    if (const CAttributeSpan* a = attribute(label, szName)) add(a->m_nBegin, a->m_nValueEnd + 1, "");
}

void CLabelEditor::insertLabel(const CLabel* pAfter, int nAttribute, int nID, const std::u16string& text,
                               const std::vector<std::pair<std::string, std::u16string>>& attributes) {
    // Without pAfter the first label is the neighbour, both for the quote style and as the place
    // to insert before.
    const CElementSpan& near = m_file.elements()[(pAfter ? *pAfter : m_file.labels().front()).m_nElement];
    const std::string q(1, quoteOf(near));
    std::string element = std::string("<") + xmultilang::kFirstLabelName + " " +
                          xmultilang::kLabelAttributes[nAttribute] + "=" + q + std::to_string(nID) + q;
    for (const auto& [name, value] : attributes) element += " " + name + "=" + q + attributeValue(value) + q;
    element += ">" + labelContent(text) + "</" + xmultilang::kFirstLabelName + ">";
    m_texts[nID] = text;
    // An ID removed earlier and now added again must count as present when verifiedResult
    // compares.
    m_removed.erase(nID);
    if (pAfter != nullptr) {
        // After the anchor's whole line, the comments that end it included,
        // so that a note stays with the label it is written beside.
        const CElementSpan& anchor = near;
        const std::size_t nLine = lineAfter(anchor);
        if (nLine != std::string::npos) {
            add(nLine, nLine, m_file.indentOf(anchor) + element + m_file.lineEnd());
        } else {
            // No line break follows directly, so the new element brings its own in front, and what
            // came after the anchor now comes after the new element.
            add(anchor.m_nEnd, anchor.m_nEnd, m_file.lineEnd() + m_file.indentOf(anchor) + element);
        }
    } else {
        const CElementSpan& anchor = m_file.elements()[m_file.labels().front().m_nElement];
        // The anchor's indentation already stands before this offset and now serves the new
        // element, so the anchor is given a fresh copy after the line end.
        add(anchor.m_nBegin, anchor.m_nBegin, element + m_file.lineEnd() + m_file.indentOf(anchor));
    }
}

void CLabelEditor::removeLabel(const CLabel& label) {
    m_removed.insert(label.m_nID);
    m_texts.erase(label.m_nID);
    // Earlier elements with the same ID must go too; otherwise the last of them would define the
    // ID and the label would come back with an older text.
    for (const std::size_t nElement : label.m_shadowed) removeElement(m_file.elements()[nElement]);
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
    // The whole line goes only when the element is alone on it: two spaces, <a/> and CR LF vanish
    // as 8 bytes. Beside other content, or on a last line without a break, only the element's own
    // bytes go.
    if (bLineStart && bLineEnd) {
        nEnd += s.compare(nEnd, 2, "\r\n") == 0 ? 2 : 1;
        add(nBegin, nEnd, "");
    } else {
        add(e.m_nBegin, e.m_nEnd, "");
    }
}

// Builds the new bytes in one pass: edits are sorted by place, and the untouched bytes between
// them are copied as they are. Sorting pointers leaves m_edits in the order of the calls.
std::string CLabelEditor::applied() const {
    std::vector<const CEdit*> edits;
    edits.reserve(m_edits.size());
    std::size_t nGrowth = 0;
    for (const CEdit& edit : m_edits) {
        edits.push_back(&edit);
        nGrowth += edit.m_bytes.size();
    }
    std::sort(edits.begin(), edits.end(), [](const CEdit* a, const CEdit* b) {
        if (a->m_nBegin != b->m_nBegin) return a->m_nBegin < b->m_nBegin;
        // An insertion goes before a replacement that starts at the same offset. For <a x="1"/>,
        // an added attribute is the edit 8 to 8 and the text is 8 to 10, so the attribute is
        // written before the '>' that setText brings.
        if (a->m_nEnd != b->m_nEnd) return a->m_nEnd < b->m_nEnd;
        return a->m_nOrder < b->m_nOrder;
    });
    const std::string& s = m_file.bytes();
    std::string out;
    out.reserve(s.size() + nGrowth);
    std::size_t nDone = 0;
    for (const CEdit* pEdit : edits) {
        const CEdit& edit = *pEdit;
        // Edits may touch but not overlap, so a stretch of bytes can be replaced only once:
        // setting a non-empty label's text twice ends here.
        if (edit.m_nBegin < nDone) throw std::logic_error("overlapping edits of a label file");
        out.append(s, nDone, edit.m_nBegin - nDone);
        out += edit.m_bytes;
        nDone = edit.m_nEnd;
    }
    out.append(s, nDone, std::string::npos);
    return out;
}

// Applies the edits, then reads the result again with the library and compares each label's ID and
// text with what was meant. pBytes is filled even when this returns false, so the caller must go
// by the return value.
bool CLabelEditor::verifiedResult(std::string* pBytes, std::string* pError, CProgress* pProgress) const {
    *pBytes = applied();
    if (m_edits.empty()) return true;
    const std::string& path = m_file.path();
    CLabelFile after;
    std::string error;
    if (!after.parse(path, *pBytes, &error, true, pProgress)) {
        // A file left with no labels at all is what removing them all gives.
        CLabelFile texts;
        // Parsing also fails when no labels remain, so the failure is accepted if each label was
        // removed, none was set, and a reading without spans finds no label either.
        const bool bEmptied = m_file.labels().size() == m_removed.size() && m_texts.empty() &&
                              (!texts.parse(path, *pBytes, &error, false) || texts.labels().empty());
        if (bEmptied) return true;
        *pError = path + ": labeltool's edits would leave a file it cannot read back as it wrote it; left "
                         "unchanged";
        return false;
    }
    // Each label as the edits leave it, and every other one as it was.
    std::size_t nExpected = m_file.labels().size() - m_removed.size();
    // Only IDs new to the file add to the count. With 10 labels, 2 removed, one changed and one
    // added, 9 are expected.
    for (const auto& entry : m_texts) nExpected += m_file.find(entry.first) == nullptr;
    const auto refuse = [&](int nLine, int nID) {
        *pError = path + ": line " + std::to_string(nLine) + ": an edit would change what the library reads for "
                  "label ID " + std::to_string(nID) + " otherwise than labeltool meant; left unchanged (write that "
                  "part of the file plainly)";
        return false;
    };
    for (const CLabel& label : after.labels()) {
        const CLabel* pBefore = m_file.find(label.m_nID);
        const auto it = m_texts.find(label.m_nID);
        if (m_removed.count(label.m_nID) != 0) return refuse(pBefore->m_nLine, label.m_nID);
        if (it == m_texts.end()) {
            // A label no edit touched must have been there before with the same text; this also
            // catches an ID that appears from nowhere.
            if (pBefore == nullptr || pBefore->m_text != label.m_text) return refuse(label.m_nLine, label.m_nID);
        } else if (storedText(it->second) != label.m_text) {
            // Compared in the form the loader stores, since an unpaired surrogate in the wanted
            // text comes back as U+FFFD.
            return refuse(pBefore != nullptr ? pBefore->m_nLine : label.m_nLine, label.m_nID);
        }
    }
    // The labels that were read have all passed by now, so a differing count points to a missing
    // one; the loops find which, first among the old labels and then among those set.
    if (after.labels().size() != nExpected) {
        for (const CLabel& label : m_file.labels()) {
            if (m_removed.count(label.m_nID) == 0 && after.find(label.m_nID) == nullptr) {
                return refuse(label.m_nLine, label.m_nID);
            }
        }
        for (const auto& entry : m_texts) {
            if (after.find(entry.first) == nullptr) {
                *pError = path + ": label ID " + std::to_string(entry.first) + " would not be read where labeltool "
                          "adds it; left unchanged";
                return false;
            }
        }
    }
    return true;
}

// For callers that want the bytes or an exception: a refusal is thrown as CEditRefused with the
// message verifiedResult gave.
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

// To be called after read has failed on this same file object, since the exit code comes from what
// that read recorded.
int readFailure(std::ostream& err, const CLabelFile& file, const std::string& message) {
    return fail(err, message, file.unreadable() ? kExitUnreadable : kExitFailure);
}

}  // namespace labeltool
