// check's reports: the compiler-style text for people, JSON and SARIF 2.1.0
// for machines, and the exit status they add up to.
#ifndef LABELTOOL_CHECK_REPORT_H
#define LABELTOOL_CHECK_REPORT_H

#include "check/findings.hpp"

#include <ostream>
#include <string>
#include <vector>

namespace labeltool {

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

// kExitUnreadable when a file could not be read, else kExitFailure with errors (or, with bWerror,
// warnings), else kExitOk.
int exitCode(const std::vector<CFileReport>& reports, bool bWerror);

}  // namespace labeltool

#endif
