// The files named on labeltool's command line, each read once, through the
// library's reading of a file's bytes; "-" is standard input. Every command
// reads its files here, so that "-" and the report of an unreadable file are
// the same for all of them.
#ifndef LABELTOOL_SYSTEM_INPUTS_HPP
#define LABELTOOL_SYSTEM_INPUTS_HPP

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <iosfwd>
#include <map>
#include <memory>
#include <string>

namespace labeltool {

// A file named on the command line, as read.
struct CInput {
    std::string m_name;    // as given; "-" is standard input
    std::string m_bytes;
    int m_nError = 0;      // errno value when it could not be read

    bool readable() const { return m_nError == 0; }
    // Why it could not be read: "cannot be read: REASON", in the system's words.
    std::string failure() const;
};

// Reads the file at a UTF-8 path (paths.h) into bytes; 0, or the errno
// value of the failure.
int readFileBytes(const std::string& path, std::string& bytes);

// Reads up to n bytes into p and says how many; 0 at the end, or where the
// reading failed (the stream read from tells which).
using CReadBytes = std::function<std::size_t(char* p, std::size_t n)>;
// Reads bytes, which the caller holds meanwhile, as a file would be read:
// at most nMaxPiece of them a read (a test's small pieces).
CReadBytes readingOf(const std::string& bytes, std::size_t nMaxPiece = SIZE_MAX);

// A file named on the command line, read from its start to its end a piece
// at a time (CInputs::stream), for a large file that a command reads once:
// its bytes need not be held all at once.
class CInputStream {
public:
    // The next bytes; 0 at the end or once the reading has failed.
    std::size_t read(char* p, std::size_t n);
    // The file as named, with the errno value of a failure to open or read
    // it so far (m_bytes stays empty).
    const CInput& input() const { return m_input; }

private:
    friend class CInputs;
    struct CClose {
        void operator()(std::FILE* pFile) const { std::fclose(pFile); }
    };
    CInput m_input;
    std::unique_ptr<std::FILE, CClose> m_pFile;
    std::istream* m_pIn = nullptr;
    std::shared_ptr<const CInput> m_pRead;   // a file read before: its bytes
    std::size_t m_nOffset = 0;
};

class CInputs {
public:
    explicit CInputs(std::istream& in) : m_in(in) {}

    // The file named name, read on the first request; the same bytes on
    // every later one. Standard input is read to its end once.
    const CInput& get(const std::string& name);
    // The same, held by the caller too: its bytes stay while either holds
    // them.
    std::shared_ptr<const CInput> share(const std::string& name);
    // Lets go of name, for a command done with a large file: its bytes go
    // once no caller shares them; a later get reads the file again
    // (standard input cannot be: it gives nothing).
    void release(const std::string& name);
    // The file named name, opened to be read once, a piece at a time: by
    // one thread, which may be another than the one asking the rest (this
    // asks nothing of the inputs after it returns). One read before is given
    // from its bytes.
    CInputStream stream(const std::string& name);

private:
    std::istream& m_in;
    std::map<std::string, std::shared_ptr<CInput>> m_inputs;
};

}  // namespace labeltool

#endif
