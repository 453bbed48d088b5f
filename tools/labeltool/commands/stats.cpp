// labeltool stats BASE FILE...: per translation, its labels by translation
// status and the percentage translated, as a table, CSV or JSON.
#include "commands/command.hpp"

#include "label_file/label_file.hpp"
#include "label_file/status.hpp"
#include "text/words.hpp"
#include "memory/memory_files.hpp"
#include "memory/similarity.hpp"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cctype>
#include <exception>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace labeltool {

namespace {

// Counts the labels of a base by how far each translation has got with them, together with the
// words and characters of the base texts, and prints the result as a table, CSV or JSON. runStats
// reads the base for the totals, fills one CStats per translation, then prints them all and last
// applies the minimum percentage. The index from kindIndex ties a status to its name in kKinds and
// its slot in m_counts, and bandIndex does the same for memory matches. Slot 0, translated, is
// what the percentages and the minimum are taken from.
struct COptions {
    std::string m_base;
    std::vector<std::string> m_files;
    // Stays empty when --format is not given; runStats then falls through to the table.
    std::string m_format;
    // 0 turns the check off.
    double m_fMinPercent = 0;
    std::vector<std::string> m_memories;
    int m_nMinSimilarity = kDefaultMinSimilarity;
};

// The kinds a label is counted under, in the order every format gives them.
const char* const kKinds[] = {"translated", "new", "stale", "empty", "missing"};
// The arrays in CStats grow with the list, but the numbers in kindIndex and the kinds spelled out
// in the CSV header have to be changed by hand.
constexpr std::size_t kKindCount = sizeof kKinds / sizeof kKinds[0];

// Labels, and the words and characters of their base texts, as
// translation agencies quote by them.
struct CCount {
    std::size_t m_nLabels = 0;
    std::size_t m_nWords = 0;
    std::size_t m_nCharacters = 0;
};

// What a memory covers of the labels left to translate, by the score of
// their best match, as agencies price them.
const char* const kBands[] = {"exact", "95-99%", "85-94%", "75-84%", "50-74%", "no match"};
constexpr std::size_t kBandCount = sizeof kBands / sizeof kBands[0];

// The kind of match is tested before the score, so only a match of kind kExact lands in the first
// band; a near match scores into the second at best. A near match of 87 fails the test for 95,
// passes the one for 85 and gives 2, "85-94%". The numbers are positions in kBands.
std::size_t bandIndex(const CMatch& match) {
    if (match.m_eKind == EMatch::kExact) return 0;
    if (match.m_eKind == EMatch::kNone) return kBandCount - 1;
    return match.m_nScore >= 95 ? 1 : match.m_nScore >= 85 ? 2 : match.m_nScore >= 75 ? 3 : 4;
}

struct CStats {
    std::string m_file;
    // While this is false the counts are all zero and mean nothing, so the printing loops test it
    // first.
    bool m_bRead = false;
    CCount m_counts[kKindCount];
    CCount m_bands[kBandCount];   // with --memory
};

// Words as text/words.hpp counts them. A character: a code point (a pair
// of surrogates is one).
CCount countOf(const std::u16string& text) {
    // Starts at one label, so that adding up these results counts the labels as well.
    CCount count{1, wordCount(text), 0};
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char16_t c = text[i];
        // Skips a low surrogate only when a high one stands right before it. A letter followed by
        // one pair is three units and counts 2, while an unpaired surrogate of either sort counts
        // as one character.
        if (!(c >= 0xDC00 && c <= 0xDFFF && i > 0 && text[i - 1] >= 0xD800 && text[i - 1] <= 0xDBFF)) ++count.m_nCharacters;
    }
    return count;
}

// Gives the position in kKinds. A text identical to the base counts as new, and a final one as
// translated. There is no default case, so a compiler can warn when a status is added; until it
// gets a case of its own, it would count as translated.
std::size_t kindIndex(EStatus eStatus) {
    switch (eStatus) {
        case EStatus::kMissing: return 4;
        case EStatus::kEmpty: return 3;
        case EStatus::kStale: return 2;
        case EStatus::kNew:
        case EStatus::kIdentical: return 1;
        case EStatus::kTranslated:
        case EStatus::kFinal: break;
    }
    return 0;
}

// Tenths of a percent, rounded down: a gate at 100 never passes short of
// every label.
std::string percentText(std::size_t nDone, std::size_t nAll) {
    // Multiplying before the integer division keeps the tenths: 2 of 3 gives 2000 / 3 = 666,
    // printed as 66.6. With nothing to count the result is 100.0, which also avoids a division by
    // zero.
    const std::size_t nTenths = nAll == 0 ? 1000 : nDone * 1000 / nAll;
    return std::to_string(nTenths / 10) + "." + std::to_string(nTenths % 10);
}

// The measures of a count, by name, as the formats give them.
using FMeasure = std::size_t CCount::*;
// Loops over this list do the adding up, the table rows and most of the JSON. The CSV columns and
// the heading of the memory table name the measures themselves and must be kept in step with it.
const std::pair<const char*, FMeasure> kMeasures[] = {
    {"labels", &CCount::m_nLabels}, {"words", &CCount::m_nWords}, {"characters", &CCount::m_nCharacters}};

// A field is quoted only if it holds a comma, a quote or a line break, and quotes inside it are
// doubled: a"b becomes "a""b".
std::string csvField(const std::string& text) {
    if (text.find_first_of(",\"\n\r") == std::string::npos) return text;
    std::string quoted = "\"";
    for (char c : text) quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
    return quoted + "\"";
}

// A table whose every column is as wide as its widest cell, two spaces
// apart: the first nLeft columns left-aligned, the others right-aligned.
void writeTable(const std::vector<std::vector<std::string>>& rows, std::size_t nLeft, std::ostream& out) {
    std::vector<std::size_t> widths;
    for (const auto& row : rows) {
        // Rows may differ in length; the list of widths grows to the longest one, new columns
        // starting at 0.
        widths.resize(std::max(widths.size(), row.size()));
        for (std::size_t i = 0; i < row.size(); ++i) widths[i] = std::max(widths[i], row[i].size());
    }
    for (const auto& row : rows) {
        std::string line;
        for (std::size_t i = 0; i < row.size(); ++i) {
            const std::string pad(widths[i] - row[i].size(), ' ');
            // Padding goes after the text in the left columns and before it in the others. What it
            // leaves at the end of a line is trimmed below.
            line += (i == 0 ? "" : "  ") + (i < nLeft ? row[i] + pad : pad + row[i]);
        }
        while (!line.empty() && line.back() == ' ') line.pop_back();
        out << line << "\n";
    }
}

// A translation that cannot be read is reported and the rest are still counted, whereas a base or
// a memory that cannot be read ends the run before any result is printed.
int runStats(CInputs& inputs, const COptions& o, std::ostream& out, std::ostream& err) {
    const std::string& base = o.m_base;
    const std::vector<std::string>& files = o.m_files;
    const std::string& format = o.m_format;
    const double fMinPercent = o.m_fMinPercent;
    const bool bMemory = !o.m_memories.empty();
    // Refused before any file is read.
    if (bMemory && format == "csv") return fail(err, "stats: --memory is shown as a table or in JSON", kExitUsage);
    CLabelFile baseFile;
    std::string error;
    CProgress progress(err, progressShown(err), "stats");
    if (!baseFile.read(inputs, base, &error, false, &progress)) return readFailure(err, baseFile, error);
    // The denominators for every translation, taken from the base alone.
    CCount total;
    for (const CLabel& label : baseFile.labels()) {
        const CCount c = countOf(label.m_text);
        for (const auto& [szName, pMeasure] : kMeasures) total.*pMeasure += c.*pMeasure;
    }
    std::vector<CStats> all;
    bool bFail = false;
    bool bUnreadable = false;
    for (const std::string& path : files) {
        CStats stats;
        stats.m_file = path;
        CLabelFile file;
        stats.m_bRead = file.read(inputs, path, &error, false, &progress);
        if (!stats.m_bRead) {
            // The code that fail returns is dropped on purpose of going on; the two flags carry
            // the outcome to the end, where the exit status is chosen.
            fail(err, error);
            bFail = true;
            bUnreadable = bUnreadable || file.unreadable();
            // Kept in the list so that JSON can name the file with "readable" false; the table and
            // CSV leave it out.
            all.push_back(stats);
            continue;
        }
        // A fresh memory for each translation, because it is filled for that file's languages and
        // takes in that file's own labels.
        CTranslationMemory memory;
        if (bMemory) {
            const CMemoryRead read = readMemories(inputs, file, languagesOf(file, CLanguages()), o.m_memories,
                                                  o.m_nMinSimilarity, memory);
            for (const std::string& note : read.m_notes) err << "labeltool: " << note << "\n";
            if (!read.m_bRead) return fail(err, read.m_error, read.m_bUnreadable ? kExitUnreadable : kExitFailure);
        }
        // Walks the base's labels, not the translation's: each falls under exactly one kind, so
        // the five kinds add up to the totals, and labels found only in the translation are not
        // counted.
        for (const CLabel& label : baseFile.labels()) {
            const std::size_t nKind = kindIndex(labelStatus(label, file.find(label.m_nID)));
            CCount& kind = stats.m_counts[nKind];
            const CCount c = countOf(label.m_text);
            for (const auto& [szName, pMeasure] : kMeasures) kind.*pMeasure += c.*pMeasure;
            // What is left to translate, by what the memories give it.
            if (bMemory && nKind != 0 && !label.m_text.empty()) {
                // Labels with an empty base text never get here, so the bands can add up to less
                // than the labels not yet translated.
                CCount& band = stats.m_bands[bandIndex(memory.match(label.m_text, label.m_nAttribute))];
                for (const auto& [szName, pMeasure] : kMeasures) band.*pMeasure += c.*pMeasure;
            }
        }
        all.push_back(stats);
    }
    const std::size_t nLabels = total.m_nLabels;

    if (format == "json") {
        nlohmann::ordered_json json;
        json["base"] = base;
        json["labels"] = nLabels;
        json["words"] = total.m_nWords;
        json["characters"] = total.m_nCharacters;
        json["files"] = nlohmann::ordered_json::array();
        for (const CStats& s : all) {
            nlohmann::ordered_json entry = {{"file", s.m_file}, {"readable", s.m_bRead}};
            if (s.m_bRead) {
                for (std::size_t k = 0; k < kKindCount; ++k) entry[kKinds[k]] = s.m_counts[k].m_nLabels;
                // Goes through the rounded text so that JSON shows the same figure as the other
                // formats, but as a number.
                entry["percent"] = std::stod(percentText(s.m_counts[0].m_nLabels, nLabels));
                for (const auto& [szName, pMeasure] : kMeasures) {
                    // The label counts already stand directly in the entry, one key per kind; only
                    // words and characters get an object of their own.
                    if (pMeasure == &CCount::m_nLabels) continue;
                    nlohmann::ordered_json byKind;
                    for (std::size_t k = 0; k < kKindCount; ++k) byKind[kKinds[k]] = s.m_counts[k].*pMeasure;
                    entry[szName] = byKind;
                }
                if (bMemory) {
                    nlohmann::ordered_json bands;
                    for (std::size_t b = 0; b < kBandCount; ++b) {
                        for (const auto& [szName, pMeasure] : kMeasures) bands[kBands[b]][szName] = s.m_bands[b].*pMeasure;
                    }
                    entry["memory"] = bands;
                }
            }
            json["files"].push_back(entry);
        }
        out << json.dump(2) << "\n";
    } else if (format == "csv") {
        // The rows below must follow this order: file, total labels, the five kinds, percent, then
        // for words and for characters the total and the five kinds, 20 columns in all.
        out << "file,labels,translated,new,stale,empty,missing,percent";
        for (const char* szMeasure : {"words", "characters"}) {
            out << "," << szMeasure;
            for (const char* szKind : kKinds) out << "," << szKind << "_" << szMeasure;
        }
        out << "\n";
        for (const CStats& s : all) {
            if (!s.m_bRead) continue;
            out << csvField(s.m_file) << "," << nLabels;
            for (const CCount& c : s.m_counts) out << "," << c.m_nLabels;
            // By labels only, unlike the table, which gives a percentage for each measure.
            out << "," << percentText(s.m_counts[0].m_nLabels, nLabels);
            for (const FMeasure pMeasure : {&CCount::m_nWords, &CCount::m_nCharacters}) {
                out << "," << total.*pMeasure;
                for (const CCount& c : s.m_counts) out << "," << c.*pMeasure;
            }
            out << "\n";
        }
    } else {
        std::vector<std::vector<std::string>> rows = {{"file", "count"}};
        for (const char* szKind : kKinds) rows[0].push_back(szKind);
        rows[0].push_back("percent");
        for (const CStats& s : all) {
            if (!s.m_bRead) continue;
            // Three rows per translation, one for each measure.
            for (const auto& [szName, pMeasure] : kMeasures) {
                std::vector<std::string> row = {s.m_file, szName};
                for (const CCount& c : s.m_counts) row.push_back(std::to_string(c.*pMeasure));
                // Each row is measured against its own total, so the percentage of words can
                // differ from that of labels.
                row.push_back(percentText(s.m_counts[0].*pMeasure, total.*pMeasure) + "%");
                rows.push_back(row);
            }
        }
        writeTable(rows, 2, out);

        out << base << ": " << labelCount(nLabels) << ", " << total.m_nWords << (total.m_nWords == 1 ? " word, " : " words, ")
            << total.m_nCharacters << (total.m_nCharacters == 1 ? " character" : " characters") << "\n";
        if (bMemory) {
            std::vector<std::vector<std::string>> bands = {{"file", "memory match", "labels", "words", "characters"}};
            for (const CStats& s : all) {
                if (!s.m_bRead) continue;
                for (std::size_t b = 0; b < kBandCount; ++b) {
                    std::vector<std::string> row = {s.m_file, kBands[b]};
                    for (const auto& [szName, pMeasure] : kMeasures) row.push_back(std::to_string(s.m_bands[b].*pMeasure));
                    bands.push_back(row);
                }
            }
            writeTable(bands, 2, out);
        }
    }
    for (const CStats& s : all) {
        const std::size_t nDone = s.m_counts[0].m_nLabels;
        // Compares the exact share, not the rounded text: with 2 of 3 labels and a minimum of
        // 66.65, 200 is not below 199.95, so the file passes although 66.6 would be printed.
        // Having no division, it also lets a base without labels pass.
        if (s.m_bRead && fMinPercent > 0 && static_cast<double>(nDone) * 100.0 < fMinPercent * static_cast<double>(nLabels)) {
            err << "labeltool: " << s.m_file << ": " << percentText(nDone, nLabels)
                << "% translated, below the minimum of " << fMinPercent << "%\n";
            bFail = true;
        }
    }
    // An unreadable file outranks the other failures, so 3 is returned even if another translation
    // is also below the minimum.
    if (bUnreadable) return kExitUnreadable;
    return bFail ? kExitFailure : kExitOk;
}

// --min-percent: a number from 0 to 100, said so when it is not.
std::string percentProblem(const std::string& value) {
    // An empty result means the value is accepted. nUsed must reach the end of the value, which
    // rejects "50x", where only 2 of 3 characters are read; "nan" fails both range comparisons.
    std::size_t nUsed = 0;
    double f = -1;
    try {
        f = std::stod(value, &nUsed);
    } catch (const std::exception&) {
        // Text that is no number, or one out of range for a double, makes stod throw; 0 here leads
        // to the message below.
        nUsed = 0;
    }
    if (nUsed == value.size() && nUsed > 0 && f >= 0 && f <= 100) return {};
    return "'" + value + "' is not a percentage from 0 to 100";
}

}  // namespace

void setupStats(CLI::App& app, CCommandContext& context) {
    // Shared with the lambda at the end, which runs after this function has returned.
    const auto o = std::make_shared<COptions>();
    CLI::App* pStats = app.add_subcommand("stats", "Per translation: labels translated, new, stale, empty, missing, "
                                                   "the source words and characters of each, and the percentage "
                                                   "translated.");
    addBase(*pStats, o->m_base);
    pStats->add_option("FILE", o->m_files, "translations")->required();
    pStats->add_option("--format", o->m_format, "table (default), csv or json")
        ->check(CLI::IsMember({"table", "csv", "json"}));
    pStats->add_option("--min-percent", o->m_fMinPercent, "fail when a translation has less")
        ->check(CLI::Validator(percentProblem, "0-100"));
    pStats->add_option("--memory", o->m_memories,
                       "translation memories: what they cover of the labels left to translate, by match");
    // The default in the help comes from the same constant that initialises the field, so the two
    // cannot drift apart.
    pStats->add_option("--min-similarity", o->m_nMinSimilarity,
                       "the lowest score of a near match, in percent (default " +
                           std::to_string(kDefaultMinSimilarity) + ")")
        ->check(CLI::Range(1, 100));
    pStats->footer("new counts labels marked new whose text is still the base's, and unmarked texts identical\n"
                   "to the base; a text edited after init counts as translated. Words and characters are\n"
                   "those of the base texts, words counted as translate-toolkit's pocount counts them (don't\n"
                   "and e-mail are one word each, tags are no words), a character a code point. The\n"
                   "percentage is rounded down.\n"
                   "With --memory, the labels left to translate (all but translated) of each translation are\n"
                   "matched as merge --memory matches them, against the memories and the translation's own\n"
                   "labels, and counted by their best match: exact, 95-99%, 85-94%, 75-84%, 50-74%, no match.\n"
                   "Exit status: 0, or 1 when a file gives no labels or is below --min-percent; 2 for a usage\n"
                   "error, 3 when a file cannot be read.");
    runWith(*pStats, context, [&context, o] {
        return runStats(context.m_inputs, *o, context.m_out, context.m_err);
    });
}

}  // namespace labeltool
