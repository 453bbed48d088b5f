/* The README's declaration of the export without the header, called as the
 * README's other clients call it. */
#include "c-declaration.c"

bool labelText(int32_t nLabelID, wchar_t* wzText) {
    return Initial_XML(wzText, 0, nLabelID);
}
