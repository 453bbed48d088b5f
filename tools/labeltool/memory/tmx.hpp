// TMX, the translation memory exchange format, as labeltool reads it (1.4b,
// and the 1.1 to 1.3 files that name a variant's language by lang) and
// writes it (1.4b): translation units of variants, each a language and a
// segment, with properties.
#ifndef LABELTOOL_MEMORY_TMX_HPP
#define LABELTOOL_MEMORY_TMX_HPP

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace labeltool {

// The properties labeltool writes on a unit: the label ID (once per label
// that has the pair) and the label attribute.
inline constexpr char kTmxLabelId[] = "x-label-id";
inline constexpr char kTmxLabelAttribute[] = "x-label-attribute";

// One variant of a unit as read; its segment in UTF-8.
struct CTmxVariant {
    std::string m_language;
    std::string m_segment;
    bool m_bMarkup = false;     // the segment holds inline elements
    std::int64_t m_nDate = 0;   // its changedate, else creationdate; 0 when none
};

struct CTmxUnit {
    int m_nLine = 0;
    std::vector<std::pair<std::string, std::string>> m_properties;   // type, text
    std::vector<CTmxVariant> m_variants;
    std::int64_t m_nDate = 0;
};

struct CTmxFile {
    std::string m_sourceLanguage;   // the header's srclang ("*all*" included)
    std::int64_t m_nDate = 0;
    std::vector<CTmxUnit> m_units;
    // Where the body ends in the bytes read: the offset of its end tag, or of
    // the whole tag of a body written empty (<body/>, m_nEmptyBody bytes);
    // npos when the file has no body.
    std::size_t m_nBodyEnd = std::string::npos;
    std::size_t m_nEmptyBody = 0;
    std::string m_encoding;   // as the XML declaration names it; empty when it names none
};

// The TMX file in bytes, read by Expat in the encoding it declares. False,
// with "LINE:COLUMN: REASON", when it is not well-formed XML or has no tmx
// root.
bool readTmx(const std::string& bytes, CTmxFile* pFile, std::string* pError);

// A TMX date (YYYYMMDDThhmmssZ) as seconds since 1970; 0 when it is none.
std::int64_t tmxDate(const std::string& text);
std::string tmxDateText(std::int64_t nSeconds);

// One unit to write: a pair, its languages, and where it was used.
struct CTmxPair {
    std::string m_sourceLanguage;
    std::string m_language;
    std::u16string m_source;
    std::u16string m_target;
    std::vector<int> m_ids;         // the labels that have it
    std::string m_attribute;        // their label attribute, when one
    std::int64_t m_nDate = 0;       // 0: none written
};

// A TMX 1.4b file of the pairs, in their order: its header's srclang the
// source language they share, else *all*; created now (SOURCE_DATE_EPOCH
// where set). Texts XML cannot hold must be refused before.
std::string tmxText(const std::vector<CTmxPair>& pairs, std::int64_t nNow);

// The TMX file bytes, read into file, with the units of pairs added at the
// end of its body and every byte it had kept as it stood (the other tools'
// units, properties, notes, header and layout). False, with the reason, where
// units cannot be added so: a file in UTF-16 or another encoding than
// UTF-8, or without a body.
bool tmxWithUnits(const std::string& bytes, const CTmxFile& file, const std::vector<CTmxPair>& pairs,
                  std::string* pText, std::string* pError);

}  // namespace labeltool

#endif
