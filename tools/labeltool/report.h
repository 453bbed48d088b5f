// check's reports: the compiler-style text for people, JSON and SARIF 2.1.0
// for machines, and the exit status they add up to.
#ifndef LABELTOOL_REPORT_H
#define LABELTOOL_REPORT_H

#include "labeltool.hpp"

#include <ostream>
#include <string>
#include <vector>

namespace labeltool {

// A file named on the command line, as read.
struct CInput {
    std::string m_name;    // as given; "-" is standard input
    std::string m_bytes;
    int m_nError = 0;      // errno value when it could not be read
};

// The check of one input.
CCheckResult checkInput(const CInput& input);

struct CFileReport {
    std::string m_file;
    CCheckResult m_result;
};

struct CStyle {
    bool m_bColour = false;
    std::string bold(const std::string& s) const { return m_bColour ? "\033[1m" + s + "\033[0m" : s; }
    std::string severity(ESeverity e) const;
};

void writeText(const std::vector<CFileReport>& reports, std::ostream& out, const CStyle& style);
void writeJson(const std::vector<CFileReport>& reports, std::ostream& out);
void writeSarif(const std::vector<CFileReport>& reports, std::ostream& out);

// 3 when a file could not be read, else 1 with errors (or, with bWerror,
// warnings), else 0.
int exitCode(const std::vector<CFileReport>& reports, bool bWerror);

}  // namespace labeltool

#endif
