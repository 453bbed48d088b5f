/*
 * Holds translations against each other and against a glossary, and files what it finds with the
 * translation concerned. For consistency, files are grouped by the language their root records,
 * and each group is walked once with two maps, one keyed by base text and one by translation, so a
 * label meets the first one that had the same key. For the glossary, readGlossary turns CSV bytes
 * into terms, which addGlossaryFindings then looks up in the base text and the translation of each
 * label. Both checks pass over untranslated labels, heed a label's skip list and report through
 * add, so m_pFile and m_pFindings must be set in each CTranslationFile.
 */
#include "check/consistency.hpp"

#include "check/message_text.hpp"
#include "label_file/label_file.hpp"
#include "text/characters.hpp"
#include "text/language_tag.hpp"
#include "text/unicode.hpp"

#include <map>

namespace labeltool {

namespace {

// Whether the label counts as translated: it records its base text, has a
// text and is not marked new.
bool translated(const CLabel& label) {
    return label.m_bHasSource && !label.m_text.empty() && label.m_state != kStateNew;
}

// White space counts here too, so that a mixed ending goes in one pass: "Name : " loses space,
// colon and space. The escapes are the ellipsis, the full-width and ideographic marks and the
// Arabic question mark.
bool endsText(char16_t c) {
    return isSpace(c) || c == ':' || c == '.' || c == '!' || c == '?' || c == u'\u2026' || c == u'\uFF1A' ||
           c == u'\u3002' || c == u'\uFF01' || c == u'\uFF1F' || c == u'\u061F';
}

// A text as consistency compares it: without letter case, accelerator
// markers ("&&" stays an ampersand), and white space and end punctuation
// at its ends.
std::u16string comparable(const std::u16string& text) {
    std::u16string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Tested before the single marker, and the second ampersand is stepped over so that it
        // isn't read again: "Copy && Paste" becomes "copy & paste".
        if (text[i] == '&' && i + 1 < text.size() && text[i + 1] == '&') {
            out += u'&';
            ++i;
            continue;
        }
        // An ampersand is a marker just where a letter or digit follows: "&File" gives "file",
        // while "Save & exit" keeps its ampersand.
        if (text[i] == '&' && i + 1 < text.size() && (isLetter(text[i + 1]) || digitValue(text[i + 1]) >= 0)) continue;
        out += lowerCase(text[i]);
    }
    std::size_t nBegin = 0;
    while (nBegin < out.size() && isSpace(out[nBegin])) ++nBegin;
    // Stopping at nBegin keeps the length below from wrapping around: a text of nothing but spaces
    // and end punctuation, such as "...", yields an empty key. Punctuation at the front stays.
    std::size_t nEnd = out.size();
    while (nEnd > nBegin && endsText(out[nEnd - 1])) --nEnd;
    return out.substr(nBegin, nEnd - nBegin);
}

// Points into the caller's files and their labels, which must stay in place while checkLanguage's
// maps hold occurrences.
struct COccurrence {
    const CTranslationFile* m_pFile;
    const CLabel* m_pLabel;
};

std::string where(const COccurrence& o) {
    return "label ID " + std::to_string(o.m_pLabel->m_nID) + " (" + o.m_pFile->m_name + ", " + lineText(o.m_pLabel->m_nLine) +
           ")";
}

// The finding goes to the file of the later label, as a warning at that label's line; the earlier
// label appears in the message alone.
void add(const COccurrence& o, ERule eRule, std::string message) {
    CFinding f;
    f.m_nLine = o.m_pLabel->m_nLine;
    f.m_eSeverity = ESeverity::kWarning;
    f.m_eRule = eRule;
    f.m_message = std::move(message);
    const std::u16string host = hostText(o.m_pLabel->m_text);
    about(f, o.m_pLabel->m_nID, &host);
    o.m_pFile->m_pFindings->push_back(std::move(f));
}

// Each label is compared with the first holder of its key, not with the one just before it. Given
// "Open" as "Öffnen", then "&Open..." as "Aufmachen", both bases become "open", and the second
// label is reported against the first. A third label with "Aufmachen" is reported against the
// first as well.
void checkLanguage(const std::vector<const CTranslationFile*>& files) {
    std::map<std::u16string, COccurrence> byBase;
    std::map<std::u16string, COccurrence> byTranslation;
    for (const CTranslationFile* pFile : files) {
        for (const CLabel& label : pFile->m_pFile->labels()) {
            if (!translated(label)) continue;
            const COccurrence here{pFile, &label};
            const std::u16string base = comparable(label.m_source);
            const std::u16string text = comparable(label.m_text);
            // emplace leaves an existing entry alone, so the first label in file order remains the
            // reference, even when its skip list silences the rule.
            const auto [itBase, bNewBase] = byBase.emplace(base, here);
            const CLabel& first = *itBase->second.m_pLabel;
            // A new entry would compare the label with itself. A skip on either of the two labels
            // is enough to drop the finding.
            if (!bNewBase && comparable(first.m_text) != text && !skips(label.m_skip, ERule::kInconsistentTranslation) &&
                !skips(first.m_skip, ERule::kInconsistentTranslation)) {
                add(here, ERule::kInconsistentTranslation,
                    "label ID " + std::to_string(label.m_nID) + " translates " + quoted(label.m_source) + " as " +
                        quoted(label.m_text) + ", where " + where(itBase->second) + " translates it as " +
                        quoted(first.m_text));
            }
            // The same test the other way round: "Close" and "Exit" both translated as "Beenden"
            // are reported, while "Exit" and "E&xit" are not, as their bases compare equal.
            const auto [itText, bNewText] = byTranslation.emplace(text, here);
            const CLabel& same = *itText->second.m_pLabel;
            if (!bNewText && comparable(same.m_source) != base && !skips(label.m_skip, ERule::kSharedTranslation) &&
                !skips(same.m_skip, ERule::kSharedTranslation)) {
                add(here, ERule::kSharedTranslation,
                    "label ID " + std::to_string(label.m_nID) + " translates " + quoted(label.m_source) + " as " +
                        quoted(label.m_text) + ", as " + where(itText->second) + " translates " +
                        quoted(same.m_source));
            }
        }
    }
}

// ---- the glossary ----

bool isWordPart(char16_t c) { return isLetter(c) || digitValue(c) >= 0; }

std::u16string lowered(const std::u16string& text) {
    std::u16string out = text;
    for (char16_t& c : out) c = lowerCase(c);
    return out;
}

// Whether text holds part at the start of a word; bWhole: as a whole word
// (an English plural's "s" allowed).
bool holds(const std::u16string& text, const std::u16string& part, bool bWhole) {
    // find would report an empty part at the very first position, so any text would seem to hold
    // it.
    if (part.empty()) return false;
    for (std::size_t n = text.find(part); n != std::u16string::npos; n = text.find(part, n + 1)) {
        // Refuses "port" in "export", then searches on from the next character, so a later "port"
        // still counts. A part that begins with punctuation may follow a letter.
        if (n > 0 && isWordPart(text[n - 1]) && isWordPart(part.front())) continue;
        std::size_t nEnd = n + part.size();
        // With bWhole, "file" is found in "files" but not in "filesystem", where a letter still
        // follows the allowed "s".
        if (bWhole && nEnd < text.size() && text[nEnd] == 's') ++nEnd;
        if (bWhole && nEnd < text.size() && isWordPart(text[nEnd]) && isWordPart(part.back())) continue;
        return true;
    }
    return false;
}

}  // namespace

void addConsistencyFindings(const std::vector<CTranslationFile>& files) {
    std::map<std::string, std::vector<const CTranslationFile*>> byLanguage;
    for (std::size_t i = 0; i < files.size(); ++i) {
        const std::string language = files[i].m_pFile->rootAttribute(kLanguageAttribute);
        // Files without a language get keys such as "\n0" and "\n1" from their index, so no two of
        // them share a group.
        byLanguage[language.empty() ? "\n" + std::to_string(i) : language].push_back(&files[i]);
    }
    for (const auto& language : byLanguage) checkLanguage(language.second);
}

// Works in two passes: the first splits the bytes into rows, the second checks and converts them.
// An error in the quoting is therefore reported ahead of a wrong field count further up. Terms are
// appended to pTerms as rows pass, so after a false return it may hold those of earlier rows.
bool readGlossary(const std::string& bytes, std::vector<CGlossaryTerm>* pTerms, std::string* pError) {
    std::vector<std::vector<std::string>> rows;
    std::vector<std::size_t> lines;
    std::size_t nLine = 1;
    std::size_t i = bytes.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
    while (i < bytes.size()) {
        std::vector<std::string> row;
        // A quoted field may run over several lines, and nLine moves with it; messages about the
        // row and the term's m_nLine use the line it began on.
        const std::size_t nRowLine = nLine;
        // One field a turn. After a comma another field is read even at the end of the input, so
        // "File," gives two fields, the second empty, and is refused below as having no
        // translation.
        for (;;) {
            std::string field;
            if (i < bytes.size() && bytes[i] == '"') {
                for (++i;; ++i) {
                    if (i >= bytes.size()) {
                        *pError = std::to_string(nRowLine) + ": a quoted field is not closed";
                        return false;
                    }
                    // The doubled quote must be tested first, or its first half would close the
                    // field.
                    if (bytes[i] == '"' && i + 1 < bytes.size() && bytes[i + 1] == '"') {
                        field += '"';
                        ++i;
                    } else if (bytes[i] == '"') {
                        ++i;
                        break;
                    } else {
                        if (bytes[i] == '\n') ++nLine;
                        field += bytes[i];
                    }
                }
                if (i < bytes.size() && bytes[i] != ',' && bytes[i] != '\r' && bytes[i] != '\n') {
                    *pError = std::to_string(nLine) + ": text after a quoted field";
                    return false;
                }
            } else {
                while (i < bytes.size() && bytes[i] != ',' && bytes[i] != '\r' && bytes[i] != '\n') {
                    if (bytes[i] == '"') {
                        *pError = std::to_string(nLine) + ": a quote inside a field that is not quoted";
                        return false;
                    }
                    field += bytes[i++];
                }
            }
            row.push_back(field);
            if (i < bytes.size() && bytes[i] == ',') {
                ++i;
                continue;
            }
            break;
        }
        // CR, LF and CRLF each end a row once.
        if (i < bytes.size() && bytes[i] == '\r') ++i;
        if (i < bytes.size() && bytes[i] == '\n') ++i;
        ++nLine;
        if (row.size() == 1 && row[0].empty()) continue;   // an empty row
        rows.push_back(row);
        lines.push_back(nRowLine);
    }
    for (std::size_t n = 0; n < rows.size(); ++n) {
        const std::vector<std::string>& row = rows[n];
        if (row.size() != 2) {
            *pError = std::to_string(lines[n]) + ": " + std::to_string(row.size()) +
                      " fields, where a row has two: a term and its translation (or keep)";
            return false;
        }
        // Empty rows were dropped above, so this is the first row with content, whatever its line.
        // The heading may be in any letter case.
        if (n == 0 && lowered(utf16Text(row[0])) == u"term" && lowered(utf16Text(row[1])) == u"translation") continue;
        if (row[0].empty() || row[1].empty()) {
            *pError = std::to_string(lines[n]) + ": " + (row[0].empty() ? "no term" : "no translation (or keep)");
            return false;
        }
        // "keep" must be in lower case; "Keep" is taken as a translation. Spaces around a field
        // remain part of it.
        pTerms->push_back({utf16Text(row[0]), row[1] == "keep" ? std::u16string() : utf16Text(row[1]), lines[n]});
    }
    return true;
}

void addGlossaryFindings(const std::vector<CTranslationFile>& files, const std::vector<CGlossaryTerm>& terms,
                         const std::string& glossaryName) {
    for (const CTranslationFile& file : files) {
        for (const CLabel& label : file.m_pFile->labels()) {
            if (!translated(label)) continue;
            const std::u16string base = lowered(label.m_source);
            const std::u16string text = lowered(label.m_text);
            // Terms are tested one by one, so a label can get a finding for each term its base
            // text holds.
            for (const CGlossaryTerm& term : terms) {
                if (!holds(base, lowered(term.m_term), true)) continue;
                const std::string line = glossaryName + " " + lineText(static_cast<int>(term.m_nLine));
                const COccurrence here{&file, &label};
                const std::string labelName = "the translation of label ID " + std::to_string(label.m_nID);
                if (term.m_translation.empty()) {
                    // Compares the texts as written, not the lowered copies: a kept "USB" isn't
                    // satisfied by "usb".
                    if (!holds(label.m_text, term.m_term, true) && !skips(label.m_skip, ERule::kGlossaryKeep)) {
                        add(here, ERule::kGlossaryKeep,
                            labelName + " does not keep " + quoted(term.m_term) + ", which the glossary keeps (" +
                                line + ")");
                    }
                } else if (!holds(text, lowered(term.m_translation), false) && !skips(label.m_skip, ERule::kGlossaryTerm)) {
                    add(here, ERule::kGlossaryTerm,
                        labelName + " lacks " + quoted(term.m_translation) + ", the glossary's translation of " +
                            quoted(term.m_term) + " (" + line + ")");
                }
            }
        }
    }
}

}  // namespace labeltool
