// Progress lines on a terminal: written with a carriage return, padded over
// the previous one, and blanked out at the end.
#include "system/progress.hpp"

#include "system/terminal.h"

#include <cstdio>
#include <iostream>
#include <utility>

namespace labeltool {

CProgress::CProgress(std::ostream& err, bool bShown, std::string command)
    : m_err(err), m_bShown(bShown), m_command(std::move(command)) {}

// An early return or an exception also takes the progress line off the terminal.
CProgress::~CProgress() { clear(); }

void CProgress::step(const std::string& what, std::size_t nDone, std::size_t nTotal) {
    // With an unknown total, the count so far is held against the threshold instead, so such a
    // step stays silent until it has done 100,000.
    if (!m_bShown || (nTotal != 0 ? nTotal : nDone) < kShownFrom) return;
    // The final count shows even off the 10,000 grid, as 412,345 of 412,345 does.
    if (nDone % kEvery != 0 && nDone != nTotal) return;
    std::string line = "labeltool: " + m_command + ": " + what + ": " + groupedCount(nDone);
    if (nTotal != 0) line += " of " + groupedCount(nTotal);
    line += " labels";
    const std::size_t nWidth = line.size();
    // Spaces cover what a longer previous line would leave at the right. The width stored below
    // excludes them, since those columns are blank already.
    if (nWidth < m_nWidth) line.append(m_nWidth - nWidth, ' ');
    m_err << '\r' << line << std::flush;
    m_nWidth = nWidth;
}

void CProgress::clear() {
    if (m_nWidth == 0) return;
    m_err << '\r' << std::string(m_nWidth, ' ') << '\r' << std::flush;
    m_nWidth = 0;
}

bool progressShown(const std::ostream& err) { return &err == &std::cerr && isTerminal(stderr); }

std::string groupedCount(std::size_t n) {
    std::string digits = std::to_string(n);
    // Works from the right, so earlier positions stay valid: 1234567 becomes 1234,567, then
    // 1,234,567. Stopping at 3 keeps 123456 from getting a leading comma.
    for (std::size_t i = digits.size(); i > 3; i -= 3) digits.insert(i - 3, ",");
    return digits;
}

}  // namespace labeltool
