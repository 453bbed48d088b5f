// Width budgets and the rules over measured widths.
#include "measure/width_rules.hpp"

#include "utf8_text.hpp"

#include <cerrno>
#include <cinttypes>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace labeltool {

namespace {

bool isBlank(char c) { return c == ' ' || c == '\t'; }

// nFrom lets a caller step over a sign. With nothing left after it the answer is false, so an
// empty text or a lone "-" is no number.
bool allDigits(const std::string& text, std::size_t nFrom) {
    if (nFrom >= text.size()) return false;
    for (std::size_t i = nFrom; i < text.size(); ++i) {
        if (text[i] < '0' || text[i] > '9') return false;
    }
    return true;
}

bool parseID(const std::string& text, int* pID) {
    const std::size_t nDigits = (text[0] == '-' || text[0] == '+') ? 1 : 0;
    if (!allDigits(text, nDigits)) return false;
    // strtoll reports overflow through errno but does not reset it on success, so a stale ERANGE
    // would refuse a good ID. The comparison with INT_MIN and INT_MAX then catches what fits a
    // long long but not an int, such as 3000000000.
    errno = 0;
    const long long n = std::strtoll(text.c_str(), nullptr, 10);
    if (errno == ERANGE || n < INT_MIN || n > INT_MAX) return false;
    *pID = static_cast<int>(n);
    return true;
}

std::string pixels(int n) { return std::to_string(n) + " px"; }

}  // namespace

bool parseBudget(const std::string& text, int* pWidth) {
    // At most six digits keeps the value within an int for atoi. Leading zeros count towards the
    // six: "000120" is 120, "0000120" is refused. *pWidth is written only on success.
    if (!allDigits(text, 0) || text.size() > 6) return false;
    const int n = std::atoi(text.c_str());
    if (n < 1 || n > kMaxBudget) return false;
    *pWidth = n;
    return true;
}

std::string budgetRule() { return "a whole number of pixels from 1 to " + std::to_string(kMaxBudget); }

bool parseWidthFile(const std::string& bytes, std::map<int, int>* pBudgets, std::vector<CWidthFileError>* pErrors) {
    std::map<int, int> firstLine;   // label ID: the line that gave it
    // Bytes shorter than the mark compare unequal, so an empty or very short file is read from 0.
    std::size_t nAt = bytes.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
    int nLine = 0;
    bool bClean = true;
    while (nAt < bytes.size()) {
        ++nLine;
        std::size_t nEnd = bytes.find_first_of("\r\n", nAt);
        if (nEnd == std::string::npos) nEnd = bytes.size();
        std::string line = bytes.substr(nAt, nEnd - nAt);
        nAt = nEnd;
        if (nAt < bytes.size() && bytes[nAt] == '\r') ++nAt;
        if (nEnd < bytes.size() && bytes[nEnd] == '\n') ++nAt;
        // The comment goes before the line is split, so "96#x" still gives the field "96", and a
        // line with only a comment ends up with no fields.
        const std::size_t nComment = line.find('#');
        if (nComment != std::string::npos) line.erase(nComment);

        std::vector<std::string> fields;
        for (std::size_t i = 0; i < line.size();) {
            if (isBlank(line[i])) {
                ++i;
                continue;
            }
            std::size_t j = i;
            while (j < line.size() && !isBlank(line[j])) ++j;
            fields.push_back(line.substr(i, j - i));
            i = j;
        }
        if (fields.empty()) continue;
        // Records the error and lets the loop go on, so that one call reports the errors of the
        // whole file.
        const auto fail = [&](std::string message) {
            pErrors->push_back({nLine, std::move(message)});
            bClean = false;
        };
        int nID = 0;
        int nWidth = 0;
        // The chain stops at the first thing wrong, so a line gives at most one error, and a
        // budget is stored only when both fields parse and the ID is new.
        if (fields.size() != 2) {
            fail("expected a label ID and a width in pixels, found " + std::to_string(fields.size()) +
                 (fields.size() == 1 ? " value" : " values"));
        } else if (!parseID(fields[0], &nID)) {
            fail("'" + fields[0] + "' is not a label ID (a decimal number within the 32-bit range)");
        } else if (!parseBudget(fields[1], &nWidth)) {
            fail("'" + fields[1] + "' is not a width (" + budgetRule() + ")");
        } else if (const auto earlier = firstLine.find(nID); earlier != firstLine.end()) {
            fail("label ID " + std::to_string(nID) + " already has a width, on line " +
                 std::to_string(earlier->second));
        } else {
            // Only an accepted line claims its ID: after "101 abc" is refused, a later "101 120"
            // is taken. Duplicates are judged by firstLine, not by *pBudgets, so an entry the
            // caller already had there is overwritten without an error.
            firstLine[nID] = nLine;
            (*pBudgets)[nID] = nWidth;
        }
    }
    // Even when this is false, the budgets of the accepted lines are in *pBudgets.
    return bClean;
}

std::string describeCharacter(char32_t c, bool bMark) {
    char szCode[16];
    std::snprintf(szCode, sizeof szCode, "U+%04" PRIX32, static_cast<std::uint32_t>(c));
    std::string out = szCode;
    const bool bControl = c < 0x20 || (c >= 0x7F && c <= 0x9F);
    const bool bSurrogate = c >= 0xD800 && c <= 0xDFFF;
    // The mask finds the last two code points of every plane: 0x1FFFE and 0x1FFFF both give
    // 0xFFFE.
    const bool bNonCharacter = (c >= 0xFDD0 && c <= 0xFDEF) || (c & 0xFFFE) == 0xFFFE || c > 0x10FFFF;
    if (bControl || bSurrogate || bNonCharacter) return out;
    out += ' ';
    if (bMark) xmultilang::appendUtf8(out, 0x25CC);
    xmultilang::appendUtf8(out, c);
    return out;
}

std::vector<CWidthFinding> widthFindings(const CMeasuredText& text, const CWidthRules& rules) {
    std::vector<CWidthFinding> findings;
    CWidthFinding width;
    width.m_nWidth = text.m_nWidth;
    // " wider than its budget of 120 px", less the margin when there is one.
    const auto overLimit = [&](EWidthFinding kind, int nLimit, const std::string& what) {
        width.m_kind = kind;
        width.m_nLimit = nLimit;
        width.m_nOverflow = text.m_nWidth - (nLimit - rules.m_nMargin);
        width.m_nMargin = rules.m_nMargin;
        if (width.m_nOverflow <= 0) return;
        width.m_message = "is " + pixels(text.m_nWidth) + " wide, " + pixels(width.m_nOverflow) + " wider than " +
                          what + (rules.m_nMargin > 0 ? " less a margin of " + pixels(rules.m_nMargin) : "");
        findings.push_back(width);
    };
    // A text with a budget is held to that alone: when it fits, the rules below are not tried.
    if (text.m_nBudget > 0) {
        overLimit(EWidthFinding::kOverBudget, text.m_nBudget, "its budget of " + pixels(text.m_nBudget));
    } else if (text.m_bTranslation && rules.m_nWidestBase > 0 &&
               text.m_nWidth > rules.m_nWidestBase - rules.m_nMargin) {
        overLimit(EWidthFinding::kWiderThanAnyBase, rules.m_nWidestBase,
                  "the widest base text (" + pixels(rules.m_nWidestBase) + ")");
    } else if (text.m_bTranslation && text.m_nBaseWidth > 0 &&
               static_cast<double>(text.m_nWidth) > rules.m_dMaxGrowth * text.m_nBaseWidth) {
        width.m_kind = EWidthFinding::kGrewTooMuch;
        // Rounded down, so a base of 81 px at a factor of 1.5 gives 121 where the test above used
        // 121.5. A width of 122 then overflows by 1; since the width is a whole number above the
        // product, the overflow is at least 1.
        width.m_nLimit = static_cast<int>(rules.m_dMaxGrowth * text.m_nBaseWidth);
        width.m_nOverflow = text.m_nWidth - width.m_nLimit;
        width.m_nBaseWidth = text.m_nBaseWidth;
        width.m_dGrowth = static_cast<double>(text.m_nWidth) / text.m_nBaseWidth;
        char szGrowth[64];
        std::snprintf(szGrowth, sizeof szGrowth, "%.2f times its base text's %d px (at most %.2f)", width.m_dGrowth,
                      text.m_nBaseWidth, rules.m_dMaxGrowth);
        width.m_message = "is " + pixels(text.m_nWidth) + " wide, " + szGrowth;
        findings.push_back(width);
    }
    // Apart from the chain above, so a text can get both a width finding and this one, and one
    // that fits can still be reported here.
    if (!text.m_missing.empty()) {
        CWidthFinding missing;
        missing.m_kind = EWidthFinding::kMissingGlyph;
        missing.m_nWidth = text.m_nWidth;
        missing.m_nLimit = text.m_nBudget;
        std::string named;
        for (std::size_t i = 0; i < text.m_missing.size(); ++i) {
            const auto& [c, bMark] = text.m_missing[i];
            missing.m_missing.push_back(c);
            // The last of several is joined with "and", the others with commas: "A, B and C" for
            // three, "A and B" for two.
            if (i > 0) named += i + 1 == text.m_missing.size() ? " and " : ", ";
            named += describeCharacter(c, bMark);
        }
        missing.m_message = text.m_missing.size() == 1
                                ? "needs " + named + ", which the font has no glyph for"
                                : "needs " + std::to_string(text.m_missing.size()) +
                                      " characters the font has no glyph for: " + named;
        findings.push_back(missing);
    }
    return findings;
}

}  // namespace labeltool
