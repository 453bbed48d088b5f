/*
 * Queues changes to a label file as replacements of byte ranges and splices them into a new copy
 * of the file on request. Every range refers to the unedited bytes, so queuing one edit never
 * shifts another, and lookups made while editing do not see what is already queued. Changes of
 * text are also recorded as events, which are later replayed into the list of texts that the
 * edited file should give. The spliced bytes and that list go together to verifyEdited, whose
 * answer decides whether the result is accepted.
 */
#include "label_file/editor.hpp"

#include "label_file/read_back.hpp"
#include "text/unicode.hpp"
#include "xml/escaping.hpp"

#include "label_walk.hpp"
#include "utf8_text.hpp"

#include <algorithm>

namespace labeltool {

namespace {

// A text as the loader stores it once written as labelContent writes it:
// each unpaired surrogate U+FFFD, through the loader's own conversion.
std::u16string storedText(const std::u16string& text) {
    char16_t wzBuffer[xmultilang::kTextCapacity];
    return std::u16string(wzBuffer, xmultilang::convertLabelText(utf8Text(text).c_str(), wzBuffer));
}

// Whether storedText gives text back as it is: it fits with its terminator,
// and holds no surrogate and no U+0000, so that its UTF-8 is well-formed and
// converts back unit for unit.
bool storesAsGiven(std::u16string_view text) {
    if (text.size() >= xmultilang::kTextCapacity) return false;
    for (const char16_t c : text) {
        // Paired surrogates are turned down too, though they may convert back unchanged; such a
        // text merely takes the longer way through storedText.
        if (c == 0 || (c >= 0xD800 && c <= 0xDFFF)) return false;
    }
    return true;
}

}  // namespace

void CLabelEditor::add(std::size_t nBegin, std::size_t nEnd, const std::string& bytes) {
    // The offset is taken before the bytes are appended: with 10 bytes already held, an edit of 4
    // records offset 10 and length 4. An offset stays good when m_editBytes reallocates, which a
    // pointer would not.
    m_edits.push_back({nBegin, nEnd, m_editBytes.size(), bytes.size(), m_edits.size()});
    m_editBytes += bytes;
}

void CLabelEditor::addTextEvent(int nID, CTextEvent::EKind eKind, const std::u16string& text) {
    m_textEvents.push_back({nID, eKind, m_textBytes.size(), text.size()});
    m_textBytes += text;
}

std::optional<CAttributeSpan> CLabelEditor::attribute(const CLabel& label, const char* szName) const {
    for (const CAttributeSpan& a : m_file.attributesOf(element(label))) {
        if (m_file.nameOf(a) == szName) return a;
    }
    return std::nullopt;
}

void CLabelEditor::setText(const CLabel& label, const std::u16string& text) {
    addTextEvent(label.m_nID, CTextEvent::EKind::kSet, text);
    const CElementSpan& e = element(label);
    if (e.m_bSelfClosing) {
        // The range starts after the last attribute, so it swallows the "/>" and any white space
        // before it. An attribute added to the same element is an empty range at the same offset;
        // applied sorts it first, so it lands inside the start tag whichever was queued first.
        add(e.m_nAttributesEnd, e.m_nEnd, ">" + labelContent(text) + "</" + std::string(m_file.nameOf(e)) + ">");
    } else {
        add(e.m_nContentBegin, e.m_nContentEnd, labelContent(text));
    }
}

void CLabelEditor::setAttribute(const CLabel& label, const char* szName, const std::u16string& value) {
    setElementAttribute(element(label), szName, value);
}

void CLabelEditor::setRootAttribute(const char* szName, const std::u16string& value) {
    setElementAttribute(m_file.root(), szName, value);
}

void CLabelEditor::setElementAttribute(const CElementSpan& e, const char* szName, const std::u16string& value) {
    for (const CAttributeSpan& a : m_file.attributesOf(e)) {
        // Just the value between the quotes is replaced, which leaves the spacing and the quotes
        // as they were.
        if (m_file.nameOf(a) == szName) return add(a.m_nValueBegin, a.m_nValueEnd, attributeValue(value));
    }
    const char cQuote = quoteOf(e);
    // An empty range, so nothing is overwritten. Several attributes added to one element share
    // this offset and come out in the order they were queued.
    add(e.m_nAttributesEnd, e.m_nAttributesEnd, std::string(" ") + szName + "=" + cQuote + attributeValue(value) + cQuote);
}

char CLabelEditor::quoteOf(const CElementSpan& e) const {
    // Needs a file with at least one label, since front() of an empty list is undefined.
    const CElementSpan& first = m_file.elements()[m_file.labels().front().m_nElement];
    for (const CElementSpan* p : {&e, &first}) {
        const std::vector<CAttributeSpan> attributes = m_file.attributesOf(*p);
        if (!attributes.empty() && attributes.front().m_nValueBegin > 0) {
            // The byte just before a value is its opening quote.
            return m_file.bytes()[attributes.front().m_nValueBegin - 1];
        }
    }
    return '"';
}

std::size_t CLabelEditor::lineAfter(const CElementSpan& e) const {
    const std::string& s = m_file.bytes();
    std::size_t p = e.m_nEnd;
    for (;;) {
        while (p < s.size() && (s[p] == ' ' || s[p] == '\t')) ++p;
        // At the end of the file p equals s.size(), where compare sees an empty string and the
        // loop ends without throwing.
        if (s.compare(p, 4, "<!--") != 0) break;
        const std::size_t nEnd = s.find("-->", p + 4);
        if (nEnd == std::string::npos) return std::string::npos;
        // A comment that spans lines is skipped whole, so the line end found below may be on a
        // later line than the element.
        p = nEnd + 3;
    }
    // Tested before the single characters, or a "\r\n" would be split and new bytes put between
    // its halves.
    if (s.compare(p, 2, "\r\n") == 0) return p + 2;
    if (p < s.size() && (s[p] == '\n' || s[p] == '\r')) return p + 1;
    return std::string::npos;
}

void CLabelEditor::removeAttribute(const CLabel& label, const char* szName) {
    // The range runs from the white space before the name through the closing quote. In a="1"
    // x-state="new", counted from 0, removing x-state takes bytes 5 to 18 and leaves a="1". An
    // absent attribute queues nothing.
    if (const std::optional<CAttributeSpan> a = attribute(label, szName)) add(a->m_nBegin, a->m_nValueEnd + 1, "");
}

void CLabelEditor::insertLabel(const CLabel* pAfter, int nAttribute, int nID, const std::u16string& text,
                               const std::vector<std::pair<std::string, std::u16string>>& attributes) {
    const CElementSpan& near = m_file.elements()[(pAfter ? *pAfter : m_file.labels().front()).m_nElement];
    const std::string q(1, quoteOf(near));
    std::string element = std::string("<") + xmultilang::kFirstLabelName + " " +
                          xmultilang::kLabelAttributes[nAttribute] + "=" + q + std::to_string(nID) + q;
    for (const auto& [name, value] : attributes) element += " " + name + "=" + q + attributeValue(value) + q;
    element += ">" + labelContent(text) + "</" + xmultilang::kFirstLabelName + ">";
    addTextEvent(nID, CTextEvent::EKind::kInserted, text);
    if (pAfter != nullptr) {
        // After the anchor's whole line, the comments that end it included,
        // so that a note stays with the label it is written beside.
        const CElementSpan& anchor = near;
        const std::size_t nLine = lineAfter(anchor);
        if (nLine != std::string::npos) {
            add(nLine, nLine, m_file.indentOf(anchor) + element + m_file.lineEnd());
        } else {
            // Something other than blanks and comments follows on the line, or the file ends
            // there, so the new element brings its line end in front and whatever followed the
            // anchor now follows it.
            add(anchor.m_nEnd, anchor.m_nEnd, m_file.lineEnd() + m_file.indentOf(anchor) + element);
        }
    } else {
        const CElementSpan& anchor = m_file.elements()[m_file.labels().front().m_nElement];
        // The new element takes over the indent already standing before the anchor; the anchor
        // gets a fresh line and a copy of that indent.
        add(anchor.m_nBegin, anchor.m_nBegin, element + m_file.lineEnd() + m_file.indentOf(anchor));
    }
}

void CLabelEditor::removeLabel(const CLabel& label) {
    addTextEvent(label.m_nID, CTextEvent::EKind::kRemoved, std::u16string());
    // Were the earlier elements left in place, the last of them would define the ID again and the
    // label would come back with an older text.
    for (const std::size_t nElement : m_file.shadowedBy(label)) removeElement(m_file.elements()[nElement]);
    removeElement(element(label));
}

void CLabelEditor::removeElement(const CElementSpan& e) {
    const std::string& s = m_file.bytes();
    std::size_t nBegin = e.m_nBegin;
    while (nBegin > 0 && (s[nBegin - 1] == ' ' || s[nBegin - 1] == '\t')) --nBegin;
    std::size_t nEnd = e.m_nEnd;
    while (nEnd < s.size() && (s[nEnd] == ' ' || s[nEnd] == '\t')) ++nEnd;
    const bool bLineStart = nBegin == 0 || s[nBegin - 1] == '\n' || s[nBegin - 1] == '\r';
    // The end of the file does not count as a line end, so an element on an unterminated last line
    // loses its own bytes only.
    const bool bLineEnd = nEnd < s.size() && (s[nEnd] == '\n' || s[nEnd] == '\r');
    if (bLineStart && bLineEnd) {
        nEnd += s.compare(nEnd, 2, "\r\n") == 0 ? 2 : 1;
        add(nBegin, nEnd, "");
    } else {
        // The element shares its line, perhaps with a comment, so the blanks around it stay.
        add(e.m_nBegin, e.m_nEnd, "");
    }
}

std::string CLabelEditor::applied() const {
    std::vector<const CEdit*> edits;
    edits.reserve(m_edits.size());
    for (const CEdit& edit : m_edits) edits.push_back(&edit);
    const std::size_t nGrowth = m_editBytes.size();
    // At one offset an insertion precedes a replacement, because its end is smaller. This lets a
    // label be inserted at the start of a line that another edit removes; the other way round, the
    // check below would throw.
    std::sort(edits.begin(), edits.end(), [](const CEdit* a, const CEdit* b) {
        if (a->m_nBegin != b->m_nBegin) return a->m_nBegin < b->m_nBegin;
        if (a->m_nEnd != b->m_nEnd) return a->m_nEnd < b->m_nEnd;
        return a->m_nOrder < b->m_nOrder;
    });
    const std::string& s = m_file.bytes();
    std::string out;
    out.reserve(s.size() + nGrowth);
    std::size_t nDone = 0;
    for (const CEdit* pEdit : edits) {
        const CEdit& edit = *pEdit;
        // Ranges may touch but not overlap: after an edit ending at 40, one beginning at 40 passes
        // and one at 39 throws.
        if (edit.m_nBegin < nDone) throw std::logic_error("overlapping edits of a label file");
        out.append(s, nDone, edit.m_nBegin - nDone);
        out.append(m_editBytes, edit.m_nBytes, edit.m_nLength);
        nDone = edit.m_nEnd;
    }
    out.append(s, nDone, std::string::npos);
    return out;
}

CExpectedLabels CLabelEditor::expected() const {
    CExpectedLabels expected;
    if (m_edits.empty()) return expected;
    using EKind = CExpectedLabels::EKind;
    using EEvent = CTextEvent::EKind;

    // Each ID's events replayed in order: a text set or inserted is its
    // text, a removal takes the text away; a text set after a removal
    // leaves the label removed, an insertion brings it back.
    struct CFinal {
        int m_nID;
        bool m_bRemoved;
        const CTextEvent* m_pText;   // null: none
    };
    std::vector<const CTextEvent*> events;
    events.reserve(m_textEvents.size());
    for (const CTextEvent& event : m_textEvents) events.push_back(&event);
    // The sort must be stable, since the replay below depends on each ID's events keeping the
    // order in which they were queued.
    std::stable_sort(events.begin(), events.end(),
                     [](const CTextEvent* a, const CTextEvent* b) { return a->m_nID < b->m_nID; });
    std::vector<CFinal> finals;
    for (const CTextEvent* pEvent : events) {
        if (finals.empty() || finals.back().m_nID != pEvent->m_nID) finals.push_back({pEvent->m_nID, false, nullptr});
        CFinal& final = finals.back();
        switch (pEvent->m_eKind) {
            case EEvent::kSet: final.m_pText = pEvent; break;
            case EEvent::kInserted: final.m_pText = pEvent; final.m_bRemoved = false; break;
            case EEvent::kRemoved: final.m_pText = nullptr; final.m_bRemoved = true; break;
        }
    }
    // Frees the list early. The pointers in finals stay valid because they point into
    // m_textEvents, not into this list.
    std::vector<const CTextEvent*>().swap(events);
    const auto finalOf = [&finals](int nID) -> const CFinal* {
        // The binary search works because finals was built from events sorted by ID.
        const auto it = std::lower_bound(finals.begin(), finals.end(), nID,
                                         [](const CFinal& f, int n) { return f.m_nID < n; });
        return it == finals.end() || it->m_nID != nID ? nullptr : &*it;
    };
    const auto textOf = [this](const CTextEvent& event) {
        return std::u16string_view(m_textBytes).substr(event.m_nText, event.m_nLength);
    };

    std::vector<CExpectedLabels::CEntry>& entries = expected.m_entries;
    entries.reserve(m_file.labels().size() + finals.size());
    const auto add = [&](int nID, int nLine, std::size_t nOrder, EKind eKind, std::u16string_view text) {
        entries.push_back({nID, nLine, nOrder, expected.m_texts.size(), text.size(), eKind});
        expected.m_texts += text;
    };
    const auto addStored = [&](int nID, int nLine, std::size_t nOrder, EKind eKind, std::u16string_view text) {
        if (storesAsGiven(text)) return add(nID, nLine, nOrder, eKind, text);
        // The loader would change this text or could not hold it whole, so the entry expects what
        // it will store instead of what was asked for.
        add(nID, nLine, nOrder, eKind, storedText(std::u16string(text)));
    };
    const std::vector<CLabel>& labels = m_file.labels();
    std::size_t nRemoved = 0;
    std::size_t nTexts = 0;
    for (const CFinal& final : finals) {
        nRemoved += final.m_bRemoved;
        nTexts += final.m_pText != nullptr;
    }
    for (std::size_t i = 0; i < labels.size(); ++i) {
        const CLabel& label = labels[i];
        const CFinal* pFinal = finalOf(label.m_nID);
        if (pFinal != nullptr && pFinal->m_bRemoved) {
            add(label.m_nID, label.m_nLine, i, EKind::kRemoved, std::u16string_view());
        } else if (pFinal != nullptr && pFinal->m_pText != nullptr) {
            // A label removed and then inserted again under its ID also ends here, as edited and
            // not as added, because the file already had that ID.
            addStored(label.m_nID, label.m_nLine, i, EKind::kEdited, textOf(*pFinal->m_pText));
        } else {
            add(label.m_nID, label.m_nLine, i, EKind::kKept, label.m_text);
        }
    }
    for (const CFinal& final : finals) {
        // An ID inserted and then removed has no text left and gets no entry. Those added have no
        // line in the unedited file, hence 0, and an order after its last label.
        if (final.m_pText != nullptr && m_file.find(final.m_nID) == nullptr) {
            addStored(final.m_nID, 0, labels.size(), EKind::kAdded, textOf(*final.m_pText));
        }
    }
    std::sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) { return a.m_nID < b.m_nID; });
    // Held while the edited file is read back: no more than it needs.
    expected.m_texts.shrink_to_fit();
    // With 3 labels, removing all 3 gives true; removing them and inserting one under a new ID
    // gives false, as nTexts is 1.
    expected.m_bEmptied = labels.size() == nRemoved && nTexts == 0;
    return expected;
}

bool CLabelEditor::verifiedResult(std::string* pBytes, std::string* pError, CProgress* pProgress,
                                  CParsedBytes* pParsed) const {
    *pBytes = applied();
    // pBytes is already filled here, so it holds the edited bytes even when the check fails.
    return verifyEdited(m_file.path(), *pBytes, expected(), pError, pProgress, pParsed);
}

std::string CLabelEditor::result() const {
    std::string bytes;
    std::string error;
    if (!verifiedResult(&bytes, &error)) throw CEditRefused(error);
    return bytes;
}

}  // namespace labeltool
