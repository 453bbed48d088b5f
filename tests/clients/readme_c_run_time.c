/* The guide's loading of the export at run time (docs/integrating.md),
 * called as its other clients call it: the pointer is looked up on the first call and kept
 * (the host here has one thread). */
#include "c-run-time.c"

bool labelText(int32_t nLabelID, wchar_t* wzText) {
    static XMultiLangInitialXmlFn s_pfnInitialXml;
    if (s_pfnInitialXml == NULL) s_pfnInitialXml = loadInitialXml();
    return s_pfnInitialXml != NULL && s_pfnInitialXml(wzText, 0, nLabelID);
}
