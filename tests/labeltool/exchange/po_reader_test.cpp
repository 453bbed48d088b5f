// labeltool's PO reader on a table of valid, tricky and malformed PO texts,
// with the same verdicts on every platform; where the build machine has
// gettext's msgfmt, its verdict (msgfmt -c) is the oracle for each row, which
// says where msgfmt's differs (in every version, or from 0.22 on) and why.
#include "exchange/po.hpp"
#include "test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// The header labeltool writes, declaring charset (lines 1 and 2; line 3 is
// blank, so that the first message starts on line 4).
std::string header(const std::string& charset) {
    return "msgid \"\"\nmsgstr \"Content-Type: text/plain; charset=" + charset + "\\n\"\n\n";
}
const std::string kUtf8 = header("UTF-8");

// The messages read, one a line: [context] id => str, then what else the
// message carries.
std::string summary(const std::vector<labeltool::CPoMessage>& messages) {
    std::string out;
    for (const labeltool::CPoMessage& m : messages) {
        out += "[" + m.m_context + "] " + m.m_id + " => " + m.m_str;
        if (m.m_bFuzzy) out += " {fuzzy}";
        if (!m.m_previousId.empty()) out += " {was " + m.m_previousId + "}";
        for (const std::string& comment : m.m_comments) out += " {#. " + comment + "}";
        if (!m.m_file.empty()) out += " {" + m.m_file + ":" + std::to_string(m.m_nLine) + "}";
        out += "\n";
    }
    return out;
}

struct CCase {
    const char* m_szName;
    std::string m_text;
    std::string m_expected;         // the summary when read, else "error: " and the message
    const char* m_szNotMsgfmt = nullptr;   // why msgfmt -c's verdict differs, when it does in every version
    // Why msgfmt -c 0.22 and later differ where earlier versions agree. From
    // 0.22 on, msgfmt converts the messages to UTF-8 (unless --no-convert),
    // and refuses what it cannot convert, as msgconv always has. The reader's
    // charset tables are its own, so an alias names its table as clearly as
    // gettext's own name does, and a header without a charset is read as
    // UTF-8, as a file without one is, every byte checked.
    const char* m_szNotMsgfmtFrom022 = nullptr;
};

const char kBom[] = "\xEF\xBB\xBF";

const std::vector<CCase>& cases() {
    static const std::vector<CCase> kCases = {
        // ---- read
        {"plain", kUtf8 + "msgctxt \"1\"\nmsgid \"Open\"\nmsgstr \"\xC3\x96" "ffnen\"\n", "[1] Open => \xC3\x96" "ffnen\n"},
        {"continued strings and escapes",
         kUtf8 + "msgctxt \"1\"\nmsgid \"\"\n\"a\\n\"\n  \"b\"\nmsgstr \"\\t\\\"q\\\"\\\\ \\101\\x42\\a\\b\\f\\v\\r\"\n",
         "[1] a\nb => \t\"q\"\\ AB\a\b\f\v\r\n"},
        {"keyword and string on different lines, two strings on one line",
         kUtf8 + "msgctxt\n\"1\"\nmsgid \"a\" \"b\"\nmsgstr\"c\"\n", "[1] ab => c\n"},
        {"blank line inside an entry", kUtf8 + "msgctxt \"1\"\n\nmsgid \"a\"\n\nmsgstr \"b\"\n\n\"c\"\n",
         "[1] a => bc\n"},
        {"comments, flags, reference and previous msgid",
         kUtf8 + "# translator\n#. label attribute id\n#.no space\n#: fr.xml:3 other.xml:9\n#, c-format, fuzzy\n"
                 "#| msgctxt \"1\"\n#| msgid \"Old\"\n#| \"er\"\nmsgctxt \"1\"\nmsgid \"New\"\nmsgstr \"Neu\" # end\n",
         "[1] New => Neu {fuzzy} {was Older} {#. label attribute id} {#. no space} {fr.xml:3}\n"},
        {"a flag that only contains fuzzy", kUtf8 + "#, nofuzzy, fuzzy-ish\nmsgctxt \"1\"\nmsgid \"a\"\nmsgstr \"b\"\n",
         "[1] a => b\n"},
        {"obsolete entry before a message",
         kUtf8 + "#~ msgid \"old\"\n#~ msgstr \"alt\"\n\nmsgctxt \"2\"\nmsgid \"c\"\nmsgstr \"d\"\n", "[2] c => d\n"},
        {"obsolete msgctxt, #~| and continued strings, no blank line after",
         kUtf8 + "#. kept with it\n#~| msgid \"older\"\n#~ msgctxt \"1\"\n#~ msgid \"a\"\n#~ msgstr \"\"\n#~ \"more\"\n"
                 "msgctxt \"2\"\nmsgid \"c\"\nmsgstr \"d\"\n#~ msgid \"e\"\n#~ msgstr \"f\"\n",
         "[2] c => d\n"},
        {"obsolete entry that repeats a message's key",
         kUtf8 + "msgctxt \"1\"\nmsgid \"a\"\nmsgstr \"b\"\n\n#~ msgctxt \"1\"\n#~ msgid \"a\"\n#~ msgstr \"old\"\n",
         "[1] a => b\n", "msgfmt counts obsolete entries as definitions; the reader drops them unread"},
        {"empty context is a message, not the header", kUtf8 + "msgctxt \"\"\nmsgid \"\"\nmsgstr \"b\"\n", "[]  => b\n"},
        {"keys whose context and msgid join alike",
         kUtf8 + "msgctxt \"ab\"\nmsgid \"c\"\nmsgstr \"1\"\n\nmsgctxt \"a\"\nmsgid \"bc\"\nmsgstr \"2\"\n",
         "[ab] c => 1\n[a] bc => 2\n"},
        {"CRLF line ends and indented lines",
         "msgid \"\"\r\nmsgstr \"Content-Type: text/plain; charset=UTF-8\\n\"\r\n\r\n  msgctxt \"1\"\r\n\tmsgid \"a\"\r\n"
         "  msgstr \"b\"\r\n",
         "[1] a => b\n"},
        {"byte order mark before a UTF-8 header", kBom + kUtf8 + "msgctxt \"1\"\nmsgid \"a\"\nmsgstr \"\xC3\xA9\"\n",
         "[1] a => \xC3\xA9\n", "msgfmt refuses a byte order mark"},
        {"no header: UTF-8", "msgctxt \"1\"\nmsgid \"a\"\nmsgstr \"\xE2\x82\xAC\"\n", "[1] a => \xE2\x82\xAC\n",
         "msgfmt -c requires a header"},
        {"header without charset: UTF-8",
         "msgid \"\"\nmsgstr \"Project-Id-Version: x\\n\"\n\nmsgctxt \"1\"\nmsgid \"a\"\nmsgstr \"\xC3\xA9\"\n",
         "[1] a => \xC3\xA9\n", nullptr, "msgfmt 0.22 and later need the charset to convert from"},
        // No header and no entry is no PO file (an empty export, a file
        // truncated): refused, as msgfmt -c refuses it.
        {"empty text", "", "error: 1: no PO header and no entry: an empty file, or one of comments only"},
        {"ISO-8859-1, raw and escaped", header("ISO-8859-1") + "msgctxt \"1\"\nmsgid \"a\"\nmsgstr \"\xD6" "ffnen \\326\xFF\"\n",
         "[1] a => \xC3\x96" "ffnen \xC3\x96\xC3\xBF\n"},
        {"latin1, as a lower-case alias", header("latin1") + "msgctxt \"1\"\nmsgid \"\xE9\"\nmsgstr \"\xA4\"\n",
         "[1] \xC3\xA9 => \xC2\xA4\n", nullptr, "msgfmt 0.22 and later convert from ISO-8859-1, not from latin1"},
        {"ISO-8859-15", header("ISO-8859-15") + "msgctxt \"1\"\nmsgid \"a\"\nmsgstr \"\xA4\xBE\xE9\"\n",
         "[1] a => \xE2\x82\xAC\xC5\xB8\xC3\xA9\n"},
        {"Windows-1252", header("windows-1252") + "msgctxt \"1\"\nmsgid \"a\"\nmsgstr \"\x80\x93x\x94\xE9\"\n",
         "[1] a => \xE2\x82\xAC\xE2\x80\x9Cx\xE2\x80\x9D\xC3\xA9\n", nullptr,
         "msgfmt 0.22 and later convert from CP1252, not from windows-1252"},
        {"CP1252 in the comments and the reference", header("CP1252") + "#. \x80\n#: f\xE9.xml:2\nmsgctxt \"1\"\nmsgid \"a\"\nmsgstr \"b\"\n",
         "[1] a => b {#. \xE2\x82\xAC} {f\xC3\xA9.xml:2}\n"},
        {"US-ASCII", header("ASCII") + "msgctxt \"1\"\nmsgid \"a\"\nmsgstr \"b\"\n", "[1] a => b\n"},

        // ---- refused: charsets
        {"unknown charset", header("KOI8-R") + "msgctxt \"1\"\nmsgid \"a\"\nmsgstr \"b\"\n",
         "error: 2: the header's charset KOI8-R is not one that is read (UTF-8, US-ASCII, ISO-8859-1, ISO-8859-15 and "
         "Windows-1252 are); convert the file to UTF-8",
         "gettext converts many more charsets, by the platform's converter"},
        {"the template's placeholder charset", header("CHARSET") + "msgctxt \"1\"\nmsgid \"a\"\nmsgstr \"b\"\n",
         "error: 2: the header's charset CHARSET is not one that is read (UTF-8, US-ASCII, ISO-8859-1, ISO-8859-15 and "
         "Windows-1252 are); convert the file to UTF-8",
         "msgfmt reads the bytes unconverted, with a warning"},
        {"byte order mark before a header of another charset", kBom + header("ISO-8859-1"),
         "error: 2: the file begins with UTF-8's byte order mark, but the header declares charset ISO-8859-1"},
        {"UTF-16", std::string("\xFF\xFEm\0s\0g\0", 8),
         "error: 1: UTF-16 text (by its byte order mark); PO files are read in UTF-8 or the 8-bit charset their header "
         "declares"},
        {"UTF-16 without a byte order mark", std::string("m\0s\0g\0", 6),
         "error: 1: UTF-16 text (by its NUL bytes beside ASCII ones); PO files are read in UTF-8 or the 8-bit charset "
         "their header declares"},
        {"UTF-16BE without a byte order mark", std::string("\0m\0s\0g", 6),
         "error: 1: UTF-16 text (by its NUL bytes beside ASCII ones); PO files are read in UTF-8 or the 8-bit charset "
         "their header declares"},
        {"comments only", "# a translator's comment\n#. an extracted one\n",
         "error: 1: no PO header and no entry: an empty file, or one of comments only"},
        {"CR line ends", "msgid \"\"\rmsgstr \"\"\r\"Content-Type: text/plain; charset=UTF-8\\n\"\r\rmsgctxt \"1\"\r"
                         "msgid \"a\"\rmsgstr \"b\"\r",
         "error: 1: a CR alone ends a line; PO files end lines with LF or CR LF: convert the line ends",
         "msgfmt reads a CR alone as white space"},
        {"a CR alone within CR LF line ends", kUtf8 + "msgctxt \"1\"\r\nmsgid \"a\"\rmsgstr \"b\"\r\n",
         "error: 5: a CR alone ends a line; PO files end lines with LF or CR LF: convert the line ends",
         "msgfmt reads a CR alone as white space"},
        {"US-ASCII header, UTF-8 text", header("US-ASCII") + "msgctxt \"1\"\nmsgid \"a\"\nmsgstr \"\xC3\xA9\"\n",
         "error: 6: msgstr holds byte 0xC3, which is not US-ASCII (the charset the header declares on line 2)"},
        {"a byte Windows-1252 leaves undefined", header("CP1252") + "msgctxt \"1\"\nmsgid \"a\"\nmsgstr \"x\x81\"\n",
         "error: 6: msgstr holds byte 0x81, which is no character in Windows-1252 (the charset the header declares on "
         "line 2)"},

        // ---- refused: ill-formed UTF-8 and NUL, with the line they are on
        {"ill-formed msgstr", kUtf8 + "msgctxt \"1\"\nmsgid \"a\"\nmsgstr \"\xC3(\"\n",
         "error: 6: msgstr is not well-formed UTF-8 at byte 0xC3 (the charset the header declares on line 2)"},
        {"ill-formed msgid on a continued line", kUtf8 + "msgctxt \"1\"\nmsgid \"\"\n\"a\"\n\"\xFF\"\nmsgstr \"b\"\n",
         "error: 7: msgid is not well-formed UTF-8 at byte 0xFF (the charset the header declares on line 2)"},
        {"ill-formed msgctxt", kUtf8 + "msgctxt \"\xF4\x90\x80\x80\"\nmsgid \"a\"\nmsgstr \"b\"\n",
         "error: 4: msgctxt is not well-formed UTF-8 at byte 0xF4 (the charset the header declares on line 2)"},
        {"overlong form", kUtf8 + "msgctxt \"1\"\nmsgid \"a\"\nmsgstr \"\xC0\xAF\"\n",
         "error: 6: msgstr is not well-formed UTF-8 at byte 0xC0 (the charset the header declares on line 2)"},
        {"surrogate", kUtf8 + "msgctxt \"1\"\nmsgid \"a\"\nmsgstr \"x\xED\xA0\x80\"\n",
         "error: 6: msgstr is not well-formed UTF-8 at byte 0xED (the charset the header declares on line 2)"},
        {"sequence cut at the string's end", kUtf8 + "msgctxt \"1\"\nmsgid \"a\"\nmsgstr \"\xE2\x82\"\n",
         "error: 6: msgstr is not well-formed UTF-8 at byte 0xE2 (the charset the header declares on line 2)"},
        {"ill-formed by escapes", kUtf8 + "msgctxt \"1\"\nmsgid \"a\"\nmsgstr \"\\303(\"\n",
         "error: 6: msgstr is not well-formed UTF-8 at byte 0xC3 (the charset the header declares on line 2)",
         "msgfmt does not check the bytes that escapes make"},
        {"ill-formed without a header", "msgctxt \"1\"\nmsgid \"a\"\nmsgstr \"\xE9t\xE9\"\n",
         "error: 3: msgstr is not well-formed UTF-8 at byte 0xE9"},
        {"ill-formed previous msgid", kUtf8 + "#| msgid \"\xC3(\"\nmsgctxt \"1\"\nmsgid \"a\"\nmsgstr \"b\"\n",
         "error: 4: the previous msgid (#|) is not well-formed UTF-8 at byte 0xC3 (the charset the header declares on "
         "line 2)"},
        {"escaped NUL in msgstr", kUtf8 + "msgctxt \"1\"\nmsgid \"a\"\nmsgstr \"b\\0c\"\n",
         "error: 6: msgstr holds \\0 (NUL), which no label text can hold", "msgfmt takes the text up to the NUL"},
        {"NUL as \\x00 in msgid", kUtf8 + "msgctxt \"1\"\nmsgid \"a\\x00\"\nmsgstr \"b\"\n",
         "error: 5: msgid holds \\0 (NUL), which no label text can hold", "msgfmt takes the text up to the NUL"},
        {"NUL as \\000 in msgctxt", kUtf8 + "msgctxt \"1\\000\"\nmsgid \"a\"\nmsgstr \"b\"\n",
         "error: 4: msgctxt holds \\0 (NUL), which no label text can hold", "msgfmt takes the text up to the NUL"},
        {"raw NUL", kUtf8 + "msgctxt \"1\"\nmsgid \"a\"\nmsgstr \"b" + std::string(1, '\0') + "c\"\n",
         "error: 6: a NUL byte", "msgfmt takes the text up to the NUL"},
        {"NUL in the header", "msgid \"\"\nmsgstr \"Content-Type: text/plain; charset=UTF-8\\n\\0\"\n",
         "error: 2: the header holds \\0 (NUL), which no label text can hold", "msgfmt takes the text up to the NUL"},

        // ---- refused: syntax
        {"invalid escape \\'", kUtf8 + "msgctxt \"1\"\nmsgid \"a\\'\"\nmsgstr \"b\"\n", "error: 5: invalid escape \\'"},
        {"invalid escape \\?", kUtf8 + "msgctxt \"1\"\nmsgid \"a\"\nmsgstr \"b\\?\"\n", "error: 6: invalid escape \\?"},
        {"hexadecimal escape beyond a byte", kUtf8 + "msgctxt \"1\"\nmsgid \"a\"\nmsgstr \"\\x141\"\n",
         "error: 6: the escape \\x141... is more than a byte", "msgfmt keeps the low byte"},
        {"octal escape beyond a byte", kUtf8 + "msgctxt \"1\"\nmsgid \"a\"\nmsgstr \"\\777\"\n",
         "error: 6: the escape \\777 is more than a byte (\\377 at most)", "msgfmt keeps the low byte"},
        {"octal escape of the last byte", kUtf8 + "msgctxt \"1\"\nmsgid \"a\"\nmsgstr \"\\303\\251\"\n",
         "[1] a => \xC3\xA9\n"},
        {"string without its closing quote", kUtf8 + "msgctxt \"1\"\nmsgid \"a\nmsgstr \"b\"\n",
         "error: 5: the string has no closing quote on its line"},
        {"junk after a string", kUtf8 + "msgctxt \"1\"\nmsgid \"a\"\nmsgstr \"b\" junk\n",
         "error: 6: unknown keyword 'junk'"},
        {"msgid without msgstr at the end", kUtf8 + "msgctxt \"1\"\nmsgid \"a\"\n", "error: 4: msgid without msgstr"},
        {"msgctxt without msgid at the end", kUtf8 + "msgctxt \"1\"\n", "error: 4: msgctxt without msgid"},
        {"msgid twice", kUtf8 + "msgid \"a\"\nmsgid \"b\"\nmsgstr \"c\"\n",
         "error: 5: msgid again before the entry's msgstr"},
        {"msgctxt twice", kUtf8 + "msgctxt \"1\"\nmsgctxt \"2\"\nmsgid \"a\"\nmsgstr \"c\"\n",
         "error: 5: msgctxt again before the entry's msgid"},
        {"msgstr twice", kUtf8 + "msgctxt \"1\"\nmsgid \"a\"\nmsgstr \"b\"\nmsgstr \"c\"\n", "error: 7: msgstr without msgid"},
        {"keyword without its string", kUtf8 + "msgctxt \"1\"\nmsgid\nmsgstr \"b\"\n", "error: 6: msgid without its string"},
        {"string before any keyword", "#. c\n\"a\"\nmsgid \"a\"\nmsgstr \"b\"\n", "error: 2: a string that follows no keyword"},
        {"comment between msgid and msgstr", kUtf8 + "msgctxt \"1\"\nmsgid \"a\"\n#. c\nmsgstr \"b\"\n",
         "error: 6: a comment inside an entry, before its msgstr"},
        {"duplicate message", kUtf8 + "msgctxt \"1\"\nmsgid \"a\"\nmsgstr \"b\"\n\nmsgctxt \"1\"\nmsgid \"a\"\nmsgstr \"c\"\n",
         "error: 8: duplicate message definition (the first is on line 4)"},
        {"header twice", kUtf8 + kUtf8, "error: 4: duplicate message definition (the first is on line 1)"},
        {"duplicate after a message without context",
         kUtf8 + "msgid \"a\"\nmsgstr \"b\"\n\nmsgctxt \"1\"\nmsgid \"a\"\nmsgstr \"c\"\n\nmsgid \"a\"\nmsgstr \"d\"\n",
         "error: 11: duplicate message definition (the first is on line 4)"},
        {"plural forms", kUtf8 + "msgctxt \"1\"\nmsgid \"a\"\nmsgid_plural \"as\"\nmsgstr[0] \"b\"\nmsgstr[1] \"c\"\n",
         "error: 6: plural forms are not used for labels"},
        {"msgstr on a previous-text line", kUtf8 + "#| msgstr \"a\"\nmsgctxt \"1\"\nmsgid \"a\"\nmsgstr \"b\"\n",
         "error: 4: msgstr on a previous-text (#|) line"},
        {"previous text with no entry after it", kUtf8 + "msgctxt \"1\"\nmsgid \"a\"\nmsgstr \"b\"\n#| msgid \"x\"\n",
         "error: 7: previous text (#|) with no entry after it"},
        {"obsolete entry going on without #~", kUtf8 + "#~ msgid \"a\"\nmsgstr \"b\"\n",
         "error: 5: a line without #~ inside an obsolete entry"},
        {"current entry going on with #~", kUtf8 + "msgid \"a\"\n#~ msgstr \"b\"\n",
         "error: 5: an obsolete (#~) line inside a current entry"},
        {"obsolete line that is no PO", kUtf8 + "#~ hello\n", "error: 4: unknown keyword 'hello'"},
        {"not PO at all", "<xliff/>\n", "error: 1: not PO syntax at '<'"},
    };
    return kCases;
}

TEST(PoReader, TableOfInputsGivesItsVerdict) {
    for (const CCase& c : cases()) {
        std::vector<labeltool::CPoMessage> messages;
        std::string error;
        const bool bRead = labeltool::readPoText(c.m_text, &messages, &error);
        EXPECT_EQ(bRead ? summary(messages) : "error: " + error, c.m_expected) << c.m_szName;
        if (!bRead) {
            EXPECT_TRUE(messages.empty()) << c.m_szName << ": nothing is taken from a text refused";
        }
    }
}

// Read a piece at a time, as import reads a file, every text of the table
// gives the same verdict, its messages in the same order: a line, a string,
// a byte order mark or a UTF-8 sequence split between pieces reads whole.
TEST(PoReader, PiecesGiveTheVerdictOfTheWhole) {
    for (const CCase& c : cases()) {
        for (const std::size_t nPiece : {std::size_t{1}, std::size_t{2}, std::size_t{7}}) {
            const labeltool::CReadBytes read = labeltool::readingOf(c.m_text, nPiece);
            std::vector<labeltool::CPoMessage> messages;
            std::string error;
            const bool bRead = labeltool::readPoText(
                read, [&messages](labeltool::CPoMessage&& m) { messages.push_back(std::move(m)); }, &error);
            EXPECT_EQ(bRead ? summary(messages) : "error: " + error, c.m_expected) << c.m_szName << ", " << nPiece;
        }
    }
}

// A file's read names the file before the line.
TEST(PoReader, FileErrorsNameTheFileAndLine) {
    xmltest::CScratchDir dir;
    dir.write("bad.po", kUtf8 + "msgctxt \"1\"\nmsgid \"a\"\nmsgstr \"\xC3(\"\n");
    std::vector<labeltool::CPoMessage> messages;
    std::string error;
    EXPECT_FALSE(labeltool::readPoFile("bad.po", &messages, &error));
    EXPECT_EQ(error, "bad.po:6: msgstr is not well-formed UTF-8 at byte 0xC3 (the charset the header declares on line 2)");
    EXPECT_FALSE(labeltool::readPoFile("missing.po", &messages, &error));
    EXPECT_EQ(error, "missing.po: cannot be read");
}

// Every text a label can hold comes back from the text written: each control
// character, quotes, backslashes, line breaks (at the end too), non-ASCII.
TEST(PoReader, WrittenTextsReadBackExactly) {
    std::string all;
    for (int c = 1; c < 0x80; ++c) all += static_cast<char>(c);
    const std::vector<labeltool::CPoMessage> messages = {
        {"1", all, all + "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80", "\n", {"label attribute id"}, "fr.xml", 3, true},
        {"2", "ends\n", "\n\n", "", {}, "", 0, false},
        {"3", "\\\"", "#~ msgid \"x\"", "", {}, "", 0, false},
    };
    std::vector<labeltool::CPoMessage> read;
    std::string error;
    ASSERT_TRUE(labeltool::readPoText(labeltool::poText(messages), &read, &error)) << error;
    EXPECT_EQ(summary(read), summary(messages));
}

// Every text of the table with each byte replaced by one that matters to the
// syntax, or removed: each is read or refused with a line of the text, and
// what is read comes back the same from the text written of it.
TEST(PoReader, MutatedTextsAreReadOrRefusedWithALine) {
    for (const CCase& c : cases()) {
        const std::size_t nLines = static_cast<std::size_t>(std::count(c.m_text.begin(), c.m_text.end(), '\n')) + 1;
        for (std::size_t nAt = 0; nAt < c.m_text.size(); ++nAt) {
            for (const char* szBy : {"", "\"", "\\", "#", "\n", "~", "\x80", "\xC3"}) {
                const std::string text = c.m_text.substr(0, nAt) + szBy + c.m_text.substr(nAt + 1);
                std::vector<labeltool::CPoMessage> messages;
                std::string error;
                if (!labeltool::readPoText(text, &messages, &error)) {
                    const std::size_t nLine = std::strtoul(error.c_str(), nullptr, 10);
                    EXPECT_TRUE(nLine >= 1 && nLine <= nLines + 1 && error.find(": ") != std::string::npos)
                        << c.m_szName << " at " << nAt << ": " << error;
                    continue;
                }
                std::vector<labeltool::CPoMessage> again;
                ASSERT_TRUE(labeltool::readPoText(labeltool::poText(messages), &again, &error)) << error;
                EXPECT_EQ(summary(again), summary(messages)) << c.m_szName << " at " << nAt;
            }
        }
    }
}

// gettext's msgfmt and msgconv as the build found them (LABELTOOL_MSGFMT,
// LABELTOOL_MSGCONV): empty where the tests cannot run them (a cross build's
// tests run under Windows), which skips; a failure where they should be and
// are not.
bool haveGettext() {
    for (const std::string program : {LABELTOOL_MSGFMT, LABELTOOL_MSGCONV}) {
        if (program.empty()) return false;
        if (program.find("NOTFOUND") != std::string::npos) {
            ADD_FAILURE() << "gettext's " << program << ", the oracle for PO, was not found (install gettext)";
            return false;
        }
    }
    return true;
}

// msgfmt -c's verdict on the text: whether it takes the file.
bool msgfmtTakes(const xmltest::CScratchDir& dir, const std::string& text) {
    dir.write("oracle.po", text);
    return std::system((std::string(LABELTOOL_MSGFMT) + " -c -o /dev/null oracle.po 2> /dev/null").c_str()) == 0;
}

// msgfmt's version (msgfmt --version) as major * 100 + minor: 21 for 0.21,
// 23 for 0.23.1; 0 when it says none.
int msgfmtVersion(const xmltest::CScratchDir& dir) {
    if (std::system((std::string(LABELTOOL_MSGFMT) + " --version > version.txt 2> /dev/null").c_str()) != 0) return 0;
    const std::string text = xmltest::readFile(dir.path() / "version.txt");
    // "msgfmt (GNU gettext-tools) 0.23.1": the number after the first line's last space.
    const std::string line = text.substr(0, text.find('\n'));
    const char* szNumber = line.c_str() + line.rfind(' ') + 1;
    char* pEnd = nullptr;
    const long nMajor = std::strtol(szNumber, &pEnd, 10);
    if (pEnd == szNumber || *pEnd != '.') return 0;
    return static_cast<int>(nMajor * 100 + std::strtol(pEnd + 1, nullptr, 10));
}

// Each row's verdict is msgfmt's, or the opposite where the row says why
// msgfmt's differs in the version installed.
TEST(PoReader, MsgfmtAgreesWithTheTable) {
    if (!haveGettext()) GTEST_SKIP() << "gettext's tools run on the build machine only";
    xmltest::CScratchDir dir;
    const int nVersion = msgfmtVersion(dir);
    ASSERT_NE(nVersion, 0) << LABELTOOL_MSGFMT << " --version names no version";
    for (const CCase& c : cases()) {
        const bool bRead = c.m_expected.compare(0, 7, "error: ") != 0;
        const bool bDiffers = c.m_szNotMsgfmt != nullptr || (c.m_szNotMsgfmtFrom022 != nullptr && nVersion >= 22);
        EXPECT_EQ(msgfmtTakes(dir, c.m_text), bDiffers ? !bRead : bRead)
            << c.m_szName << " (msgfmt 0." << nVersion << "): "
            << (bDiffers ? "the table says msgfmt's verdict differs" : "the table says msgfmt agrees");
    }
}

// The 8-bit tables against gettext's own conversion: each byte 80..FF that
// the reader converts, converted by msgconv to the same character; each it
// refuses, refused by msgfmt too.
TEST(PoReader, EightBitTablesAgreeWithMsgconv) {
    if (!haveGettext()) GTEST_SKIP() << "gettext's tools run on the build machine only";
    xmltest::CScratchDir dir;
    const std::string msgconv = LABELTOOL_MSGCONV;
    // By the names gettext converts: msgconv, and msgfmt from 0.22 on, refuse
    // "Windows-1252", which msgfmt 0.21 reads unconverted.
    for (const char* szCharset : {"ISO-8859-1", "ISO-8859-15", "CP1252"}) {
        std::string text = header(szCharset);
        std::vector<std::string> refused;
        for (int c = 0x80; c <= 0xFF; ++c) {
            const std::string message = "msgctxt \"" + std::to_string(c) + "\"\nmsgid \"a\"\nmsgstr \"" +
                                        std::string(1, static_cast<char>(c)) + "\"\n";
            std::vector<labeltool::CPoMessage> ignored;
            std::string error;
            if (labeltool::readPoText(header(szCharset) + message, &ignored, &error)) {
                text += message;
            } else {
                EXPECT_FALSE(msgfmtTakes(dir, header(szCharset) + message)) << szCharset << " byte " << c;
                refused.push_back(std::to_string(c));
            }
        }
        std::vector<labeltool::CPoMessage> ours;
        std::string error;
        ASSERT_TRUE(labeltool::readPoText(text, &ours, &error)) << error;
        EXPECT_EQ(ours.size() + refused.size(), 128u);
        dir.write("in.po", text);
        ASSERT_EQ(std::system((msgconv + " --to-code=UTF-8 -o out.po in.po").c_str()), 0) << szCharset;
        std::vector<labeltool::CPoMessage> theirs;
        ASSERT_TRUE(labeltool::readPoText(xmltest::readFile(dir.path() / "out.po"), &theirs, &error)) << error;
        EXPECT_EQ(summary(ours), summary(theirs)) << szCharset;
    }
}

}  // namespace
