// check's reports. JSON and SARIF are written with nlohmann-json; texts that
// are not valid UTF-8 come out with U+FFFD in place of each bad byte.
#include "check/report.h"

#include "exit_status.hpp"
#include "text/unicode.hpp"

#include <nlohmann/json.hpp>

#include <cstdio>
#include <cstring>

#ifndef LABELTOOL_VERSION
// Used when the build defines no version, so that the JSON and SARIF headers still have a string
// to show.
#define LABELTOOL_VERSION "unknown"
#endif

namespace labeltool {

namespace {

using nlohmann::json;

// Both words are also SARIF level values, so writeSarif uses them for "level" unchanged; whatever
// is not kError counts as a warning.
const char* severityName(ESeverity e) { return e == ESeverity::kError ? "error" : "warning"; }

std::string counted(std::size_t n, const char* szOne, const char* szMany) {
    return std::to_string(n) + " " + (n == 1 ? szOne : szMany);
}

std::string location(const std::string& file, const CFinding& f) {
    std::string out = file;
    if (f.m_nLine > 0) out += ":" + std::to_string(f.m_nLine);
    if (f.m_nLine > 0 && f.m_nColumn > 0) out += ":" + std::to_string(f.m_nColumn);
    return out;
}

// Callers take the warnings as the number of findings less this count, so a further severity would
// be counted among the warnings.
std::size_t errorsOf(const CCheckResult& result) {
    std::size_t n = 0;
    for (const CFinding& f : result.m_findings) n += f.m_eSeverity == ESeverity::kError ? 1 : 0;
    return n;
}

// A measured text's figures as numbers, and its missing characters as
// their code points ("U+0E01").
void addFigures(const CFinding& f, json& to) {
    if (!f.m_figures) return;
    const CWidthFigures& w = *f.m_figures;
    to["width"] = w.m_nWidth;
    if (w.m_nBudget > 0) to["budget"] = w.m_nBudget;
    // A missing character exceeds no limit, so its finding carries no overflow. For the other
    // rules it is written even when 0, unlike budget, margin and base width, which must be
    // positive.
    if (f.m_eRule != ERule::kMissingGlyph) to["overflow"] = w.m_nOverflow;
    if (w.m_nMargin > 0) to["margin"] = w.m_nMargin;
    if (w.m_nBaseWidth > 0) to["baseWidth"] = w.m_nBaseWidth;
    if (!w.m_missing.empty()) {
        json missing = json::array();
        for (char32_t c : w.m_missing) {
            char sz[16];
            // %04X pads to four digits and lets longer values grow: 0xE01 becomes "U+0E01" and
            // 0x1F600 becomes "U+1F600".
            std::snprintf(sz, sizeof sz, "U+%04X", static_cast<unsigned>(c));
            missing.push_back(sz);
        }
        to["missing"] = std::move(missing);
    }
}

void dump(const json& document, std::ostream& out) {
    // The replace handler is needed because the default one throws on bad UTF-8. The false keeps
    // non-ASCII characters as they are instead of writing escapes.
    out << document.dump(2, ' ', false, json::error_handler_t::replace) << "\n";
}

// A file name as a URI reference: separators as '/', the bytes that a URI
// cannot hold percent-encoded, an absolute path as a file URI.
std::string uriOf(const std::string& file) {
    if (file == "-") return "stdin";
    std::string uri;
    const bool bDrive = file.size() >= 2 && file[1] == ':';
    if (bDrive) {
        uri = "file:///";
    } else if (!file.empty() && (file[0] == '/' || file[0] == '\\')) {
        uri = "file://";
    }
    for (char c : file) {
        const unsigned char u = static_cast<unsigned char>(c);
        if (c == '\\') {
            uri += '/';
        } else if (u <= 0x20 || u >= 0x7F || std::strchr("%\"<>^`{|}#?[]", c) != nullptr) {
            // Holds exactly the percent sign, two hex digits and the terminator; u is unsigned, so
            // that a byte from 0x80 up is not sign-extended to more digits. '%' is escaped too, so
            // "100%.xml" gives "100%25.xml" and decodes back to the same name.
            char sz[4];
            std::snprintf(sz, sizeof sz, "%%%02X", u);
            uri += sz;
        } else {
            uri += c;
        }
    }
    return uri;
}

}  // namespace

std::string CStyle::severity(ESeverity e) const {
    if (!m_bColour) return severityName(e);
    return std::string(e == ESeverity::kError ? "\033[1;31m" : "\033[1;35m") + severityName(e) + "\033[0m";
}

void writeText(const std::vector<CFileReport>& reports, std::ostream& out, const CStyle& style) {
    std::size_t nErrors = 0;
    std::size_t nWarnings = 0;
    for (const CFileReport& report : reports) {
        for (const CFinding& f : report.m_result.m_findings) {
            out << style.bold(location(report.m_file, f) + ":") << " " << style.severity(f.m_eSeverity) << ": "
                << f.m_message << "\n";
        }
        const std::size_t nFileErrors = errorsOf(report.m_result);
        const std::size_t nFileWarnings = report.m_result.m_findings.size() - nFileErrors;
        out << report.m_file << ": " << counted(report.m_result.m_nLabels, "label", "labels") << ", "
            << counted(nFileErrors, "error", "errors") << ", " << counted(nFileWarnings, "warning", "warnings")
            << "\n";
        nErrors += nFileErrors;
        nWarnings += nFileWarnings;
    }
    // For a single file the total would only repeat its summary line.
    if (reports.size() > 1) {
        out << counted(reports.size(), "file", "files") << ": " << counted(nErrors, "error", "errors") << ", "
            << counted(nWarnings, "warning", "warnings") << "\n";
    }
}

void writeJson(const std::vector<CFileReport>& reports, std::ostream& out) {
    json files = json::array();
    for (const CFileReport& report : reports) {
        json findings = json::array();
        for (const CFinding& f : report.m_result.m_findings) {
            json finding = {{"line", f.m_nLine},
                            {"column", f.m_nColumn},
                            {"severity", severityName(f.m_eSeverity)},
                            {"rule", ruleInfo(f.m_eRule).m_szName},
                            {"message", f.m_message}};
            // The key is present only when the finding has a label, so a reader can tell "no
            // label" from label ID 0.
            if (f.m_nLabelId) finding["labelId"] = *f.m_nLabelId;
            if (f.m_host) finding["hostText"] = utf8Text(*f.m_host);
            addFigures(f, finding);
            findings.push_back(std::move(finding));
        }
        const std::size_t nErrors = errorsOf(report.m_result);
        json file = {{"file", report.m_file},
                     {"labels", report.m_result.m_nLabels},
                     {"errors", nErrors},
                     {"warnings", report.m_result.m_findings.size() - nErrors},
                     {"findings", std::move(findings)}};
        if (report.m_result.m_nReadError != 0) file["readError"] = std::strerror(report.m_result.m_nReadError);
        files.push_back(std::move(file));
    }
    dump({{"tool", "labeltool"}, {"version", LABELTOOL_VERSION}, {"files", std::move(files)}}, out);
}

void writeSarif(const std::vector<CFileReport>& reports, std::ostream& out) {
    json rules = json::array();
    // Rules are listed by enumerator value from 0, because each result's ruleIndex is that value
    // and must point at its entry in this array.
    for (std::size_t i = 0; i < kRuleCount; ++i) {
        const CRuleInfo& info = ruleInfo(static_cast<ERule>(i));
        rules.push_back({{"id", info.m_szName}, {"shortDescription", {{"text", info.m_szSummary}}}});
    }
    json results = json::array();
    for (const CFileReport& report : reports) {
        for (const CFinding& f : report.m_result.m_findings) {
            json physical = {{"artifactLocation", {{"uri", uriOf(report.m_file)}}}};
            // SARIF counts lines and columns from 1, so a finding without a line gets no region
            // and refers to the file as a whole.
            if (f.m_nLine > 0) {
                physical["region"] = {{"startLine", f.m_nLine}};
                if (f.m_nColumn > 0) physical["region"]["startColumn"] = f.m_nColumn;
            }
            // The locations need an explicit json::array, since a bare brace list of name and
            // value pairs would turn into an object.
            json result = {{"ruleId", ruleInfo(f.m_eRule).m_szName},
                           {"ruleIndex", static_cast<std::size_t>(f.m_eRule)},
                           {"level", severityName(f.m_eSeverity)},
                           {"message", {{"text", f.m_message}}},
                           {"locations", json::array({{{"physicalLocation", std::move(physical)}}})}};
            json properties = json::object();
            if (f.m_nLabelId) properties["labelId"] = *f.m_nLabelId;
            if (f.m_host) properties["hostText"] = utf8Text(*f.m_host);
            addFigures(f, properties);
            if (!properties.empty()) result["properties"] = std::move(properties);
            results.push_back(std::move(result));
        }
    }
    json driver = {{"name", "labeltool"}, {"version", LABELTOOL_VERSION}, {"rules", std::move(rules)}};
    json run = {{"tool", {{"driver", std::move(driver)}}}, {"results", std::move(results)}};
    dump({{"$schema", "https://docs.oasis-open.org/sarif/sarif/v2.1.0/errata01/os/schemas/sarif-schema-2.1.0.json"},
          {"version", "2.1.0"},
          {"runs", json::array({std::move(run)})}},
         out);
}

// An unreadable file settles the status at once, whatever errors the other files have. Otherwise
// one failing file is enough: with bWerror, three findings of which none is an error fail, as 3 >
// 0.
int exitCode(const std::vector<CFileReport>& reports, bool bWerror) {
    bool bFailed = false;
    for (const CFileReport& report : reports) {
        if (report.m_result.m_nReadError != 0) return kExitUnreadable;
        const std::size_t nErrors = errorsOf(report.m_result);
        bFailed = bFailed || nErrors > 0 || (bWerror && report.m_result.m_findings.size() > nErrors);
    }
    return bFailed ? kExitFailure : kExitOk;
}

}  // namespace labeltool
