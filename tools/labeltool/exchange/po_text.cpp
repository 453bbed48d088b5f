// PO text written and read by labeltool itself, the same on every platform.
#include "exchange/po.hpp"

#include "utf8_sequence.h"
#include "utf8_text.hpp"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <algorithm>
#include <cstdint>
#include <string_view>
#include <utility>

namespace labeltool {

namespace {

std::string quoted(const std::string& s) {
    std::string out = "\"";
    for (const char c : s) {
        switch (c) {
            case '\\': out += "\\\\"; break;
            case '"': out += "\\\""; break;
            case '\n': out += "\\n"; break;
            case '\t': out += "\\t"; break;
            case '\r': out += "\\r"; break;
            case '\a': out += "\\a"; break;
            case '\b': out += "\\b"; break;
            case '\f': out += "\\f"; break;
            case '\v': out += "\\v"; break;
            default:
                if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) {
                    char szOctal[8];
                    std::snprintf(szOctal, sizeof szOctal, "\\%03o", static_cast<unsigned>(static_cast<unsigned char>(c)));
                    out += szOctal;
                } else {
                    out += c;
                }
        }
    }
    return out + "\"";
}

// keyword "text", or keyword "" and one line per piece when the text holds
// line breaks before its end.
void appendString(std::string& out, const std::string& prefix, const char* szKeyword, const std::string& s) {
    const std::size_t nBreak = s.find('\n');
    if (nBreak == std::string::npos || nBreak + 1 == s.size()) {
        out += prefix + szKeyword + " " + quoted(s) + "\n";
        return;
    }
    out += prefix + szKeyword + " \"\"\n";
    for (std::size_t nBegin = 0; nBegin < s.size();) {
        const std::size_t nEnd = s.find('\n', nBegin);
        const std::size_t nNext = nEnd == std::string::npos ? s.size() : nEnd + 1;
        out += prefix + quoted(s.substr(nBegin, nNext - nBegin)) + "\n";
        nBegin = nNext;
    }
}

}  // namespace

std::string poText(const std::vector<CPoMessage>& messages, const std::string& header) {
    std::string out = "msgid \"\"\nmsgstr \"\"\n";
    for (std::size_t nBegin = 0; nBegin < header.size();) {
        const std::size_t nBreak = header.find('\n', nBegin);
        const std::size_t nNext = nBreak == std::string::npos ? header.size() : nBreak + 1;
        out += quoted(header.substr(nBegin, nNext - nBegin)) + "\n";
        nBegin = nNext;
    }
    for (const CPoMessage& m : messages) {
        out += "\n";
        for (const std::string& comment : m.m_translatorComments) out += comment.empty() ? "#\n" : "# " + comment + "\n";
        for (const std::string& comment : m.m_comments) out += "#. " + comment + "\n";
        if (!m.m_file.empty()) out += "#: " + m.m_file + ":" + std::to_string(m.m_nLine) + "\n";
        std::vector<std::string> flags = m.m_formats;
        if (m.m_bFuzzy) flags.insert(flags.begin(), "fuzzy");
        for (std::size_t i = 0; i < flags.size(); ++i) out += (i == 0 ? "#, " : ", ") + flags[i];
        if (!flags.empty()) out += "\n";
        if (!m.m_previousId.empty()) appendString(out, "#| ", "msgid", m.m_previousId);
        appendString(out, "", "msgctxt", m.m_context);
        appendString(out, "", "msgid", m.m_id);
        appendString(out, "", "msgstr", m.m_str);
    }
    return out;
}


// ---- Reading -------------------------------------------------------------------
//
// The syntax (CPoSyntax) takes the text apart line by line into tokens, as
// gettext's tools do (keywords, strings, comments; blank lines and white
// space between tokens do not count), and gathers each entry's strings as
// bytes, with the line each piece came from. The taker (CTaker) converts each
// message from the charset the header declares into UTF-8, refusing what that
// charset cannot hold and NUL, and at the end refuses a key defined twice.
//
// An entry is: comments, then [msgctxt] msgid msgstr, each keyword followed by
// one string or more. An obsolete entry is the same with each line after #~;
// it ends like any other entry, at the next keyword after its msgstr's
// strings, and is dropped whole.

namespace {

// ---- Charsets ----------------------------------------------------------------------
//
// The 8-bit charsets read, by a table of this file's own, so that every
// platform converts alike: ISO-8859-1, ISO-8859-15 and Windows-1252. Each is
// ISO-8859-1 (byte = code point) but for the bytes its table lists; a code
// point 0 marks a byte with no character. UTF-8 and US-ASCII are taken as they
// are (ASCII refusing any byte above 7F).

struct CByteChange {
    unsigned char m_nByte;
    char16_t m_cCodePoint;
};

constexpr CByteChange kIso8859_15[] = {
    {0xA4, 0x20AC}, {0xA6, 0x0160}, {0xA8, 0x0161}, {0xB4, 0x017D},
    {0xB8, 0x017E}, {0xBC, 0x0152}, {0xBD, 0x0153}, {0xBE, 0x0178},
};

constexpr CByteChange kWindows1252[] = {
    {0x80, 0x20AC}, {0x81, 0},      {0x82, 0x201A}, {0x83, 0x0192}, {0x84, 0x201E}, {0x85, 0x2026},
    {0x86, 0x2020}, {0x87, 0x2021}, {0x88, 0x02C6}, {0x89, 0x2030}, {0x8A, 0x0160}, {0x8B, 0x2039},
    {0x8C, 0x0152}, {0x8D, 0},      {0x8E, 0x017D}, {0x8F, 0},      {0x90, 0},      {0x91, 0x2018},
    {0x92, 0x2019}, {0x93, 0x201C}, {0x94, 0x201D}, {0x95, 0x2022}, {0x96, 0x2013}, {0x97, 0x2014},
    {0x98, 0x02DC}, {0x99, 0x2122}, {0x9A, 0x0161}, {0x9B, 0x203A}, {0x9C, 0x0153}, {0x9D, 0},
    {0x9E, 0x017E}, {0x9F, 0x0178},
};

enum class ECharsetKind { kUtf8, kAscii, kEightBit };

struct CCharset {
    const char* m_szName;           // as messages give it
    const char* m_szAliases;        // the names the header may use, each followed by '|'
    ECharsetKind m_eKind;
    const CByteChange* m_pChanges;  // kEightBit: its differences from ISO-8859-1
    std::size_t m_nChanges;
};

constexpr CCharset kCharsets[] = {
    {"UTF-8", "UTF-8|UTF8|", ECharsetKind::kUtf8, nullptr, 0},
    {"US-ASCII", "US-ASCII|ASCII|ANSI_X3.4-1968|", ECharsetKind::kAscii, nullptr, 0},
    {"ISO-8859-1", "ISO-8859-1|ISO8859-1|ISO_8859-1|LATIN1|LATIN-1|", ECharsetKind::kEightBit, nullptr, 0},
    {"ISO-8859-15", "ISO-8859-15|ISO8859-15|ISO_8859-15|LATIN9|LATIN-9|", ECharsetKind::kEightBit, kIso8859_15,
     std::size(kIso8859_15)},
    {"Windows-1252", "WINDOWS-1252|CP1252|", ECharsetKind::kEightBit, kWindows1252, std::size(kWindows1252)},
};

const CCharset* charsetNamed(const std::string& name) {
    std::string upper;
    for (const char c : name) upper += c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
    upper += '|';
    for (const CCharset& charset : kCharsets) {
        for (const char* p = charset.m_szAliases; *p != 0; p = std::strchr(p, '|') + 1) {
            if (std::strncmp(p, upper.c_str(), upper.size()) == 0) return &charset;
        }
    }
    return nullptr;
}

// "A, B and C": the charsets read, by name.
std::string charsetList() {
    std::string list;
    for (std::size_t i = 0; i < std::size(kCharsets); ++i) {
        if (i > 0) list += i + 1 < std::size(kCharsets) ? ", " : " and ";
        list += kCharsets[i].m_szName;
    }
    return list;
}

// The code point of byte c (above 7F) in an 8-bit charset; 0 when it has none.
char32_t eightBitCodePoint(const CCharset& charset, unsigned char c) {
    for (std::size_t i = 0; i < charset.m_nChanges; ++i) {
        if (charset.m_pChanges[i].m_nByte == c) return charset.m_pChanges[i].m_cCodePoint;
    }
    return c;
}

// ---- Syntax ----------------------------------------------------------------------

// The bytes of one string field (or comment), and the line of each piece.
struct CField {
    std::string m_bytes;
    bool m_bPresent = false;
    std::size_t m_nFirstLine = 0;
    std::vector<std::pair<std::size_t, std::size_t>> m_later;   // the later lines: offset in m_bytes, line

    // A piece of the field begins on line nLine.
    void begin(std::size_t nLine) {
        if (m_nFirstLine == 0) {
            m_nFirstLine = nLine;
        } else if (nLine != (m_later.empty() ? m_nFirstLine : m_later.back().second)) {
            m_later.push_back({m_bytes.size(), nLine});
        }
        m_bPresent = true;
    }
    void append(const std::string& bytes, std::size_t nLine) {
        begin(nLine);
        m_bytes += bytes;
    }
    std::size_t lineAt(std::size_t nOffset) const {
        std::size_t nLine = m_nFirstLine;
        for (const auto& piece : m_later) {
            if (piece.first > nOffset) break;
            nLine = piece.second;
        }
        return nLine;
    }
};

struct CEntry {
    CField m_context;
    CField m_id;
    CField m_str;
    CField m_previousId;
    std::vector<CField> m_comments;   // #. lines
    std::vector<CField> m_translatorComments;   // "# " lines
    CField m_reference;               // the first #: reference's file
    std::size_t m_nReferenceLine = 0;
    bool m_bFuzzy = false;
    bool m_bObsolete = false;
    std::size_t m_nLine = 0;          // its first keyword's
};

// ---- Conversion ------------------------------------------------------------------

class CConverter {
public:
    CConverter(const CCharset& charset, std::size_t nCharsetLine, std::string* pError)
        : m_charset(charset), m_nCharsetLine(nCharsetLine), m_pError(pError) {}

    // The field's bytes as UTF-8 in *pOut (taken from the field, which is
    // left empty); false, with the line, when they hold NUL or what the
    // charset has no character for.
    bool convert(CField& field, const char* szWhat, std::string* pOut) const {
        std::string& in = field.m_bytes;
        const auto fail = [&](std::size_t nOffset, const std::string& what) {
            *m_pError = std::to_string(field.lineAt(nOffset)) + ": " + szWhat + " " + what;
            return false;
        };
        const auto byteName = [&](std::size_t nOffset) {
            char sz[8];
            std::snprintf(sz, sizeof sz, "0x%02X", static_cast<unsigned>(static_cast<unsigned char>(in[nOffset])));
            return std::string(sz);
        };
        const std::size_t nNul = in.find('\0');
        if (nNul != std::string::npos) return fail(nNul, "holds \\0 (NUL), which no label text can hold");
        if (m_charset.m_eKind == ECharsetKind::kUtf8) {
            // Well-formed, the bytes are the text.
            for (std::size_t n = 0; n < in.size();) {
                if (static_cast<unsigned char>(in[n]) < 0x80) {
                    ++n;
                    continue;
                }
                // The string's terminator ends any sequence cut short.
                const xmultilang::utf8::CSequence sequence =
                    xmultilang::utf8::sequenceAt(reinterpret_cast<const unsigned char*>(in.c_str()) + n);
                if (!sequence.m_bWellFormed) return fail(n, "is not well-formed UTF-8 at byte " + byteName(n) +
                                                                charsetNote());
                n += sequence.m_nBytes;
            }
            *pOut = std::move(in);
            in.clear();
            return true;
        }
        pOut->clear();
        for (std::size_t n = 0; n < in.size();) {
            std::size_t nAscii = n;
            while (nAscii < in.size() && static_cast<unsigned char>(in[nAscii]) < 0x80) ++nAscii;
            pOut->append(in, n, nAscii - n);
            n = nAscii;
            if (n == in.size()) break;
            const unsigned char c = static_cast<unsigned char>(in[n]);
            switch (m_charset.m_eKind) {
                case ECharsetKind::kUtf8:
                    break;   // converted above
                case ECharsetKind::kAscii:
                    return fail(n, "holds byte " + byteName(n) + ", which is not " + m_charset.m_szName + charsetNote());
                case ECharsetKind::kEightBit: {
                    const char32_t cCodePoint = eightBitCodePoint(m_charset, c);
                    if (cCodePoint == 0) {
                        return fail(n, "holds byte " + byteName(n) + ", which is no character in " +
                                           m_charset.m_szName + charsetNote());
                    }
                    xmultilang::appendUtf8(*pOut, cCodePoint);
                    ++n;
                    break;
                }
            }
        }
        return true;
    }

private:
    std::string charsetNote() const {
        return m_nCharsetLine == 0 ? std::string()
                                   : " (the charset the header declares on line " + std::to_string(m_nCharsetLine) + ")";
    }

    const CCharset& m_charset;
    std::size_t m_nCharsetLine;
    std::string* m_pError;
};

bool duplicate(std::string* pError, std::size_t nLine, std::size_t nFirstLine) {
    *pError = std::to_string(nLine) + ": duplicate message definition (the first is on line " +
              std::to_string(nFirstLine) + ")";
    return false;
}

// Takes the entries the syntax gathers: the header fixes the charset, and
// each message is converted as soon as that is known (until the header, or
// the end of a text without one, the messages wait).
class CTaker {
public:
    CTaker(bool bBom, const std::function<void(CPoMessage&&)>& take, std::string* pError, std::string* pHeader)
        : m_bBom(bBom), m_take(take), m_pError(pError), m_pHeader(pHeader) {}

    bool header(CEntry& header) {
        const std::string& text = header.m_str.m_bytes;
        const std::size_t nName = text.find("charset=");
        m_pCharset = &kCharsets[0];
        if (nName != std::string::npos) {
            const std::size_t nBegin = nName + std::strlen("charset=");
            const std::string name = text.substr(nBegin, text.find_first_of(" \t\n", nBegin) - nBegin);
            m_nCharsetLine = header.m_str.lineAt(nName);
            m_pCharset = charsetNamed(name);
            const std::string where = std::to_string(m_nCharsetLine) + ": ";
            if (m_pCharset == nullptr) {
                *m_pError = where + "the header's charset " + name + " is not one that is read (" + charsetList() +
                            " are); convert the file to UTF-8";
                return false;
            }
            if (m_bBom && m_pCharset->m_eKind != ECharsetKind::kUtf8) {
                *m_pError = where + "the file begins with UTF-8's byte order mark, but the header declares charset " + name;
                return false;
            }
        }
        std::string ignored;
        return converter().convert(header.m_str, "the header", m_pHeader ? m_pHeader : &ignored) && takeWaiting();
    }

    bool entry(CEntry&& entry) {
        if (m_pCharset == nullptr) {
            m_waiting.push_back(std::move(entry));
            return true;
        }
        return take(entry);
    }

    // At the end of the text: without a header, UTF-8. Then no message may
    // have the key (msgctxt, or none, and msgid) of one before it.
    bool end() {
        if (m_pCharset == nullptr) m_pCharset = &kCharsets[0];
        if (!takeWaiting()) return false;
        std::sort(m_keys.begin(), m_keys.end(), [](const CKey& a, const CKey& b) {
            return a.m_nHash != b.m_nHash ? a.m_nHash < b.m_nHash : a.m_nLine < b.m_nLine;
        });
        const auto keyOf = [this](const CKey& key) {
            return std::string_view(m_keyBytes).substr(key.m_nKey, key.m_nKeyLength);
        };
        const CKey* pFirst = nullptr;   // of the duplicate defined earliest
        const CKey* pSecond = nullptr;
        for (std::size_t nRun = 0; nRun < m_keys.size();) {
            std::size_t nRunEnd = nRun + 1;
            while (nRunEnd < m_keys.size() && m_keys[nRunEnd].m_nHash == m_keys[nRun].m_nHash) ++nRunEnd;
            for (std::size_t j = nRun + 1; j < nRunEnd && !(pSecond && m_keys[j].m_nLine > pSecond->m_nLine); ++j) {
                const CKey& b = m_keys[j];
                for (std::size_t i = nRun; i < j; ++i) {
                    const CKey& a = m_keys[i];
                    if (a.m_nContext == b.m_nContext && keyOf(a) == keyOf(b)) {
                        pFirst = &a;
                        pSecond = &b;
                        break;
                    }
                }
            }
            nRun = nRunEnd;
        }
        return pSecond == nullptr || duplicate(m_pError, pSecond->m_nLine, pFirst->m_nLine);
    }

private:
    CConverter converter() const { return CConverter(*m_pCharset, m_nCharsetLine, m_pError); }

    bool takeWaiting() {
        for (CEntry& entry : m_waiting) {
            if (!take(entry)) return false;
        }
        m_waiting.clear();
        return true;
    }

    // The entry's fields are taken from it.
    bool take(CEntry& entry) {
        const CConverter converter = this->converter();
        CPoMessage m;
        if (!converter.convert(entry.m_context, "msgctxt", &m.m_context) ||
            !converter.convert(entry.m_id, "msgid", &m.m_id) || !converter.convert(entry.m_str, "msgstr", &m.m_str) ||
            !converter.convert(entry.m_previousId, "the previous msgid (#|)", &m.m_previousId) ||
            !converter.convert(entry.m_reference, "the reference (#:)", &m.m_file)) {
            return false;
        }
        for (CField& comment : entry.m_comments) {
            m.m_comments.emplace_back();
            if (!converter.convert(comment, "the comment (#.)", &m.m_comments.back())) return false;
        }
        for (CField& comment : entry.m_translatorComments) {
            m.m_translatorComments.emplace_back();
            if (!converter.convert(comment, "the translator's comment (#)", &m.m_translatorComments.back())) return false;
        }
        m.m_nLine = entry.m_nReferenceLine;
        m.m_bFuzzy = entry.m_bFuzzy;
        // The key's hash, FNV-1a over the context and the msgid (which the
        // conversion keeps apart as the bytes were).
        std::uint64_t nHash = 0xCBF29CE484222325u;
        const auto hash = [&](const std::string& s) {
            for (const char c : s) nHash = (nHash ^ static_cast<unsigned char>(c)) * 0x100000001B3u;
            nHash = (nHash ^ 0x100u) * 0x100000001B3u;
        };
        hash(m.m_context);
        hash(m.m_id);
        m_keys.push_back({nHash, entry.m_nLine, m_keyBytes.size(), m.m_context.size() + m.m_id.size(),
                          entry.m_context.m_bPresent ? m.m_context.size() + 1 : 0});
        m_keyBytes += m.m_context;
        m_keyBytes += m.m_id;
        m_take(std::move(m));
        return true;
    }

    // A message's key, by its hash, and where it is defined (its line,
    // which also orders the messages), with its bytes (the context, then the
    // msgid) in m_keyBytes.
    struct CKey {
        std::uint64_t m_nHash;
        std::size_t m_nLine;
        std::size_t m_nKey;
        std::size_t m_nKeyLength;
        std::size_t m_nContext;   // 0: no msgctxt; else its length + 1
    };

    bool m_bBom;
    const std::function<void(CPoMessage&&)>& m_take;
    std::string* m_pError;
    std::string* m_pHeader;   // the header's text, when asked for
    const CCharset* m_pCharset = nullptr;   // null until the header or the end
    std::size_t m_nCharsetLine = 0;
    std::vector<CEntry> m_waiting;
    std::vector<CKey> m_keys;
    std::string m_keyBytes;
};

enum class EKeyword { kContext, kId, kStr };

class CPoSyntax {
public:
    CPoSyntax(CTaker* pTaker, std::string* pError) : m_pTaker(pTaker), m_pError(pError) {}

    bool line(const std::string& text, std::size_t nBegin, std::size_t nEnd, std::size_t nLine);
    bool end(std::size_t nLine);
    bool hasHeader() const { return m_nHeaderLine != 0; }

private:
    // Where the tokens of a line belong: an entry's own lines, #~ lines, or
    // the previous-text lines #| (and #~|).
    struct CMode {
        bool m_bObsolete;
        bool m_bPrevious;
    };
    bool hashLine(const std::string& text, std::size_t nBegin, std::size_t nEnd);
    bool tokens(const std::string& text, std::size_t nPos, std::size_t nEnd, CMode mode);
    bool keyword(const std::string& word, CMode mode);
    // Checks that a string may come here and opens its piece of m_pField.
    bool beginString(CMode mode);
    bool comment(char cKind, const std::string& text, std::size_t nPos, std::size_t nEnd);
    bool beforeComment();
    bool finish();
    bool fail(const std::string& what) {
        *m_pError = std::to_string(m_nLine) + ": " + what;
        return false;
    }

    CTaker* m_pTaker;
    std::string* m_pError;
    CEntry m_entry;
    enum class EStage { kComments, kContext, kId, kStr } m_eStage = EStage::kComments;
    CField* m_pField = nullptr;        // the field that strings go to
    bool m_bFieldPrevious = false;     // whether that is a #| field
    std::string m_awaiting;            // a keyword still without its string
    std::size_t m_nPreviousLine = 0;   // a #| field's line, until its entry begins
    CField m_ignored;                  // #| msgctxt, #| msgid_plural, #~| fields
    std::size_t m_nLine = 0;
    std::size_t m_nHeaderLine = 0;
};

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v'; }

bool CPoSyntax::line(const std::string& text, std::size_t nBegin, std::size_t nEnd, std::size_t nLine) {
    m_nLine = nLine;
    if (std::memchr(text.data() + nBegin, 0, nEnd - nBegin) != nullptr) return fail("a NUL byte");
    while (nBegin < nEnd && isSpace(text[nBegin])) ++nBegin;
    if (nBegin == nEnd) return true;
    return text[nBegin] == '#' ? hashLine(text, nBegin, nEnd) : tokens(text, nBegin, nEnd, {false, false});
}

// What follows a '#': a comment, or the tokens of a #~, #| or #~| line.
bool CPoSyntax::hashLine(const std::string& text, std::size_t nBegin, std::size_t nEnd) {
    const char cKind = nBegin + 1 < nEnd ? text[nBegin + 1] : ' ';
    if (cKind == '~') {
        const bool bPrevious = nBegin + 2 < nEnd && text[nBegin + 2] == '|';
        return tokens(text, nBegin + (bPrevious ? 3 : 2), nEnd, {true, bPrevious});
    }
    if (cKind == '|') return tokens(text, nBegin + 2, nEnd, {false, true});
    return comment(cKind, text, nBegin + 2, nEnd);
}

bool CPoSyntax::tokens(const std::string& text, std::size_t nPos, std::size_t nEnd, CMode mode) {
    for (;;) {
        while (nPos < nEnd && isSpace(text[nPos])) ++nPos;
        if (nPos == nEnd) return true;
        const char c = text[nPos];
        if (c == '#') {
            // A comment to the end of the line; #~ and #| only begin one.
            const char cKind = nPos + 1 < nEnd ? text[nPos + 1] : ' ';
            if (cKind == '~' || cKind == '|') return fail(std::string("#") + cKind + " after the line's start");
            return comment(cKind, text, nPos + 2, nEnd);
        }
        if (c == '"') {
            if (!beginString(mode)) return false;
            std::string& bytes = m_pField->m_bytes;
            for (++nPos;; ++nPos) {
                // The bytes up to a quote or a backslash, at once.
                std::size_t nStop = nPos;
                while (nStop < nEnd && text[nStop] != '"' && text[nStop] != '\\') ++nStop;
                bytes.append(text, nPos, nStop - nPos);
                nPos = nStop;
                if (nPos == nEnd) return fail("the string has no closing quote on its line");
                char d = text[nPos];
                if (d == '"') break;
                if (++nPos == nEnd) return fail("the string has no closing quote on its line");
                d = text[nPos];
                switch (d) {
                    case 'n': bytes += '\n'; break;
                    case 't': bytes += '\t'; break;
                    case 'r': bytes += '\r'; break;
                    case 'a': bytes += '\a'; break;
                    case 'b': bytes += '\b'; break;
                    case 'f': bytes += '\f'; break;
                    case 'v': bytes += '\v'; break;
                    case '\\': case '"': bytes += d; break;
                    case 'x': {
                        unsigned nValue = 0;
                        std::size_t nDigits = 0;
                        for (; nPos + 1 < nEnd && std::isxdigit(static_cast<unsigned char>(text[nPos + 1])); ++nDigits) {
                            const char h = text[++nPos];
                            nValue = nValue * 16 + static_cast<unsigned>(h <= '9' ? h - '0' : (h | 0x20) - 'a' + 10);
                            if (nValue > 0xFF) return fail("the escape \\x" + text.substr(nPos - nDigits, nDigits + 1) +
                                                           "... is more than a byte");
                        }
                        if (nDigits == 0) return fail("\\x without hexadecimal digits");
                        bytes += static_cast<char>(nValue);
                        break;
                    }
                    default: {
                        if (d < '0' || d > '7') return fail(std::string("invalid escape \\") + d);
                        unsigned nValue = static_cast<unsigned>(d - '0');
                        const std::size_t nFirst = nPos;
                        for (int i = 0; i < 2 && nPos + 1 < nEnd && text[nPos + 1] >= '0' && text[nPos + 1] <= '7'; ++i) {
                            nValue = nValue * 8 + static_cast<unsigned>(text[++nPos] - '0');
                        }
                        if (nValue > 0xFF) {
                            return fail("the escape \\" + text.substr(nFirst, nPos + 1 - nFirst) +
                                        " is more than a byte (\\377 at most)");
                        }
                        bytes += static_cast<char>(nValue);
                    }
                }
            }
            ++nPos;
            continue;
        }
        std::size_t nWord = nPos;
        while (nWord < nEnd && (std::isalnum(static_cast<unsigned char>(text[nWord])) || text[nWord] == '_' ||
                                text[nWord] == '[' || text[nWord] == ']')) {
            ++nWord;
        }
        if (nWord == nPos) return fail("not PO syntax at '" + std::string(1, c) + "'");
        if (!keyword(text.substr(nPos, nWord - nPos), mode)) return false;
        nPos = nWord;
    }
}

bool CPoSyntax::keyword(const std::string& word, CMode mode) {
    if (!m_awaiting.empty()) return fail(m_awaiting + " without its string");
    if (word == "msgid_plural" || word.compare(0, 7, "msgstr[") == 0) {
        if (!mode.m_bPrevious || word != "msgid_plural") return fail("plural forms are not used for labels");
    }
    EKeyword eKeyword;
    if (word == "msgctxt") {
        eKeyword = EKeyword::kContext;
    } else if (word == "msgid" || word == "msgid_plural") {
        eKeyword = EKeyword::kId;
    } else if (word == "msgstr") {
        eKeyword = EKeyword::kStr;
    } else {
        return fail("unknown keyword '" + word + "'");
    }
    if (mode.m_bPrevious) {
        // #| msgctxt, #| msgid, #| msgid_plural: the text the message had
        // before; only the msgid is kept, and only on a current entry.
        if (!beforeComment()) return false;
        if (eKeyword == EKeyword::kStr) return fail("msgstr on a previous-text (#|) line");
        const bool bKept = !mode.m_bObsolete && word == "msgid";
        CField& field = bKept ? m_entry.m_previousId : m_ignored;
        field = CField();
        m_pField = &field;
        m_bFieldPrevious = true;
        m_awaiting = "#| " + word;
        if (!mode.m_bObsolete) m_nPreviousLine = m_nLine;
        return true;
    }
    if (m_eStage == EStage::kStr && !finish()) return false;
    if (m_eStage == EStage::kComments) {
        m_entry.m_bObsolete = mode.m_bObsolete;
        m_entry.m_nLine = m_nLine;
        m_nPreviousLine = 0;
    } else if (m_entry.m_bObsolete != mode.m_bObsolete) {
        return fail(mode.m_bObsolete ? "an obsolete (#~) line inside a current entry"
                                     : "a line without #~ inside an obsolete entry");
    }
    switch (eKeyword) {
        case EKeyword::kContext:
            if (m_eStage != EStage::kComments) {
                return fail(m_eStage == EStage::kContext ? "msgctxt again before the entry's msgid"
                                                         : "msgctxt after the entry's msgid");
            }
            m_eStage = EStage::kContext;
            m_pField = &m_entry.m_context;
            break;
        case EKeyword::kId:
            if (m_eStage == EStage::kId) return fail("msgid again before the entry's msgstr");
            m_eStage = EStage::kId;
            m_pField = &m_entry.m_id;
            break;
        case EKeyword::kStr:
            if (m_eStage != EStage::kId) return fail("msgstr without msgid");
            m_eStage = EStage::kStr;
            m_pField = &m_entry.m_str;
            break;
    }
    m_awaiting = word;
    m_pField->m_bPresent = true;
    m_bFieldPrevious = false;
    return true;
}

bool CPoSyntax::beginString(CMode mode) {
    if (m_pField == nullptr || m_bFieldPrevious != mode.m_bPrevious) return fail("a string that follows no keyword");
    if (!m_bFieldPrevious && m_entry.m_bObsolete != mode.m_bObsolete) {
        return fail(mode.m_bObsolete ? "an obsolete (#~) line inside a current entry"
                                     : "a line without #~ inside an obsolete entry");
    }
    m_pField->begin(m_nLine);
    m_awaiting.clear();
    return true;
}

// A comment line can come only between entries: it ends the entry before it.
bool CPoSyntax::beforeComment() {
    if (!m_awaiting.empty()) return fail(m_awaiting + " without its string");
    if (m_eStage == EStage::kStr) return finish();
    if (m_eStage != EStage::kComments) return fail("a comment inside an entry, before its msgstr");
    m_pField = nullptr;
    return true;
}

bool CPoSyntax::comment(char cKind, const std::string& text, std::size_t nPos, std::size_t nEnd) {
    if (!beforeComment()) return false;
    switch (cKind) {
        case '.': {
            // One space usually follows the mark; it is not the comment's.
            if (nPos < nEnd && text[nPos] == ' ') ++nPos;
            m_entry.m_comments.emplace_back();
            m_entry.m_comments.back().append(text.substr(nPos, nEnd - nPos), m_nLine);
            break;
        }
        case ':': {
            // References "file:line", separated by white space; the first is kept.
            while (nPos < nEnd && !m_entry.m_reference.m_bPresent) {
                while (nPos < nEnd && isSpace(text[nPos])) ++nPos;
                std::size_t nStop = nPos;
                while (nStop < nEnd && !isSpace(text[nStop])) ++nStop;
                const std::string reference = text.substr(nPos, nStop - nPos);
                const std::size_t nColon = reference.rfind(':');
                if (nColon != std::string::npos) {
                    m_entry.m_reference.append(reference.substr(0, nColon), m_nLine);
                    m_entry.m_nReferenceLine = std::strtoul(reference.c_str() + nColon + 1, nullptr, 10);
                }
                nPos = nStop;
            }
            break;
        }
        case ',': {
            // Flags, separated by commas.
            while (nPos < nEnd) {
                std::size_t nStop = text.find(',', nPos);
                if (nStop == std::string::npos || nStop > nEnd) nStop = nEnd;
                std::size_t nFirst = nPos;
                std::size_t nLast = nStop;
                while (nFirst < nLast && isSpace(text[nFirst])) ++nFirst;
                while (nLast > nFirst && isSpace(text[nLast - 1])) --nLast;
                if (text.compare(nFirst, nLast - nFirst, "fuzzy") == 0) m_entry.m_bFuzzy = true;
                nPos = nStop + 1;
            }
            break;
        }
        case ' ':
        case '\t': {
            // A translator's comment: "#" and a blank, or "#" alone; the
            // CR of a CR LF line end is not its own.
            const std::size_t nLast = nEnd > nPos && text[nEnd - 1] == '\r' ? nEnd - 1 : nEnd;
            m_entry.m_translatorComments.emplace_back();
            m_entry.m_translatorComments.back().append(nPos < nLast ? text.substr(nPos, nLast - nPos) : std::string(),
                                                       m_nLine);
            break;
        }
        default:
            break;   // another tool's comment (#=, #!, ...)
    }
    return true;
}

bool CPoSyntax::finish() {
    CEntry entry = std::move(m_entry);
    m_entry = CEntry();
    m_eStage = EStage::kComments;
    m_pField = nullptr;
    if (entry.m_bObsolete) return true;
    if (entry.m_context.m_bPresent || !entry.m_id.m_bytes.empty()) return m_pTaker->entry(std::move(entry));
    if (m_nHeaderLine != 0) return duplicate(m_pError, entry.m_nLine, m_nHeaderLine);
    m_nHeaderLine = entry.m_nLine;
    return m_pTaker->header(entry);
}

bool CPoSyntax::end(std::size_t nLine) {
    m_nLine = nLine;
    if (!m_awaiting.empty()) return fail(m_awaiting + " without its string");
    if (m_eStage == EStage::kContext || m_eStage == EStage::kId) {
        m_nLine = m_entry.m_nLine;
        return fail(m_eStage == EStage::kId ? "msgid without msgstr" : "msgctxt without msgid");
    }
    if (m_eStage == EStage::kStr && !finish()) return false;
    if (m_nPreviousLine != 0) {
        m_nLine = m_nPreviousLine;
        return fail("previous text (#|) with no entry after it");
    }
    return m_pTaker->end();
}


// False, with the line, when a CR alone ends a line within the bytes from
// nBegin to nEnd (classic Mac OS's line ends, which a PO file's reader would
// take for one line): only one just before the LF is part of a line end.
bool crLineEnds(const std::string& text, std::size_t nBegin, std::size_t nEnd, std::size_t nLine,
                std::string* pError) {
    const void* pCr = std::memchr(text.data() + nBegin, '\r', nEnd - nBegin);
    if (pCr == nullptr || (static_cast<const char*>(pCr) == text.data() + nEnd - 1 && nEnd < text.size())) return true;
    *pError = std::to_string(nLine) + ": a CR alone ends a line; PO files end lines with LF or CR LF: convert the "
                                      "line ends";
    return false;
}

}  // namespace

bool readPoText(const CReadBytes& read, const std::function<void(CPoMessage&&)>& take, std::string* pError,
                std::string* pHeader) {
    // What is read and not yet taken: the rest of a line, then the next
    // piece; each whole line is taken as soon as it is there. The pieces
    // grow from a few kibibytes (a short text costs little) to a mebibyte.
    constexpr std::size_t kPiece = std::size_t{1} << 20;
    std::string text;
    std::vector<char> piece(4096);
    bool bEnd = false;
    const auto readPiece = [&] {
        const std::size_t nRead = read(piece.data(), piece.size());
        text.append(piece.data(), nRead);
        bEnd = nRead == 0;
        if (piece.size() < kPiece) piece.resize(piece.size() * 2);
    };
    while (text.size() < 3 && !bEnd) readPiece();
    const bool bBom = text.compare(0, 3, "\xEF\xBB\xBF") == 0;
    const char* szUtf16 = text.compare(0, 2, "\xFF\xFE") == 0 || text.compare(0, 2, "\xFE\xFF") == 0 ? "its byte order mark"
                          : text.size() >= 2 && (text[0] == '\0') != (text[1] == '\0')  ? "its NUL bytes beside ASCII ones"
                                                                                        : nullptr;
    if (szUtf16 != nullptr) {
        *pError = std::string("1: UTF-16 text (by ") + szUtf16 +
                  "); PO files are read in UTF-8 or the 8-bit charset their header declares";
        return false;
    }
    bool bAnything = false;
    const std::function<void(CPoMessage&&)> taken = [&](CPoMessage&& m) {
        bAnything = true;
        take(std::move(m));
    };
    CTaker taker(bBom, taken, pError, pHeader);
    CPoSyntax syntax(&taker, pError);
    std::size_t nLine = 0;
    std::size_t nBegin = bBom ? 3 : 0;
    std::size_t nSought = nBegin;   // no line break before this
    for (;;) {
        std::size_t nEnd = text.find('\n', nSought);
        if (nEnd != std::string::npos) {
            if (!crLineEnds(text, nBegin, nEnd, nLine + 1, pError)) return false;
            if (!syntax.line(text, nBegin, nEnd, ++nLine)) return false;
            nBegin = nSought = nEnd + 1;
            continue;
        }
        if (bEnd) break;
        text.erase(0, nBegin);
        nBegin = 0;
        nSought = text.size();
        readPiece();
    }
    if (nBegin < text.size() && (!crLineEnds(text, nBegin, text.size(), nLine + 1, pError) ||
                                 !syntax.line(text, nBegin, text.size(), ++nLine))) {
        return false;
    }
    if (!syntax.end(nLine)) return false;
    if (!bAnything && !syntax.hasHeader()) {
        *pError = "1: no PO header and no entry: an empty file, or one of comments only";
        return false;
    }
    return true;
}

bool readPoText(const std::string& text, const std::function<void(CPoMessage&&)>& take, std::string* pError) {
    return readPoText(readingOf(text), take, pError);
}

bool readPoText(const std::string& text, std::vector<CPoMessage>* pMessages, std::string* pError) {
    std::vector<CPoMessage> messages;
    if (!readPoText(text, [&messages](CPoMessage&& m) { messages.push_back(std::move(m)); }, pError)) return false;
    if (pMessages->empty()) {
        pMessages->swap(messages);
    } else {
        pMessages->insert(pMessages->end(), std::make_move_iterator(messages.begin()),
                          std::make_move_iterator(messages.end()));
    }
    return true;
}

}  // namespace labeltool
