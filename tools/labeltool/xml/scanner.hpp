// The shape of a label file's bytes, read without the parser: where the
// root's child elements and their attributes stand, by a small scanner that
// the placement holds against the parser's reading.
#ifndef LABELTOOL_XML_SCANNER_HPP
#define LABELTOOL_XML_SCANNER_HPP

#include <cstddef>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace labeltool {

// Where an attribute stands in the bytes: its name, and its value between
// the quotes. Offsets only, so that a million of them stay small; the
// file's nameOf gives the name.
struct CAttributeSpan {
    std::size_t m_nBegin = 0;        // just after what precedes it in the tag
    std::size_t m_nNameBegin = 0;
    std::size_t m_nNameEnd = 0;
    std::size_t m_nValueBegin = 0;
    std::size_t m_nValueEnd = 0;
};

// Where a child element of the root stands in the bytes.
struct CElementSpan {
    std::size_t m_nBegin = 0;            // its '<'; its name follows
    std::size_t m_nNameEnd = 0;          // just after its name
    std::size_t m_nAttributesEnd = 0;    // just after its name or its last attribute
    std::size_t m_nContentBegin = 0;     // just after the start tag
    std::size_t m_nContentEnd = 0;       // the end tag's '<' (the start tag's end when self-closing)
    std::size_t m_nEnd = 0;              // just after the element
    int m_nLine = 0;                     // 1-based, line ends counted as the parser counts them
    bool m_bSelfClosing = false;
};

// An element's or an attribute's name, in the bytes it was located in.
inline std::string_view nameIn(const std::string& bytes, const CElementSpan& element) {
    return std::string_view(bytes).substr(element.m_nBegin + 1, element.m_nNameEnd - element.m_nBegin - 1);
}
inline std::string_view nameIn(const std::string& bytes, const CAttributeSpan& attribute) {
    return std::string_view(bytes).substr(attribute.m_nNameBegin, attribute.m_nNameEnd - attribute.m_nNameBegin);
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
    static bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

        static bool isNameChar(char c) {
        const unsigned char u = static_cast<unsigned char>(c);
        return u >= 0x80 || (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') ||
               c == '_' || c == '-' || c == '.' || c == ':';
    }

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

}  // namespace labeltool

#endif
