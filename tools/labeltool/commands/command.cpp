#include "commands/command.hpp"

#include "label_file.hpp"
#include "language_tag.hpp"
#include "unicode.hpp"

namespace labeltool {

void addBase(CLI::App& command, std::string& base) {
    command.add_option("BASE", base, "the original label file")->required();
}

void addBaseAndTranslation(CLI::App& command, std::string& base, std::string& translation) {
    addBase(command, base);
    command.add_option("TRANSLATION", translation, "its translation")->required();
}

void addLanguages(CLI::App& command, CLanguages& languages) {
    const CLI::Validator tag([](std::string& value) { return languageTagProblem(value); }, "BCP 47 TAG");
    command.add_option("--language", languages.m_language, "the translation's language (BCP 47: fr, fr-CA)")
        ->check(tag);
    command.add_option("--source-language", languages.m_sourceLanguage, "the base's language (BCP 47: en, en-US)")
        ->check(tag);
}

void recordLanguages(const CLabelFile& file, const CLanguages& languages, CLabelEditor& editor) {
    for (const auto& [szName, value] : {std::pair{kLanguageAttribute, languages.m_language},
                                        std::pair{kSourceLanguageAttribute, languages.m_sourceLanguage}}) {
        if (!value.empty() && file.rootAttribute(szName) != value) editor.setRootAttribute(szName, utf16Text(value));
    }
}

CLanguages languagesOf(const CLabelFile& file, const CLanguages& given) {
    CLanguages languages = given;
    if (languages.m_language.empty()) languages.m_language = file.rootAttribute(kLanguageAttribute);
    if (languages.m_sourceLanguage.empty()) languages.m_sourceLanguage = file.rootAttribute(kSourceLanguageAttribute);
    return languages;
}

std::string labelCount(std::size_t n) { return std::to_string(n) + (n == 1 ? " label" : " labels"); }

}  // namespace labeltool
