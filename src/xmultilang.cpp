// The label text table, its lookup and its loader.
#include "xmultilang.hpp"

#include "platform.h"

#include <tinyxml.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>

namespace xmultilang {

namespace {

// The source file's own name, without its directory, for assertion reports.
constexpr const char* baseName(const char* szPath) {
    const char* szName = szPath;
    for (const char* p = szPath; *p; ++p) {
        if (*p == '/' || *p == '\\') szName = p + 1;
    }
    return szName;
}

// A check of the document's structure: on failure records what failed and
// ends firstLabelElement.
#define XMULTILANG_CHECK(expr)                       \
    do {                                             \
        if (!(expr)) {                               \
            pFailed->m_szExpression = #expr;         \
            pFailed->m_szFile = baseName(__FILE__);  \
            pFailed->m_nLine = __LINE__;             \
            return nullptr;                          \
        }                                            \
    } while (0)

// Widens an ASCII line into a UTF-16 buffer of the same capacity.
template <std::size_t N>
void widenAscii(const char (&szLine)[N], char16_t (&wzLine)[N]) {
    std::size_t i = 0;
    for (; i + 1 < N && szLine[i]; ++i) wzLine[i] = static_cast<unsigned char>(szLine[i]);
    wzLine[i] = 0;
}

bool isHighSurrogate(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }

// The label attributes by name: an open-addressing hash table built from
// kLabelAttributes at compile time. The hash looks at the length and a few
// characters, which between them tell most of the 59 names apart; a name
// found is confirmed by comparing it whole.
class CNameTable {
public:
    constexpr CNameTable() {
        for (std::size_t i = 0; i < kLabelAttributeCount; ++i) {
            std::size_t nLength = 0;
            while (kLabelAttributes[i][nLength] != 0) ++nLength;
            std::size_t nSlot = hash(kLabelAttributes[i], nLength);
            while (m_anSlot[nSlot] != 0) nSlot = (nSlot + 1) % kSlots;
            m_anSlot[nSlot] = static_cast<unsigned char>(i + 1);
            m_anLength[i] = nLength;
        }
    }

    // The index into kLabelAttributes of the name of nLength bytes at
    // szName, or -1.
    int find(const char* szName, std::size_t nLength) const {
        if (nLength == 0) return -1;
        for (std::size_t nSlot = hash(szName, nLength); m_anSlot[nSlot] != 0; nSlot = (nSlot + 1) % kSlots) {
            const std::size_t nIndex = m_anSlot[nSlot] - 1u;
            if (m_anLength[nIndex] == nLength && std::memcmp(kLabelAttributes[nIndex], szName, nLength) == 0) {
                return static_cast<int>(nIndex);
            }
        }
        return -1;
    }

private:
    static constexpr std::size_t kSlots = 256;
    static_assert(kLabelAttributeCount < kSlots / 2, "keep the table sparse");

    // nLength > 0. The character at 11 is the drawer's number in the
    // Cash_Drawer names.
    static constexpr std::size_t hash(const char* szName, std::size_t nLength) {
        const auto c = [szName](std::size_t i) { return static_cast<std::size_t>(static_cast<unsigned char>(szName[i])); };
        std::size_t nHash = nLength * 61 + c(0) * 7 + c(nLength - 1) * 31;
        if (nLength > 1) nHash += c(nLength - 2) * 131;
        if (nLength > 11) nHash += c(11) * 17;
        return nHash % kSlots;
    }

    unsigned char m_anSlot[kSlots] = {};
    std::size_t m_anLength[kLabelAttributeCount] = {};
};

constexpr CNameTable kLabelAttributeNames;

}  // namespace

// ---------------------------------------------------------------------------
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
    // Most calls find no white space at all.
    if ((byteClass(*p) & (kAsciiWhite | kHigh)) == 0) return p;
    return skipWhiteSlow(p, encoding);
}

// GetEntity at '&'. A character reference runs to the next ';' wherever that
// is, when everything between the reference's start and it reads as digits.
// *pnChar receives the decoded byte outside UTF-8 (-1: nothing is added).
const char* entity(const char* p, int* pnChar) {
    *pnChar = -1;
    if (p[1] == '#' && p[2]) {
        const bool bHex = p[2] == 'x';
        if (bHex && !p[3]) return nullptr;
        const char* q = std::strchr(p + (bHex ? 3 : 2), ';');
        if (q == nullptr) return nullptr;
        const char* const pEnd = q;
        std::uint32_t nValue = 0;
        std::uint32_t nMult = 1;
        for (--q; *q != (bHex ? 'x' : '#'); --q) {
            int nDigit;
            if (*q >= '0' && *q <= '9') {
                nDigit = *q - '0';
            } else if (bHex && *q >= 'a' && *q <= 'f') {
                nDigit = *q - 'a' + 10;
            } else if (bHex && *q >= 'A' && *q <= 'F') {
                nDigit = *q - 'A' + 10;
            } else {
                return nullptr;
            }
            nValue += nMult * static_cast<std::uint32_t>(nDigit);
            nMult *= bHex ? 16u : 10u;
        }
        *pnChar = static_cast<char>(nValue & 0xFF);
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
inline const char* nextChar(const char* p, TiXmlEncoding encoding, CEncodingValue* pValue) {
    const unsigned char u = static_cast<unsigned char>(*p);
    const int n = encoding == TIXML_ENCODING_UTF8 ? utf8Length(u) : 1;
    if (n > 1) return p + n;
    if (u != '&') {
        if (pValue) pValue->add(*p);
        return p + 1;
    }
    int nChar;
    p = entity(p, &nChar);
    if (pValue && nChar >= 0 && p) pValue->add(static_cast<char>(nChar));
    return p;
}

// ReadText keeping white space, up to cEnd (attribute values).
const char* quotedValue(const char* p, char cEnd, TiXmlEncoding encoding, CEncodingValue* pValue) {
    if (pValue == nullptr) {
        // Plain ASCII other than the quote and '&' is one step each.
        while ((byteClass(*p) & (kTextStop | kHigh)) == 0 && *p != cEnd) ++p;
    }
    while (p && *p && *p != cEnd) p = nextChar(p, encoding, pValue);
    if (p && *p) ++p;
    return p && *p ? p : nullptr;
}

// ReadName.
inline const char* name(const char* p) {
    if (p == nullptr || !isNameStart(*p)) return nullptr;
    while (isNameChar(*p)) ++p;
    return p;
}

// TiXmlAttribute::Parse.
const char* attribute(const char* p, TiXmlEncoding encoding, CEncodingValue* pValue) {
    p = skipWhite(p, encoding);
    if (p == nullptr) return nullptr;
    p = name(p);
    if (p == nullptr || !*p) return nullptr;
    p = skipWhite(p, encoding);
    if (p == nullptr || *p != '=') return nullptr;
    p = skipWhite(p + 1, encoding);
    if (p == nullptr || !*p) return nullptr;
    if (*p == '\'' || *p == '"') return quotedValue(p + 1, *p, encoding, pValue);
    for (; *p && !isWhite(*p) && *p != '/' && *p != '>'; ++p) {
        if (*p == '\'' || *p == '"') return nullptr;
        if (pValue) pValue->add(*p);
    }
    return p;
}

// TiXmlText::Parse of plain text: ReadText with white space condensed, up to
// the next '<', which stays unread. (With condensing off the parser takes
// the same steps.)
const char* text(const char* p, TiXmlEncoding encoding) {
    for (;;) {
        while ((byteClass(*p) & (kTextStop | kHigh)) == 0) ++p;
        const unsigned char u = static_cast<unsigned char>(*p);
        if (u == '<' || u == 0) break;
        if (u == '&') {
            int nChar;
            p = entity(p, &nChar);
            if (p == nullptr) return nullptr;
        } else if (u >= 0xC2 && encoding == TIXML_ENCODING_UTF8 && !isWhite(*p)) {
            p += utf8Length(u);
        } else {
            ++p;
        }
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

// The start of TiXmlElement::Parse, at '<' and a name: the name and the
// attributes, up to and including '>' or "/>" (*pbEmpty).
const char* startTag(const char* p, TiXmlEncoding encoding, bool* pbEmpty) {
    p = name(skipWhite(p + 1, encoding));
    if (p == nullptr || !*p) return nullptr;
    for (;;) {
        p = skipWhite(p, encoding);
        if (p == nullptr) return nullptr;
        if (*p == '/') {
            *pbEmpty = true;
            return p[1] == '>' ? p + 2 : nullptr;
        }
        if (*p == '>') {
            *pbEmpty = false;
            return p + 1;
        }
        p = attribute(p, encoding, nullptr);
        if (p == nullptr || !*p) return nullptr;
    }
}

// The end of TiXmlElement::Parse, at "</": the end tag. The parser also
// checks that it names the element; the scan takes any name, and so reads on
// where the parser stops at a mismatch.
const char* endTag(const char* p, TiXmlEncoding encoding) {
    p = skipWhite(name(p + 2), encoding);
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

CNestingScan scanNesting(const char* szText, std::size_t nLimit) {
    CNestingScan scan;
    const unsigned char* u = reinterpret_cast<const unsigned char*>(szText);
    if (u[0] == 0) return scan;
    // TiXmlDocument::Parse: the document level, and the content of elements
    // (TiXmlElement::ReadValue) at depth 1 and more.
    TiXmlEncoding encoding = (u[0] == 0xEF && u[1] == 0xBB && u[2] == 0xBF) ? TIXML_ENCODING_UTF8
                                                                             : TIXML_ENCODING_UNKNOWN;
    std::size_t nDepth = 0;
    const char* p = skipWhite(szText, encoding);
    while (p && *p) {
        if (*p != '<') {
            if (nDepth == 0) break;
            p = text(p, encoding);
        } else if (nDepth > 0 && p[1] == '/') {
            p = endTag(p, encoding);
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
                    p = startTag(p, encoding, &bEmpty);
                    if (p && bEmpty) --nDepth;
                    break;
                }
            }
        }
        p = skipWhite(p, encoding);
    }
    return scan;
}

void prepareDocumentText(char* pBytes, std::size_t nBytes) {
    // LoadFile's loop, a read and a write position in one buffer, taken a run
    // of bytes without CR at a time: every byte before the first zero byte is
    // written where LoadFile writes it, and every byte after where it stops
    // is left as it was, as LoadFile leaves it.
    pBytes[nBytes] = 0;
    const char* const pEnd = pBytes + std::strlen(pBytes);
    const char* p = pBytes;
    char* q = pBytes;
    while (p < pEnd) {
        const char* pCr = static_cast<const char*>(std::memchr(p, '\r', static_cast<std::size_t>(pEnd - p)));
        const char* pRun = pCr ? pCr : pEnd;
        if (q != p) std::memmove(q, p, static_cast<std::size_t>(pRun - p));
        q += pRun - p;
        p = pRun;
        if (pCr) {
            *q++ = '\n';
            if (*++p == '\n') ++p;
        }
    }
    *q = 0;
    std::memset(pBytes + nBytes + 1, 0, kTextSlack);
}

std::size_t loadDocument(TiXmlDocument& doc, const char* szPath) {
    // LoadFile's steps, with the check of nesting before the parse.
    doc.SetValue(szPath);
    std::FILE* pFile = std::fopen(szPath, "rb");
    if (pFile == nullptr) {
        doc.SetError(TiXmlBase::TIXML_ERROR_OPENING_FILE, nullptr, nullptr, TIXML_ENCODING_UNKNOWN);
        return 0;
    }
    struct CClose {
        std::FILE* m_pFile;
        ~CClose() { std::fclose(m_pFile); }
    } const close{pFile};
    doc.Clear();

    std::fseek(pFile, 0, SEEK_END);
    const long nLength = std::ftell(pFile);
    std::fseek(pFile, 0, SEEK_SET);
    if (nLength <= 0) {
        doc.SetError(TiXmlBase::TIXML_ERROR_DOCUMENT_EMPTY, nullptr, nullptr, TIXML_ENCODING_UNKNOWN);
        return 0;
    }
    // A length that no buffer can hold (a directory reports one on some file
    // systems) makes the file unreadable, where LoadFile would overflow it.
    const std::size_t nBytes = static_cast<std::size_t>(nLength);
    const std::unique_ptr<char[]> pBytes(nBytes < SIZE_MAX / 2 ? new (std::nothrow) char[nBytes + 1 + kTextSlack]
                                                               : nullptr);
    if (pBytes == nullptr || std::fread(pBytes.get(), nBytes, 1, pFile) != 1) {
        doc.SetError(TiXmlBase::TIXML_ERROR_OPENING_FILE, nullptr, nullptr, TIXML_ENCODING_UNKNOWN);
        return 0;
    }
    prepareDocumentText(pBytes.get(), nBytes);

    const std::size_t nLine = scanNesting(pBytes.get()).m_nLine;
    if (nLine != 0) {
        doc.SetError(TiXmlBase::TIXML_ERROR, nullptr, nullptr, TIXML_ENCODING_UNKNOWN);
        return nLine;
    }
    doc.Parse(pBytes.get(), nullptr, TIXML_DEFAULT_ENCODING);
    return 0;
}

const TiXmlNode* rootNode(const TiXmlDocument& doc) { return doc.FirstChild(kRootName); }

const TiXmlElement* firstLabelElement(const TiXmlDocument& doc, CFailedCheck* pFailed) {
    const TiXmlNode* node = rootNode(doc);
    XMULTILANG_CHECK(node);
    const TiXmlElement* ePosElement = node->ToElement();
    XMULTILANG_CHECK(ePosElement);
    node = ePosElement->FirstChildElement(kFirstLabelName);
    XMULTILANG_CHECK(node);
    return node->ToElement();
}

const TiXmlElement* nextLabelElement(const TiXmlElement& ePosElement) {
    return ePosElement.NextSiblingElement();
}

bool readLabelId(const char* szValue, int* pnID) {
    const unsigned char* p = reinterpret_cast<const unsigned char*>(szValue);
    // The white space of the C library's current locale, as "%d" skips it.
    while (std::isspace(*p)) ++p;
    const bool bNegative = *p == '-';
    if (*p == '-' || *p == '+') ++p;
    if (*p < '0' || *p > '9') return false;
    std::uint32_t nValue = 0;
    do {
        nValue = nValue * 10u + static_cast<std::uint32_t>(*p - '0');
        ++p;
    } while (*p >= '0' && *p <= '9');
    // Modulo 2^32 throughout: exact within the 32-bit range, and the same
    // well-defined value beyond it on every platform.
    if (bNegative) nValue = 0u - nValue;
    *pnID = nValue <= 0x7FFFFFFFu ? static_cast<int>(nValue) : -static_cast<int>(~nValue) - 1;
    return true;
}

int labelAttributeIndex(const char* szName) {
    return kLabelAttributeNames.find(szName, std::strlen(szName));
}

int findLabelAttribute(const TiXmlElement& ePosElement, int* pnID) {
    // One pass over the element's own attributes. An element never holds two
    // attributes of one name (the parser rejects the second, and setting an
    // attribute replaces it), so taking the label attribute that reads as an
    // integer and stands earliest in the list gives what asking the names in
    // list order gives.
    int nFound = -1;
    int nFoundID = 0;
    for (const TiXmlAttribute* pAttribute = ePosElement.FirstAttribute(); pAttribute != nullptr;
         pAttribute = pAttribute->Next()) {
        const auto& name = pAttribute->NameTStr();
        const int nIndex = kLabelAttributeNames.find(name.c_str(), name.length());
        if (nIndex < 0 || (nFound >= 0 && nIndex > nFound)) continue;
        int nValue = 0;
        if (!readLabelId(pAttribute->Value(), &nValue)) continue;
        nFound = nIndex;
        nFoundID = nValue;
        if (nFound == 0) break;
    }
    if (nFound >= 0) *pnID = nFoundID;
    return nFound;
}

ELabelValue classifyLabelValue(const char* szValue, int* pnID) {
    // Whether it reads, and as which ID, is the loader's own reading.
    if (szValue == nullptr || !readLabelId(szValue, pnID)) return ELabelValue::kNotInteger;
    const char* p = szValue;
    while (std::isspace(static_cast<unsigned char>(*p))) ++p;
    const bool bNegative = *p == '-';
    if (*p == '-' || *p == '+') ++p;
    while (*p == '0') ++p;
    // The magnitude, saturated just past the largest one that fits.
    constexpr long long nLimit = 2147483648LL;
    long long nMagnitude = 0;
    for (; *p >= '0' && *p <= '9'; ++p) {
        if (nMagnitude <= nLimit) nMagnitude = nMagnitude * 10 + (*p - '0');
    }
    if (nMagnitude > (bNegative ? nLimit : nLimit - 1)) return ELabelValue::kOutOfRange;
    while (std::isspace(static_cast<unsigned char>(*p))) ++p;
    return *p == 0 ? ELabelValue::kInteger : ELabelValue::kPrefix;
}

std::size_t convertLabelText(const TiXmlElement& ePosElement, char16_t (&wzBuffer)[kTextCapacity]) {
    const std::size_t nWritten = platform::utf8ToUtf16(ePosElement.GetText(), wzBuffer, kTextCapacity);
    return nWritten == 0 ? 0 : nWritten - 1;
}

void reportFailedCheck(const CFailedCheck& failed) {
    char szLine[kMessageCapacity];
    std::snprintf(szLine, sizeof szLine, "Assertion failed: %s, file %s, line %d\n",
                  failed.m_szExpression, failed.m_szFile, failed.m_nLine);
    char16_t wzLine[kMessageCapacity];
    widenAscii(szLine, wzLine);
    platform::debugOutput(wzLine);
}

void CXMultiLang::loadXml(const char16_t* wzPath) {
    m_mapText.clear();

    char szPath[kPathCapacity];
    platform::pathToNarrow(wzPath, szPath, sizeof szPath);

    TiXmlDocument doc;
    // Rows and columns serve only the parser's error reports, which the loader
    // never reads; without their tracking the parse takes a sixth less time.
    doc.SetTabSize(0);
    loadDocument(doc, szPath);

    CFailedCheck failed;
    const TiXmlElement* ePosElement = firstLabelElement(doc, &failed);
    if (ePosElement == nullptr) {
        reportFailedCheck(failed);
        return;
    }
    char16_t wzBuffer[kTextCapacity];
    for (; ePosElement != nullptr; ePosElement = nextLabelElement(*ePosElement)) {
        int nID = 0;
        if (findLabelAttribute(*ePosElement, &nID) < 0) continue;
        const std::size_t nLength = convertLabelText(*ePosElement, wzBuffer);
        // Labels mostly come in ascending order: the hint makes their insertion
        // constant time; any other ID is looked up as usual.
        m_mapText.try_emplace(m_mapText.end(), nID)->second.assign(wzBuffer, nLength);
    }
}

int CXMultiLang::getText(int nLabelID, char16_t* wzOut, std::size_t nCapacity) const {
    const TextMap::const_iterator Iter = m_mapText.find(nLabelID);
    if (Iter == m_mapText.end()) {
        if (wzOut != nullptr && nCapacity > 0) wzOut[0] = 0;
        char szMsg[kMessageCapacity];
        std::snprintf(szMsg, sizeof szMsg, kNotFoundFormat, nLabelID);
        char16_t wzMsg[kMessageCapacity];
        widenAscii(szMsg, wzMsg);
        platform::debugOutput(wzMsg);
        return 0;
    }
    const std::u16string& text = Iter->second;
    if (wzOut != nullptr && nCapacity > 0) {
        std::size_t nCopy = text.size() < nCapacity - 1 ? text.size() : nCapacity - 1;
        if (nCopy < text.size() && nCopy > 0 && isHighSurrogate(text[nCopy - 1])) --nCopy;
        text.copy(wzOut, nCopy);
        wzOut[nCopy] = 0;
    }
    return static_cast<int>(text.size());
}

}  // namespace xmultilang
