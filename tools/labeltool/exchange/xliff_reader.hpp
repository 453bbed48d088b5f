// XLIFF 1.2 (and 1.1, which has its elements) as import reads it: through Expat, a conforming XML parser, in
// the encoding the file declares, with no recursion on the document's depth.
// A file that is not well-formed, names another XLIFF version, declares an
// encoding Expat does not read, or holds a DOCTYPE is refused as a whole;
// each trans-unit is given as written, for the caller to judge.
#ifndef LABELTOOL_EXCHANGE_XLIFF_READER_HPP
#define LABELTOOL_EXCHANGE_XLIFF_READER_HPP

#include "system/inputs.hpp"

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace labeltool {

// One trans-unit as written; texts in UTF-8.
struct CXliffUnit {
    int m_nLine = 0;                 // of its start tag
    bool m_bHasId = false;
    std::string m_id;
    bool m_bHasResname = false;
    std::string m_resname;
    bool m_bTranslate = true;        // translate="no" on it or on the nearest group that says
    bool m_bHasSource = false;       // a source element, holding text alone
    bool m_bSourceMarkup = false;    // the source holds an element (inline markup)
    std::string m_source;
    std::size_t m_nTargets = 0;      // <target> children (those of alt-trans not counted)
    int m_nTargetLine = 0;           // of the first target
    std::string m_target;            // the first target's text and CDATA, comments passed over
    bool m_bHasState = false;
    std::string m_state;             // the first target's state
    bool m_bMarkup = false;          // the first target holds an element (inline markup)
    std::string m_restype;           // its restype attribute
    bool m_bHasLocation = false;
    std::string m_location;          // the sourcefile context of its first location context-group
    bool m_bLocationHasLine = false; // that group gives a linenumber too: a place in a file
    bool m_bFromPo = false;          // a PO header unit (restype x-gettext-domain-header) came
                                     // before it in its file: a PO-to-XLIFF conversion's unit
    bool m_bApproved = false;        // approved="yes"
    std::string m_translatorNote;    // its notes from the translator (from="translator", or "po-translator"
                                     // as a PO-to-XLIFF conversion writes a PO's "# " comments), LF apart
    std::size_t m_nTranslatorNotes = 0;
    std::string m_language;          // its file's target-language; empty when it names none
    // Its alternatives (alt-trans), and the first one's target, read as the
    // unit's own target is.
    std::size_t m_nAltTrans = 0;
    bool m_bAltSuggestion = false;   // the first says where it came from (origin, match-quality, tool-id,
                                     // alttranstype): a suggestion of a memory or another tool
    std::size_t m_nAltTargets = 0;   // <target> children of the first
    int m_nAltTargetLine = 0;
    std::string m_altTarget;
    std::string m_altState;
    bool m_bAltMarkup = false;
};

// The units of an XLIFF 1.2 file in document order. False, with a message
// ("LINE:COLUMN: REASON" for a file that is not well-formed), when the file
// is refused.
bool readXliffUnits(const std::string& bytes, std::vector<CXliffUnit>* pUnits, std::string* pError);
// The same, each unit handed to take as soon as it ends, so that a large
// file's units need not be held all at once.
bool readXliffUnits(const std::string& bytes, const std::function<void(CXliffUnit&&)>& take, std::string* pError);
// The same, the file read a piece at a time from read, up to where it gives
// nothing.
bool readXliffUnits(const CReadBytes& read, const std::function<void(CXliffUnit&&)>& take, std::string* pError);

// The versions read.
inline constexpr char kXliffVersions[] = "1.2 (or 1.1)";

}  // namespace labeltool

#endif
