/* A host built against an installed xmultilang: the header, the shared
 * library and nothing else. Run in a folder holding the example label file:
 * label 1 is "I/O type", label 999 is not defined. */
#include "xmultilang.h"

#include <stdio.h>

int main(void) {
    static const char szExpected[] = "I/O type";
    xmultilang_unit wzText[XMULTILANG_TEXT_CAPACITY];
    int nFailures = 0;
    size_t i;
    if (!Initial_XML(wzText, 0, 1)) ++nFailures;
    for (i = 0; i < sizeof szExpected; ++i) {
        if (wzText[i] != (xmultilang_unit)szExpected[i]) ++nFailures;
    }
    if (Initial_XML(wzText, 0, 999) || wzText[0] != 0) ++nFailures;
    printf("xmultilang %s (%d): %s\n", XMULTILANG_VERSION_STRING, XMULTILANG_VERSION,
           nFailures == 0 ? "ok" : "FAILED");
    return nFailures == 0 ? 0 : 1;
}
