// Reading the label file into a TinyXML document: the file read once, its
// line ends normalised as TiXmlDocument::LoadFile normalises them, and its
// nesting checked (nesting.hpp), before the parser (which recurses once per
// level) sees it, or in an arena while it parses.
#include "document.hpp"

#include "arena.hpp"
#include "platform.h"

#include <tinyxml.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>

namespace xmultilang {

void prepareDocumentText(char* pBytes, std::size_t nBytes) {
    // LoadFile's loop, a read and a write position in one buffer, taken a run
    // of bytes without CR at a time: every byte before the first zero byte is
    // written where LoadFile writes it, and every byte after where it stops
    // is left as it was, as LoadFile leaves it.
    pBytes[nBytes] = 0;
    std::memset(pBytes + nBytes + 1, 0, kTextSlack);
    // Most files have no CR at all: nothing then moves.
    if (platform::findByte(pBytes, nBytes, '\r') == nullptr) return;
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
}

namespace {

// Whether the nBytes at p (followed by a zero byte) may hold a reference
// that foldWideReferences rewrites: a '#' before ten digits at least. Most
// files have none, and are then not scanned for one.
bool mayHoldWideReference(const char* p, std::size_t nBytes) {
    constexpr std::size_t kDigits = 10;
    const char* const pEnd = p + nBytes;
    for (const char* q = p; q < pEnd && (q = platform::findByte(q, static_cast<std::size_t>(pEnd - q), '#'));) {
        std::size_t n = 0;
        while (*++q >= '0' && *q <= '9') ++n;
        if (n >= kDigits) return true;
    }
    return false;
}

// TiXmlDocument::Parse with the stack it may take limited to
// kParseStackBytes: false when the limit stopped it. What it had built is
// then partly linked into doc and partly stranded, in the arena.
bool parseWithinStack(TiXmlDocument& doc, const char* szText, TiXmlEncoding encoding, CArena& arena) {
    struct CLimit {
        CArena& m_arena;
        ~CLimit() { m_arena.liftStackLimit(); }
    } limit{arena};
    arena.limitStack(kParseStackBytes);
    try {
        doc.Parse(szText, nullptr, encoding);
        return true;
    } catch (const std::bad_alloc&) {
        if (!arena.stackLimitReached()) throw;
        return false;
    }
}

// The nesting scan, then the parse of a text it passes.
std::size_t parseScanned(TiXmlDocument& doc, const char* szText, ETextEncoding eEncoding) {
    const std::size_t nLine = scanNesting(szText, kMaxNestingDepth, eEncoding).m_nLine;
    if (nLine != 0) {
        doc.SetError(TiXmlBase::TIXML_ERROR, nullptr, nullptr, TIXML_ENCODING_UNKNOWN);
        return nLine;
    }
    doc.Parse(szText, nullptr, eEncoding == ETextEncoding::kUtf8 ? TIXML_ENCODING_UTF8 : TIXML_DEFAULT_ENCODING);
    return 0;
}

// Parses the file's bytes, in a buffer of nBytes + 1 + kTextSlack, in place.
std::size_t parsePrepared(TiXmlDocument& doc, char* pBytes, std::size_t nBytes, ETextEncoding eEncoding,
                          EParseOrder eOrder) {
    prepareDocumentText(pBytes, nBytes);
    if (mayHoldWideReference(pBytes, nBytes)) foldWideReferences(pBytes, eEncoding);
    const TiXmlEncoding encoding = eEncoding == ETextEncoding::kUtf8 ? TIXML_ENCODING_UTF8 : TIXML_DEFAULT_ENCODING;
    // Parse first: in the arena, where nothing the parser strands is lost,
    // within a limit to its stack, and the tree it builds gives the depth.
    // The nesting scan is then needed only for a file that goes beyond the
    // limit or the depth, to decide it and to name its line.
    CArena* const pArena = eOrder == EParseOrder::kParseFirst ? CArena::current() : nullptr;
    if (pArena != nullptr) {
        if (parseWithinStack(doc, pBytes, encoding, *pArena) && elementDepth(doc) <= kMaxNestingDepth) return 0;
        doc.Clear();
    }
    return parseScanned(doc, pBytes, eEncoding);
}

// A file of short label texts takes ten to twelve times its size in a
// call's memory on a 64-bit system (the buffer, the parser's nodes and
// strings, the table's texts; less on a 32-bit one): a call's arena is
// told to expect twelve times, so that one chunk holds the call, and takes
// what more it needs in smaller chunks. (With one chunk, what the call gives
// back stays with the C library for the next call; with a second chunk of
// the same call on top of it, glibc hands both back to the system at the end
// of every call of a few hundred labels, and the next call faults them in
// anew.)
constexpr std::size_t kExpectedBytesPerFileByte = 12;

// A buffer for nBytes of a file and the parser's tail; null when no buffer
// can hold them.
std::unique_ptr<char[]> textBuffer(std::size_t nBytes) {
    return std::unique_ptr<char[]>(nBytes < SIZE_MAX / 2 ? new (std::nothrow) char[nBytes + 1 + kTextSlack] : nullptr);
}

}  // namespace

int readStreamBytes(std::FILE* pStream, std::string& bytes) {
    bytes.clear();
    char buffer[65536];
    std::size_t nRead = 0;
    while ((nRead = std::fread(buffer, 1, sizeof buffer, pStream)) > 0) bytes.append(buffer, nRead);
    if (std::ferror(pStream) == 0) return 0;
    const int nError = errno != 0 ? errno : EIO;
    bytes.clear();
    return nError;
}

int readFileBytes(const char* szPath, std::string& bytes) {
    bytes.clear();
    errno = 0;
    std::FILE* pFile = platform::openFile(szPath);
    if (pFile == nullptr) return errno != 0 ? errno : ENOENT;
    const int nError = readStreamBytes(pFile, bytes);
    std::fclose(pFile);
    return nError;
}

std::size_t parseDocument(TiXmlDocument& doc, const char* pBytes, std::size_t nBytes, ETextEncoding eEncoding) {
    doc.Clear();
    if (nBytes == 0) {
        doc.SetError(TiXmlBase::TIXML_ERROR_DOCUMENT_EMPTY, nullptr, nullptr, TIXML_ENCODING_UNKNOWN);
        return 0;
    }
    const std::unique_ptr<char[]> pText = textBuffer(nBytes);
    if (pText == nullptr) {
        doc.SetError(TiXmlBase::TIXML_ERROR_OPENING_FILE, nullptr, nullptr, TIXML_ENCODING_UNKNOWN);
        return 0;
    }
    std::memcpy(pText.get(), pBytes, nBytes);
    return parsePrepared(doc, pText.get(), nBytes, eEncoding, EParseOrder::kScanFirst);
}

std::size_t parsePreparedText(TiXmlDocument& doc, const char* szText, ETextEncoding eEncoding) {
    doc.Clear();
    const std::size_t nBytes = std::strlen(szText);
    if (!mayHoldWideReference(szText, nBytes)) return parseScanned(doc, szText, eEncoding);
    // Folded in a copy: the text stays as written.
    const std::unique_ptr<char[]> pText = textBuffer(nBytes);
    if (pText == nullptr) {
        doc.SetError(TiXmlBase::TIXML_ERROR_OPENING_FILE, nullptr, nullptr, TIXML_ENCODING_UNKNOWN);
        return 0;
    }
    std::memcpy(pText.get(), szText, nBytes + 1);
    std::memset(pText.get() + nBytes + 1, 0, kTextSlack);
    foldWideReferences(pText.get(), eEncoding);
    return parseScanned(doc, pText.get(), eEncoding);
}

void narrowPath(const char16_t* wzPath, char (&szPath)[kPathCapacity]) {
    platform::pathToNarrow(wzPath, szPath, kPathCapacity);
}

std::size_t loadDocument(TiXmlDocument& doc, const char* szPath, EParseOrder eOrder) {
    // LoadFile's steps, with the check of nesting around the parse. The
    // bytes are read into a buffer of the parser's own shape (with its
    // slack), so that they are prepared and parsed in place, without the
    // copy that parseDocument makes.
    doc.SetValue(szPath);
    std::FILE* pFile = platform::openFile(szPath);
    if (pFile == nullptr) {
        doc.SetError(TiXmlBase::TIXML_ERROR_OPENING_FILE, nullptr, nullptr, TIXML_ENCODING_UNKNOWN);
        return 0;
    }
    // Closed as soon as its bytes are read: on Windows an open file cannot
    // be replaced, so a writer waits on nothing but the read.
    struct CClose {
        std::FILE* m_pFile;
        void close() {
            if (m_pFile != nullptr) std::fclose(m_pFile);
            m_pFile = nullptr;
        }
        ~CClose() { close(); }
    } close{pFile};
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
    CArena* const pArena = CArena::current();
    if (pArena != nullptr && nBytes < SIZE_MAX / kExpectedBytesPerFileByte) {
        pArena->expect(nBytes * kExpectedBytesPerFileByte);
    }
    const std::unique_ptr<char[]> pBytes = textBuffer(nBytes);
    const bool bRead = pBytes != nullptr && std::fread(pBytes.get(), nBytes, 1, pFile) == 1;
    close.close();
    if (!bRead) {
        doc.SetError(TiXmlBase::TIXML_ERROR_OPENING_FILE, nullptr, nullptr, TIXML_ENCODING_UNKNOWN);
        return 0;
    }
    return parsePrepared(doc, pBytes.get(), nBytes, ETextEncoding::kDetect, eOrder);
}

}  // namespace xmultilang
