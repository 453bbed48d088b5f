/*
 * Reads TMX files into units and variants, and writes pairs as a new TMX file or into an existing
 * one. readTmx runs CTmxParser over the bytes, which records the declared encoding and the byte
 * position where the body ends as well as the units. tmxWithUnits splices new units in at that
 * position and copies the rest as it is, so it needs the same bytes the CTmxFile was read from.
 * tmxText and tmxWithUnits share unitsText for the units. Dates pass between TMX's form and
 * seconds since 1970 through tmxDate and tmxDateText.
 */
#include "memory/tmx.hpp"

#include "text/unicode.hpp"
#include "xml/escaping.hpp"
#include "xml/expat_parser.hpp"
#include "xml/well_formed.h"

#include <cctype>
#include <cstdio>
#include <cstring>

#ifndef LABELTOOL_VERSION
// Has to be a string literal, since tmxText joins it to the literals around it.
#define LABELTOOL_VERSION "unknown"
#endif

namespace labeltool {

namespace {

// Days since 1970-01-01 of a date of the proleptic Gregorian calendar.
std::int64_t daysFromCivil(std::int64_t y, unsigned m, unsigned d) {
    // The year is counted from March, so January and February belong to the year before and a leap
    // day comes last, where it shifts no other month.
    y -= m <= 2;
    // An era is 400 years, after which the calendar repeats. Division rounds towards zero, so a
    // negative year is first moved down by 399 to round down instead.
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    // March is month 0 here, and (153 * month + 2) / 5 gives the days before a month: 31 for
    // April, 61 for May.
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // 146097 is the days of an era, and 719468 the days from 0000-03-01 to 1970-01-01. For
    // 1970-01-01 itself, era is 4 and doe 135080, and 584388 + 135080 - 719468 is 0.
    return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

// Reads exactly n digits, with no sign or blank let through. On failure *pValue may hold the
// digits read so far.
bool digits(const std::string& text, std::size_t nAt, std::size_t n, unsigned* pValue) {
    if (nAt + n > text.size()) return false;
    *pValue = 0;
    for (std::size_t i = nAt; i < nAt + n; ++i) {
        if (text[i] < '0' || text[i] > '9') return false;
        *pValue = *pValue * 10 + static_cast<unsigned>(text[i] - '0');
    }
    return true;
}

// The last change counts before the creation. A changedate that cannot be read gives 0 and so
// falls through to creationdate.
std::int64_t dateOf(const XML_Char** pAttributes) {
    for (const char* szName : {"changedate", "creationdate"}) {
        if (const char* szDate = attributeValue(pAttributes, szName)) {
            if (const std::int64_t n = tmxDate(szDate)) return n;
        }
    }
    return 0;
}

// Follows the nesting through m_nDepth and a few flags, and appends to the last unit, variant or
// property of m_file. The back() calls rely on the flags: m_bInUnit is set only after a unit has
// been pushed, and m_nSegment only inside a variant.
class CTmxParser {
public:
    explicit CTmxParser(CTmxFile& file) : m_file(file) {}

    bool parse(const std::string& bytes, std::string* pError) {
        const CExpatPointer parser = readerParser(*this);
        if (parser == nullptr) {
            *pError = "out of memory";
            return false;
        }
        m_parser = parser.get();
        m_pBytes = &bytes;
        XML_SetXmlDeclHandler(m_parser, onDeclaration);
        // start stops the parser when the root is not tmx, which expat reports as
        // XML_ERROR_ABORTED; that case gets its own message below, and other errors go through
        // notWellFormed.
        if (parseAllBytes(m_parser, bytes) && m_bRoot) return true;
        const XML_Error eError = XML_GetErrorCode(m_parser);
        *pError = failureAt(XML_GetCurrentLineNumber(m_parser), XML_GetCurrentColumnNumber(m_parser),
                            eError == XML_ERROR_ABORTED || eError == XML_ERROR_NONE
                                ? "the root element is not tmx: not a TMX file"
                                : notWellFormed(eError));
        return false;
    }

private:
    // The start, end and text handlers are private, so readerParser has to be a friend to reach
    // them.
    friend CExpatPointer readerParser<CTmxParser>(CTmxParser&, char);

    // A declaration may name no encoding; m_encoding is then empty, which tmxWithUnits takes as
    // UTF-8.
    static void XMLCALL onDeclaration(void* pData, const XML_Char*, const XML_Char* szEncoding, int) {
        static_cast<CTmxParser*>(pData)->m_file.m_encoding = szEncoding ? szEncoding : "";
    }

    void start(const char* szName, const XML_Char** pAttributes) {
        ++m_nDepth;
        if (m_nDepth == 1) {
            m_bRoot = std::strcmp(szName, "tmx") == 0;
            if (!m_bRoot) XML_StopParser(m_parser, XML_FALSE);
            return;
        }
        // Elements inside a segment only set the mark. They are not looked at by name, so one
        // called tu or prop there opens nothing.
        if (m_nSegment > 0) {
            // Inline markup inside a segment.
            m_file.m_units.back().m_variants.back().m_bMarkup = true;
            return;
        }
        // Only the first body directly under the root counts; npos means that no end has been
        // recorded yet.
        if (std::strcmp(szName, "body") == 0 && m_nDepth == 2 && m_file.m_nBodyEnd == std::string::npos) {
            // A body written empty (<body/>) ends where its tag stands.
            const std::size_t nStart = static_cast<std::size_t>(XML_GetCurrentByteIndex(m_parser));
            const std::size_t nTag = static_cast<std::size_t>(XML_GetCurrentByteCount(m_parser));
            if (nTag >= 2 && nStart + nTag <= m_pBytes->size() && m_pBytes->compare(nStart + nTag - 2, 2, "/>") == 0) {
                // m_bInBody stays false, so that end leaves this position alone. The tag's length
                // tells tmxWithUnits to replace the whole tag rather than insert before an end
                // tag.
                m_file.m_nBodyEnd = nStart;
                m_file.m_nEmptyBody = nTag;
            } else {
                m_bInBody = true;
            }
        } else if (std::strcmp(szName, "header") == 0 && m_nDepth == 2) {
            const char* szSource = attributeValue(pAttributes, "srclang");
            m_file.m_sourceLanguage = szSource ? szSource : "";
            m_file.m_nDate = dateOf(pAttributes);
        } else if (std::strcmp(szName, "tu") == 0) {
            // A unit begins afresh, wherever it stands.
            m_bInUnit = true;
            m_bInVariant = false;
            m_bInProperty = false;
            CTmxUnit unit;
            unit.m_nLine = static_cast<int>(XML_GetCurrentLineNumber(m_parser));
            unit.m_nDate = dateOf(pAttributes);
            m_file.m_units.push_back(std::move(unit));
        } else if (m_bInUnit && std::strcmp(szName, "prop") == 0) {
            const char* szType = attributeValue(pAttributes, "type");
            // The value starts empty and grows in text. A prop inside a tuv is filed under the
            // unit as well.
            m_file.m_units.back().m_properties.emplace_back(szType ? szType : "", "");
            m_bInProperty = true;
        } else if (m_bInUnit && std::strcmp(szName, "tuv") == 0) {
            const char* szLanguage = attributeValue(pAttributes, "xml:lang");
            // Where xml:lang is absent, a plain lang is taken in its place.
            if (szLanguage == nullptr) szLanguage = attributeValue(pAttributes, "lang");
            CTmxVariant variant;
            variant.m_language = szLanguage ? szLanguage : "";
            variant.m_nDate = dateOf(pAttributes);
            m_file.m_units.back().m_variants.push_back(std::move(variant));
            m_bInVariant = true;
        } else if (m_bInVariant && std::strcmp(szName, "seg") == 0) {
            // The depth is kept, not just a flag, so that text and end can tell the segment itself
            // from elements nested in it.
            m_nSegment = m_nDepth;
        }
    }

    void end(const char* szName) {
        // The position is where the end tag begins, so units inserted there stand as the last in
        // the body.
        if (m_bInBody && m_nDepth == 2 && std::strcmp(szName, "body") == 0) {
            m_file.m_nBodyEnd = static_cast<std::size_t>(XML_GetCurrentByteIndex(m_parser));
            m_bInBody = false;
        }
        if (m_nSegment == m_nDepth) m_nSegment = 0;
        // Checked after the seg's own end has reset m_nSegment, so the end of an inline element
        // leaves the flags as they are.
        if (m_nSegment == 0) {
            if (std::strcmp(szName, "tu") == 0) m_bInUnit = false;
            if (std::strcmp(szName, "prop") == 0) m_bInProperty = false;
            if (std::strcmp(szName, "tuv") == 0) m_bInVariant = false;
        }
        // Comes last, because the comparisons above need the depth of the element that is ending,
        // as start counted it.
        --m_nDepth;
    }

    void text(const XML_Char* s, int n) {
        // Expat may hand over one run of text in several pieces, hence append. The equal depth
        // leaves out what stands inside inline elements.
        if (m_nSegment > 0 && m_nSegment == m_nDepth) {
            m_file.m_units.back().m_variants.back().m_segment.append(s, static_cast<std::size_t>(n));
        } else if (m_bInProperty && m_nSegment == 0) {
            m_file.m_units.back().m_properties.back().second.append(s, static_cast<std::size_t>(n));
        }
    }

    CTmxFile& m_file;
    XML_Parser m_parser = nullptr;
    int m_nDepth = 0;
    int m_nSegment = 0;   // the depth of the open seg; 0 outside one
    bool m_bRoot = false;
    bool m_bInUnit = false;
    bool m_bInProperty = false;
    bool m_bInVariant = false;
    const std::string* m_pBytes = nullptr;   // what is parsed
    bool m_bInBody = false;                  // in the first body, which has an end tag
};

// The units of pairs as tmxText writes them into a body.
std::string unitsText(const std::vector<CTmxPair>& pairs) {
    // The property types are the ones readTmxMemory looks for, so the IDs and the attribute can be
    // read back. A date of 0 and an empty attribute are not written.
    std::string out;
    for (const CTmxPair& pair : pairs) {
        out += "    <tu";
        if (pair.m_nDate != 0) out += " changedate=\"" + tmxDateText(pair.m_nDate) + "\"";
        out += ">\n";
        for (const int nID : pair.m_ids) {
            out += std::string("      <prop type=\"") + kTmxLabelId + "\">" + std::to_string(nID) + "</prop>\n";
        }
        if (!pair.m_attribute.empty()) {
            out += std::string("      <prop type=\"") + kTmxLabelAttribute + "\">" + pair.m_attribute + "</prop>\n";
        }
        out += "      <tuv xml:lang=\"" + pair.m_sourceLanguage + "\"><seg>" + labelContent(pair.m_source) +
               "</seg></tuv>\n";
        out += "      <tuv xml:lang=\"" + pair.m_language + "\"><seg>" + labelContent(pair.m_target) +
               "</seg></tuv>\n";
        out += "    </tu>\n";
    }
    return out;
}

}  // namespace

// Takes only the 16-character form in UTC: 19700102T000001Z gives 86401. Second 60 is let through
// for leap seconds. A text that does not fit gives 0, as does the first second of 1970, so callers
// treat 0 as no date.
std::int64_t tmxDate(const std::string& text) {
    unsigned y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0;
    if (text.size() != 16 || text[8] != 'T' || text[15] != 'Z' || !digits(text, 0, 4, &y) || !digits(text, 4, 2, &mo) ||
        !digits(text, 6, 2, &d) || !digits(text, 9, 2, &h) || !digits(text, 11, 2, &mi) || !digits(text, 13, 2, &s) ||
        mo < 1 || mo > 12 || d < 1 || d > 31 || h > 23 || mi > 59 || s > 60) {
        return 0;
    }
    return daysFromCivil(y, mo, d) * 86400 + h * 3600 + mi * 60 + s;
}

std::string tmxDateText(std::int64_t nSeconds) {
    // Whole days, rounded down, so that a time before 1970 keeps its time of day.
    const std::int64_t nDays = nSeconds / 86400 - (nSeconds % 86400 < 0 ? 1 : 0);
    // For -1, nDays is -1 and nSecond 86399, which is written as 19691231T235959Z.
    const unsigned nSecond = static_cast<unsigned>(nSeconds - nDays * 86400);
    // The steps of daysFromCivil backwards, again with years that start in March. Day 0 gives z =
    // 719468, era 4 and doe 135080.
    std::int64_t z = nDays + 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    // Takes the leap days out before dividing by 365, so that the last day of a leap year does not
    // count into the next. 135080 gives 134991 / 365 = 369.
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    // Day 306 of that year gives mp = 1532 / 153 = 10, which is January, and d = 1. The year gains
    // 1 for January and February, so the result is 1970-01-01.
    const unsigned mp = (5 * doy + 2) / 153;
    const unsigned d = doy - (153 * mp + 2) / 5 + 1;
    const unsigned m = mp < 10 ? mp + 3 : mp - 9;
    const std::int64_t y = static_cast<std::int64_t>(yoe) + era * 400 + (m <= 2);
    char sz[48];   // a year of up to 20 digits, then 11 more characters
    std::snprintf(sz, sizeof sz, "%04lld%02u%02uT%02u%02u%02uZ", static_cast<long long>(y), m, d, nSecond / 3600,
                  nSecond / 60 % 60, nSecond % 60);
    return sz;
}

bool readTmx(const std::string& bytes, CTmxFile* pFile, std::string* pError) {
    // Parsed into a local file and moved out only on success, so a failure leaves *pFile as it
    // was.
    CTmxFile file;
    CTmxParser parser(file);
    if (!parser.parse(bytes, pError)) return false;
    *pFile = std::move(file);
    return true;
}

std::string tmxText(const std::vector<CTmxPair>& pairs, std::int64_t nNow) {
    // The header names one source language only where the pairs share it. With mixed languages or
    // no pairs it is "*all*", and each unit's variants state their own.
    std::string source = pairs.empty() ? "*all*" : pairs.front().m_sourceLanguage;
    for (const CTmxPair& pair : pairs) {
        if (pair.m_sourceLanguage != source) source = "*all*";
    }
    std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                      "<tmx version=\"1.4\">\n"
                      "  <header creationtool=\"labeltool\" creationtoolversion=\"" LABELTOOL_VERSION "\""
                      " segtype=\"block\" o-tmf=\"labeltool\" adminlang=\"en\" srclang=\"" +
                      source + "\" datatype=\"plaintext\" creationdate=\"" + tmxDateText(nNow) + "\"/>\n"
                      "  <body>\n" +
                      unitsText(pairs) + "  </body>\n</tmx>\n";
    return out;
}

bool tmxWithUnits(const std::string& bytes, const CTmxFile& file, const std::vector<CTmxPair>& pairs,
                  std::string* pText, std::string* pError) {
    // A UTF-16 byte order mark decides whatever the declaration says. The new units are UTF-8 and
    // would not fit among the bytes of another encoding.
    const bool bUtf16 = bytes.size() >= 2 && ((bytes[0] == '\xFF' && bytes[1] == '\xFE') ||
                                              (bytes[0] == '\xFE' && bytes[1] == '\xFF'));
    std::string encoding = file.m_encoding;
    // The cast to unsigned char is needed because tolower is undefined for negative values.
    for (char& c : encoding) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (bUtf16 || !(encoding.empty() || encoding == "utf-8")) {
        *pError = "it is in " + (bUtf16 ? std::string("UTF-16") : file.m_encoding) +
                  ", and units are added only to a TMX file in UTF-8 (save it as UTF-8)";
        return false;
    }
    // The positions are offsets into the bytes that were parsed; the second check keeps them
    // within these bytes.
    if (file.m_nBodyEnd == std::string::npos || file.m_nBodyEnd + file.m_nEmptyBody > bytes.size()) {
        *pError = "it has no body to add units to";
        return false;
    }
    const std::string units = unitsText(pairs);
    std::size_t nAt = file.m_nBodyEnd;
    if (file.m_nEmptyBody == 0) {
        // At the start of the end tag's line where nothing but blanks comes
        // before it there, so that the units keep the file's indentation.
        std::size_t nLine = nAt;
        while (nLine > 0 && (bytes[nLine - 1] == ' ' || bytes[nLine - 1] == '\t')) --nLine;
        // Before "  </body>" on a line of its own the units go in ahead of the two blanks. In
        // "<body></body>" the position stays right before the end tag.
        if (nLine > 0 && bytes[nLine - 1] == '\n') nAt = nLine;
    }
    // An empty body's tag is replaced by a start tag, the units and an end tag; otherwise the
    // bytes before and after nAt are kept as they are.
    if (file.m_nEmptyBody > 0) {
        *pText = bytes.substr(0, file.m_nBodyEnd) + "<body>\n" + units + "  </body>" +
                 bytes.substr(file.m_nBodyEnd + file.m_nEmptyBody);
    } else {
        *pText = bytes.substr(0, nAt) + units + bytes.substr(nAt);
    }
    return true;
}

}  // namespace labeltool
