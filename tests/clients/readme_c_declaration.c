/* The guide's declaration of the export without the header
 * (docs/integrating.md), called as the guide's other clients call it. */
#include "c-declaration.c"

bool labelText(int32_t nLabelID, wchar_t* wzText) {
    return Initial_XML(wzText, 0, nLabelID);
}
