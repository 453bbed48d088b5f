// The files named on labeltool's command line, each read once, through the
// library's reading of a file's bytes; "-" is standard input. Every command
// reads its files here, so that "-" and the report of an unreadable file are
// the same for all of them.
#ifndef LABELTOOL_INPUTS_HPP
#define LABELTOOL_INPUTS_HPP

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

private:
    std::istream& m_in;
    std::map<std::string, std::shared_ptr<CInput>> m_inputs;
};

}  // namespace labeltool

#endif
