/*
 * Turns a list of exported labels into either a whole XLIFF 1.2 document or the header and
 * messages of a PO file. Both forms read the same CExported records, in the order given, and key
 * each unit by the ID of its base label. A record's base pointer is followed without a test, so it
 * must be set, while the translation's label and the suggestion may be null. The XLIFF text is
 * built without looking for characters that XML cannot hold: xliffUnfit finds those, and has to be
 * asked separately. Import recognises several of the strings written here by their exact form, so
 * a change to them has to be made on both sides.
 */
#include "exchange/export_units.hpp"

#include "text/placeholders.hpp"
#include "xml/escaping.hpp"

#include "label_format.h"

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <utility>

namespace labeltool {

namespace {

// The translation's own record decides the attribute; the base's stands in when the translation
// misses the label.
const char* attributeName(const CExported& e) {
    return xmultilang::kLabelAttributes[(e.m_pLabel ? e.m_pLabel : e.m_pBase)->m_nAttribute];
}

// ---- XLIFF 1.2 ----------------------------------------------------------------

const char* xliffState(EUnitState e) {
    // The default serves kUntranslated. Import counts needs-translation as not translated whatever
    // the target holds, and any other state starting with "needs-" as a text to review, so these
    // two names must not be swapped.
    switch (e) {
        case EUnitState::kNeedsReview: return "needs-review-translation";
        case EUnitState::kTranslated: return "translated";
        case EUnitState::kFinal: return "final";
        default: return "needs-translation";
    }
}

// Each unit keeps its white space as written (the host shows it so), says
// whether its translation is done (approved), carries the base text a label
// needing review was translated from as an alternative, gives its label ID
// again as its location (which translate-toolkit's xliff2po 3.15 keeps as
// the PO reference, where 3.8 took the id) and states the host's limit.
// XLIFF 1.2 has no size unit for UTF-16 units: maxwidth in characters is
// what translation tools enforce, and the note and import hold the stricter
// count, in which a character beyond U+FFFF counts 2.
std::string xliffUnit(const std::string& base, const std::string& translation, const CExported& e) {
    // Supplies the line number in the developer's note. The note picks its file name by the same
    // test, so that name and line belong together.
    const CLabel& label = e.m_pLabel ? *e.m_pLabel : *e.m_pBase;
    const bool bDone = e.m_eState == EUnitState::kTranslated || e.m_eState == EUnitState::kFinal;
    std::string out = "      <trans-unit id=\"" + std::to_string(e.m_pBase->m_nID) + "\" resname=\"" +
                      attributeName(e) + "\" maxwidth=\"" + std::to_string(kHostUnits) +
                      "\" size-unit=\"char\" xml:space=\"preserve\"" + (bDone ? " approved=\"yes\"" : "") + ">\n";
    out += "        <source>" + labelContent(e.m_pBase->m_text) + "</source>\n";
    // The target is written even when the text is empty: an untranslated label gets an empty
    // target with the state needs-translation.
    out += std::string("        <target state=\"") + xliffState(e.m_eState) + "\">" + labelContent(e.m_text) +
           "</target>\n";
    if (!e.m_previous.empty()) {
        out += "        <alt-trans><source>" + labelContent(e.m_previous) + "</source><target>" +
               labelContent(e.m_text) + "</target></alt-trans>\n";
    }
    if (e.m_pSuggestion != nullptr) {
        out += "        <alt-trans match-quality=\"" + std::to_string(e.m_pSuggestion->m_nScore) + "\" origin=\"" +
               attributeValue(e.m_pSuggestion->m_origin) + "\"><source>" + labelContent(e.m_pSuggestion->m_source) +
               "</source><target>" + labelContent(e.m_pSuggestion->m_text) + "</target></alt-trans>\n";
    }
    out += "        <context-group purpose=\"location\"><context context-type=\"sourcefile\">" +
           std::to_string(e.m_pBase->m_nID) + "</context></context-group>\n";
    // Import's ownNote knows this note by its beginning, kAttributeComment, and its end,
    // kLimitComment. Words added before the one or after the other would let a note that a tool
    // hands back as the translator's pass for a real comment.
    out += "        <note from=\"developer\" annotates=\"source\">" + kAttributeComment + attributeName(e) + "; " +
           attributeValue(utf16Text(e.m_pLabel ? translation : base)) + " line " + std::to_string(label.m_nLine) +
           "; " + kLimitComment + "</note>\n";
    if (e.m_pLabel != nullptr && !e.m_pLabel->m_comment.empty()) {
        out += "        <note from=\"translator\">" + labelContent(e.m_pLabel->m_comment) + "</note>\n";
    }
    out += "      </trans-unit>\n";
    return out;
}

// gettext's Plural-Forms of common languages, by tag: the first entry that
// names the tag, or else its language subtag. Labels have no plurals, but
// translation tools and gettext's checks hold a catalogue to its language's
// forms.
struct CPluralForms {
    const char* m_szTags;   // each followed by '|'
    const char* m_szForms;
};
// Tags stand in lower case with a hyphen, the form pluralForms makes before it searches. The '|'
// after the last tag of an entry is needed too, or that tag would not be found.
constexpr CPluralForms kPluralForms[] = {
    {"ja|ko|zh|vi|th|id|ms|lo|km|my|", "nplurals=1; plural=0;"},
    {"fr|pt-br|oc|", "nplurals=2; plural=(n > 1);"},
    {"en|de|nl|sv|da|no|nb|nn|fo|is|es|it|pt|ca|gl|eu|el|bg|fi|et|hu|he|eo|tr|af|sq|", "nplurals=2; plural=(n != 1);"},
    {"lv|", "nplurals=3; plural=(n%10==1 && n%100!=11 ? 0 : n != 0 ? 1 : 2);"},
    {"ga|", "nplurals=3; plural=n==1 ? 0 : n==2 ? 1 : 2;"},
    {"ro|", "nplurals=3; plural=(n==1 ? 0 : (n==0 || (n%100 > 0 && n%100 < 20)) ? 1 : 2);"},
    {"lt|", "nplurals=3; plural=(n%10==1 && n%100!=11 ? 0 : n%10>=2 && (n%100<10 || n%100>=20) ? 1 : 2);"},
    {"ru|uk|be|sr|hr|bs|",
     "nplurals=3; plural=(n%10==1 && n%100!=11 ? 0 : n%10>=2 && n%10<=4 && (n%100<10 || n%100>=20) ? 1 : 2);"},
    {"cs|sk|", "nplurals=3; plural=(n==1) ? 0 : (n>=2 && n<=4) ? 1 : 2;"},
    {"pl|", "nplurals=3; plural=(n==1 ? 0 : n%10>=2 && n%10<=4 && (n%100<10 || n%100>=20) ? 1 : 2);"},
    {"sl|", "nplurals=4; plural=(n%100==1 ? 0 : n%100==2 ? 1 : n%100==3 || n%100==4 ? 2 : 3);"},
    {"ar|", "nplurals=6; plural=(n==0 ? 0 : n==1 ? 1 : n==2 ? 2 : n%100>=3 && n%100<=10 ? 3 : n%100>=11 ? 4 : 5);"},
};

// A tag matches only as a whole: at the start of the list, or between two '|'. So "pt" does not
// match inside "fr|pt-br|oc|", where a hyphen follows it, and goes on to the entry with n != 1.
const char* pluralFormsOf(const std::string& name) {
    for (const CPluralForms& forms : kPluralForms) {
        if (std::strstr(forms.m_szTags, (name + "|").c_str()) == forms.m_szTags ||
            std::strstr(forms.m_szTags, ("|" + name + "|").c_str()) != nullptr) {
            return forms.m_szForms;
        }
    }
    return nullptr;
}

}  // namespace

std::time_t exportTime() {
    if (const char* szEpoch = std::getenv("SOURCE_DATE_EPOCH")) {
        char* pEnd = nullptr;
        const long long nSeconds = std::strtoll(szEpoch, &pEnd, 10);
        // The value counts only when it is a number to its last character and not negative; "12x"
        // leaves pEnd at the x, and the current time is used. The test for an empty string is
        // needed because strtoll reads it as 0 with pEnd at its end.
        if (*szEpoch != 0 && *pEnd == 0 && nSeconds >= 0) return static_cast<std::time_t>(nSeconds);
    }
    return std::time(nullptr);
}

char16_t xmlUnfitCharacter(const std::u16string& text) {
    for (const char16_t c : text) {
        if ((c < 0x20 && c != u'\t' && c != u'\n' && c != u'\r') || c == 0xFFFE || c == 0xFFFF) return c;
    }
    return 0;
}

std::string codePointName(char16_t c) {
    static const char kDigits[] = "0123456789ABCDEF";
    std::string name = "U+";
    // Takes four bits at a time from the highest down, so there are four digits with leading
    // zeros: 0x000B gives 0, 0, 0, B, thus "U+000B".
    for (int nShift = 12; nShift >= 0; nShift -= 4) name += kDigits[(c >> nShift) & 0xF];
    return name;
}

std::vector<std::string> xliffUnfit(const std::vector<CExported>& all) {
    std::vector<std::string> problems;
    for (const CExported& e : all) {
        static const std::u16string kNone;
        // Pointers spare copying the texts; kNone is an empty text for a label without a
        // suggestion. The order here decides which text is reported, as the search stops at a
        // label's first problem.
        const std::pair<const char*, const std::u16string*> texts[] = {
            {"source", &e.m_pBase->m_text},
            {"translation", &e.m_text},
            {"previous source", &e.m_previous},
            {"suggestion", e.m_pSuggestion ? &e.m_pSuggestion->m_text : &kNone},
            {"suggestion's source", e.m_pSuggestion ? &e.m_pSuggestion->m_source : &kNone}};
        for (const auto& [szWhat, pText] : texts) {
            if (const char16_t c = xmlUnfitCharacter(*pText)) {
                problems.push_back("label ID " + std::to_string(e.m_pBase->m_nID) + ": its " + szWhat + " holds " +
                                   codePointName(c) + ", which XLIFF 1.2 (XML 1.0) cannot hold; --format=po carries it");
                break;
            }
        }
    }
    return problems;
}

// The file element names the languages; a source language not known is
// "und" (undetermined), as the attribute is required.
std::string xliffText(const std::string& base, const std::string& translation, const CLanguages& languages,
                      const std::vector<CExported>& all) {
    const std::string source = languages.m_sourceLanguage.empty() ? "und" : languages.m_sourceLanguage;
    std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                      "<xliff version=\"1.2\" xmlns=\"urn:oasis:names:tc:xliff:document:1.2\">\n"
                      "  <file original=\"" + attributeValue(utf16Text(translation)) + "\" source-language=\"" +
                      source + "\"" +
                      (languages.m_language.empty() ? "" : " target-language=\"" + languages.m_language + "\"") +
                      " datatype=\"xml\">\n"
                      "    <body>\n";
    for (const CExported& e : all) out += xliffUnit(base, translation, e);
    out += "    </body>\n  </file>\n</xliff>\n";
    return out;
}

// ---- PO -----------------------------------------------------------------------

const char* pluralForms(const std::string& language) {
    // Brings a locale name to the table's form, so pt_BR becomes "pt-br". The whole tag is tried
    // before its language alone, because the two can differ: "pt-br" has n > 1 where "pt" has n !=
    // 1. A tag such as de_AT is not in the table and falls back to "de".
    std::string tag;
    for (const char c : language) tag += c == '_' ? '-' : static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (tag.empty()) return nullptr;
    if (const char* szForms = pluralFormsOf(tag)) return szForms;
    return pluralFormsOf(tag.substr(0, tag.find('-')));
}

std::string poHeader(const CLanguages& languages) {
    const std::time_t now = exportTime();
    // Stays empty if gmtime fails, which leaves the revision date blank. The fixed +0000 is right
    // because gmtime gives UTC.
    char szDate[32] = "";
    if (const std::tm* pTime = std::gmtime(&now)) std::strftime(szDate, sizeof szDate, "%Y-%m-%d %H:%M+0000", pTime);
    std::string header = "Project-Id-Version: \nPO-Revision-Date: " + std::string(szDate) +
                         "\nLast-Translator: \nLanguage-Team: \n";
    // Import reads the language back from this field, looking for "Language:" at the start of a
    // line; Language-Team and X-Source-Language do not match that.
    if (!languages.m_language.empty()) header += "Language: " + languages.m_language + "\n";
    // Further fields are appended directly behind kPoHeader, so it has to end with a line break.
    header += kPoHeader;
    if (const char* szForms = pluralForms(languages.m_language)) header += std::string("Plural-Forms: ") + szForms + "\n";
    if (!languages.m_sourceLanguage.empty()) header += "X-Source-Language: " + languages.m_sourceLanguage + "\n";
    return header;
}

std::vector<CPoMessage> poMessages(const std::string& base, const std::string& translation,
                                   const std::vector<CExported>& all) {
    std::vector<CPoMessage> messages;
    for (const CExported& e : all) {
        CPoMessage m;
        // The msgctxt is what import reads the label ID from; a message whose context is not a
        // plain decimal ID is refused.
        m.m_context = std::to_string(e.m_pBase->m_nID);
        m.m_id = utf8Text(e.m_pBase->m_text);
        m.m_str = utf8Text(e.m_text);
        // Import takes everything after kAttributeComment as the attribute's name, so nothing else
        // may follow the name in that comment.
        m.m_comments = {kAttributeComment + attributeName(e), kLimitComment};
        // The translator's comment, a "# " line for each of its lines.
        if (e.m_pLabel != nullptr && !e.m_pLabel->m_comment.empty()) {
            const std::string comment = utf8Text(e.m_pLabel->m_comment);
            // A comment "a\nb" gives the lines "a" and "b", and one ending in a line break gives
            // an empty last line. Import joins the lines with '\n' again, which restores the same
            // text.
            for (std::size_t nBegin = 0;;) {
                const std::size_t nEnd = comment.find('\n', nBegin);
                m.m_translatorComments.push_back(comment.substr(nBegin, nEnd - nBegin));
                if (nEnd == std::string::npos) break;
                nBegin = nEnd + 1;
            }
        }
        m.m_file = e.m_pLabel ? translation : base;
        m.m_nLine = static_cast<std::size_t>((e.m_pLabel ? e.m_pLabel : e.m_pBase)->m_nLine);
        // Only a review state is marked. PO gets no flag for kFinal: import concludes it from a
        // msgstr equal to the msgid.
        m.m_bFuzzy = e.m_eState == EUnitState::kNeedsReview;
        // gettext's checks then hold the translation to the same placeholders.
        m.m_formats = formatFlags(e.m_pBase->m_text);
        m.m_previousId = utf8Text(e.m_previous);
        // A text the label already has is never replaced by a suggestion. If the message comes
        // back unchanged, import sees a fuzzy message with a text and gives it the state
        // kNeedsReview, not kTranslated.
        if (e.m_pSuggestion != nullptr && e.m_text.empty()) {
            // As a memory's fuzzy match in gettext: the suggestion as the
            // text, the memory's base text as the previous msgid.
            m.m_bFuzzy = true;
            m.m_str = utf8Text(e.m_pSuggestion->m_text);
            m.m_previousId = utf8Text(e.m_pSuggestion->m_source);
        }
        messages.push_back(std::move(m));
    }
    return messages;
}

}  // namespace labeltool
