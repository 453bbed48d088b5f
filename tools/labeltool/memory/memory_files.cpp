/*
 * Fills a translation memory with pairs of a base text and its translation, and turns a
 * translation's labels into pairs for a TMX file. readMemories adds the translation's own labels,
 * sends each path through readMemory, and indexes the memory once nothing more is to be added.
 * readMemory tells the format by the file's first bytes and hands over to one of three readers.
 * Each reader reports through a CMemoryRead and sets m_bRead as its last step, so an early return
 * counts as not read. translatedPair and addLabelFile serve the own labels and the label files
 * alike.
 */
#include "memory/memory_files.hpp"

#include "exchange/exchange_format.hpp"
#include "exchange/po.hpp"
#include "label_file/status.hpp"
#include "memory/tmx.hpp"
#include "text/unicode.hpp"

#include "label_format.h"
#include "label_walk.hpp"

#include <algorithm>
#include <map>
#include <set>
#include <cstdlib>
#include <tuple>
#include <utility>

namespace labeltool {

namespace {

// The start of a file as ASCII, to tell its format by: UTF-16 (by its byte
// order mark, or a '<' beside a zero byte) read a unit a byte.
std::string leadingText(const std::string& bytes) {
    // Only the first 8192 bytes are looked at, which is 4096 units of a UTF-16 file. A root
    // element that starts later than that is not seen by readMemory.
    const std::string lead = bytes.substr(0, 8192);
    const bool bLittle = lead.compare(0, 2, "\xFF\xFE") == 0 || lead.compare(0, 2, std::string("<\0", 2)) == 0;
    const bool bBig = lead.compare(0, 2, "\xFE\xFF") == 0 || lead.compare(0, 2, std::string("\0<", 2)) == 0;
    if (!bLittle && !bBig) return lead;
    // Each UTF-16 unit gives its low byte: the even bytes in little-endian order, the odd ones in
    // big-endian. FF FE 3C 00 74 00 starts at index 2 and gives "<t". Characters beyond Latin-1
    // come out as some other byte, so the result serves to tell the format and not as text.
    const std::size_t nMark = lead[0] == '\xFF' || lead[0] == '\xFE' ? 2 : 0;
    std::string text;
    for (std::size_t i = nMark + (bLittle ? 0 : 1); i < lead.size(); i += 2) text += lead[i];
    return text;
}

// A UTF-8 byte order mark and white space before the first '<' are passed over. An empty or blank
// file does not start as XML, so readMemory hands it to the PO reader.
bool startsAsXml(const std::string& bytes) {
    std::size_t nStart = bytes.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
    nStart = bytes.find_first_not_of(" \t\r\n", nStart);
    return nStart != std::string::npos && bytes[nStart] == '<';
}

// The value of a field of a PO header's text ("Language: de\n"); empty when
// it has none.
std::string poHeaderField(const std::string& header, const std::string& name) {
    for (std::size_t nLine = 0; nLine < header.size();) {
        std::size_t nEnd = header.find('\n', nLine);
        if (nEnd == std::string::npos) nEnd = header.size();
        // The colon is part of the comparison, so that "Language" finds "Language: de" and not
        // "Language-Team: ...". The name has to start the line and match in case; the first line
        // that fits wins.
        if (header.compare(nLine, name.size() + 1, name + ":") == 0) {
            std::size_t nValue = nLine + name.size() + 1;
            while (nValue < nEnd && header[nValue] == ' ') ++nValue;
            return header.substr(nValue, nEnd - nValue);
        }
        nLine = nEnd + 1;
    }
    return {};
}

// A PO date (2026-01-04 10:15+0100) as seconds since 1970; 0 when it is none.
std::int64_t poDate(const std::string& text) {
    // As TMX writes it, then the zone.
    if (text.size() < 16 || text[4] != '-' || text[7] != '-' || text[10] != ' ' || text[13] != ':') return 0;
    // 2026-01-04 10:15+0100 becomes 20260104T101500Z, which leaves the check of the digits and
    // ranges to tmxDate. PO gives no seconds, hence the 00.
    const std::string tmx = text.substr(0, 4) + text.substr(5, 2) + text.substr(8, 2) + "T" + text.substr(11, 2) +
                            text.substr(14, 2) + "00Z";
    std::int64_t nDate = tmxDate(tmx);
    // The time was read as if it were UTC, so a zone ahead of UTC is taken off and one behind it
    // is added: with +0100, nZone is 3600 and 10:15 becomes 09:15. Without a zone of full length
    // the time stands as UTC. A 0 from tmxDate is left alone, so that it still means no date.
    if (nDate != 0 && text.size() >= 21 && (text[16] == '+' || text[16] == '-')) {
        const int nZone = std::atoi(text.substr(17, 2).c_str()) * 3600 + std::atoi(text.substr(19, 2).c_str()) * 60;
        nDate += text[16] == '+' ? -nZone : nZone;
    }
    return nDate;
}

std::string languageRefused(const std::string& path, const std::string& stated, const std::string& language) {
    return path + ": a memory of " + stated + ", and the translation is of " + language + ": refused";
}

// Takes from each unit the first variant in the translation's language and the first in the source
// language. The units are gathered first and go into the memory only once the file has been
// accepted.
void readTmxMemory(const CInput& input, const CLanguages& languages, CTranslationMemory& memory, CMemoryRead& read) {
    CTmxFile file;
    std::string error;
    if (!readTmx(input.m_bytes, &file, &error)) {
        read.m_error = input.m_name + ":" + error;
        return;
    }
    const std::size_t nOrigin = memory.addOrigin(input.m_name, false);
    // The translation's own source language counts before the header's srclang. "*all*" there
    // names no single source, so like an absent srclang it leaves source empty, which turns on the
    // rule for two variants below.
    const std::string source = !languages.m_sourceLanguage.empty() ? languages.m_sourceLanguage
                               : file.m_sourceLanguage != "*all*"  ? file.m_sourceLanguage
                                                                   : std::string();
    std::set<std::string> seen;
    std::size_t nMarkup = 0;
    std::size_t nOfLanguage = 0;
    std::vector<CMemoryUnit> units;
    for (const CTmxUnit& unit : file.m_units) {
        const CTmxVariant* pTarget = nullptr;
        const CTmxVariant* pSource = nullptr;
        for (const CTmxVariant& v : unit.m_variants) {
            seen.insert(v.m_language);
            if (pTarget == nullptr && sameLanguage(v.m_language, languages.m_language)) {
                pTarget = &v;
            } else if (pSource == nullptr && !source.empty() && sameLanguage(v.m_language, source)) {
                pSource = &v;
            }
        }
        // A pair with no source language known: the other of two variants.
        if (pTarget != nullptr && pSource == nullptr && source.empty() && unit.m_variants.size() == 2) {
            // With three or more variants nothing tells which one is the source, and the unit
            // gives no pair.
            pSource = &unit.m_variants[pTarget == &unit.m_variants[0] ? 1 : 0];
        }
        if (pTarget == nullptr) continue;
        // Counted before the checks that drop a unit, so that a file whose units have the language
        // but are empty or hold markup is read with no pairs, not refused as one of another
        // language.
        ++nOfLanguage;
        if (pSource == nullptr || pTarget->m_segment.empty() || pSource->m_segment.empty()) continue;
        // CTmxParser leaves the text inside inline elements out of a segment, so the segment may
        // lack words of the original. Such a pair is dropped and counted for the note.
        if (pTarget->m_bMarkup || pSource->m_bMarkup) {
            ++nMarkup;
            continue;
        }
        CMemoryUnit u;
        u.m_source = utf16Text(pSource->m_segment);
        u.m_target = utf16Text(pTarget->m_segment);
        u.m_nOrigin = nOrigin;
        // The closest date wins: the target variant's, then the unit's, then the header's. It
        // stays 0 when none of them is known.
        u.m_nDate = pTarget->m_nDate != 0 ? pTarget->m_nDate : unit.m_nDate != 0 ? unit.m_nDate : file.m_nDate;
        for (const auto& [type, value] : unit.m_properties) {
            // unitsText writes an ID property for each label of a pair, while a memory unit has
            // room for one ID. Each property found overwrites the one before, so the last decides
            // m_bHasID.
            if (type == kTmxLabelId) u.m_bHasID = xmultilang::classifyLabelValue(value.c_str(), &u.m_nID) ==
                                                  xmultilang::ELabelValue::kInteger;
            if (type == kTmxLabelAttribute) u.m_nAttribute = xmultilang::labelAttributeIndex(value.c_str());
        }
        units.push_back(std::move(u));
    }
    // A file with no units at all is not refused, as nothing in it states another language. The
    // message names each language found once, in the set's sorted order.
    if (nOfLanguage == 0 && !file.m_units.empty()) {
        std::string stated;
        for (const std::string& language : seen) stated += (stated.empty() ? "" : ", ") + language;
        read.m_error = languageRefused(input.m_name, stated.empty() ? "no language" : stated, languages.m_language);
        return;
    }
    if (nMarkup > 0) {
        read.m_notes.push_back(input.m_name + ": " + std::to_string(nMarkup) +
                               " units with inline markup passed over (a label text is plain text)");
    }
    read.m_nUnits = units.size();
    for (CMemoryUnit& u : units) memory.add(std::move(u));
    read.m_bRead = true;
}

void readPoMemory(const CInput& input, const CLanguages& languages, CTranslationMemory& memory, CMemoryRead& read) {
    std::vector<CPoMessage> messages;
    std::string error;
    std::string header;
    // The messages are held back until the whole text has been read, so that a syntax error or
    // another Language adds nothing to the memory.
    if (!readPoText(readingOf(input.m_bytes), [&messages](CPoMessage&& m) { messages.push_back(std::move(m)); },
                    &error, &header)) {
        read.m_error = input.m_name + ":" + error;
        return;
    }
    const std::string stated = poHeaderField(header, "Language");
    if (!stated.empty() && !sameLanguage(stated, languages.m_language)) {
        read.m_error = languageRefused(input.m_name, stated, languages.m_language);
        return;
    }
    if (stated.empty()) {
        read.m_notes.push_back(input.m_name + ": its header states no Language; taken as " + languages.m_language);
    }
    const std::int64_t nDate = poDate(poHeaderField(header, "PO-Revision-Date"));
    const std::size_t nOrigin = memory.addOrigin(input.m_name, false);
    for (const CPoMessage& m : messages) {
        // The entry with an empty msgid is the PO header, and a fuzzy entry's translation is still
        // unconfirmed, so neither makes a pair.
        if (m.m_bFuzzy || m.m_str.empty() || m.m_id.empty()) continue;
        CMemoryUnit u;
        u.m_source = utf16Text(m.m_id);
        u.m_target = utf16Text(m.m_str);
        u.m_nOrigin = nOrigin;
        // The date is the header's, so the units of one file share it; a missing or malformed one
        // gives 0.
        u.m_nDate = nDate;
        // The message context counts as a label ID only when it reads as an integer. With another
        // context the pair is still taken, with m_bHasID false.
        u.m_bHasID = xmultilang::classifyLabelValue(m.m_context.c_str(), &u.m_nID) == xmultilang::ELabelValue::kInteger;
        for (const std::string& comment : m.m_comments) {
            // What follows the fixed start of the comment is the attribute's name. Where several
            // comments start so, the last one counts.
            if (comment.compare(0, kAttributeComment.size(), kAttributeComment) == 0) {
                u.m_nAttribute = xmultilang::labelAttributeIndex(comment.c_str() + kAttributeComment.size());
            }
        }
        memory.add(std::move(u));
        ++read.m_nUnits;
    }
    read.m_bRead = true;
}

void readLabelMemory(CInputs& inputs, const std::string& path, const CLanguages& languages,
                     CTranslationMemory& memory, CMemoryRead& read) {
    CLabelFile file;
    std::string error;
    if (!file.read(inputs, path, &error, false)) {
        read.m_error = error;
        read.m_bUnreadable = file.unreadable();
        return;
    }
    const std::string stated = file.rootAttribute(kLanguageAttribute);
    if (!stated.empty() && !sameLanguage(stated, languages.m_language)) {
        read.m_error = languageRefused(path, stated, languages.m_language);
        return;
    }
    // The source language can refuse a label file too, but only when both the file and the
    // translation state one.
    const std::string statedSource = file.rootAttribute(kSourceLanguageAttribute);
    if (!statedSource.empty() && !languages.m_sourceLanguage.empty() &&
        !sameLanguage(statedSource, languages.m_sourceLanguage)) {
        read.m_error = path + ": a memory translated from " + statedSource + ", and the translation is from " +
                       languages.m_sourceLanguage + ": refused";
        return;
    }
    if (stated.empty()) {
        read.m_notes.push_back(path + ": records no language (" + kLanguageAttribute + "); taken as " +
                               languages.m_language);
    }
    // addLabelFile returns no count, so the number of pairs is what the memory grew by. The origin
    // is registered while the call's arguments are evaluated, before a unit refers to it.
    const std::size_t nBefore = memory.size();
    addLabelFile(file, memory.addOrigin(path, false), memory);
    read.m_nUnits = memory.size() - nBefore;
    // No pairs is a note and not a refusal: m_bRead is still set below, and readMemories goes on
    // to the next file.
    if (read.m_nUnits == 0) {
        read.m_notes.push_back(path + ": no label records the base text it translates (x-source), so it gives no "
                               "pair ('labeltool merge BASE " + path + "' records them)");
    }
    read.m_bRead = true;
}

}  // namespace

// The label is judged against its recorded base text: a temporary base label carries that text
// into labelStatus. The pair therefore still holds after the base file's text has changed. pUnit
// is written only when the result is true, and its origin and date are left to the caller.
bool translatedPair(const CLabel& label, CMemoryUnit* pUnit) {
    if (!label.m_bHasSource || label.m_source.empty()) return false;
    CLabel base;
    base.m_text = label.m_source;
    const EStatus eStatus = labelStatus(base, &label);
    if (eStatus != EStatus::kTranslated && eStatus != EStatus::kFinal) return false;
    pUnit->m_source = label.m_source;
    pUnit->m_target = label.m_text;
    pUnit->m_nAttribute = label.m_nAttribute;
    pUnit->m_bHasID = true;
    pUnit->m_nID = label.m_nID;
    return true;
}

// nOrigin has to come from addOrigin of the same memory. The units keep the date 0, since nothing
// here sets one.
void addLabelFile(const CLabelFile& file, std::size_t nOrigin, CTranslationMemory& memory) {
    for (const CLabel& label : file.labels()) {
        CMemoryUnit unit;
        if (!translatedPair(label, &unit)) continue;
        unit.m_nOrigin = nOrigin;
        memory.add(std::move(unit));
    }
}

CMemoryRead readMemory(CInputs& inputs, const std::string& path, const CLanguages& languages,
                       CTranslationMemory& memory) {
    CMemoryRead read;
    const CInput& input = inputs.get(path);
    if (!input.readable()) {
        read.m_bUnreadable = true;
        read.m_error = path + ": " + input.failure();
        return read;
    }
    // find gives npos, the largest value, for a tag that is not there, so a <tmx with no
    // <SingleLang passes the comparison below; where both occur, the earlier one decides. XML with
    // no <tmx goes to the label file reader.
    const std::string bytes = leadingText(input.m_bytes);
    if (!startsAsXml(bytes)) {
        readPoMemory(input, languages, memory, read);
    } else if (bytes.find("<tmx") != std::string::npos && bytes.find("<tmx") < bytes.find("<SingleLang")) {
        readTmxMemory(input, languages, memory, read);
    } else {
        readLabelMemory(inputs, path, languages, memory, read);
    }
    return read;
}

CMemoryRead readMemories(CInputs& inputs, const CLabelFile& file, const CLanguages& languages,
                         const std::vector<std::string>& paths, int nMinScore, CTranslationMemory& memory) {
    CMemoryRead all;
    if (languages.m_language.empty()) {
        all.m_error = file.path() + ": records no language (" + kLanguageAttribute +
                      "), so no memory can be held to it: 'labeltool merge --language LANG' records it";
        return all;
    }
    // Added with bOwn true, the mark that tells the translation's own units from those of the
    // files. They are not counted in m_nUnits, which sums up the files' units only.
    addLabelFile(file, memory.addOrigin(file.path(), true), memory);
    for (const std::string& path : paths) {
        CMemoryRead read = readMemory(inputs, path, languages, memory);
        all.m_notes.insert(all.m_notes.end(), read.m_notes.begin(), read.m_notes.end());
        all.m_nUnits += read.m_nUnits;
        // The failed file's result is returned with the notes of the files before it and its own;
        // its m_nUnits is not the sum. The memory keeps what the earlier files added but has not
        // been indexed, so the caller must not look for matches in it.
        if (!read.m_bRead) {
            read.m_notes = all.m_notes;
            return read;
        }
    }
    memory.index(nMinScore);
    all.m_bRead = true;
    return all;
}

void addTranslatedPairs(const CLabelFile& baseFile, const CLabelFile& file, const CLanguages& languages,
                        std::vector<CTmxPair>& pairs) {
    // Maps a whole pair, its languages included, to its place in pairs. The pairs already given
    // are entered first; where two of them are equal, emplace keeps the first, which then gains
    // the IDs.
    std::map<std::tuple<std::string, std::string, std::u16string, std::u16string>, std::size_t> known;
    for (std::size_t i = 0; i < pairs.size(); ++i) {
        known.emplace(std::make_tuple(pairs[i].m_sourceLanguage, pairs[i].m_language, pairs[i].m_source,
                                      pairs[i].m_target), i);
    }
    for (const CLabel& base : baseFile.labels()) {
        const CLabel* pLabel = file.find(base.m_nID);
        // A base label without text, or without a counterpart in the translation, gives no pair.
        if (base.m_text.empty() || pLabel == nullptr) continue;
        const EStatus eStatus = labelStatus(base, pLabel);
        if (eStatus != EStatus::kTranslated && eStatus != EStatus::kFinal) continue;
        const std::string attribute = xmultilang::kLabelAttributes[pLabel->m_nAttribute];
        // pairs.size() is the place a new pair is about to get; for a known pair emplace ignores
        // it and gives the old place. Labels 5 and 9 with the same base text and translation end
        // up as one pair with the IDs 5 and 9.
        const auto [it, bNew] = known.emplace(
            std::make_tuple(languages.m_sourceLanguage, languages.m_language, base.m_text, pLabel->m_text), pairs.size());
        if (bNew) {
            pairs.push_back({languages.m_sourceLanguage, languages.m_language, base.m_text, pLabel->m_text, {},
                             attribute, 0});
        }
        // The reference is taken after push_back, which may move the vector's elements. Once two
        // labels of a pair differ in attribute it stays empty, since nothing here sets it again.
        CTmxPair& pair = pairs[it->second];
        pair.m_ids.push_back(base.m_nID);
        // Written only when every label of the pair has it.
        if (pair.m_attribute != attribute) pair.m_attribute.clear();
    }
}

}  // namespace labeltool
