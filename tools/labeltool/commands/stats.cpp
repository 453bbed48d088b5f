// labeltool stats BASE FILE...: per translation, its labels by translation
// status and the percentage translated, as a table, CSV or JSON.
#include "commands/command.hpp"

#include "label_file.hpp"
#include "status.hpp"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <iomanip>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace labeltool {

namespace {

struct COptions {
    std::string m_base;
    std::vector<std::string> m_files;
    std::string m_format;
    double m_fMinPercent = 0;
};

struct CStats {
    std::string m_file;
    bool m_bRead = false;
    std::size_t m_nTranslated = 0;
    std::size_t m_nNew = 0;
    std::size_t m_nStale = 0;
    std::size_t m_nEmpty = 0;
    std::size_t m_nMissing = 0;
};

// Tenths of a percent, rounded down: a gate at 100 never passes short of
// every label.
std::string percentText(std::size_t nDone, std::size_t nAll) {
    const std::size_t nTenths = nAll == 0 ? 1000 : nDone * 1000 / nAll;
    return std::to_string(nTenths / 10) + "." + std::to_string(nTenths % 10);
}

int runStats(CInputs& inputs, const std::string& base, const std::vector<std::string>& files, const std::string& format,
             double fMinPercent, std::ostream& out, std::ostream& err) {
    CLabelFile baseFile;
    std::string error;
    if (!baseFile.read(inputs, base, &error, false)) return readFailure(err, baseFile, error);
    const std::size_t nLabels = baseFile.labels().size();
    std::vector<CStats> all;
    bool bFail = false;
    bool bUnreadable = false;
    for (const std::string& path : files) {
        CStats stats;
        stats.m_file = path;
        CLabelFile file;
        stats.m_bRead = file.read(inputs, path, &error, false);
        if (!stats.m_bRead) {
            fail(err, error);
            bFail = true;
            bUnreadable = bUnreadable || file.unreadable();
        }
        for (const CLabel& label : baseFile.labels()) {
            switch (labelStatus(label, stats.m_bRead ? file.find(label.m_nID) : nullptr)) {
                case EStatus::kMissing: ++stats.m_nMissing; break;
                case EStatus::kEmpty: ++stats.m_nEmpty; break;
                case EStatus::kStale: ++stats.m_nStale; break;
                case EStatus::kNew:
                case EStatus::kIdentical: ++stats.m_nNew; break;
                case EStatus::kTranslated:
                case EStatus::kFinal: ++stats.m_nTranslated; break;
            }
        }
        all.push_back(stats);
    }

    if (format == "json") {
        nlohmann::ordered_json json;
        json["base"] = base;
        json["labels"] = nLabels;
        json["files"] = nlohmann::ordered_json::array();
        for (const CStats& s : all) {
            json["files"].push_back({{"file", s.m_file},
                                     {"readable", s.m_bRead},
                                     {"translated", s.m_nTranslated},
                                     {"new", s.m_nNew},
                                     {"stale", s.m_nStale},
                                     {"empty", s.m_nEmpty},
                                     {"missing", s.m_nMissing},
                                     {"percent", std::stod(percentText(s.m_nTranslated, nLabels))}});
        }
        out << json.dump(2) << "\n";
    } else if (format == "csv") {
        out << "file,labels,translated,new,stale,empty,missing,percent\n";
        for (const CStats& s : all) {
            std::string file = s.m_file;
            if (file.find_first_of(",\"\n") != std::string::npos) {
                std::string quoted = "\"";
                for (char c : file) quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
                file = quoted + "\"";
            }
            out << file << "," << nLabels << "," << s.m_nTranslated << "," << s.m_nNew << "," << s.m_nStale << ","
                << s.m_nEmpty << "," << s.m_nMissing << "," << percentText(s.m_nTranslated, nLabels) << "\n";
        }
    } else {
        std::size_t nWidth = 4;
        for (const CStats& s : all) nWidth = std::max(nWidth, s.m_file.size());
        out << std::left << std::setw(static_cast<int>(nWidth)) << "file" << std::right
            << "  translated    new  stale  empty  missing  percent\n";
        for (const CStats& s : all) {
            out << std::left << std::setw(static_cast<int>(nWidth)) << s.m_file << std::right << "  "
                << std::setw(10) << s.m_nTranslated << std::setw(7) << s.m_nNew << std::setw(7) << s.m_nStale
                << std::setw(7) << s.m_nEmpty << std::setw(9) << s.m_nMissing << std::setw(8)
                << percentText(s.m_nTranslated, nLabels) << "%\n";
        }
        out << base << ": " << labelCount(nLabels) << "\n";
    }
    for (const CStats& s : all) {
        if (fMinPercent > 0 && static_cast<double>(s.m_nTranslated) * 100.0 < fMinPercent * static_cast<double>(nLabels)) {
            err << "labeltool: " << s.m_file << ": " << percentText(s.m_nTranslated, nLabels)
                << "% translated, below the minimum of " << fMinPercent << "%\n";
            bFail = true;
        }
    }
    if (bUnreadable) return kExitUnreadable;
    return bFail ? kExitFailure : kExitOk;
}

}  // namespace

void setupStats(CLI::App& app, CCommandContext& context) {
    const auto o = std::make_shared<COptions>();
    CLI::App* pStats = app.add_subcommand("stats", "Per translation: labels translated, new, stale, empty, missing, "
                                                   "and the percentage translated.");
    addBase(*pStats, o->m_base);
    pStats->add_option("FILE", o->m_files, "translations")->required();
    pStats->add_option("--format", o->m_format, "table (default), csv or json")
        ->check(CLI::IsMember({"table", "csv", "json"}));
    pStats->add_option("--min-percent", o->m_fMinPercent, "fail when a translation has less")
        ->check(CLI::Range(0.0, 100.0));
    pStats->footer("new counts labels marked new whose text is still the base's, and unmarked texts identical\n"
                   "to the base; a text edited after init counts as translated. The percentage is rounded down.\nExit status: 0, or 1 when a file gives no labels or is below "
                   "--min-percent; 2 for a usage error.");
    runWith(*pStats, context, [&context, o] {
        return runStats(context.m_inputs, o->m_base, o->m_files, o->m_format, o->m_fMinPercent, context.m_out,
                        context.m_err);
    });
}

}  // namespace labeltool
