// Language tags as a translation records them (BCP 47: fr, fr-CA,
// zh-Hant-TW, sr-Latn, es-419): where a translation keeps them and how they
// are checked.
#ifndef LABELTOOL_TEXT_LANGUAGE_TAG_HPP
#define LABELTOOL_TEXT_LANGUAGE_TAG_HPP

#include <string>

namespace labeltool {

// The root attributes that record a translation's languages, once per file;
// the library reads neither.
inline constexpr char kLanguageAttribute[] = "x-language";
inline constexpr char kSourceLanguageAttribute[] = "x-source-language";

// A translation's languages, as checked tags; empty when not known.
struct CLanguages {
    std::string m_language;
    std::string m_sourceLanguage;
};

// Whether tag is a well-formed BCP 47 language tag: language (2-3 letters,
// with up to three extended subtags, or 4-8 letters), script (4 letters),
// region (2 letters or 3 digits), variants, extensions and a private use
// part, each subtag once where the grammar says so; or a private use tag
// (x-...) alone.
bool isLanguageTag(const std::string& tag);

// Whether an exchange file's language and a translation's are one for
// taking its texts: alike but for case, a POSIX locale's '_', charset and
// modifier (as a PO header may write "pt_BR.UTF-8"), or one a more specific
// form of the other (fr-CA of fr: the same language, a region named or not).
bool sameLanguage(const std::string& first, const std::string& second);

// Empty when tag is well-formed; else why not, with the likely meant tag
// ("fr_CA": "fr-CA").
std::string languageTagProblem(const std::string& tag);

}  // namespace labeltool

#endif
