/*
 * Checks the form of language tags, compares two languages loosely, and words the message for a
 * malformed tag. The check splits the tag at hyphens, lowers the case and moves one index through
 * the subtags in grammar order; the tag passes only if the index reaches the end. No registry is
 * consulted, so a well-formed but unassigned code passes. POSIX locale names are converted only
 * for comparing and for suggestions, so the check itself rejects fr_CA.
 */
#include "text/language_tag.hpp"

#include <algorithm>
#include <cctype>
#include <vector>

namespace labeltool {

namespace {

bool allOf(const std::string& s, int (*fIs)(int)) {
    // The character functions are undefined for negative values, which bytes of non-ASCII UTF-8
    // can be where char is signed.
    return std::all_of(s.begin(), s.end(), [fIs](char c) { return fIs(static_cast<unsigned char>(c)) != 0; });
}
bool isAlpha(const std::string& s, std::size_t nMin, std::size_t nMax) {
    return s.size() >= nMin && s.size() <= nMax && allOf(s, std::isalpha);
}
bool isAlnum(const std::string& s, std::size_t nMin, std::size_t nMax) {
    return s.size() >= nMin && s.size() <= nMax && allOf(s, std::isalnum);
}
bool isDigits(const std::string& s, std::size_t n) { return s.size() == n && allOf(s, std::isdigit); }

std::string lower(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// The private use part from subtags[i] ("x" then 1-8 alphanumerics).
bool privateUse(const std::vector<std::string>& subtags, std::size_t i) {
    // An x with nothing after it is malformed.
    if (i + 1 >= subtags.size()) return false;
    for (++i; i < subtags.size(); ++i) {
        if (!isAlnum(subtags[i], 1, 8)) return false;
    }
    return true;
}

// A POSIX locale name as the tag it stands for ("pt_BR.UTF-8": "pt-BR"):
// '_' for '-', the charset and modifier gone.
std::string localeAsTag(const std::string& name) {
    std::string tag = name;
    std::replace(tag.begin(), tag.end(), '_', '-');
    const std::size_t nDot = tag.find_first_of(".@");
    if (nDot != std::string::npos) tag.erase(nDot);
    return tag;
}

}  // namespace

bool isLanguageTag(const std::string& tag) {
    std::vector<std::string> subtags;
    // Empty pieces are kept, so a leading, doubled or trailing hyphen yields a subtag that no rule
    // accepts. Even an empty tag gives one piece, which makes subtags[0] valid below.
    for (std::size_t nBegin = 0;;) {
        const std::size_t nEnd = tag.find('-', nBegin);
        subtags.push_back(lower(tag.substr(nBegin, nEnd - nBegin)));
        if (nEnd == std::string::npos) break;
        nBegin = nEnd + 1;
    }
    std::size_t i = 0;
    if (subtags[0] == "x") return privateUse(subtags, 0);
    if (isAlpha(subtags[0], 2, 3)) {
        ++i;
        // Extended subtags follow only a language of 2 or 3 letters, as cmn does in zh-cmn-Hant.
        for (int nExtended = 0; nExtended < 3 && i < subtags.size() && isAlpha(subtags[i], 3, 3); ++nExtended) ++i;
    } else if (isAlpha(subtags[0], 4, 8)) {
        ++i;
    } else {
        return false;
    }
    // Script and region are optional but ordered: in zh-TW-Hant the script comes too late, stays
    // unconsumed and fails the tag.
    if (i < subtags.size() && isAlpha(subtags[i], 4, 4)) ++i;
    if (i < subtags.size() && (isAlpha(subtags[i], 2, 2) || isDigits(subtags[i], 3))) ++i;
    std::vector<std::string> seen;
    // A variant of four characters must start with a digit, as 1996 in de-1996, which tells it
    // from a script.
    while (i < subtags.size() && (isAlnum(subtags[i], 5, 8) ||
                                  (subtags[i].size() == 4 && std::isdigit(static_cast<unsigned char>(subtags[i][0])) &&
                                   isAlnum(subtags[i], 4, 4)))) {
        // Subtags are in lower case by now, so repeats that differ only in case are caught too.
        if (std::find(seen.begin(), seen.end(), subtags[i]) != seen.end()) return false;
        seen.push_back(subtags[i++]);
    }
    std::vector<std::string> singletons;
    while (i < subtags.size() && subtags[i].size() == 1 && subtags[i] != "x" && isAlnum(subtags[i], 1, 1)) {
        if (std::find(singletons.begin(), singletons.end(), subtags[i]) != singletons.end()) return false;
        singletons.push_back(subtags[i++]);
        const std::size_t nFirst = i;
        while (i < subtags.size() && isAlnum(subtags[i], 2, 8)) ++i;
        // An extension needs content: en-u alone is rejected.
        if (i == nFirst) return false;
    }
    if (i < subtags.size() && subtags[i] == "x") return privateUse(subtags, i);
    return i == subtags.size();
}

bool sameLanguage(const std::string& first, const std::string& second) {
    const std::string a = lower(localeAsTag(first));
    const std::string b = lower(localeAsTag(second));
    const std::string& shorter = a.size() < b.size() ? a : b;
    const std::string& longer = a.size() < b.size() ? b : a;
    // The shorter must end at a subtag boundary of the longer: fr matches fr-CA but not frm. Two
    // regions, such as fr-CA and fr-FR, do not match.
    return longer.compare(0, shorter.size(), shorter) == 0 &&
           (longer.size() == shorter.size() || longer[shorter.size()] == '-');
}

std::string languageTagProblem(const std::string& tag) {
    if (isLanguageTag(tag)) return {};
    std::string problem = "'" + tag + "' is not a BCP 47 language tag";
    const std::string meant = localeAsTag(tag);
    // A suggestion is made only if the conversion changed something and the result passes the
    // check itself.
    if (meant != tag && isLanguageTag(meant)) return problem + " (did you mean '" + meant + "'?)";
    return problem + " (for example fr, fr-CA, zh-Hant-TW, es-419)";
}

}  // namespace labeltool
