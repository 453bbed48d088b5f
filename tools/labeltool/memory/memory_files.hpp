// The memories merge and stats read: a translation's own translated labels,
// and memory files (label-file translations, PO, TMX), each of the
// translation's language; and a translation's pairs as TMX writes them.
#ifndef LABELTOOL_MEMORY_MEMORY_FILES_HPP
#define LABELTOOL_MEMORY_MEMORY_FILES_HPP

#include "label_file/label_file.hpp"
#include "memory/memory.hpp"
#include "memory/tmx.hpp"
#include "system/inputs.hpp"
#include "text/language_tag.hpp"

#include <string>
#include <vector>

namespace labeltool {

// The label's pair as a memory holds it: its recorded base text (x-source)
// and its text, when it is translated or final against that; false when
// the label holds no translation.
bool translatedPair(const CLabel& label, CMemoryUnit* pUnit);

// The translated labels of a label file, as units of origin nOrigin.
void addLabelFile(const CLabelFile& file, std::size_t nOrigin, CTranslationMemory& memory);

// What reading a memory file found.
struct CMemoryRead {
    bool m_bRead = false;
    bool m_bUnreadable = false;     // the file could not be read at all
    std::string m_error;            // why not read: "PATH: why"
    std::vector<std::string> m_notes;
    std::size_t m_nUnits = 0;
};

// Reads the memory file at path into memory, told apart by its content
// (TMX, a label file, else PO), for a translation of languages: a file that
// states another language (a TMX without a variant of it, a PO header's
// Language, a label file's x-language) is refused.
CMemoryRead readMemory(CInputs& inputs, const std::string& path, const CLanguages& languages,
                       CTranslationMemory& memory);

// The memories of a translation: its own translated labels first, then each
// file of paths, all held to its languages, indexed for near matches of
// nMinScore. Stops at the first file refused (m_bRead false, with why);
// the notes are every file's. A translation whose language is not known
// takes no memory.
CMemoryRead readMemories(CInputs& inputs, const CLabelFile& file, const CLanguages& languages,
                         const std::vector<std::string>& paths, int nMinScore, CTranslationMemory& memory);

// The translated pairs of a translation against its base, one per distinct
// pair, each with the IDs that have it, in the base's order; appended to
// pairs, where a pair already there gains the IDs.
void addTranslatedPairs(const CLabelFile& baseFile, const CLabelFile& file, const CLanguages& languages,
                        std::vector<CTmxPair>& pairs);

}  // namespace labeltool

#endif
