// labeltool import TRANSLATION FILE: the texts of a PO or XLIFF file (told
// apart by content) taken into a translation, in place, and the result
// checked as check does.
#include "commands/command.hpp"

#include "check/check.hpp"
#include "exchange_format.hpp"
#include "label_file.hpp"
#include "po.hpp"
#include "unicode.hpp"

#include "label_format.h"
#include "label_walk.hpp"

#include <tinyxml.h>

#include <map>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace labeltool {

namespace {

struct COptions {
    std::string m_translation;
    std::string m_input;
    std::string m_output;
};

// One unit of an exchange file, as read.
struct CUnit {
    int m_nID = 0;
    int m_nAttribute = -1;   // index into kLabelAttributes; -1 when the file does not say
    std::u16string m_source;
    std::u16string m_text;
    EUnitState m_eState = EUnitState::kUntranslated;
};

// A label ID written as labeltool writes it: a plain decimal within range.
bool classifyId(const char* szValue, int* pnID) {
    return xmultilang::classifyLabelValue(szValue, pnID) == xmultilang::ELabelValue::kInteger &&
           std::to_string(*pnID) == szValue;
}

// ---- XLIFF 1.2 ----------------------------------------------------------------

EUnitState unitState(const char* szState, const std::u16string& text) {
    if (text.empty()) return EUnitState::kUntranslated;
    const std::string state = szState ? szState : "";
    if (state == "needs-translation") return EUnitState::kUntranslated;
    if (state.compare(0, 6, "needs-") == 0) return EUnitState::kNeedsReview;
    if (state == "final") return EUnitState::kFinal;
    return EUnitState::kTranslated;
}

// The parser keeps white space as written while the object lives (labeltool
// is single-threaded; the setting is the parser's own global).
struct CKeepWhiteSpace {
    const bool m_bWas = TiXmlBase::IsWhiteSpaceCondensed();
    CKeepWhiteSpace() { TiXmlBase::SetCondenseWhiteSpace(false); }
    ~CKeepWhiteSpace() { TiXmlBase::SetCondenseWhiteSpace(m_bWas); }
};

std::u16string elementText(const TiXmlElement* e) {
    const char* sz = e ? e->GetText() : nullptr;
    return sz ? utf16Text(sz) : std::u16string();
}

// A target's text: its text and CDATA nodes together, comments passed over;
// false when it holds anything else (inline markup).
bool targetText(const TiXmlElement* pTarget, std::u16string* pText) {
    std::string text;
    for (const TiXmlNode* p = pTarget ? pTarget->FirstChild() : nullptr; p != nullptr; p = p->NextSibling()) {
        if (p->ToComment() != nullptr) continue;
        if (p->ToText() == nullptr) return false;
        text += p->Value();
    }
    *pText = utf16Text(text);
    return true;
}

// The label ID a PO-to-XLIFF conversion keeps as the unit's location (its
// trans-unit ids are then a count of its own); null when there is none.
const char* poReference(const TiXmlElement& unit) {
    for (const TiXmlElement* g = unit.FirstChildElement("context-group"); g; g = g->NextSiblingElement("context-group")) {
        const char* szName = g->Attribute("name");
        if (szName == nullptr || std::string(szName) != "po-reference") continue;
        for (const TiXmlElement* c = g->FirstChildElement("context"); c; c = c->NextSiblingElement("context")) {
            const char* szType = c->Attribute("context-type");
            if (szType && std::string(szType) == "sourcefile" && c->GetText()) return c->GetText();
        }
    }
    return nullptr;
}

void collectUnits(const TiXmlElement& parent, std::vector<CUnit>* pUnits, std::vector<std::string>* pProblems) {
    for (const TiXmlElement* e = parent.FirstChildElement(); e != nullptr; e = e->NextSiblingElement()) {
        if (std::string(e->Value()) != "trans-unit") {
            collectUnits(*e, pUnits, pProblems);
            continue;
        }
        // A PO header carried over by a PO-to-XLIFF conversion is no label.
        if (const char* szType = e->Attribute("restype"); szType && std::string(szType) == "x-gettext-domain-header") {
            continue;
        }
        CUnit unit;
        const char* szID = poReference(*e);
        if (szID == nullptr) szID = e->Attribute("id");
        int nID = 0;
        if (szID == nullptr || classifyId(szID, &nID) == false) {
            pProblems->push_back("line " + std::to_string(e->Row()) + ": trans-unit id is not a label ID");
            continue;
        }
        unit.m_nID = nID;
        if (const char* szName = e->Attribute("resname")) unit.m_nAttribute = xmultilang::labelAttributeIndex(szName);
        unit.m_source = elementText(e->FirstChildElement("source"));
        const TiXmlElement* pTarget = e->FirstChildElement("target");
        if (!targetText(pTarget, &unit.m_text)) {
            pProblems->push_back("line " + std::to_string(pTarget->Row()) + ": label ID " + szID +
                                 ": inline markup in a target is not a label text; not taken");
            continue;
        }
        unit.m_eState = unitState(pTarget ? pTarget->Attribute("state") : nullptr, unit.m_text);
        pUnits->push_back(unit);
    }
}

bool readXliff(const std::string& bytes, std::vector<CUnit>* pUnits, std::vector<std::string>* pProblems,
               std::string* pError) {
    TiXmlDocument doc;
    doc.SetTabSize(1);
    {
        const CKeepWhiteSpace keep;
        doc.Parse(bytes.c_str(), nullptr, TIXML_ENCODING_UTF8);
    }
    const TiXmlElement* pRoot = doc.RootElement();
    if (doc.Error() || pRoot == nullptr || std::string(pRoot->Value()) != "xliff") {
        *pError = doc.Error() ? std::to_string(doc.ErrorRow()) + ": " + doc.ErrorDesc() : "not an XLIFF file";
        return false;
    }
    collectUnits(*pRoot, pUnits, pProblems);
    return true;
}

// ---- PO -----------------------------------------------------------------------

// The messages of a PO file as read: a named file through the build's PO
// reader; standard input, of which only the bytes are left, through
// labeltool's own reading of PO text.
bool readPoMessages(const CInput& input, std::vector<CPoMessage>* pMessages, std::string* pError) {
    if (input.m_name != "-") return readPoFile(input.m_name, pMessages, pError);
    if (readPoText(input.m_bytes, pMessages, pError)) return true;
    *pError = input.m_name + ":" + *pError;
    return false;
}

bool readPo(const CInput& input, std::vector<CUnit>* pUnits, std::vector<std::string>* pProblems,
            std::string* pError) {
    std::vector<CPoMessage> messages;
    if (!readPoMessages(input, &messages, pError)) return false;
    for (const CPoMessage& m : messages) {
        CUnit unit;
        if (!classifyId(m.m_context.c_str(), &unit.m_nID)) {
            pProblems->push_back("msgctxt \"" + m.m_context + "\" is not a label ID");
            continue;
        }
        for (const std::string& comment : m.m_comments) {
            if (comment.compare(0, kAttributeComment.size(), kAttributeComment) == 0) {
                unit.m_nAttribute = xmultilang::labelAttributeIndex(comment.c_str() + kAttributeComment.size());
            }
        }
        unit.m_source = utf16Text(m.m_id);
        unit.m_text = utf16Text(m.m_str);
        unit.m_eState = m.m_str.empty()     ? EUnitState::kUntranslated
                        : m.m_bFuzzy        ? EUnitState::kNeedsReview
                        : m.m_str == m.m_id ? EUnitState::kFinal
                                            : EUnitState::kTranslated;
        pUnits->push_back(unit);
    }
    return true;
}

std::string stateName(EUnitState e) {
    switch (e) {
        case EUnitState::kNeedsReview: return kStateNeedsReview;
        case EUnitState::kFinal: return kStateFinal;
        default: return kStateTranslated;
    }
}

// Whether the label already says what the unit says.
bool agrees(const CLabel& label, const CUnit& unit) {
    if (label.m_text != unit.m_text) return false;
    switch (unit.m_eState) {
        case EUnitState::kNeedsReview: return label.m_state == kStateNeedsReview;
        case EUnitState::kFinal: return label.m_state == kStateFinal;
        default:
            return label.m_state.empty() || label.m_state == kStateTranslated || label.m_state == kStateFinal ||
                   (label.m_state == kStateNew && label.m_bHasSource && label.m_text != label.m_source);
    }
}

int runImport(CInputs& inputs, const std::string& translation, const std::string& input, const std::string& output,
              std::ostream& out, std::ostream& err) {
    CLabelFile file;
    std::string error;
    if (!file.read(inputs, translation, &error)) return readFailure(err, file, error);
    const CInput& exchange = inputs.get(input);
    if (!exchange.readable()) return failUnreadable(err, exchange);
    const std::string& bytes = exchange.m_bytes;
    std::size_t nStart = bytes.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
    nStart = bytes.find_first_not_of(" \t\r\n", nStart);
    const bool bXliff = nStart != std::string::npos && bytes[nStart] == '<';

    std::vector<CUnit> units;
    std::vector<std::string> problems;
    const bool bRead = bXliff ? readXliff(bytes, &units, &problems, &error) : readPo(exchange, &units, &problems, &error);
    if (!bRead) return fail(err, bXliff ? input + ":" + error : error);

    // One text per label: a label the file names twice is taken from its
    // first unit only.
    std::map<int, std::size_t> seen;
    std::vector<CUnit> distinct;
    for (const CUnit& unit : units) {
        if (seen.insert({unit.m_nID, distinct.size()}).second) {
            distinct.push_back(unit);
        } else {
            problems.push_back("label ID " + std::to_string(unit.m_nID) + " comes more than once; only its first "
                               "text is taken");
        }
    }
    units.swap(distinct);

    CLabelEditor editor(file);
    std::size_t nTaken = 0;
    std::size_t nReview = 0;
    std::size_t nRefused = 0;
    std::size_t nUnknown = 0;
    // A label the translation lacks goes in after the label that precedes
    // it in the exchange file, with the attribute name the file gives.
    const CLabel* pAnchor = nullptr;
    std::size_t nAdded = 0;
    for (const CUnit& unit : units) {
        const CLabel* pLabel = file.find(unit.m_nID);
        if (pLabel != nullptr) pAnchor = pLabel;
        if (unit.m_eState == EUnitState::kUntranslated) continue;
        if (unit.m_text.size() > kHostUnits) {
            problems.push_back("label ID " + std::to_string(unit.m_nID) + ": the text has " +
                               std::to_string(unit.m_text.size()) + " UTF-16 units and the host shows at most " +
                               std::to_string(kHostUnits) + "; not taken: " + escapedText(unit.m_text));
            ++nRefused;
            continue;
        }
        if (pLabel == nullptr) {
            if (unit.m_nAttribute < 0) {
                problems.push_back("label ID " + std::to_string(unit.m_nID) + " is not in " + translation +
                                   " and the file names no label attribute for it; not taken ('labeltool merge' "
                                   "adds the base's labels)");
                ++nUnknown;
                continue;
            }
            std::vector<std::pair<std::string, std::u16string>> attributes;
            if (!unit.m_source.empty()) attributes.emplace_back(kSourceAttribute, unit.m_source);
            attributes.emplace_back(kStateAttribute, utf16Text(stateName(unit.m_eState)));
            editor.insertLabel(pAnchor, unit.m_nAttribute, unit.m_nID, unit.m_text, attributes);
            ++nAdded;
            ++(unit.m_eState == EUnitState::kNeedsReview ? nReview : nTaken);
            continue;
        }
        if (agrees(*pLabel, unit)) continue;
        if (pLabel->m_text != unit.m_text) editor.setText(*pLabel, unit.m_text);
        const std::string state = stateName(unit.m_eState);
        if (state != pLabel->m_state) editor.setAttribute(*pLabel, kStateAttribute, utf16Text(state));
        if (!unit.m_source.empty() && (!pLabel->m_bHasSource || pLabel->m_source != unit.m_source)) {
            editor.setAttribute(*pLabel, kSourceAttribute, unit.m_source);
        }
        ++(unit.m_eState == EUnitState::kNeedsReview ? nReview : nTaken);
    }
    for (const std::string& problem : problems) err << "labeltool: " << input << ": " << problem << "\n";

    const std::string target = output.empty() ? translation : output;
    if (!output.empty() || editor.changed()) {
        if (!writeFileBytes(target, editor.result(), &error)) return fail(err, error);
    }
    // The result as the library will read it.
    const CCheckResult check = checkLabelFile(target);
    std::size_t nErrors = 0;
    for (const CFinding& f : check.m_findings) {
        out << target << ":" << f.m_nLine << ":" << f.m_nColumn << ": "
            << (f.m_eSeverity == ESeverity::kError ? "error: " : "warning: ") << f.m_message << "\n";
        nErrors += f.m_eSeverity == ESeverity::kError;
    }
    out << target << ": " << nTaken << (nTaken == 1 ? " text taken, " : " texts taken, ") << nReview << " marked for review";
    if (nAdded > 0) out << " (" << nAdded << " of them added as new labels)";
    out << ", " << nRefused << " refused, " << nUnknown << " unknown IDs from " << (bXliff ? "XLIFF " : "PO ") << input << "; check: "
        << nErrors << (nErrors == 1 ? " error, " : " errors, ") << check.m_findings.size() - nErrors
        << (check.m_findings.size() - nErrors == 1 ? " warning" : " warnings") << "\n";
    return nRefused > 0 || nErrors > 0 ? kExitFailure : kExitOk;
}

}  // namespace

void setupImport(CLI::App& app, CCommandContext& context) {
    const auto o = std::make_shared<COptions>();
    CLI::App* pImport = app.add_subcommand(
        "import", "Take the texts of a PO or XLIFF file (told apart by content) into a translation, in place.");
    pImport->add_option("TRANSLATION", o->m_translation, "the translation")->required();
    pImport->add_option("FILE", o->m_input, "the PO or XLIFF file")->required();
    pImport->add_option("-o,--output", o->m_output, "write the result here instead");
    pImport->footer("Texts longer than the host's 99 UTF-16 units are refused; the result is checked as\n"
                    "'labeltool check' does.\nExit status: 0 on success, 1 when a text is refused or the "
                    "check finds errors, 2 for a usage error, 3 when a file cannot be read.");
    runWith(*pImport, context, [&context, o] {
        return runImport(context.m_inputs, o->m_translation, o->m_input, o->m_output, context.m_out, context.m_err);
    });
}

}  // namespace labeltool
