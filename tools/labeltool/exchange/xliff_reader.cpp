// XLIFF 1.2 read by Expat's callbacks. What is open is kept on a stack of
// one small frame per element, on the heap, so that the depth of the
// document costs memory and never the stack.
#include "exchange/xliff_reader.hpp"

#include <functional>

#include "xml/expat_parser.hpp"
#include "xml/well_formed.h"

#include <cctype>
#include <cstring>

namespace labeltool {

namespace {

// The versions read, each with its namespace: 1.1 (which PO-to-XLIFF
// converters still write) has 1.2's elements and attributes.
struct CXliffVersion {
    // Matched whole and case-sensitively against the root's version attribute, so "1.2.0" finds no
    // row.
    const char* m_szVersion;
    const char* m_szNamespace;
};
// startRoot keeps a pointer to the matching row for the rest of the parse. The messages list the
// versions from kXliffVersions, not from here, so the two have to be kept in step.
constexpr CXliffVersion kVersions[] = {
    {"1.2", "urn:oasis:names:tc:xliff:document:1.2"},
    {"1.1", "urn:oasis:names:tc:xliff:document:1.1"},
};
// Between a namespace and a local name in the names Expat hands over.
constexpr char kSeparator = '\x1F';

// The kind of the innermost open element decides both what a child may become in start and which
// field text appends to. A child that fits no rule becomes kOther, and so does all beneath it.
enum class EFrame : unsigned char {
    kOther,        // passed over, with all it holds
    kContainer,    // the root, a file, a body, a group: trans-units may follow
    kUnit,
    kSource,       // the unit's source
    kTarget,       // the unit's first target
    kInline,       // an element inside the source or the first target
    kLocation,     // the unit's first context-group of purpose location (or named po-reference)
    kSourceFile,   // a context of type sourcefile in it
    kAltTrans,     // the unit's first alt-trans
    kAltTarget,    // its first target
    kAltInline,    // an element inside that target
    kTranslatorNote,   // a note of the unit's from its translator
};

struct CFrame {
    EFrame m_eKind;
    // Copied from the parent for every child; only a translate attribute on a child of a container
    // changes it.
    bool m_bTranslate;
};

// Holds the state of one document and resets none of it between parses, so each document needs a
// new object.
class CXliffParser {
public:
    // Only a reference to the function is kept: it must outlive this object.
    explicit CXliffParser(const std::function<void(CXliffUnit&&)>& take) : m_take(take) {}

    bool parse(const CReadBytes& read, std::string* pError) {
        const CExpatPointer parser = readerParser(*this, kSeparator);
        if (parser == nullptr) {
            *pError = "out of memory";
            return false;
        }
        // Borrowed from the local owner above and valid only until parse returns. It must be set
        // before parsing begins, because stop and start ask it for line numbers.
        m_parser = parser.get();
        XML_SetStartDoctypeDeclHandler(m_parser, onDoctype);
        // Expat gives this handler its own data pointer rather than the parser's user data, hence
        // the explicit this.
        XML_SetUnknownEncodingHandler(m_parser, onUnknownEncoding, this);
        XML_SetXmlDeclHandler(m_parser, onDeclaration);
        // Whether the file begins with UTF-8's byte order mark, which the
        // declaration must not contradict.
        std::size_t nSeen = 0;
        // Wraps the reader to look at the first three bytes as they pass through. The count lives
        // outside the lambda because a read may return fewer than three bytes. The bytes are noted
        // before Expat gets them, so the answer is ready when onDeclaration runs.
        const CReadBytes noted = [&](char* p, std::size_t n) {
            const std::size_t nRead = read(p, n);
            for (std::size_t i = 0; i < nRead && nSeen < 3; ++i, ++nSeen) {
                static const unsigned char kMark[] = {0xEF, 0xBB, 0xBF};
                // One wrong byte settles it: EF BB BF gives true, true, true, while EF BB 3C ends
                // false, and 3C BB BF is false from the first byte on.
                m_bUtf8Mark = static_cast<unsigned char>(p[i]) == kMark[nSeen] && (nSeen == 0 || m_bUtf8Mark);
            }
            return nRead;
        };
        if (parseAllPieces(m_parser, noted)) {
            if (m_bSawRoot) return true;
            *pError = "not an XLIFF file";
            return false;
        }
        const XML_Error eError = XML_GetErrorCode(m_parser);
        // Here the message is set without stop, since Expat has failed by itself; the position
        // below therefore comes from the parser.
        if (eError == XML_ERROR_UNKNOWN_ENCODING && !m_unknownEncoding.empty()) {
            m_error = "encoding \"" + m_unknownEncoding +
                      "\" is not read (UTF-8, UTF-16, ISO-8859-1 and US-ASCII are); save the file as UTF-8";
        }
        // XML_ERROR_ABORTED is what Expat reports after a final XML_StopParser, and a filled
        // m_error shows that stop made the call. For other errors the reason is Expat's own.
        const bool bStopped = eError == XML_ERROR_ABORTED && !m_error.empty();
        const std::string reason = bStopped || eError == XML_ERROR_UNKNOWN_ENCODING ? m_error : notWellFormed(eError);
        const XML_Size nLine = bStopped ? m_nStopLine : XML_GetCurrentLineNumber(m_parser);
        const XML_Size nColumn = bStopped ? m_nStopColumn : XML_GetCurrentColumnNumber(m_parser);
        *pError = failureAt(nLine, nColumn, reason);
        return false;
    }

private:
    friend CExpatPointer readerParser<CXliffParser>(CXliffParser&, char);

    static CXliffParser& self(void* pData) { return *static_cast<CXliffParser*>(pData); }

    // Runs before the internal subset is read, so no entity declared there is ever expanded.
    static void XMLCALL onDoctype(void* pData, const XML_Char*, const XML_Char*, const XML_Char*, int) {
        self(pData).stop("a DOCTYPE declaration is not read in XLIFF 1.2");
    }
    static void XMLCALL onDeclaration(void* pData, const XML_Char*, const XML_Char* szEncoding, int) {
        CXliffParser& parser = self(pData);
        // Without the mark, or without a declared encoding, there is nothing to contradict.
        if (!parser.m_bUtf8Mark || szEncoding == nullptr) return;
        std::string name = szEncoding;
        // Encoding names ignore case, so "UTF-8" must pass. The cast matters because tolower is
        // undefined for negative char values; the message below still quotes the name as written.
        for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (name == "utf-8" || name == "utf8") return;
        parser.stop("the file begins with UTF-8's byte order mark and declares encoding=\"" +
                    std::string(szEncoding) + "\": the two contradict; save it as UTF-8 and declare UTF-8");
    }
    // Called only for an encoding Expat has no decoder of its own for. The error status makes the
    // parse fail with XML_ERROR_UNKNOWN_ENCODING, and parse then builds the message from the name
    // noted here.
    static int XMLCALL onUnknownEncoding(void* pData, const XML_Char* szName, XML_Encoding*) {
        self(pData).m_unknownEncoding = szName;
        return XML_STATUS_ERROR;
    }

    // Stops the parse at the event being handled, which is where the
    // message is given.
    void stop(std::string message) {
        // The first message wins, since Expat may still deliver some callbacks after it has been
        // stopped.
        if (!m_error.empty()) return;
        m_error = std::move(message);
        m_nStopLine = XML_GetCurrentLineNumber(m_parser);
        m_nStopColumn = XML_GetCurrentColumnNumber(m_parser);
        // XML_FALSE makes the stop final, which yields the ABORTED code parse looks for; XML_TRUE
        // would only suspend the parser.
        XML_StopParser(m_parser, XML_FALSE);
    }

    static bool fromTranslator(const char* szFrom) {
        return szFrom != nullptr && (std::strcmp(szFrom, "translator") == 0 || std::strcmp(szFrom, "po-translator") == 0);
    }

    // The local name of an element in the file's XLIFF namespace (or in
    // none, as some tools write it); null for another namespace's.
    const char* xliffName(const char* szName) const {
        // With namespaces on, Expat writes a name as namespace, separator, local name. The result
        // points into szName, so it lasts only as long as the callback.
        const char* szSeparator = std::strchr(szName, kSeparator);
        if (szSeparator == nullptr) return szName;
        if (m_pVersion == nullptr) return nullptr;
        const std::size_t nLength = static_cast<std::size_t>(szSeparator - szName);
        // The length has to be compared too: a shorter namespace such as "urn:oasis" would agree
        // with the expected one over its own nine characters.
        if (nLength != std::strlen(m_pVersion->m_szNamespace) ||
            std::strncmp(szName, m_pVersion->m_szNamespace, nLength) != 0) {
            return nullptr;
        }
        return szSeparator + 1;
    }

    void startRoot(const char* szName, const XML_Char** pAttributes) {
        m_bSawRoot = true;
        const char* szSeparator = std::strchr(szName, kSeparator);
        // The namespace is left aside at first, because which one is right depends on the version,
        // read further down.
        const char* szLocal = szSeparator ? szSeparator + 1 : szName;
        if (std::strcmp(szLocal, "xliff") != 0) {
            stop("not an XLIFF file: the root element is <" + std::string(szLocal) + ">");
            return;
        }
        const char* szVersion = attributeValue(pAttributes, "version");
        for (const CXliffVersion& version : kVersions) {
            if (szVersion != nullptr && std::strcmp(szVersion, version.m_szVersion) == 0) m_pVersion = &version;
        }
        if (szVersion == nullptr) {
            stop(std::string("<xliff> names no version: labeltool reads XLIFF ") + kXliffVersions);
        } else if (m_pVersion == nullptr) {
            // m_pVersion must be settled before the next branch, as xliffName returns null for any
            // namespaced name while it is null.
            stop("XLIFF version \"" + std::string(szVersion) + "\" is not read: labeltool reads XLIFF " +
                 kXliffVersions);
        } else if (xliffName(szName) == nullptr) {
            stop("<xliff> is not in XLIFF " + std::string(m_pVersion->m_szVersion) + "'s namespace (" +
                 m_pVersion->m_szNamespace + ")");
        }
        // Units are translatable unless a translate attribute below the root says otherwise.
        m_frames.push_back({EFrame::kContainer, true});
    }

    void start(const XML_Char* szName, const XML_Char** pAttributes) {
        // No open frame means the root, since a well-formed document has just one.
        if (m_frames.empty()) {
            startRoot(szName, pAttributes);
            return;
        }
        const CFrame parent = m_frames.back();
        const char* szLocal = xliffName(szName);
        CFrame frame{EFrame::kOther, parent.m_bTranslate};
        switch (parent.m_eKind) {
            case EFrame::kContainer:
                if (szLocal == nullptr) break;
                if (const char* szTranslate = attributeValue(pAttributes, "translate")) {
                    // Anything but "no" counts as yes, and the nearest attribute wins: a unit with
                    // translate="yes" in a group with translate="no" is translatable.
                    frame.m_bTranslate = std::strcmp(szTranslate, "no") != 0;
                }
                if (std::strcmp(szLocal, "trans-unit") == 0) {
                    frame.m_eKind = EFrame::kUnit;
                    // One unit object is enough because units can't nest here: a trans-unit inside
                    // a unit becomes kOther. The reset also clears what end left behind after
                    // moving the last unit out.
                    m_unit = CXliffUnit();
                    m_bSourceSeen = m_bLocationSeen = false;
                    m_unit.m_nLine = static_cast<int>(XML_GetCurrentLineNumber(m_parser));
                    m_unit.m_bTranslate = frame.m_bTranslate;
                    // Depends on document order: true only for units that follow the header unit
                    // within the same file element.
                    m_unit.m_bFromPo = m_bPoHeaderSeen;
                    if (const char* szId = attributeValue(pAttributes, "id")) {
                        // Tells an empty id from a missing one, which the string alone can't.
                        m_unit.m_bHasId = true;
                        m_unit.m_id = szId;
                    }
                    if (const char* szResname = attributeValue(pAttributes, "resname")) {
                        m_unit.m_bHasResname = true;
                        m_unit.m_resname = szResname;
                    }
                    if (const char* szRestype = attributeValue(pAttributes, "restype")) m_unit.m_restype = szRestype;
                    const char* szApproved = attributeValue(pAttributes, "approved");
                    m_unit.m_bApproved = szApproved != nullptr && std::strcmp(szApproved, "yes") == 0;
                    m_unit.m_language = m_language;
                } else if (std::strcmp(szLocal, "file") == 0 || std::strcmp(szLocal, "body") == 0 ||
                           std::strcmp(szLocal, "group") == 0) {
                    frame.m_eKind = EFrame::kContainer;
                    if (std::strcmp(szLocal, "file") == 0) {
                        // Both this and the language belong to one file element and must not carry
                        // over into the next.
                        m_bPoHeaderSeen = false;
                        const char* szLanguage = attributeValue(pAttributes, "target-language");
                        m_language = szLanguage ? szLanguage : "";
                    }
                }
                break;
            case EFrame::kUnit:
                if (szLocal == nullptr) break;
                // m_bHasSource can't serve as this test, because inline markup sets it back to
                // false and a second source would then be taken for the first.
                if (std::strcmp(szLocal, "source") == 0 && !m_bSourceSeen) {
                    frame.m_eKind = EFrame::kSource;
                    m_unit.m_bHasSource = m_bSourceSeen = true;
                } else if (std::strcmp(szLocal, "target") == 0 && m_unit.m_nTargets++ == 0) {
                    frame.m_eKind = EFrame::kTarget;
                    m_unit.m_nTargetLine = static_cast<int>(XML_GetCurrentLineNumber(m_parser));
                    if (const char* szState = attributeValue(pAttributes, "state")) {
                        m_unit.m_bHasState = true;
                        m_unit.m_state = szState;
                    }
                } else if (std::strcmp(szLocal, "note") == 0 && fromTranslator(attributeValue(pAttributes, "from"))) {
                    frame.m_eKind = EFrame::kTranslatorNote;
                    // Joins several notes by line: "a" and "b" become "a\nb".
                    if (m_unit.m_nTranslatorNotes++ > 0) m_unit.m_translatorNote += '\n';
                } else if (std::strcmp(szLocal, "alt-trans") == 0 && m_unit.m_nAltTrans++ == 0) {
                    frame.m_eKind = EFrame::kAltTrans;
                    // The presence of any one of these attributes is enough, whatever its value.
                    // Later alt-trans elements are counted but not examined.
                    for (const char* szFrom : {"origin", "match-quality", "tool-id", "alttranstype"}) {
                        m_unit.m_bAltSuggestion =
                            m_unit.m_bAltSuggestion || attributeValue(pAttributes, szFrom) != nullptr;
                    }
                } else if (std::strcmp(szLocal, "context-group") == 0 && !m_bLocationSeen) {
                    // A location, as PO-to-XLIFF converters write a PO
                    // reference and as XLIFF-to-PO converters read one.
                    const char* szGroup = attributeValue(pAttributes, "name");
                    const char* szPurpose = attributeValue(pAttributes, "purpose");
                    if ((szGroup != nullptr && std::strcmp(szGroup, "po-reference") == 0) ||
                        (szPurpose != nullptr && std::strcmp(szPurpose, "location") == 0)) {
                        frame.m_eKind = EFrame::kLocation;
                        // Set only for a group that qualifies, so an unrelated context-group
                        // doesn't keep a later location from being read.
                        m_bLocationSeen = true;
                    }
                }
                break;
            case EFrame::kLocation:
                if (szLocal != nullptr && std::strcmp(szLocal, "context") == 0) {
                    const char* szType = attributeValue(pAttributes, "context-type");
                    if (szType != nullptr && std::strcmp(szType, "sourcefile") == 0 && !m_unit.m_bHasLocation) {
                        frame.m_eKind = EFrame::kSourceFile;
                        m_unit.m_bHasLocation = true;
                    } else if (szType != nullptr && std::strcmp(szType, "linenumber") == 0) {
                        // Only the fact is kept: the frame stays kOther, so the number itself is
                        // dropped.
                        m_unit.m_bLocationHasLine = true;
                    }
                }
                break;
            case EFrame::kSourceFile:
            case EFrame::kTranslatorNote:
                // An element inside a note or a source file name becomes kOther, so its text is
                // left out while the text around it is kept.
                break;
            case EFrame::kAltTrans:
                if (szLocal != nullptr && std::strcmp(szLocal, "target") == 0 && m_unit.m_nAltTargets++ == 0) {
                    frame.m_eKind = EFrame::kAltTarget;
                    m_unit.m_nAltTargetLine = static_cast<int>(XML_GetCurrentLineNumber(m_parser));
                    if (const char* szState = attributeValue(pAttributes, "state")) m_unit.m_altState = szState;
                }
                break;
            case EFrame::kAltTarget:
            case EFrame::kAltInline:
                // Any element counts, also one of another namespace, as szLocal isn't looked at.
                m_unit.m_bAltMarkup = true;
                frame.m_eKind = EFrame::kAltInline;
                break;
            case EFrame::kSource:
                // A source with inline markup gives no text to compare with.
                m_unit.m_bHasSource = false;
                m_unit.m_bSourceMarkup = true;
                m_unit.m_source.clear();
                frame.m_eKind = EFrame::kInline;
                break;
            case EFrame::kTarget:
                // Unlike the source, the target keeps the text outside its markup: "Open
                // <g>file</g> now" leaves "Open  now", so m_target is complete only while this
                // flag is false.
                m_unit.m_bMarkup = true;
                frame.m_eKind = EFrame::kInline;
                break;
            case EFrame::kInline:
                frame.m_eKind = EFrame::kInline;
                break;
            case EFrame::kOther:
                break;
        }
        // Elements that are passed over get a frame as well, because end pops one per element
        // without looking at its name.
        m_frames.push_back(frame);
    }

    void end(const XML_Char*) {
        if (m_frames.back().m_eKind == EFrame::kUnit) {
            // Must come before the move below, which may empty m_restype. Set at the end of the
            // unit, it leaves the header's own m_bFromPo unaffected.
            if (m_unit.m_restype == "x-gettext-domain-header") m_bPoHeaderSeen = true;
            m_take(std::move(m_unit));
        }
        m_frames.pop_back();
    }

    // Expat may split one run of text over several calls, at an entity or a line break for
    // instance, so each piece is appended. The piece has no terminating null, hence the length.
    void text(const XML_Char* s, int nLength) {
        const EFrame eKind = m_frames.empty() ? EFrame::kOther : m_frames.back().m_eKind;
        if (eKind == EFrame::kTarget) m_unit.m_target.append(s, static_cast<std::size_t>(nLength));
        if (eKind == EFrame::kSource && m_unit.m_bHasSource) m_unit.m_source.append(s, static_cast<std::size_t>(nLength));
        if (eKind == EFrame::kSourceFile) m_unit.m_location.append(s, static_cast<std::size_t>(nLength));
        if (eKind == EFrame::kAltTarget) m_unit.m_altTarget.append(s, static_cast<std::size_t>(nLength));
        if (eKind == EFrame::kTranslatorNote) m_unit.m_translatorNote.append(s, static_cast<std::size_t>(nLength));
    }

    const std::function<void(CXliffUnit&&)>& m_take;
    XML_Parser m_parser = nullptr;
    const CXliffVersion* m_pVersion = nullptr;   // the root's, once it is read
    std::vector<CFrame> m_frames;
    CXliffUnit m_unit;
    bool m_bSourceSeen = false;   // the unit's first source has begun
    bool m_bLocationSeen = false; // the unit's first location has begun
    bool m_bPoHeaderSeen = false; // in this file, a PO header unit has ended
    std::string m_language;       // this file's target-language
    bool m_bSawRoot = false;
    bool m_bUtf8Mark = false;   // the file began with UTF-8's byte order mark
    // Also serves as the sign that a stop has been made, so a message must never be empty.
    std::string m_error;
    XML_Size m_nStopLine = 0;
    XML_Size m_nStopColumn = 0;
    std::string m_unknownEncoding;
};

}  // namespace

// Each unit is handed over as soon as it ends, so on a failure take has already received those
// before the error; a caller who needs all or nothing must discard them.
bool readXliffUnits(const CReadBytes& read, const std::function<void(CXliffUnit&&)>& take, std::string* pError) {
    return CXliffParser(take).parse(read, pError);
}

bool readXliffUnits(const std::string& bytes, const std::function<void(CXliffUnit&&)>& take, std::string* pError) {
    return readXliffUnits(readingOf(bytes), take, pError);
}

bool readXliffUnits(const std::string& bytes, std::vector<CXliffUnit>* pUnits, std::string* pError) {
    // Appends without clearing pUnits, and leaves the units read before an error in it. The
    // std::function made from the lambda lives until the call returns, as the parser's reference
    // to it requires.
    return readXliffUnits(bytes, [pUnits](CXliffUnit&& unit) { pUnits->push_back(std::move(unit)); }, pError);
}

}  // namespace labeltool
