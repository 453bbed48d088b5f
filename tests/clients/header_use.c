/* The public header in a host's own translation unit, compiled as C and as
 * C++ under each language standard (tests/clients/CMakeLists.txt), with
 * warnings as errors: the header's types and the export's two
 * declarations, as a host uses them. */
#include <xmultilang.h>

/* Compile-time checks that hold in C89 and C++98: an array of negative size
 * is an error. */
typedef char unit_is_two_bytes[sizeof(xmultilang_unit) == 2 ? 1 : -1];
typedef char result_is_one_byte[sizeof(xmultilang_bool) == 1 ? 1 : -1];
typedef char capacity_is_100[XMULTILANG_TEXT_CAPACITY == 100 ? 1 : -1];
typedef char version_is_known[XMULTILANG_VERSION >= 10000 ? 1 : -1];

int header_use(int nLabelID);

int header_use(int nLabelID) {
    xmultilang_unit wzOut[XMULTILANG_TEXT_CAPACITY];
    XMultiLangInitialXmlFn pfnInitialXml = &Initial_XML;
    xmultilang_bool bFound;
    wzOut[0] = 0;
    bFound = pfnInitialXml(wzOut, 0, (int32_t)nLabelID);
    return bFound ? (int)wzOut[0] : -1;
}
