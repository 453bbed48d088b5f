// The console on Windows: colours need virtual terminal processing switched
// on; standard input is switched to binary, and standard output when a file
// is written to it; UTF-8 output to a console is written as UTF-16
// (WriteConsoleW), whatever the console's code page.
#include "system/terminal.h"

#include "text/unicode.hpp"

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <ostream>
#include <streambuf>
#include <string>

namespace labeltool {

namespace {

// The console handle behind a C stream, or null when it is no console.
HANDLE consoleOf(std::FILE* pStream) {
    HANDLE hConsole = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(pStream)));
    DWORD nMode = 0;
    if (hConsole == INVALID_HANDLE_VALUE || !GetConsoleMode(hConsole, &nMode)) return nullptr;
    return hConsole;
}

// UTF-8 bytes to a console: each flush writes the complete characters as
// UTF-16 and keeps an incomplete one for the next.
class CConsoleBuffer : public std::streambuf {
public:
    explicit CConsoleBuffer(HANDLE hConsole) : m_hConsole(hConsole) {}

protected:
    int_type overflow(int_type c) override {
        if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
        m_bytes += traits_type::to_char_type(c);
        if (m_bytes.size() >= 4096 || c == '\n') write();
        return c;
    }
    std::streamsize xsputn(const char* p, std::streamsize n) override {
        m_bytes.append(p, static_cast<std::size_t>(n));
        if (m_bytes.size() >= 4096 || m_bytes.find('\n') != std::string::npos) write();
        return n;
    }
    int sync() override {
        write();
        return 0;
    }

private:
    void write() {
        // The last character may still be missing bytes.
        std::size_t nComplete = m_bytes.size();
        for (std::size_t nBack = 1; nBack <= 3 && nBack <= m_bytes.size(); ++nBack) {
            const unsigned char u = static_cast<unsigned char>(m_bytes[m_bytes.size() - nBack]);
            if ((u & 0xC0) == 0x80) continue;
            if (u >= 0xC0 && utf8Length(u) > nBack) nComplete = m_bytes.size() - nBack;
            break;
        }
        const std::u16string text = utf16Text(m_bytes.substr(0, nComplete));
        m_bytes.erase(0, nComplete);
        const wchar_t* wz = reinterpret_cast<const wchar_t*>(text.data());
        for (std::size_t nLeft = text.size(); nLeft > 0;) {
            DWORD nWritten = 0;
            const DWORD nChunk = nLeft > 8192 ? 8192 : static_cast<DWORD>(nLeft);
            if (!WriteConsoleW(m_hConsole, wz, nChunk, &nWritten, nullptr) || nWritten == 0) return;
            wz += nWritten;
            nLeft -= nWritten;
        }
    }

    HANDLE m_hConsole;
    std::string m_bytes;
};

void showOnConsole(std::ostream& stream, std::FILE* pStream) {
    const HANDLE hConsole = consoleOf(pStream);
    if (hConsole == nullptr) return;
    // Lives as long as the program, which writes to the stream to its end.
    static CConsoleBuffer* pBuffers[2] = {};
    CConsoleBuffer*& pBuffer = pBuffers[pStream == stdout ? 0 : 1];
    if (pBuffer == nullptr) pBuffer = new CConsoleBuffer(hConsole);
    stream.rdbuf(pBuffer);
}

}  // namespace

bool isColourTerminal(std::FILE* pStream) {
    if (!_isatty(_fileno(pStream))) return false;
    HANDLE hConsole = consoleOf(pStream);
    DWORD nMode = 0;
    if (hConsole == nullptr || !GetConsoleMode(hConsole, &nMode)) return false;
#ifndef ENABLE_VIRTUAL_TERMINAL_PROCESSING
#define ENABLE_VIRTUAL_TERMINAL_PROCESSING 0x0004
#endif
    return SetConsoleMode(hConsole, nMode | ENABLE_VIRTUAL_TERMINAL_PROCESSING) != 0;
}

bool isTerminal(std::FILE* pStream) { return _isatty(_fileno(pStream)) != 0; }

void setBinaryInput() { _setmode(_fileno(stdin), _O_BINARY); }

void setBinaryOutput() { _setmode(_fileno(stdout), _O_BINARY); }

void showUtf8(std::ostream& out, std::ostream& err) {
    showOnConsole(out, stdout);
    showOnConsole(err, stderr);
}

}  // namespace labeltool
