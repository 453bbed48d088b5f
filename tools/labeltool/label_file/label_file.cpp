// Label files read with the library's loader and located in their bytes by a
// small scanner (xml/scanner.hpp), its elements placed where the parser reads
// them (label_file/placement.hpp).
#include "label_file/label_file.hpp"

#include "label_file/placement.hpp"
#include "label_file/read_back.hpp"
#include "measure/width_rules.hpp"
#include "system/memory.h"
#include "text/unicode.hpp"
#include "xml/source_text.hpp"

#include "document.hpp"
#include "label_walk.hpp"

#include <tinyxml.h>

#include <algorithm>
#include <cstdlib>
#include <map>

namespace labeltool {

namespace {

// An absent attribute and an empty one both give an empty string; pbPresent is what tells them
// apart.
std::u16string attributeText(const TiXmlElement& e, const char* szName, bool* pbPresent = nullptr) {
    const char* szValue = e.Attribute(szName);
    if (pbPresent) *pbPresent = szValue != nullptr;
    return szValue ? utf16Text(szValue) : std::u16string();
}

std::string unplacedMessage(const std::string& path, int nLine) {
    return path + ": line " + std::to_string(nLine) + ": labeltool cannot place the elements here exactly where the "
           "library reads them (markup inside a processing instruction, a declaration or an attribute value, a "
           "DOCTYPE with an internal subset, unquoted attribute values, or similar), so it does not edit the file "
           "in place; write that part plainly";
}

// Each child element of the root, marked with its index in the file's
// elements plus one (0: none), so that a label finds its span.
void markElement(const TiXmlElement& e, std::size_t nIndex) {
    // The document is the reader's own or its caller's, and not const; the
    // walk hands out const elements.
    const_cast<TiXmlElement&>(e).SetUserData(reinterpret_cast<void*>(nIndex + 1));
}

// TinyXML leaves an element's user data null until it is set, so an element that markElement never
// reached gives 0.
std::size_t markOf(const TiXmlElement& e) { return reinterpret_cast<std::size_t>(e.GetUserData()); }

}  // namespace

// m_pBytes is turned to the emptied m_ownBytes before the input is examined, so after a failure
// bytes() still refers to a live, empty string and not to an input that has been let go.
bool CLabelFile::hold(std::shared_ptr<const CInput> input, std::string* pError) {
    m_pInput = std::move(input);
    m_bUnreadable = m_pInput->m_nError != 0;
    m_ownBytes.clear();
    m_pBytes = &m_ownBytes;
    if (m_bUnreadable) {
        *pError = m_pInput->m_name + ": " + m_pInput->failure();
        m_pInput.reset();
        return false;
    }
    m_pBytes = &m_pInput->m_bytes;
    return true;
}

bool CLabelFile::read(CInputs& inputs, const std::string& path, std::string* pError, bool bLocate,
                      CProgress* pProgress) {
    // Read once, then parsed from those bytes through the library's guarded
    // reading, whatever the path's length.
    if (!hold(inputs.share(path), pError)) return false;
    // The result is kept in a variable because the memory can be returned only once parseBytes has
    // destroyed its document, whether or not the read succeeded.
    const bool bRead = parseBytes(path, pError, bLocate, pProgress);
    // The parsed document is gone: its pages are free for others.
    returnFreeMemory();
    return bRead;
}

bool CLabelFile::read(std::shared_ptr<const CInput> input, const CParsedBytes& parsed, std::string* pError,
                      bool bLocate, CProgress* pProgress) {
    // Copied first, since the next line moves input away and the name is still needed after that.
    const std::string path = input->m_name;
    return hold(std::move(input), pError) && take(parsed.doc(), path, pError, bLocate, pProgress);
}

bool CLabelFile::parse(const std::string& path, const std::string& bytes, std::string* pError, bool bLocate,
                       CProgress* pProgress) {
    // The copy frees the caller from keeping its string, and dropping m_pInput releases the bytes
    // of an earlier read.
    m_ownBytes = bytes;
    m_pBytes = &m_ownBytes;
    m_pInput.reset();
    return parseBytes(path, pError, bLocate, pProgress);
}

bool CLabelFile::parseBytes(const std::string& path, std::string* pError, bool bLocate, CProgress* pProgress) {
    TiXmlDocument doc;
    // With a tab size of 1 the parser's column moves on by one for a tab, as for other characters,
    // instead of jumping to a tab stop.
    doc.SetTabSize(1);
    xmultilang::parseDocument(doc, m_pBytes->data(), m_pBytes->size());
    return take(doc, path, pError, bLocate, pProgress);
}

// Works in stages that build on each other: the scan marks the document's elements, the walk turns
// marks into element indexes, and the grouping by ID uses those indexes. A false return can leave
// the members partly filled, so they are to be used only after true.
bool CLabelFile::take(const TiXmlDocument& doc, const std::string& path, std::string* pError, bool bLocate,
                      CProgress* pProgress) {
    const std::string& bytes = *m_pBytes;
    m_path = path;
    m_labels.clear();
    m_byID.clear();
    m_shadowed.clear();
    m_elements.clear();
    m_rootAttributeSpans.clear();
    m_root = CElementSpan();
    xmultilang::CFailedCheck failed;
    const TiXmlElement* pFirst = xmultilang::firstLabelElement(doc, &failed);
    // A parse error refuses the file only when it is to be located; a read for labels alone goes
    // on as long as a first label element was found.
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
        // The scanner and the placement share this one vector: the root's attributes stay at its
        // front and those of the current child follow them.
        CScanner scanner(bytes, attributes);
        CPlacement placement(bytes, doc, attributes, CSource(bytes));
        bool bRootMatched = false;
        bool bPlacing = true;
        const bool bScanned = scanner.scan(&m_root, &m_nRootContentEnd, [&](CElementSpan& span, std::size_t nFirst,
                                                                           std::size_t nAttributes) {
            // The root is matched on the first child, when its own attributes have been scanned
            // and can be counted.
            if (!bRootMatched) {
                bRootMatched = true;
                bPlacing = placement.root(m_root, scanner.rootAttributes());
            }
            const TiXmlElement* e = nullptr;
            // The mark is set before the push below, so size() is the index this span is about to
            // get. Once bPlacing is false the short circuit keeps child() from being called again,
            // and later elements stay unmarked.
            if (bPlacing && (bPlacing = placement.child(span, nFirst, nAttributes, &e))) markElement(*e, m_elements.size());
            attributes.resize(scanner.rootAttributes());
            m_elements.push_back(span);
            return true;
        });
        // Without a child the callback never ran, so the root is still to be matched.
        if (bScanned && !bRootMatched) placement.root(m_root, scanner.rootAttributes());
        m_rootAttributeSpans = attributes;
        if (const int nMismatch = placement.mismatch(bScanned, scanner.position())) {
            *pError = unplacedMessage(path, nMismatch);
            return false;
        }
    }

    m_rootAttributes.clear();
    // Names and values are copied into strings, because the document need not outlive this call.
    for (const TiXmlAttribute* a = pRoot->FirstAttribute(); a != nullptr; a = a->Next()) {
        m_rootAttributes[a->Name()] = a->Value();
    }

    // Every label element in document order; then, in place, each ID once
    // at the element that defines it.
    std::vector<CLabel>& all = m_labels;
    all.reserve(bLocate ? m_elements.size() : 0);
    std::size_t nWalked = 0;
    for (const TiXmlElement* e = pFirst; e != nullptr; e = xmultilang::nextLabelElement(*e)) {
        // Counts the elements walked, including those skipped below. The total is 0 when the
        // elements were not located.
        if (pProgress != nullptr) pProgress->step(path, ++nWalked, m_elements.size());
        CLabel label;
        label.m_nAttribute = xmultilang::findLabelAttribute(*e, &label.m_nID);
        if (label.m_nAttribute < 0) continue;
        char16_t wzBuffer[xmultilang::kTextCapacity];
        const std::size_t n = xmultilang::convertLabelText(*e, wzBuffer);
        label.m_text.assign(wzBuffer, n);
        label.m_source = attributeText(*e, kSourceAttribute, &label.m_bHasSource);
        label.m_previous = attributeText(*e, kPreviousAttribute);
        label.m_comment = attributeText(*e, kCommentAttribute);
        const char* szState = e->Attribute(kStateAttribute);
        label.m_state = szState ? szState : "";
        const char* szWidth = e->Attribute(kWidthAttribute);
        label.m_width = szWidth ? szWidth : "";
        const char* szSkip = e->Attribute(kSkipAttribute);
        label.m_skip = szSkip ? szSkip : "";
        // The source, score and origin are read only when the suggestion itself is present. A
        // score that does not start with a number becomes 0.
        if (const char* szSuggestion = e->Attribute(kSuggestionAttribute)) {
            auto pSuggestion = std::make_shared<CSuggestion>();
            pSuggestion->m_text = utf16Text(szSuggestion);
            pSuggestion->m_source = attributeText(*e, kSuggestionSourceAttribute);
            const char* szScore = e->Attribute(kSuggestionScoreAttribute);
            pSuggestion->m_nScore = szScore ? std::atoi(szScore) : 0;
            pSuggestion->m_origin = attributeText(*e, kSuggestionOriginAttribute);
            label.m_pSuggestion = std::move(pSuggestion);
        }
        const std::size_t nMark = markOf(*e);
        // Undoes the plus one of markElement: mark 5 is element 4. An unmarked element also gets
        // 0, so m_nElement means something only after a locating read.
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
    // Pairs sort by ID and then by index, so the last entry of each group is the latest in the
    // document. IDs 7, 3, 7 become (3,1), (7,0), (7,2): the label at index 2 defines 7 and the one
    // at index 0 is shadowed.
    std::sort(byID.begin(), byID.end());
    std::vector<bool> defines(all.size(), true);
    for (std::size_t i = 0; i < byID.size();) {
        std::size_t j = i;
        while (j + 1 < byID.size() && byID[j + 1].first == byID[i].first) ++j;
        if (j > i) {
            CLabel& definition = all[byID[j].second];
            for (std::size_t k = i; k < j; ++k) {
                // Must run before the labels are compacted below, while the indexes in byID still
                // fit the vector.
                m_shadowed[definition.m_nElement].push_back(all[byID[k].second].m_nElement);
                defines[byID[k].second] = false;
            }
        }
        i = j + 1;
    }
    std::vector<std::size_t> kept(all.size());
    std::size_t nKept = 0;
    // Closes the gaps in place, keeping document order; kept maps an old index to its new one.
    // nKept never passes i, so no label still to be visited is overwritten. In the example above,
    // kept[1] is 0 and kept[2] is 1.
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
    // Follows the order of byID, which leaves m_byID sorted by ID with each ID once, as the binary
    // search in find() requires.
    for (const auto& [nID, nIndex] : byID) {
        if (defines[nIndex]) m_byID.emplace_back(nID, kept[nIndex]);
    }

    if (m_labels.empty()) {
        *pError = path + ": the library loads no labels from it ('labeltool check " + path + "' tells why)";
        return false;
    }

    const std::size_t nBreak = bytes.find_first_of("\r\n");
    if (nBreak != std::string::npos) {
        // The first line break decides for the whole file, even if later ones differ. When a CR is
        // the last byte, compare sees only that one character, finds it unequal to CR LF and the
        // result is a lone CR.
        m_lineEnd = bytes[nBreak] == '\n' ? "\n" : bytes.compare(nBreak, 2, "\r\n") == 0 ? "\r\n" : "\r";
    }
    return true;
}

std::vector<CAttributeSpan> CLabelFile::attributesOf(const CElementSpan& element) const {
    // Compares addresses, not contents: only the reference that root() returns takes this path.
    // Any other span has its tag scanned again from m_nBegin, which must therefore be an offset
    // into the current bytes.
    if (&element == &m_root) return m_rootAttributeSpans;
    std::vector<CAttributeSpan> attributes;
    CElementSpan tag;
    CScanner(*m_pBytes, attributes).tagAt(element.m_nBegin, &tag);
    return attributes;
}

const CLabel* CLabelFile::find(int nID) const {
    // Index 0 is the smallest a pair can hold, so the search lands on the ID's entry whatever its
    // index. The pointer returned goes into m_labels and lasts until the next read or parse.
    const auto it = std::lower_bound(m_byID.begin(), m_byID.end(), std::make_pair(nID, std::size_t{0}));
    return it == m_byID.end() || it->first != nID ? nullptr : &m_labels[it->second];
}

const std::vector<std::size_t>& CLabelFile::shadowedBy(const CLabel& label) const {
    // Static, so that a label that overrides nothing can still be answered with a reference.
    static const std::vector<std::size_t> kNone;
    const auto it = m_shadowed.find(label.m_nElement);
    return it == m_shadowed.end() ? kNone : it->second;
}

std::string CLabelFile::rootAttribute(const char* szName) const {
    const auto it = m_rootAttributes.find(szName);
    return it == m_rootAttributes.end() ? std::string() : it->second;
}

// Walks back over spaces and tabs to a line break or the start of the file and returns what it
// crossed: two tabs before the element give two tabs. If something else precedes it on the line,
// as in "</a> <b>", there is no indent to copy and four spaces are returned.
std::string CLabelFile::indentOf(const CElementSpan& element) const {
    std::size_t nStart = element.m_nBegin;
    while (nStart > 0 && (bytes()[nStart - 1] == ' ' || bytes()[nStart - 1] == '\t')) --nStart;
    if (nStart > 0 && bytes()[nStart - 1] != '\n' && bytes()[nStart - 1] != '\r') return "    ";
    return bytes().substr(nStart, element.m_nBegin - nStart);
}

}  // namespace labeltool
