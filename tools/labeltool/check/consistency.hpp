// Translations held to each other and to a glossary: one base text
// translated two ways, one translation given to two base texts, across the
// translations of one language checked together; and the terms of a
// glossary that a translation must translate as it says, or keep.
#ifndef LABELTOOL_CHECK_CONSISTENCY_HPP
#define LABELTOOL_CHECK_CONSISTENCY_HPP

#include "check/findings.hpp"

#include <cstddef>
#include <string>
#include <vector>

namespace labeltool {

class CLabelFile;

// A translation checked, with where its findings go.
struct CTranslationFile {
    std::string m_name;                 // as messages name it
    const CLabelFile* m_pFile = nullptr;
    std::vector<CFinding>* m_pFindings = nullptr;
};

// inconsistent-translation and shared-translation among the files of one
// language (the x-language they record; a file that records none is a
// language of its own), each at the later label, naming the earlier one.
// Texts are compared without letter case, accelerator markers, and white
// space and end punctuation at their ends. A label counts once translated:
// it records its base text, has a text and is not marked new.
void addConsistencyFindings(const std::vector<CTranslationFile>& files);

// One term of a glossary: its translation, or none to keep it as it is.
struct CGlossaryTerm {
    std::u16string m_term;
    std::u16string m_translation;   // empty: keep
    std::size_t m_nLine = 0;        // in the glossary
};

// The glossary's terms from its CSV bytes (RFC 4180: fields apart by
// commas, records by line breaks, a field in double quotes may hold both
// and "" for a quote; LF alone ends a record too): a term and its
// translation, "keep" to keep it; an optional header row "term,translation"
// and empty rows are passed over. False, with "LINE: what", when it is not
// such a file.
bool readGlossary(const std::string& bytes, std::vector<CGlossaryTerm>* pTerms, std::string* pError);

// glossary-term and glossary-keep for each translated label whose base text
// holds a term (as a word, in any letter case): its translation must hold
// the term's translation (at the start of a word: an inflected ending is
// the translator's), or the term itself when it is kept.
void addGlossaryFindings(const std::vector<CTranslationFile>& files, const std::vector<CGlossaryTerm>& terms,
                         const std::string& glossaryName);

}  // namespace labeltool

#endif
