// Progress of a long step, on standard error when it is a terminal: one
// line ("labeltool: import: 412,000 of 1,000,000 labels") rewritten in place
// and cleared when the step is done, so that what the command prints after
// it starts on a clean line. Never shown when standard error is a file or a
// pipe, nor for inputs too small to take a second.
#ifndef LABELTOOL_SYSTEM_PROGRESS_HPP
#define LABELTOOL_SYSTEM_PROGRESS_HPP

#include <cstddef>
#include <iosfwd>
#include <string>

namespace labeltool {

class CProgress {
public:
    // Steps of fewer items than this take well under a second, and show
    // nothing.
    static constexpr std::size_t kShownFrom = 100000;
    // The line is rewritten every this many items.
    static constexpr std::size_t kEvery = 10000;

    // bShown: whether err is a terminal (progressShown); command names the
    // command in the line.
    CProgress(std::ostream& err, bool bShown, std::string command);
    ~CProgress();
    CProgress(const CProgress&) = delete;
    CProgress& operator=(const CProgress&) = delete;

    // nDone of nTotal labels of the step what (a file's name, say): shown as
    // "labeltool: COMMAND: WHAT: N of M labels"; nTotal 0 when not known
    // beforehand (then only large counts show, without "of M").
    void step(const std::string& what, std::size_t nDone, std::size_t nTotal);
    // Removes the line, if one is shown.
    void clear();

private:
    std::ostream& m_err;
    bool m_bShown;
    std::string m_command;
    std::size_t m_nWidth = 0;   // of the line shown; 0 when none is
};

// Whether progress goes to err: err is the process's standard error and
// that is a terminal.
bool progressShown(const std::ostream& err);

// 1234567 as "1,234,567".
std::string groupedCount(std::size_t n);

}  // namespace labeltool

#endif
