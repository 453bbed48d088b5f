// The loader's reading of a parsed label file: the root, the walk over the
// label elements, the label ID of one element and its text. labeltool and the
// tests use the same functions, so that nothing can read a file differently
// from the library.
#ifndef XMULTILANG_LABEL_WALK_HPP
#define XMULTILANG_LABEL_WALK_HPP

#include "label_format.h"

#include <cstddef>

class TiXmlDocument;
class TiXmlElement;
class TiXmlNode;

namespace xmultilang {

// A structural check of the loader that failed: the checked expression and
// where the check stands in the source, as an assertion report names them.
struct CFailedCheck {
    const char* m_szExpression = nullptr;
    const char* m_szFile = nullptr;
    int m_nLine = 0;
};

// The root node as the loader finds it: the first top-level node, of any
// kind, valued "SingleLang"; null when there is none. firstLabelElement
// goes on from it.
const TiXmlNode* rootNode(const TiXmlDocument& doc);

// The first label element: the first "Lang" child element of the first
// top-level node valued "SingleLang", which must be an element. Null when a
// check fails; *pFailed then names it (the checks are the loader's, in
// xmultilang.cpp).
const TiXmlElement* firstLabelElement(const TiXmlDocument& doc, CFailedCheck* pFailed);

// The label element after ePosElement: its next sibling element, any name.
const TiXmlElement* nextLabelElement(const TiXmlElement& ePosElement);

// The index into kLabelAttributes of the attribute that gives the element's
// label ID, with the ID in *pnID; -1 when no label attribute reads as an
// integer (*pnID is then left as it was). The first of the list whose value
// reads as an integer wins, as asking the names in list order finds it.
int findLabelAttribute(const TiXmlElement& ePosElement, int* pnID);

// The index of szName into kLabelAttributes (exact match, letter case
// included), or -1 when it is not a label attribute.
int labelAttributeIndex(const char* szName);

// Whether an attribute value reads as a label ID, as C's "%d" reads it: white
// space (isspace) skipped, an optional sign, then at least one decimal digit;
// whatever follows the digits is ignored. The ID, in *pnID, is exact within
// the signed 32-bit range; digits beyond it give the value modulo 2^32 as a
// signed 32-bit integer (4294967297 gives 1, 2147483648 gives -2147483648),
// the same on every platform. Returns false, *pnID left as it was, when the
// value does not start that way.
bool readLabelId(const char* szValue, int* pnID);

// How an attribute value reads as a label ID. readLabelId decides whether it
// reads at all (kNotInteger when not); of the values that read,
// kInteger is a plain optionally signed decimal, possibly surrounded by white
// space, kPrefix one whose leading integer is read and the rest ignored, and
// kOutOfRange one whose digits lie outside the signed 32-bit range (the ID
// then read is the number modulo 2^32, see readLabelId). *pnID receives the
// ID the loader reads from it.
enum class ELabelValue { kInteger, kPrefix, kOutOfRange, kNotInteger };
ELabelValue classifyLabelValue(const char* szValue, int* pnID);

// The element's label text as the parser gives it (GetText): the value of
// its first child when that is text, zero-terminated UTF-8, with its length
// in bytes in *pnBytes; null, and 0, when there is none.
const char* labelText(const TiXmlElement& ePosElement, std::size_t* pnBytes);

// A label text as the loader hands it out: szText (zero-terminated UTF-8,
// or null) converted, or the empty text when szText is null or the converted
// text needs more than kTextCapacity - 1 units. Returns the units written to
// wzBuffer before its terminator.
std::size_t convertLabelText(const char* szText, char16_t (&wzBuffer)[kTextCapacity]);
// The element's label text (labelText) converted so.
std::size_t convertLabelText(const TiXmlElement& ePosElement, char16_t (&wzBuffer)[kTextCapacity]);

// Sends the assertion report of a failed check to the debug output channel:
// "Assertion failed: EXPR, file FILE, line N\n".
void reportFailedCheck(const CFailedCheck& failed);

}  // namespace xmultilang

#endif
