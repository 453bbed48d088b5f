// CXMultiLang, the label text table: one per call of Initial_XML, filled by
// loadXml from the label file and asked for one text by getText. Its texts
// are kept in a CTextTable (text_table.hpp).
#ifndef XMULTILANG_XMULTILANG_HPP
#define XMULTILANG_XMULTILANG_HPP

#include "document.hpp"
#include "label_format.h"
#include "text_table.hpp"

#include <cstddef>
#include <map>
#include <string>

class TiXmlDocument;

namespace xmultilang {

struct CFailedCheck;

// The label text table: label ID -> UTF-16 text, one text per ID, ascending
// signed ID. Owns its texts; never copied.
class CXMultiLang {
public:
    using TextMap = std::map<int, std::u16string>;

    CXMultiLang() = default;
    ~CXMultiLang() = default;
    CXMultiLang(const CXMultiLang&) = delete;
    CXMultiLang& operator=(const CXMultiLang&) = delete;

    // Empties the table and fills it from the label file at wzPath
    // (zero-terminated UTF-16): the path narrowed once (narrowPath), the
    // file loaded by it in the order eOrder says (loadDocument), and the
    // document read (readDocument). Reports no outcome: a file that is
    // missing or not of the expected shape leaves the table empty, after an
    // assertion report on the debug output channel.
    void loadXml(const char16_t* wzPath, EParseOrder eOrder = EParseOrder::kScanFirst);

    // Empties the table and fills it from a parsed label file, as loadXml
    // does. False, with the failed structural check in *pFailed, when the
    // document gives no label elements; nothing is reported.
    bool readDocument(const TiXmlDocument& doc, CFailedCheck* pFailed);

    // Looks nLabelID up. On a hit copies at most nCapacity - 1 units of its
    // text into wzOut (never splitting a surrogate pair) and a terminator,
    // and returns the whole text's length. On a miss empties wzOut, sends the
    // not-found line to the debug output channel and returns 0. wzOut may be
    // null: only the length is asked for. Units after the terminator are
    // left as they were.
    int getText(int nLabelID, char16_t* wzOut, std::size_t nCapacity) const;

    // The whole table as a map, for tools and tests: made from the table
    // when asked.
    TextMap texts() const;

private:
    CTextTable m_mapText;
};

}  // namespace xmultilang

#endif
