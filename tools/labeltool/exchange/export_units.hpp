// A translation's labels as export writes them: the XLIFF 1.2 file, and the
// messages and header of the PO file (written by exchange/po.hpp), keyed by
// label ID, with what each unit says of its label.
#ifndef LABELTOOL_EXCHANGE_EXPORT_UNITS_HPP
#define LABELTOOL_EXCHANGE_EXPORT_UNITS_HPP

#include "exchange/exchange_format.hpp"
#include "exchange/po.hpp"
#include "label_file/label_file.hpp"
#include "text/language_tag.hpp"

#include <ctime>
#include <string>
#include <vector>

namespace labeltool {

// One label of the export: the base's text and the translation's record.
struct CExported {
    const CLabel* m_pBase;
    const CLabel* m_pLabel;   // null when the translation misses it
    EUnitState m_eState;
    std::u16string m_text;    // empty when untranslated
    std::u16string m_previous;
    // A translation memory's near match of an untranslated label, offered
    // to the translator (XLIFF: an alt-trans with its match-quality; PO: the
    // message fuzzy with it as its text and its memory's base text as the
    // previous msgid); null when none.
    const CSuggestion* m_pSuggestion = nullptr;
};

// The time of an export; SOURCE_DATE_EPOCH (seconds since 1970) where it is
// set, as tools that make reproducible files honour it.
std::time_t exportTime();

// What XLIFF 1.2 cannot hold of the units' texts, one problem a line ("label
// ID 5: its source holds U+0001, ..."): characters that XML 1.0 has no place
// for (the C0 controls but TAB, LF and CR; U+FFFE, U+FFFF), which no reader
// would read back. Empty when every text fits.
std::vector<std::string> xliffUnfit(const std::vector<CExported>& all);

// The first character of text that XML 1.0 has no place for, or 0; and its
// name, "U+0001".
char16_t xmlUnfitCharacter(const std::u16string& text);
std::string codePointName(char16_t c);

// The file element names the languages; a source language not known is
// "und" (undetermined), as the attribute is required.
std::string xliffText(const std::string& base, const std::string& translation, const CLanguages& languages,
                      const std::vector<CExported>& all);

// The header's fields as translation tools and gettext's checks expect them:
// the time of the export as the revision; the project, the translator and
// the team left for the tools to fill in (no path of this machine goes out);
// Language and its Plural-Forms when they are known.
std::string poHeader(const CLanguages& languages);

// gettext's Plural-Forms of a language (a tag, or a POSIX locale name),
// "nplurals=2; plural=(n > 1);" for fr; null for a language not in its table.
const char* pluralForms(const std::string& language);

// One message a label, from the base or the translation that has it.
std::vector<CPoMessage> poMessages(const std::string& base, const std::string& translation,
                                   const std::vector<CExported>& all);

}  // namespace labeltool

#endif
