// The nesting scan and the depth of a parsed tree (nesting.hpp).
#include "nesting.hpp"

#include "byte_words.h"
#include "reference_number.h"

#include <tinyxml.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>

namespace xmultilang {

// The nesting scan. Each function below takes the steps of the parser
// function it is named after (TinyXML 2.6.2, tinyxmlparser.cpp) over the same
// bytes and returns where that function would return: null where it returns
// null (an error, after which the parser reads no further). Only what moves
// the read position is kept; nothing is built.

namespace {

// Bytes of one UTF-8 character by its lead byte, as the parser counts them.
constexpr int utf8Length(unsigned char u) {
    return u < 0xC2 ? 1 : u < 0xE0 ? 2 : u < 0xF0 ? 3 : u < 0xF5 ? 4 : 1;
}

// What each byte is to the scan, in one table: the parser's name characters
// (IsAlpha and IsAlphaNum: every byte from 127 up counts as a letter), ASCII
// white space, and the bytes at which a run of text or of an attribute value
// needs a closer look.
enum : unsigned char {
    kNameStart = 1,
    kNameChar = 2,
    kAsciiWhite = 4,
    kTextStop = 8,    // 0, '<', '&'
    kHigh = 16,       // 0x80 and up: white space by the locale; in UTF-8, maybe a lead byte
};
struct CByteClasses {
    unsigned char m_a[256] = {};
    constexpr CByteClasses() {
        for (int c = 0; c < 256; ++c) {
            unsigned char k = 0;
            const bool bLetter = c >= 127 || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
            if (bLetter || c == '_') k |= kNameStart | kNameChar;
            if ((c >= '0' && c <= '9') || c == '-' || c == '.' || c == ':') k |= kNameChar;
            if (c == ' ' || (c >= '\t' && c <= '\r')) k |= kAsciiWhite;
            if (c == 0 || c == '<' || c == '&') k |= kTextStop;
            if (c >= 0x80) k |= kHigh;
            m_a[c] = k;
        }
    }
};
constexpr CByteClasses kBytes;

inline unsigned char byteClass(char c) { return kBytes.m_a[static_cast<unsigned char>(c)]; }

// IsWhiteSpace: the C library's isspace (ASCII answered by the table).
inline bool isWhite(char c) {
    const unsigned char k = byteClass(c);
    if (k & kAsciiWhite) return true;
    return (k & kHigh) && std::isspace(static_cast<unsigned char>(c)) != 0;
}

inline bool isNameStart(char c) { return (byteClass(c) & kNameStart) != 0; }
inline bool isNameChar(char c) { return (byteClass(c) & kNameChar) != 0; }

// StringEqual, case-sensitive and (with ToLower) not.
inline bool startsWith(const char* p, const char* szTag) {
    while (*p && *szTag && *p == *szTag) ++p, ++szTag;
    return *szTag == 0;
}
inline int toLower(char c, TiXmlEncoding encoding) {
    const int v = c;
    if (encoding == TIXML_ENCODING_UTF8) return v < 128 ? std::tolower(v) : v;
    return std::tolower(v);
}
bool startsWithNoCase(const char* p, const char* szTag, TiXmlEncoding encoding) {
    while (*p && *szTag && toLower(*p, encoding) == toLower(*szTag, encoding)) ++p, ++szTag;
    return *szTag == 0;
}

// The first bytes of a declaration's encoding value, decoded as the parser
// decodes it, for the parser's choice of encoding.
struct CEncodingValue {
    char m_sz[6] = {};
    std::size_t m_n = 0;
    void add(char c) {
        if (m_n < 5) m_sz[m_n++] = c;
    }
    TiXmlEncoding encoding() const {
        if (m_sz[0] == 0) return TIXML_ENCODING_UTF8;
        if (startsWithNoCase(m_sz, "UTF-8", TIXML_ENCODING_UNKNOWN) ||
            startsWithNoCase(m_sz, "UTF8", TIXML_ENCODING_UNKNOWN)) {
            return TIXML_ENCODING_UTF8;
        }
        return TIXML_ENCODING_LEGACY;
    }
};

// SkipWhiteSpace; in UTF-8 it also passes over byte-order marks.
const char* skipWhiteSlow(const char* p, TiXmlEncoding encoding) {
    if (encoding == TIXML_ENCODING_UTF8) {
        while (*p) {
            // ASCII is white space by the table alone (a byte-order mark
            // starts at 0xEF).
            const unsigned char k = byteClass(*p);
            if (k & kAsciiWhite) {
                ++p;
                continue;
            }
            if ((k & kHigh) == 0) break;
            const unsigned char* u = reinterpret_cast<const unsigned char*>(p);
            if (u[0] == 0xEF && ((u[1] == 0xBB && u[2] == 0xBF) || (u[1] == 0xBF && (u[2] == 0xBE || u[2] == 0xBF)))) {
                p += 3;
            } else if (isWhite(*p)) {
                ++p;
            } else {
                break;
            }
        }
    } else {
        while (*p && isWhite(*p)) ++p;
    }
    return p;
}
inline const char* skipWhite(const char* p, TiXmlEncoding encoding) {
    if (p == nullptr || *p == 0) return nullptr;
    // Most calls find no white space at all, or one blank before a name.
    const unsigned char k = byteClass(*p);
    if ((k & (kAsciiWhite | kHigh)) == 0) return p;
    if ((k & kAsciiWhite) != 0 && (byteClass(p[1]) & (kAsciiWhite | kHigh)) == 0) return p + 1;
    return skipWhiteSlow(p, encoding);
}

// The text that the fold of wide references (foldWideReferences) scans and
// writes.
struct CFold {
    char* m_pText;
};

// A decimal reference whose sum a 64-bit build takes beyond 32 bits, written
// with the digits of its number modulo 2^32, zero-padded to the same length
// (it has ten digits at least), which every build reads as the 32-bit one
// reads the reference as it was.
void fold(const CFold& f, const char* pDigits, const char* pEnd, std::uint32_t nCode) {
    char* const pFirst = f.m_pText + (pDigits - f.m_pText);
    for (char* q = f.m_pText + (pEnd - f.m_pText); q != pFirst; nCode /= 10) {
        *--q = static_cast<char>('0' + nCode % 10);
    }
}

// GetEntity at '&'. A character reference runs to the next ';' wherever that
// is, when everything between the reference's start and it reads as digits.
// *pnChar receives the decoded byte outside UTF-8 (-1: nothing is added).
const char* entity(const char* p, int* pnChar, const CFold* pFold = nullptr) {
    *pnChar = -1;
    if (p[1] == '#' && p[2]) {
        const bool bHex = p[2] == 'x';
        if (bHex && !p[3]) return nullptr;
        const char* const pEnd = std::strchr(p + (bHex ? 3 : 2), ';');
        if (pEnd == nullptr) return nullptr;
        const char* const pDigits = referenceDigits(p, pEnd);
        const CReferenceNumber number = referenceNumber(pDigits, pEnd, bHex);
        if (!number.m_bDigits) return nullptr;
        if (pFold != nullptr && number.m_bWideSum) fold(*pFold, pDigits, pEnd, number.m_nCode);
        *pnChar = static_cast<char>(number.m_nCode & 0xFF);
        return pEnd + 1;
    }
    // The five predefined entities; they differ in their second character
    // but for "&amp;" and "&apos;".
    const char* szEntity = nullptr;
    std::size_t nEntity = 0;
    char cEntity = 0;
    switch (p[1]) {
        case 'a':
            if (p[2] == 'm') szEntity = "&amp;", nEntity = 5, cEntity = '&';
            else szEntity = "&apos;", nEntity = 6, cEntity = '\'';
            break;
        case 'l': szEntity = "&lt;", nEntity = 4, cEntity = '<'; break;
        case 'g': szEntity = "&gt;", nEntity = 4, cEntity = '>'; break;
        case 'q': szEntity = "&quot;", nEntity = 6, cEntity = '"'; break;
        default: break;
    }
    if (szEntity != nullptr && startsWith(p, szEntity)) {
        *pnChar = cEntity;
        return p + nEntity;
    }
    return p + 1;
}

// GetChar: one character, an entity, or in UTF-8 a whole multi-byte
// sequence (which may step over a zero byte: hence kTextSlack).
inline const char* nextChar(const char* p, TiXmlEncoding encoding, CEncodingValue* pValue, const CFold* pFold) {
    const unsigned char u = static_cast<unsigned char>(*p);
    const int n = encoding == TIXML_ENCODING_UTF8 ? utf8Length(u) : 1;
    if (n > 1) return p + n;
    if (u != '&') {
        if (pValue) pValue->add(*p);
        return p + 1;
    }
    int nChar;
    p = entity(p, &nChar, pFold);
    if (pValue && nChar >= 0 && p) pValue->add(static_cast<char>(nChar));
    return p;
}

// ReadText keeping white space, up to cEnd (attribute values).
const char* quotedValue(const char* p, char cEnd, TiXmlEncoding encoding, CEncodingValue* pValue,
                        const CFold* pFold) {
    if (pValue == nullptr) {
        // Plain ASCII other than the quote and '&' is one step each.
        while ((byteClass(*p) & (kTextStop | kHigh)) == 0 && *p != cEnd) ++p;
    }
    while (p && *p && *p != cEnd) p = nextChar(p, encoding, pValue, pFold);
    if (p && *p) ++p;
    return p && *p ? p : nullptr;
}

// ReadName.
inline const char* name(const char* p) {
    if (p == nullptr || !isNameStart(*p)) return nullptr;
    while (isNameChar(*p)) ++p;
    return p;
}

// TiXmlAttribute::Parse. *pnName, when asked, receives the length of the
// attribute's name.
const char* attribute(const char* p, TiXmlEncoding encoding, CEncodingValue* pValue, std::size_t* pnName = nullptr,
                      const CFold* pFold = nullptr) {
    p = skipWhite(p, encoding);
    if (p == nullptr) return nullptr;
    const char* const pName = p;
    p = name(p);
    if (p == nullptr || !*p) return nullptr;
    if (pnName != nullptr) *pnName = static_cast<std::size_t>(p - pName);
    p = skipWhite(p, encoding);
    if (p == nullptr || *p != '=') return nullptr;
    p = skipWhite(p + 1, encoding);
    if (p == nullptr || !*p) return nullptr;
    if (*p == '\'' || *p == '"') return quotedValue(p + 1, *p, encoding, pValue, pFold);
    for (; *p && !isWhite(*p) && *p != '/' && *p != '>'; ++p) {
        if (*p == '\'' || *p == '"') return nullptr;
        if (pValue) pValue->add(*p);
    }
    return p;
}

// Whether the n - 1 bytes after the lead byte at p are continuation bytes.
inline bool continuedFor(const char* p, int n) {
    for (int i = 1; i < n; ++i) {
        if ((static_cast<unsigned char>(p[i]) & 0xC0) != 0x80) return false;
    }
    return true;
}

// The first '<', '&' or zero byte from p on, read eight bytes at a time (p
// is followed by readable bytes enough: kTextSlack).
inline const char* nextTextStop(const char* p) {
    for (;; p += 8) {
        const std::uint64_t w = words::load(p);
        const std::uint64_t nStops = words::bytesEqual(w, 0) | words::bytesEqual(w, '<') | words::bytesEqual(w, '&');
        if (nStops != 0) return p + words::firstMarked(nStops);
    }
}

// Whether a step of the parser from p on can pass over q: only a step over a
// UTF-8 sequence is longer than a byte, and it starts at a lead byte at most
// three bytes before.
inline bool stepsOver(const char* p, const char* q) {
    for (const char* s = q - p > 3 ? q - 3 : p; s < q; ++s) {
        const unsigned char u = static_cast<unsigned char>(*s);
        if (u >= 0xC2 && utf8Length(u) > q - s) return true;
    }
    return false;
}

// TiXmlText::Parse of plain text: ReadText with white space condensed, up to
// the next '<', which stays unread. (With condensing off the parser takes
// the same steps.) The parser stops only at '<' and a zero byte, and reads
// '&' as the start of a reference; between those it steps a byte at a time,
// or over a UTF-8 sequence at a lead byte. It lands on the next of those
// bytes unless a sequence's step passes over it: then the steps are taken
// one by one.
const char* text(const char* p, TiXmlEncoding encoding, const CFold* pFold) {
    for (;;) {
        const char* const q = nextTextStop(p);
        if (encoding == TIXML_ENCODING_UTF8 && stepsOver(p, q)) {
            while (p < q) {
                const unsigned char u = static_cast<unsigned char>(*p);
                // A lead byte is one step if it is white space, else one step
                // over its sequence. When the sequence's other bytes are
                // continuation bytes (80..BF), both end at its end, and the
                // locale need not be asked.
                const int n = u >= 0xC2 ? utf8Length(u) : 1;
                p += n > 1 && !continuedFor(p, n) && isWhite(*p) ? 1 : n;
            }
            if (p != q) continue;
        }
        p = q;
        if (*p != '&') break;
        int nChar;
        p = entity(p, &nChar, pFold);
        if (p == nullptr) return nullptr;
    }
    return *p && p[1] ? p : nullptr;
}

// TiXmlText::Parse of a CDATA section, at "<![CDATA[".
const char* cdata(const char* p) {
    const char* q = std::strstr(p + 9, "]]>");
    if (q == nullptr) return nullptr;
    return q[3] ? q + 3 : nullptr;
}

// TiXmlComment::Parse, at "<!--".
const char* comment(const char* p) {
    const char* q = std::strstr(p + 4, "-->");
    return q ? q + 3 : p + std::strlen(p);
}

// TiXmlUnknown::Parse: anything else after '<', up to the next '>'.
const char* unknown(const char* p) {
    const char* q = std::strchr(p + 1, '>');
    return q ? q + 1 : p + std::strlen(p);
}

// TiXmlDeclaration::Parse, at "<?xml". pValue, when given, receives the
// value of its (last) encoding attribute.
const char* declaration(const char* p, TiXmlEncoding encoding, CEncodingValue* pValue) {
    p += 5;
    while (p && *p) {
        if (*p == '>') return p + 1;
        p = skipWhite(p, encoding);
        if (p == nullptr || !*p) break;
        if (startsWithNoCase(p, "version", encoding) || startsWithNoCase(p, "standalone", encoding)) {
            p = attribute(p, encoding, nullptr);
        } else if (startsWithNoCase(p, "encoding", encoding)) {
            if (pValue) *pValue = CEncodingValue();
            p = attribute(p, encoding, pValue);
        } else {
            while (p && *p && *p != '>' && !isWhite(*p)) ++p;
        }
    }
    return nullptr;
}

// The names the scan holds for the parser's two checks of names: the names
// of the open elements, outermost first (an end tag must begin with its
// element's name), and above them the attribute names of the start tag being
// read (no name twice in one tag). They point into the text. The first few
// dozen live here, more on the heap. Should the heap refuse, the names are
// dropped and both checks with them: the scan then reads on where the parser
// stops at a repeated attribute or a mismatched end tag, which can make it
// read deeper than the parser, never less.
class CNameStack {
public:
    struct CName {
        const char* m_p;
        std::size_t m_n;
    };

    CNameStack() = default;
    CNameStack(const CNameStack&) = delete;
    CNameStack& operator=(const CNameStack&) = delete;

    // False once the names are dropped: no check can be made.
    bool exact() const { return m_bExact; }
    const CName& operator[](std::size_t i) const { return m_pNames[i]; }
    void truncate(std::size_t nSize) {
        if (nSize < m_nSize) m_nSize = nSize;
    }
    void push(const char* p, std::size_t n) {
        if (!m_bExact) return;
        if (m_nSize == m_nCapacity && !grow()) return;
        m_pNames[m_nSize++] = {p, n};
    }
    // Whether one of the names from nFirst on is the name at p, of n bytes.
    // (As the parser's own search, linear: a tag with k attributes costs
    // k * k / 2 comparisons, which the parser spends on it too.)
    bool holds(std::size_t nFirst, const char* p, std::size_t n) const {
        for (std::size_t i = nFirst; i < m_nSize; ++i) {
            if (m_pNames[i].m_n == n && std::memcmp(m_pNames[i].m_p, p, n) == 0) return true;
        }
        return false;
    }

private:
    bool grow() {
        const std::size_t nCapacity = 2 * m_nCapacity;
        std::unique_ptr<CName[]> pNames(nCapacity < SIZE_MAX / (2 * sizeof(CName)) ? new (std::nothrow) CName[nCapacity]
                                                                                  : nullptr);
        if (pNames == nullptr) {
            m_bExact = false;
            m_nSize = 0;
            return false;
        }
        std::copy(m_pNames, m_pNames + m_nSize, pNames.get());
        m_pHeap = std::move(pNames);
        m_pNames = m_pHeap.get();
        m_nCapacity = nCapacity;
        return true;
    }

    static constexpr std::size_t kInline = 64;
    CName m_aInline[kInline];
    std::unique_ptr<CName[]> m_pHeap;
    CName* m_pNames = m_aInline;
    std::size_t m_nSize = 0;
    std::size_t m_nCapacity = kInline;
    bool m_bExact = true;
};

// The start of TiXmlElement::Parse, at '<' and a name: the name and the
// attributes, up to and including '>' or "/>" (*pbEmpty). The element's name
// goes onto names, at nDepth - 1; a repeated attribute name is an error.
const char* startTag(const char* p, TiXmlEncoding encoding, std::size_t nDepth, CNameStack& names, bool* pbEmpty,
                     const CFold* pFold) {
    const char* const pName = skipWhite(p + 1, encoding);
    p = name(pName);
    if (p == nullptr || !*p) return nullptr;
    names.truncate(nDepth - 1);
    names.push(pName, static_cast<std::size_t>(p - pName));
    for (;;) {
        p = skipWhite(p, encoding);
        if (p == nullptr) return nullptr;
        if (*p == '/') {
            *pbEmpty = true;
            return p[1] == '>' ? p + 2 : nullptr;
        }
        if (*p == '>') {
            *pbEmpty = false;
            names.truncate(nDepth);
            return p + 1;
        }
        const char* const pAttribute = p;
        std::size_t nName = 0;
        p = attribute(p, encoding, nullptr, &nName, pFold);
        if (p == nullptr || !*p) return nullptr;
        if (names.exact()) {
            if (names.holds(nDepth, pAttribute, nName)) return nullptr;
            names.push(pAttribute, nName);
        }
    }
}

// Whether the text at p begins with the name (as strncmp over its length
// finds). A name of up to eight bytes, the usual, is compared as one word;
// the bytes read past it lie in the text or in its kTextSlack.
inline bool sameName(const char* p, const CNameStack::CName& name) {
    if (name.m_n > 8) return std::strncmp(p, name.m_p, name.m_n) == 0;
    const std::uint64_t a = words::load(p);
    const std::uint64_t b = words::load(name.m_p);
    const std::uint64_t nMask = name.m_n == 8 ? ~std::uint64_t{0} : (std::uint64_t{1} << (8 * name.m_n)) - 1;
    return ((a ^ b) & nMask) == 0;
}

// The end of TiXmlElement::Parse, at "</": the end tag, which must begin with
// the name of the element it closes (pOpen; when the names are dropped, any
// name) and end at '>' after white space.
const char* endTag(const char* p, TiXmlEncoding encoding, const CNameStack::CName* pOpen) {
    if (pOpen != nullptr) {
        if (!sameName(p + 2, *pOpen)) return nullptr;
        p += 2 + pOpen->m_n;
    } else {
        p = name(p + 2);
    }
    p = skipWhite(p, encoding);
    return p && *p == '>' ? p + 1 : nullptr;
}

enum class ENode { eDeclaration, eComment, eCdata, eUnknown, eElement };

// TiXmlNode::Identify, at '<'.
inline ENode identify(const char* p, TiXmlEncoding encoding) {
    if (isNameStart(p[1])) return ENode::eElement;
    if (p[1] == '?') return startsWithNoCase(p, "<?xml", encoding) ? ENode::eDeclaration : ENode::eUnknown;
    if (startsWith(p, "<!--")) return ENode::eComment;
    if (startsWith(p, "<![CDATA[")) return ENode::eCdata;
    return ENode::eUnknown;
}

}  // namespace

namespace {

// The scan, folding wide references as it reads them where pFold is given.
CNestingScan walk(const char* szText, std::size_t nLimit, ETextEncoding eEncoding, const CFold* pFold) {
    CNestingScan scan;
    const unsigned char* u = reinterpret_cast<const unsigned char*>(szText);
    if (u[0] == 0) return scan;
    // TiXmlDocument::Parse: the document level, and the content of elements
    // (TiXmlElement::ReadValue) at depth 1 and more.
    TiXmlEncoding encoding = (u[0] == 0xEF && u[1] == 0xBB && u[2] == 0xBF) ? TIXML_ENCODING_UTF8
                                                                             : TIXML_ENCODING_UNKNOWN;
    if (eEncoding == ETextEncoding::kUtf8) encoding = TIXML_ENCODING_UTF8;
    std::size_t nDepth = 0;
    CNameStack names;
    const char* p = skipWhite(szText, encoding);
    while (p && *p) {
        if (*p != '<') {
            if (nDepth == 0) break;
            p = text(p, encoding, pFold);
        } else if (nDepth > 0 && p[1] == '/') {
            p = endTag(p, encoding, names.exact() ? &names[nDepth - 1] : nullptr);
            --nDepth;
        } else {
            switch (identify(p, encoding)) {
                case ENode::eDeclaration: {
                    // Before the encoding is known, a declaration at the document
                    // level settles it, even one that ends in an error.
                    const bool bSettles = nDepth == 0 && encoding == TIXML_ENCODING_UNKNOWN;
                    CEncodingValue value;
                    p = declaration(p, encoding, bSettles ? &value : nullptr);
                    if (bSettles) encoding = value.encoding();
                    break;
                }
                case ENode::eComment: p = comment(p); break;
                case ENode::eCdata: p = cdata(p); break;
                case ENode::eUnknown: p = unknown(p); break;
                case ENode::eElement: {
                    if (++nDepth > scan.m_nDepth) scan.m_nDepth = nDepth;
                    if (nDepth > nLimit) {
                        scan.m_nLine = 1 + static_cast<std::size_t>(std::count(szText, p, '\n'));
                        return scan;
                    }
                    bool bEmpty = false;
                    p = startTag(p, encoding, nDepth, names, &bEmpty, pFold);
                    if (p && bEmpty) --nDepth;
                    break;
                }
            }
        }
        p = skipWhite(p, encoding);
    }
    return scan;
}

}  // namespace

CNestingScan scanNesting(const char* szText, std::size_t nLimit, ETextEncoding eEncoding) {
    return walk(szText, nLimit, eEncoding, nullptr);
}

void foldWideReferences(char* szText, ETextEncoding eEncoding) {
    const CFold fold{szText};
    walk(szText, SIZE_MAX, eEncoding, &fold);
}

std::size_t elementDepth(const TiXmlNode& top) {
    // Depth first, without recursion. The parser gives children to elements
    // alone, and a label element's one child, its text, is not visited.
    std::size_t nDeepest = 0;
    std::size_t nDepth = 1;   // of pNode
    const TiXmlNode* pNode = top.FirstChild();
    while (pNode != nullptr) {
        if (pNode->Type() == TiXmlNode::TINYXML_ELEMENT && nDepth > nDeepest) nDeepest = nDepth;
        const TiXmlNode* const pFirst = pNode->FirstChild();
        if (pFirst != nullptr && !(pFirst == pNode->LastChild() && pFirst->Type() == TiXmlNode::TINYXML_TEXT)) {
            pNode = pFirst;
            ++nDepth;
            continue;
        }
        while (pNode->NextSibling() == nullptr) {
            pNode = pNode->Parent();
            if (pNode == &top || pNode == nullptr) return nDeepest;
            --nDepth;
        }
        pNode = pNode->NextSibling();
    }
    return nDeepest;
}

}  // namespace xmultilang
