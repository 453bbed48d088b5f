/*
 * Names and describes the rules, reads the skip lists of labels, and collects findings and puts
 * them in order. A rule's number is its place in one table, which ruleInfo indexes, ruleNamed
 * searches by name and skips uses to match a label's list. CFindings keeps two parallel lists, the
 * findings and their tags, which grow together in add and append; sorted needs both to order
 * findings that share a place. addAt leads to add as well, after turning an offset in the source
 * into a line and column.
 */
#include "check/findings.hpp"

#include "xml/source_text.hpp"

#include <algorithm>
#include <iterator>

namespace labeltool {

namespace {

// Rows must stand in the order of ERule, since the enumerator's value is the index. A row too many
// doesn't compile, but a missing one does: those after it would move up under the wrong rule, and
// the last entry would have no text. The names are also what skip lists are matched against, so a
// changed name stops existing lists from working.
constexpr CRuleInfo kRules[kRuleCount] = {
    {"unreadable-file", "The file cannot be opened or read."},
    {"empty-file", "The file is empty: the library loads no labels."},
    {"wrong-encoding", "The file is not saved as UTF-8, the encoding the library reads texts in."},
    {"declared-encoding", "The XML declaration names an encoding other than UTF-8."},
    {"zero-byte", "A zero byte: the parser reads nothing past it."},
    {"not-xml", "The parser stops at an error: nothing after it is loaded."},
    {"nested-too-deep", "Elements nest deeper than the library allows: it refuses the whole file."},
    {"no-root", "No root element <SingleLang>: the library loads no labels."},
    {"root-shadowed", "A node whose text is \"SingleLang\" comes before the root and is taken for it."},
    {"no-lang-element", "The root has no <Lang> element: the library loads no labels."},
    {"unread-label", "A label element the library does not read."},
    {"unread-element", "An element the library does not read."},
    {"no-label-attribute", "An element without a label attribute is not loaded."},
    {"unknown-attribute", "A misspelt label attribute: the element is not loaded."},
    {"value-not-integer", "A label attribute's value is not an integer: the element is not loaded."},
    {"value-prefix", "Only the leading integer of a label attribute's value is read."},
    {"value-out-of-range", "A label ID outside the signed 32-bit range is read modulo 2^32."},
    {"value-passed-over", "A label attribute whose value is not an integer is passed over."},
    {"several-label-attributes", "Several label attributes: the first in the list gives the label ID."},
    {"duplicate-label", "A label ID defined more than once: the later definition wins."},
    {"empty-text", "A label with an empty text."},
    {"text-not-first", "A label's content does not begin with its text: the host gets an empty text."},
    {"text-too-long", "A label text too long for the library: it stores an empty text."},
    {"text-cut", "A label text longer than the host is handed: it is cut."},
    {"text-run-lost", "Only the first run of a label's text counts: the rest is lost."},
    {"invalid-utf8", "A label text that is not valid UTF-8: invalid sequences become U+FFFD."},
    {"reference-in-legacy-text", "A character reference beyond ASCII in a file read as 8-bit text."},
    {"bare-ampersand", "An '&' that starts no reference: the parser drops it."},
    {"unknown-entity", "An entity XML does not define: the parser keeps its name without the '&'."},
    {"reference-without-semicolon", "A reference without its ';': the parser drops the '&'."},
    {"null-reference", "A reference to U+0000: the text ends there."},
    {"forbidden-character", "A reference to a character that XML does not allow."},
    {"less-than-in-text", "A '<' inside a text starts markup: the text is cut there."},
    {"not-well-formed", "The library loads the file, but conforming XML parsers refuse it."},
    {"leading-zero-width", "A text that begins with U+FEFF, U+FFFE or U+FFFF written as itself: the host gets it "
                           "without."},
    {"white-space-references", "A text of white space written as references (&#9;, &#10;): the parser drops it, "
                               "and the host gets an empty text."},
    {"placeholder-mismatch", "A translation's placeholders differ from those of the base text it was made from."},
    {"width-not-a-budget", "A label's x-width is not a width in pixels: its text is measured against no budget."},
    {"text-too-wide", "A label text wider in the font than its label's budget."},
    {"wider-than-any-base", "A translated text wider in the font than any text of its base."},
    {"grew-too-much", "A translated text wider in the font than its base text by more than the set factor."},
    {"missing-glyph", "A label text needs a character the font has no glyph for: it is drawn as a box."},
    {"leading-space", "A translation begins with white space its base text lacks, or lacks the base text's."},
    {"trailing-space", "A translation ends with white space its base text lacks, or lacks the base text's."},
    {"doubled-space", "A translation holds a doubled space where its base text has none."},
    {"end-punctuation", "A translation ends with other punctuation (: ... ? ! .) than its base text."},
    {"numbers", "A translation holds other numbers than its base text."},
    {"brackets", "A translation's brackets are unbalanced where its base text's are balanced."},
    {"quotes", "A translation has an unpaired quotation mark where its base text's are paired."},
    {"accelerator", "A translation has another number of accelerator markers (&File) than its base text."},
    {"tags", "A translation holds other markup tags than its base text."},
    {"urls", "A translation holds other URLs or e-mail addresses than its base text."},
    {"unchanged", "A translation is its base text unchanged, which is no code or number."},
    {"unknown-skip", "A label's x-skip names no finding it can skip."},
    {"inconsistent-translation", "One base text translated two ways in translations of one language."},
    {"shared-translation", "One translation given to two different base texts in translations of one language."},
    {"glossary-term", "A base text holds a glossary term whose translation its translation lacks."},
    {"glossary-keep", "A base text holds a glossary term to keep as it is, which its translation does not keep."},
};

}  // namespace

// There is no range check: eRule must be one of the kRuleCount rules.
const CRuleInfo& ruleInfo(ERule eRule) { return kRules[static_cast<std::size_t>(eRule)]; }

// The way back from a name to its rule. The match is exact, letter case included, and an unknown
// name gives nullopt.
std::optional<ERule> ruleNamed(const std::string& name) {
    for (std::size_t i = 0; i < kRuleCount; ++i) {
        if (name == kRules[i].m_szName) return static_cast<ERule>(i);
    }
    return std::nullopt;
}

// Decides by position in ERule, so moving or adding a rule can change the answer. Besides
// placeholder-mismatch it accepts leading-space through unchanged, and whatever follows
// unknown-skip, which at present is inconsistent-translation through glossary-keep. unknown-skip
// itself can't be skipped.
bool skippable(ERule eRule) {
    return eRule == ERule::kPlaceholderMismatch || (eRule >= ERule::kLeadingSpace && eRule <= ERule::kUnchanged) ||
           eRule > ERule::kUnknownSkip;
}

// Splits at runs of spaces, commas and tabs, so "numbers, tags" gives "numbers" and "tags" with no
// empty name between them. Names aren't checked against the table, and repeated ones are kept.
std::vector<std::string> skippedNames(const std::string& value) {
    std::vector<std::string> names;
    // An empty value, or one of separators alone, gives npos at once and so no names.
    for (std::size_t nBegin = value.find_first_not_of(" ,\t"); nBegin != std::string::npos;) {
        // The last name has no separator after it; min turns that npos into the end of the value,
        // from which the next search finds nothing and ends the loop.
        const std::size_t nEnd = std::min(value.find_first_of(" ,\t", nBegin), value.size());
        names.push_back(value.substr(nBegin, nEnd - nBegin));
        nBegin = value.find_first_not_of(" ,\t", nEnd);
    }
    return names;
}

// Compares whole names: "number" in the list doesn't skip "numbers". It doesn't ask skippable, so
// a listed name counts here for whichever rule bears it. The value is split anew at each call.
bool skips(const std::string& value, ERule eRule) {
    const std::vector<std::string> names = skippedNames(value);
    return std::find(names.begin(), names.end(), ruleInfo(eRule).m_szName) != names.end();
}

// Ties a finding to its label. With a null pHost the label ID is still set and m_host stays as it
// was.
void about(CFinding& f, int nID, const std::u16string* pHost) {
    f.m_nLabelId = nID;
    if (pHost != nullptr) f.m_host = *pHost;
}

// The reference returned is to the newest element, so that more can be filled in; use it before
// the next add or append, which may move the elements.
CFinding& CFindings::add(int nLine, int nColumn, ESeverity eSeverity, ERule eRule, std::string message) {
    CFinding f;
    f.m_nLine = nLine;
    f.m_nColumn = nColumn;
    f.m_eSeverity = eSeverity;
    f.m_eRule = eRule;
    f.m_message = std::move(message);
    m_list.push_back(std::move(f));
    // Takes m_nTag as it stands now. The tag must be pushed along with the finding, since
    // sortedFindings pairs the two lists by index.
    m_tags.push_back(m_nTag);
    return m_list.back();
}

namespace {

// By line, then column, then tag, findings that tie in the order they were
// made. Their places are sorted, and each finding then moved once.
std::vector<CFinding> sortedFindings(std::vector<CFinding> findings, const std::vector<std::uint64_t>& tags) {
    struct CPlace {
        int m_nLine;
        int m_nColumn;
        std::uint64_t m_nTag;
        std::size_t m_nMade;
        bool operator<(const CPlace& other) const {
            if (m_nLine != other.m_nLine) return m_nLine < other.m_nLine;
            if (m_nColumn != other.m_nColumn) return m_nColumn < other.m_nColumn;
            if (m_nTag != other.m_nTag) return m_nTag < other.m_nTag;
            // std::sort doesn't keep equal elements in order; the index settles the tie, so no two
            // places are equal and the result is the same each time.
            return m_nMade < other.m_nMade;
        }
    };
    std::vector<CPlace> places;
    places.reserve(findings.size());
    bool bSorted = true;
    for (std::size_t i = 0; i < findings.size(); ++i) {
        places.push_back({findings[i].m_nLine, findings[i].m_nColumn, tags[i], i});
        bSorted = bSorted && (i == 0 || !(places[i] < places[i - 1]));
    }
    if (bSorted) return findings;
    std::sort(places.begin(), places.end());
    std::vector<CFinding> sorted;
    sorted.reserve(findings.size());
    for (const CPlace& place : places) sorted.push_back(std::move(findings[place.m_nMade]));
    return sorted;
}

}  // namespace

// Copies the list, so the collection keeps its findings in the order made and can take more.
std::vector<CFinding> CFindings::sorted() const& { return sortedFindings(m_list, m_tags); }

// For a collection that is being given up: the findings are moved out rather than copied, while
// the tags are just read. Don't add to the object afterwards, as its two lists no longer match.
std::vector<CFinding> CFindings::sorted() && { return sortedFindings(std::move(m_list), m_tags); }

// The findings of part keep their own tags, so where line and column tie, the tags decide before
// the order of the append calls does. part must be another object, since a vector can't insert a
// range of itself.
void CFindings::append(CFindings&& part) {
    m_list.insert(m_list.end(), std::make_move_iterator(part.m_list.begin()), std::make_move_iterator(part.m_list.end()));
    m_tags.insert(m_tags.end(), part.m_tags.begin(), part.m_tags.end());
    // Moving leaves the emptied elements in place; clearing both lists makes part an empty
    // collection whose lists still match.
    part.m_list.clear();
    part.m_tags.clear();
}

// For callers that know a place as an offset: source works out the line and column. The reference
// returned is the one from add and lasts no longer.
CFinding& addAt(CFindings& findings, const CSource& source, std::size_t nOffset, ESeverity eSeverity, ERule eRule,
                std::string message) {
    int nLine = 0;
    int nColumn = 0;
    source.positionOf(nOffset, &nLine, &nColumn);
    return findings.add(nLine, nColumn, eSeverity, eRule, std::move(message));
}

}  // namespace labeltool
