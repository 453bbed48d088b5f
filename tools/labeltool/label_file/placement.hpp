// The placement of a label file's elements: the scanner's spans held against
// the parser's elements, so that an edit at a span's bytes is an edit of the
// element the library reads there. For the read of a file and the read-back
// of an edited one.
#ifndef LABELTOOL_LABEL_FILE_PLACEMENT_HPP
#define LABELTOOL_LABEL_FILE_PLACEMENT_HPP

#include "xml/scanner.hpp"
#include "xml/source_text.hpp"

#include "label_walk.hpp"

#include <tinyxml.h>

#include <algorithm>
#include <cstddef>
#include <string>
#include <vector>

namespace labeltool {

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

}  // namespace labeltool

#endif
