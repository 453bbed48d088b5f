// The DLL's entry routine. Loading and unloading the library, and threads
// starting and ending in the host, need no work of the library's own: every
// notification is accepted, so the library never refuses a load.
#include <windows.h>

extern "C" BOOL WINAPI DllMain(HINSTANCE hInstance, DWORD nReason, LPVOID pReserved) {
    (void)hInstance;
    (void)nReason;
    (void)pReserved;
    return TRUE;
}
