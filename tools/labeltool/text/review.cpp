/*
 * Compares a translation with its base text and returns the differences as clauses, each tagged
 * with its kind. Small scanners reduce a text to what one comparison needs (its outer white space,
 * end mark, numbers, tags or addresses), and the comparing helpers turn two such results into a
 * message, or an empty string when nothing is to be said. The checks on numbers, brackets, quotes
 * and accelerators run on copies whose placeholders are masked, while the others read the texts as
 * written. No state outlives a call.
 */
#include "text/review.hpp"

#include "text/characters.hpp"
#include "text/placeholders.hpp"
#include "text/unicode.hpp"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace labeltool {

namespace {

// Where a placeholder stood: neither letter, digit, space nor punctuation.
constexpr char16_t kMasked = u'\uFFFC';

// True as soon as one unit lies in the range, both ends included. The callers use it to guess the
// script, so a single Thai or Greek letter in a mixed text is enough.
bool inRange(const std::u16string& text, char16_t nFirst, char16_t nLast) {
    return std::any_of(text.begin(), text.end(), [=](char16_t c) { return c >= nFirst && c <= nLast; });
}

// The text with each placeholder masked, so that "{0}" is no brace and
// "%5.2f" no number.
std::u16string masked(const std::u16string& text) {
    // The mask overwrites unit for unit, so the copy keeps the length of the text and the offsets
    // found in the original stay valid while it is being filled.
    std::u16string out = text;
    for (const CPlaceholder& p : placeholders(text)) {
        std::fill(out.begin() + static_cast<std::ptrdiff_t>(p.m_nBegin), out.begin() + static_cast<std::ptrdiff_t>(p.m_nEnd),
                  kMasked);
    }
    return out;
}

// A text as messages quote it: escaped, and every white space but the
// plain space named, since it shows as nothing.
std::string shown(const std::u16string& text) {
    std::string out = "\"";
    for (const char16_t c : text) {
        if (isSpace(c) && c != ' ' && c != '\t' && c != '\n' && c != '\r') {
            char sz[8];
            std::snprintf(sz, sizeof sz, "\\u%04X", static_cast<unsigned>(c));
            out += sz;
        } else {
            out += escapedText(std::u16string(1, c));
        }
    }
    return out + "\"";
}

// A text of white space alone is returned whole, here and by trailingSpace, so the two lengths may
// add up to more than the text. Code that subtracts both must allow for that.
std::u16string leadingSpace(const std::u16string& text) {
    std::size_t n = 0;
    while (n < text.size() && isSpace(text[n])) ++n;
    return text.substr(0, n);
}

std::u16string trailingSpace(const std::u16string& text) {
    std::size_t n = text.size();
    while (n > 0 && isSpace(text[n - 1])) --n;
    return text.substr(n);
}

// szWhere is the bare verb, "begin" or "end", to which the messages add the "s". The runs must be
// equal unit for unit, so a no-break space in place of a plain one is reported too.
std::string spaceProblem(const std::u16string& base, const std::u16string& translation, const char* szWhere) {
    const std::string where = szWhere;
    if (base == translation) return {};
    if (base.empty()) return where + "s with white space (" + shown(translation) + ") that its base text lacks";
    if (translation.empty()) return "lacks the white space its base text " + where + "s with (" + shown(base) + ")";
    return where + "s with " + shown(translation) + " where its base text " + where + "s with " + shown(base);
}

// Runs of two or more spaces between the words.
std::size_t doubledSpaces(const std::u16string& text) {
    // In a text of white space alone nBegin is the full length and nEnd is 0, so the loop does not
    // run and the result is 0.
    std::size_t nBegin = leadingSpace(text).size();
    const std::size_t nEnd = text.size() - trailingSpace(text).size();
    std::size_t nRuns = 0;
    for (std::size_t i = nBegin; i + 1 < nEnd; ++i) {
        // A run has to start with two plain or no-break spaces, in any mix; the inner loop then
        // skips the rest of its white space so that it counts once. "a   b  c" gives 2, and a line
        // break with one space on each side gives 0.
        if ((text[i] == ' ' || text[i] == 0xA0) && (text[i + 1] == ' ' || text[i + 1] == 0xA0)) {
            ++nRuns;
            while (i + 1 < nEnd && isSpace(text[i + 1])) ++i;
        }
    }
    return nRuns;
}

// ---- end punctuation ----

enum class EEnd { kNone, kColon, kEllipsis, kQuestion, kExclamation, kFullStop };

// Its name, "colon"; with its article, "a colon".
const char* endName(EEnd e) {
    switch (e) {
    case EEnd::kColon: return "colon";
    case EEnd::kEllipsis: return "ellipsis";
    case EEnd::kQuestion: return "question mark";
    case EEnd::kExclamation: return "exclamation mark";
    case EEnd::kFullStop: return "full stop";
    case EEnd::kNone: break;
    }
    return "no end punctuation";
}
// Callers pass a real mark, not kNone, whose name would not fit after an article.
std::string withArticle(EEnd e) { return (e == EEnd::kEllipsis ? "an " : e == EEnd::kExclamation ? "an " : "a ") + std::string(endName(e)); }

// wzSet ends at its zero unit, so a zero in the text matches no set.
bool oneOf(char16_t c, const char16_t* wzSet) {
    for (const char16_t* p = wzSet; *p != 0; ++p) {
        if (*p == c) return true;
    }
    return false;
}

// The end punctuation of a text, in any script's form, past white space
// and closing quotes and brackets; *pWritten: as written.
EEnd endOf(const std::u16string& text, std::u16string* pWritten) {
    // Closing quotes and brackets are passed over because the mark may stand inside them: a text
    // ending in `done.")` still ends with a full stop.
    std::size_t n = text.size();
    while (n > 0 && (isSpace(text[n - 1]) || oneOf(text[n - 1], u"\"'\u201D\u2019\u00BB\u203A\u300D\u300F)]\uFF09"))) --n;
    // *pWritten is untouched here, and at the last return it holds a unit that is no end mark. It
    // has a meaning only when the result is not kNone.
    if (n == 0) return EEnd::kNone;
    const char16_t c = text[n - 1];
    *pWritten = std::u16string(1, c);
    if (c == u'\u2026' || c == u'\u22EF' || c == u'\u2025') return EEnd::kEllipsis;
    // Three dots must be recognised before the full stop below, which would otherwise claim the
    // last of them. Two dots alone do count as a full stop.
    if (c == '.' && n >= 3 && text[n - 2] == '.' && text[n - 3] == '.') {
        *pWritten = u"...";
        return EEnd::kEllipsis;
    }
    if (oneOf(c, u":\uFF1A\uFE13\uFE55")) return EEnd::kColon;
    if (oneOf(c, u"?\uFF1F\u061F\u2E2E\u037E\uFE16\uFE56")) return EEnd::kQuestion;
    if (oneOf(c, u"!\uFF01\uFE15\uFE57\u01C3")) return EEnd::kExclamation;
    if (oneOf(c, u".\u3002\uFF0E\uFF61\u0964\u0965\u06D4\u0589\u1362\u104B\u0F0D\u17D4\u0702")) return EEnd::kFullStop;
    // Greek asks with ';'.
    if (c == ';' && inRange(text, 0x0370, 0x03FF)) {
        // Without a unit from the Greek block in the text, a final ';' falls through to kNone.
        return EEnd::kQuestion;
    }
    return EEnd::kNone;
}

// Kinds are compared, not characters: "..." agrees with a single ellipsis character, and an
// ideographic full stop with '.'. The written marks serve the messages.
std::string endProblem(const std::u16string& base, const std::u16string& translation) {
    std::u16string baseMark;
    std::u16string mark;
    const EEnd eBase = endOf(base, &baseMark);
    const EEnd e = endOf(translation, &mark);
    if (e == eBase) return {};
    // Thai and Lao end a sentence with none; Armenian marks a question or
    // an exclamation on the word it stresses.
    if (e == EEnd::kNone && eBase == EEnd::kFullStop && inRange(translation, 0x0E00, 0x0EFF)) return {};
    // Any other ending passes here, a full stop included, since the Armenian mark sits inside the
    // sentence where endOf does not look.
    if ((eBase == EEnd::kQuestion || eBase == EEnd::kExclamation) && inRange(translation, 0x0530, 0x058F)) return {};
    if (eBase == EEnd::kNone) return "ends with " + withArticle(e) + " (" + shown(mark) + "), which its base text does not";
    if (e == EEnd::kNone) return "ends without the " + std::string(endName(eBase)) + " of its base text (" + shown(baseMark) + ")";
    return "ends with " + withArticle(e) + " (" + shown(mark) + ") where its base text ends with " + withArticle(eBase) +
           " (" + shown(baseMark) + ")";
}

// ---- what is compared as lists ----

// What each list has that the other has not, as "A is missing; B is not in
// the base text"; empty when they hold the same, in any order.
std::string listDifference(std::vector<std::string> base, std::vector<std::string> translation) {
    // Both lists are copies, and base is used up as matches are found: each entry of the
    // translation removes one equal entry. Repeats therefore count, so base 5, 5 against
    // translation 5 gives "5 is missing".
    std::string out;
    const auto add = [&out](const std::string& part) { out += (out.empty() ? "" : "; ") + part; };
    std::vector<std::string> extra;
    for (const std::string& t : translation) {
        const auto it = std::find(base.begin(), base.end(), t);
        if (it != base.end()) {
            base.erase(it);
        } else {
            extra.push_back(t);
        }
    }
    for (const std::string& b : base) add(b + " is missing");
    for (const std::string& e : extra) add(e + " is not in the base text");
    return out;
}

// The numbers written in digits, as ASCII digits: "1,000.5" and "1 000,5"
// alike (the marks between digits are the language's).
std::vector<std::string> numbers(const std::u16string& text) {
    std::vector<std::string> all;
    std::string current;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const int nDigit = digitValue(text[i]);
        if (nDigit >= 0) {
            current += static_cast<char>('0' + nDigit);
            continue;
        }
        const bool bMark = oneOf(text[i], u".,' \u00A0\u202F\u066B\u066C\u2009");
        // A mark is dropped when digits stand on both sides, so "1,000.5" becomes 10005, as does
        // "1 000,5". In "5, 6" a space follows the comma, which ends the first number and keeps 5
        // and 6 apart.
        if (!current.empty() && bMark && i + 1 < text.size() && digitValue(text[i + 1]) >= 0) continue;
        if (!current.empty()) all.push_back(current);
        current.clear();
    }
    // A number that runs to the end of the text has no later unit to close it, so it is added
    // here.
    if (!current.empty()) all.push_back(current);
    return all;
}

// Whether the brackets of one kind are balanced: none closed before it
// opened, none left open. *pFirst: the one that is not.
bool balanced(const std::u16string& text, char16_t open, char16_t close, char16_t* pFirst) {
    // A closing bracket that takes the depth below zero fails at once, so ")(" is unbalanced
    // although its counts agree. *pFirst is also set when the result is true; callers should read
    // it after a false one.
    int nDepth = 0;
    for (const char16_t c : text) {
        if (c == open) ++nDepth;
        if (c == close && --nDepth < 0) {
            *pFirst = close;
            return false;
        }
    }
    *pFirst = open;
    return nDepth == 0;
}

std::string bracketProblem(const std::u16string& base, const std::u16string& translation) {
    // Each kind is counted by itself, so "([)]" passes. The first kind at fault is the one
    // reported.
    static const char16_t kPairs[][2] = {{'(', ')'},           {'[', ']'},           {u'\uFF08', u'\uFF09'},
                                         {u'\u3010', u'\u3011'}, {u'\u3014', u'\u3015'}, {u'\uFF3B', u'\uFF3D'}};
    for (const auto& pair : kPairs) {
        char16_t unused = 0;
        char16_t first = 0;
        // A base that is itself unbalanced, as in "1) Open", excuses the translation for that kind
        // of bracket.
        if (balanced(base, pair[0], pair[1], &unused) && !balanced(translation, pair[0], pair[1], &first)) {
            return "has an unbalanced " + shown(std::u16string(1, first));
        }
    }
    return {};
}

// All the marks go into one count because opening and closing forms differ between languages; the
// caller looks at whether it is odd or even. Apostrophes and single curly quotes are left out, as
// they also occur inside words.
std::size_t quotationMarks(const std::u16string& text) {
    return static_cast<std::size_t>(std::count_if(text.begin(), text.end(), [](char16_t c) {
        return oneOf(c, u"\"\u201C\u201D\u201E\u201F\u00AB\u00BB\u2039\u203A\u300C\u300D\u300E\u300F");
    }));
}

// The accelerators: '&' before a letter or digit; "&&" is an ampersand.
std::vector<std::string> accelerators(const std::u16string& text) {
    std::vector<std::string> all;
    for (std::size_t i = 0; i + 1 < text.size(); ++i) {
        if (text[i] != '&') continue;
        if (text[i + 1] == '&') {
            // The second '&' is skipped so that it cannot start an accelerator: "&&File" has none,
            // while "&&&File" has "&F".
            ++i;
        } else if (isLetter(text[i + 1]) || digitValue(text[i + 1]) >= 0) {
            all.push_back(utf8Text(text.substr(i, 2)));
        }
    }
    return all;
}

// The counts are compared, not the keys, as a translated word often needs another letter: "&File"
// and "&Datei" agree. Where the counts differ, an empty list means the other has a front().
std::string acceleratorProblem(const std::u16string& base, const std::u16string& translation) {
    const std::vector<std::string> b = accelerators(base);
    const std::vector<std::string> t = accelerators(translation);
    if (b.size() == t.size()) return {};
    if (t.empty()) return "lacks the accelerator of its base text (" + b.front() + ")";
    if (b.empty()) return "has an accelerator (" + t.front() + ") that its base text lacks";
    return "has " + std::to_string(t.size()) + (t.size() == 1 ? " accelerator" : " accelerators") +
           " where its base text has " + std::to_string(b.size());
}

// The markup tags, as <b>, </b> and <br/>, by name.
std::vector<std::string> tags(const std::u16string& text) {
    std::vector<std::string> all;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '<') continue;
        std::size_t p = i + 1;
        const bool bClosing = p < text.size() && text[p] == '/';
        if (bClosing) ++p;
        const std::size_t nName = p;
        // A name must start with an ASCII letter, which keeps "a < b" and "<3" as text.
        if (p >= text.size() || !isAsciiLetter(text[p])) continue;
        while (p < text.size() && (isAsciiLetter(text[p]) || (text[p] >= '0' && text[p] <= '9') || oneOf(text[p], u"_:.-"))) {
            ++p;
        }
        const std::size_t nNameEnd = p;
        while (p < text.size() && text[p] != '>' && text[p] != '<') ++p;
        // A '<' met before the closing '>' drops the tag begun here, and the outer loop then
        // reaches the new one: "<b <i>" gives "<i>".
        if (p >= text.size() || text[p] != '>') continue;
        // After the name may come '>', white space or '/', so an e-mail address in angle brackets
        // is not taken for a tag.
        if (nNameEnd < p && !isSpace(text[nNameEnd]) && text[nNameEnd] != '/') continue;
        const bool bEmpty = text[p - 1] == '/';
        // Attributes are left out, so a translated title or alt text makes no difference, and "<br
        // />" is noted as "<br/>". The case of the name is kept.
        all.push_back("<" + std::string(bClosing ? "/" : "") + utf8Text(text.substr(nName, nNameEnd - nName)) +
                      (bEmpty ? "/" : "") + ">");
        i = p;
    }
    return all;
}

bool isUrlPart(char16_t c) { return c > ' ' && !isSpace(c) && !oneOf(c, u"\"<>\u201C\u201D\u00AB\u00BB"); }
bool isMailPart(char16_t c) { return isAsciiLetter(c) || (c >= '0' && c <= '9') || oneOf(c, u"._%+-"); }

// The URLs (scheme:// or www.) and e-mail addresses, as written, without
// the punctuation that ends a sentence after them.
std::vector<std::string> addresses(const std::u16string& text) {
    std::vector<std::string> all;
    // Sentence punctuation is stripped from the end as often as it occurs, even where it belonged
    // to the address. Both texts are trimmed alike, so the comparison still holds.
    const auto trimmed = [&text](std::size_t nBegin, std::size_t nEnd) {
        while (nEnd > nBegin && oneOf(text[nEnd - 1], u".,;:!?)]}'")) --nEnd;
        return utf8Text(text.substr(nBegin, nEnd - nBegin));
    };
    for (std::size_t i = 0; i < text.size(); ++i) {
        const bool bStart = i == 0 || !isAsciiLetter(text[i - 1]);
        // compare() stops at the end of the text, so a short tail is unequal rather than out of
        // range. The prefixes are matched in lower case.
        const bool bScheme = bStart && (text.compare(i, 7, u"http://") == 0 || text.compare(i, 8, u"https://") == 0 ||
                                        text.compare(i, 6, u"ftp://") == 0 || text.compare(i, 4, u"www.") == 0);
        if (bScheme) {
            std::size_t p = i;
            while (p < text.size() && isUrlPart(text[p])) ++p;
            all.push_back(trimmed(i, p));
            // The scan goes on after the URL, so an '@' inside it is not read again as an e-mail
            // address.
            i = p;
            continue;
        }
        if (text[i] != '@') continue;
        // An e-mail address is found from its '@' outwards: back over the local part, then on over
        // the domain, where '%' and '+' are not accepted.
        std::size_t nBegin = i;
        while (nBegin > 0 && isMailPart(text[nBegin - 1])) --nBegin;
        std::size_t nEnd = i + 1;
        while (nEnd < text.size() && (isMailPart(text[nEnd]) && text[nEnd] != '%' && text[nEnd] != '+')) ++nEnd;
        const std::string address = trimmed(nBegin, nEnd);
        const std::size_t nAt = address.find('@');
        // There must be something before the '@' and a dot after it that outlasts the trimming; a
        // lone '@' or a handle is passed over.
        if (nBegin < i && nAt != std::string::npos && address.find('.', nAt) != std::string::npos) {
            all.push_back(address);
            i = nEnd;
        }
    }
    return all;
}

}  // namespace

bool isCodeOrNumber(const std::u16string& text) {
    const std::u16string bare = masked(text);
    std::size_t nLetters = 0;
    bool bLowerCase = false;
    bool bSpace = false;
    bool bCodeMark = false;
    for (const char16_t c : bare) {
        if (isLetter(c)) {
            ++nLetters;
            // Any letter outside A to Z counts as lower case, accented and non-Latin capitals too,
            // so the rule for capitals covers plain ASCII words.
            bLowerCase = bLowerCase || !(c >= 'A' && c <= 'Z');
        }
        bSpace = bSpace || isSpace(c);
        bCodeMark = bCodeMark || digitValue(c) >= 0 || oneOf(c, u"._/\\@:");
    }
    // For white space alone the unsigned count wraps round to a huge value, but the start then
    // equals the size and substr gives an empty string.
    const std::u16string trimmed = bare.substr(leadingSpace(bare).size(), bare.size() - leadingSpace(bare).size() -
                                                                            trailingSpace(bare).size());
    const std::vector<std::string> found = addresses(trimmed);
    // The address has to be the whole text; one inside a sentence does not make the sentence a
    // code.
    if (found.size() == 1 && found.front() == utf8Text(trimmed)) return true;
    // "setup.exe" passes by its dot and lack of spaces, "USB" by its capitals, and "%s: %d" by
    // having no letters once masked. "Save 2 files" has a digit but also spaces and small letters,
    // so it is ordinary text.
    return nLetters <= 1 || !bLowerCase || (!bSpace && bCodeMark);
}

std::vector<CReviewProblem> reviewProblems(const std::u16string& base, const std::u16string& translation,
                                           bool bUnchangedCounts) {
    std::vector<CReviewProblem> problems;
    // An empty message means no problem, so the results of the helpers can be passed straight in.
    // Where words are put before a difference, the caller has to test for empty first.
    const auto add = [&problems](EReview e, const std::string& message) {
        if (!message.empty()) problems.push_back({e, message});
    };
    if (translation.empty()) return problems;
    // Equal texts would agree in every comparison below, so being unchanged is the one thing left
    // to report.
    if (base == translation) {
        if (bUnchangedCounts && !isCodeOrNumber(base)) {
            add(EReview::kUnchanged, "is its base text unchanged (mark it x-state=\"final\" if it is meant to be)");
        }
        return problems;
    }
    const std::u16string bareBase = masked(base);
    const std::u16string bare = masked(translation);
    add(EReview::kLeadingSpace, spaceProblem(leadingSpace(base), leadingSpace(translation), "begin"));
    add(EReview::kTrailingSpace, spaceProblem(trailingSpace(base), trailingSpace(translation), "end"));
    // The numbers of runs are compared, not their places: a translation may move a doubled space
    // that its base has, but not add one.
    if (doubledSpaces(translation) > doubledSpaces(base)) {
        add(EReview::kDoubledSpace, "holds a doubled space, which its base text does not");
    }
    add(EReview::kEndPunctuation, endProblem(base, translation));
    const std::string numberProblem = listDifference(numbers(bareBase), numbers(bare));
    if (!numberProblem.empty()) add(EReview::kNumbers, "holds other numbers than its base text: " + numberProblem);
    add(EReview::kBrackets, bracketProblem(bareBase, bare));
    // A base with an odd count, such as one using the mark for inches, gives no measure, so the
    // translation is then not tested.
    if (quotationMarks(bareBase) % 2 == 0 && quotationMarks(bare) % 2 != 0) {
        add(EReview::kQuotes, "has an unpaired quotation mark");
    }
    add(EReview::kAccelerator, acceleratorProblem(bareBase, bare));
    const std::string tagProblem = listDifference(tags(base), tags(translation));
    if (!tagProblem.empty()) add(EReview::kTags, "holds other tags than its base text: " + tagProblem);
    // The unmasked texts are used so that a placeholder inside a URL is compared as part of it.
    const std::string urlProblem = listDifference(addresses(base), addresses(translation));
    if (!urlProblem.empty()) add(EReview::kUrls, "holds other URLs or e-mail addresses than its base text: " + urlProblem);
    return problems;
}

}  // namespace labeltool
