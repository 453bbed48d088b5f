// PO text written and read by labeltool itself.
#include "po.hpp"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <utility>

namespace labeltool {

namespace {

// Turns messages into PO text and parses such text back. Writing escapes each string and splits it
// at its line breaks; reading undoes this line by line, gathering one message in current until a
// later line or the end of the text shows that it is complete. A string may continue over several
// lines, so the reader remembers which field the last keyword opened and appends to it. Completed
// messages go to the caller's list as they are found, so a failed read can leave some there.
std::string quoted(const std::string& s) {
    std::string out = "\"";
    for (const char c : s) {
        switch (c) {
            case '\\': out += "\\\\"; break;
            case '"': out += "\\\""; break;
            case '\n': out += "\\n"; break;
            case '\t': out += "\\t"; break;
            case '\r': out += "\\r"; break;
            case '\a': out += "\\a"; break;
            case '\b': out += "\\b"; break;
            case '\f': out += "\\f"; break;
            case '\v': out += "\\v"; break;
            default:
                // The cast keeps UTF-8 bytes from 0x80 up out of this branch where char is signed.
                // Byte 0x1B becomes \033: with three digits written, a digit that follows in the
                // text is not read as part of the escape.
                if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) {
                    char szOctal[8];
                    std::snprintf(szOctal, sizeof szOctal, "\\%03o", static_cast<unsigned>(static_cast<unsigned char>(c)));
                    out += szOctal;
                } else {
                    out += c;
                }
        }
    }
    return out + "\"";
}

// keyword "text", or keyword "" and one line per piece when the text holds
// line breaks before its end.
void appendString(std::string& out, const std::string& prefix, const char* szKeyword, const std::string& s) {
    const std::size_t nBreak = s.find('\n');
    if (nBreak == std::string::npos || nBreak + 1 == s.size()) {
        out += prefix + szKeyword + " " + quoted(s) + "\n";
        return;
    }
    // "a\nb" becomes the keyword with "", then "a\n" and "b" on lines of their own. The prefix is
    // repeated on them, so a previous msgid stays within its #| lines.
    out += prefix + szKeyword + " \"\"\n";
    for (std::size_t nBegin = 0; nBegin < s.size();) {
        const std::size_t nEnd = s.find('\n', nBegin);
        const std::size_t nNext = nEnd == std::string::npos ? s.size() : nEnd + 1;
        out += prefix + quoted(s.substr(nBegin, nNext - nBegin)) + "\n";
        nBegin = nNext;
    }
}

// A quoted string at s[*pnPos]; false when it is not one.
bool readQuoted(const std::string& s, std::size_t nPos, std::string* pOut) {
    while (nPos < s.size() && (s[nPos] == ' ' || s[nPos] == '\t')) ++nPos;
    if (nPos >= s.size() || s[nPos] != '"') return false;
    for (++nPos; nPos < s.size(); ++nPos) {
        char c = s[nPos];
        if (c == '"') {
            // After the closing quote only blanks may follow; other text makes the line malformed.
            for (++nPos; nPos < s.size(); ++nPos) {
                if (s[nPos] != ' ' && s[nPos] != '\t') return false;
            }
            return true;
        }
        if (c == '\\') {
            if (++nPos >= s.size()) return false;
            c = s[nPos];
            switch (c) {
                case 'n': *pOut += '\n'; break;
                case 't': *pOut += '\t'; break;
                case 'r': *pOut += '\r'; break;
                case 'a': *pOut += '\a'; break;
                case 'b': *pOut += '\b'; break;
                case 'f': *pOut += '\f'; break;
                case 'v': *pOut += '\v'; break;
                case '\\': case '"': case '\'': case '?': *pOut += c; break;
                // Takes as many hex digits as follow and keeps the low byte: \x4B is 4 * 16 + 11 =
                // 75, the letter K. Setting bit 0x20 folds upper case to lower before the
                // subtraction.
                case 'x': {
                    unsigned nValue = 0;
                    int nDigits = 0;
                    while (nPos + 1 < s.size() && std::isxdigit(static_cast<unsigned char>(s[nPos + 1]))) {
                        const char d = s[++nPos];
                        nValue = nValue * 16 + static_cast<unsigned>(d <= '9' ? d - '0' : (d | 0x20) - 'a' + 10);
                        ++nDigits;
                    }
                    if (nDigits == 0) return false;
                    *pOut += static_cast<char>(nValue & 0xFF);
                    break;
                }
                default:
                    // Octal takes this digit and at most two more: \101 is (1 * 8 + 0) * 8 + 1 =
                    // 65, the letter A. Other letters after a backslash are refused.
                    if (c < '0' || c > '7') return false;
                    unsigned nValue = static_cast<unsigned>(c - '0');
                    for (int i = 0; i < 2 && nPos + 1 < s.size() && s[nPos + 1] >= '0' && s[nPos + 1] <= '7'; ++i) {
                        nValue = nValue * 8 + static_cast<unsigned>(s[++nPos] - '0');
                    }
                    *pOut += static_cast<char>(nValue & 0xFF);
            }
        } else {
            *pOut += c;
        }
    }
    // The line ended before a closing quote. What was decoded up to here has already been appended
    // to pOut.
    return false;
}

bool startsWith(const std::string& s, const char* sz) { return s.compare(0, std::strlen(sz), sz) == 0; }

}  // namespace

std::string poText(const std::vector<CPoMessage>& messages) {
    std::string out = "msgid \"\"\nmsgstr \"\"\n";
    const std::string header = kPoHeader;
    for (std::size_t nBegin = 0; nBegin < header.size();) {
        // Relies on kPoHeader ending in a line break: without one, find would give npos, npos + 1
        // is 0, and the loop would never end.
        const std::size_t nNext = header.find('\n', nBegin) + 1;
        out += quoted(header.substr(nBegin, nNext - nBegin)) + "\n";
        nBegin = nNext;
    }
    for (const CPoMessage& m : messages) {
        out += "\n";
        // Comments, reference, flag and previous msgid must precede msgctxt, as readPoText gives a
        // # line after a msgstr to the next message.
        for (const std::string& comment : m.m_comments) out += "#. " + comment + "\n";
        if (!m.m_file.empty()) out += "#: " + m.m_file + ":" + std::to_string(m.m_nLine) + "\n";
        if (m.m_bFuzzy) out += "#, fuzzy\n";
        if (!m.m_previousId.empty()) appendString(out, "#| ", "msgid", m.m_previousId);
        // Written even when empty, so that a message with an empty msgid is not read back as the
        // header.
        appendString(out, "", "msgctxt", m.m_context);
        appendString(out, "", "msgid", m.m_id);
        appendString(out, "", "msgstr", m.m_str);
    }
    return out;
}

bool readPoText(const std::string& text, std::vector<CPoMessage>* pMessages, std::string* pError) {
    CPoMessage current;
    bool bContext = false;
    bool bId = false;
    bool bStr = false;
    bool bObsolete = false;
    // The field that a continuation line appends to. It points into current, which finish clears
    // in place.
    std::string* pTarget = nullptr;
    // Messages are keyed by context and msgid; gettext refuses a key twice.
    std::set<std::pair<std::string, std::string>> keys;
    bool bDuplicate = false;
    // Ends the current message: stores it if it counts, then resets the state for the next. It
    // gives false once a key has occurred twice, and the callers turn that into the error.
    const auto finish = [&]() {
        // Leaves out the header (no context, empty msgid) and comments that no msgid followed.
        if (bId && !bObsolete && (bContext || !current.m_id.empty())) {
            // The \x04 in front tells an empty context from none: the first gives the key "\x04",
            // the second an empty string.
            const std::string context = bContext ? "\x04" + current.m_context : std::string();
            bDuplicate = bDuplicate || !keys.insert({context, current.m_id}).second;
            pMessages->push_back(current);
        }
        current = CPoMessage();
        bContext = bId = bStr = bObsolete = false;
        pTarget = nullptr;
        return !bDuplicate;
    };
    std::size_t nLine = 0;
    for (std::size_t nBegin = 0; nBegin < text.size();) {
        std::size_t nEnd = text.find('\n', nBegin);
        if (nEnd == std::string::npos) nEnd = text.size();
        std::string line = text.substr(nBegin, nEnd - nBegin);
        nBegin = nEnd + 1;
        ++nLine;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // A byte order mark would otherwise hide the first line's keyword or #.
        if (nLine == 1 && startsWith(line, "\xEF\xBB\xBF")) line.erase(0, 3);
        const std::size_t nFirst = line.find_first_not_of(" \t");
        line = nFirst == std::string::npos ? std::string() : line.substr(nFirst);
        const auto error = [&](const char* szWhat) {
            *pError = std::to_string(nLine) + ": " + szWhat;
            return false;
        };
        if (line.empty()) {
            // A blank line ends a message only after its msgstr, so comments set apart by a blank
            // line still go to the message below them.
            if (bStr && !finish()) return error("duplicate message definition");
            continue;
        }
        if (line[0] == '#') {
            // Must run before the comment is stored, since finish clears current and the comment
            // belongs to the next message.
            if (bStr && !finish()) return error("duplicate message definition");
            // Drops the two marker characters and one space if present: "#. abc" and "#.abc" both
            // give "abc", a lone "#" gives an empty string.
            const std::string rest = line.size() < 2 ? std::string() : line.substr(line.size() > 2 && line[2] == ' ' ? 3 : 2);
            if (startsWith(line, "#~")) {
                bObsolete = true;
            } else if (startsWith(line, "#.")) {
                current.m_comments.push_back(rest);
            } else if (startsWith(line, "#:")) {
                const std::string reference = rest.substr(0, rest.find_first_of(" \t"));
                // Searched from the right, so a colon within the path stays in it: C:/a.txt:12
                // gives C:/a.txt and 12. The first reference that has a colon is kept.
                const std::size_t nColon = reference.rfind(':');
                if (current.m_file.empty() && nColon != std::string::npos) {
                    current.m_file = reference.substr(0, nColon);
                    current.m_nLine = std::strtoul(reference.c_str() + nColon + 1, nullptr, 10);
                }
            } else if (startsWith(line, "#,")) {
                for (std::size_t n = rest.find("fuzzy"); n != std::string::npos; n = std::string::npos) {
                    // The flag must stand as a word between commas, spaces or the ends: "fuzzy,
                    // c-format" sets it, "fuzzyish" does not.
                    const bool bStart = n == 0 || rest[n - 1] == ',' || rest[n - 1] == ' ';
                    const bool bEnd = n + 5 == rest.size() || rest[n + 5] == ',' || rest[n + 5] == ' ';
                    if (bStart && bEnd) current.m_bFuzzy = true;
                }
            } else if (startsWith(line, "#|")) {
                if (startsWith(rest, "msgid ")) {
                    current.m_previousId.clear();
                    // Position 6 is just past "msgid " in rest, from which "#| " has been removed.
                    if (!readQuoted(rest, 6, &current.m_previousId)) return error("malformed previous msgid");
                    pTarget = &current.m_previousId;
                } else if (startsWith(rest, "\"") && pTarget == &current.m_previousId) {
                    if (!readQuoted(rest, 0, pTarget)) return error("malformed string");
                }
            }
            continue;
        }
        if (startsWith(line, "msgctxt")) {
            // A context opens a new message, so messages need no blank line between them. Comments
            // alone do not trigger finish here and stay with this message.
            if ((bContext || bId || bStr) && !finish()) return error("duplicate message definition");
            bContext = true;
            pTarget = &current.m_context;
            if (!readQuoted(line, 7, pTarget)) return error("malformed msgctxt");
        } else if (startsWith(line, "msgid_plural") || startsWith(line, "msgstr[")) {
            // Tested ahead of msgid and msgstr, whose prefixes these lines also match.
            return error("plural forms are not used for labels");
        } else if (startsWith(line, "msgid")) {
            // bContext is left out of this test because a msgctxt just above belongs to this
            // msgid.
            if ((bId || bStr) && !finish()) return error("duplicate message definition");
            bId = true;
            pTarget = &current.m_id;
            if (!readQuoted(line, 5, pTarget)) return error("malformed msgid");
        } else if (startsWith(line, "msgstr")) {
            if (!bId || bStr) return error("msgstr without msgid");
            bStr = true;
            pTarget = &current.m_str;
            if (!readQuoted(line, 6, pTarget)) return error("malformed msgstr");
        } else if (line[0] == '"') {
            // readQuoted appends, so msgid "" followed by "a\n" and "b" gives "a\nb". A string
            // before any keyword has no field and is refused.
            if (pTarget == nullptr || !readQuoted(line, 0, pTarget)) return error("malformed string");
        } else {
            return error("not PO syntax");
        }
    }
    // Checked before the last finish, which would store the message with an empty msgstr.
    if (bId && !bStr) {
        *pError = std::to_string(nLine) + ": msgid without msgstr";
        return false;
    }
    // The last message has no later line to end it, so it is stored here.
    if (!finish()) {
        *pError = std::to_string(nLine) + ": duplicate message definition";
        return false;
    }
    return true;
}

}  // namespace labeltool
