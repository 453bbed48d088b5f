/* Runs one of the C clients of docs/integrating.md (compiled in with it) over
 * the cases of cases.txt, under Wine: the client's labelText gives each
 * label's text in the host's buffer, which must then hold exactly the
 * expected text, its terminator and, after it, the units as the host left
 * them.
 *   readme_c_host CASES_FILE BASE_FOLDER */
#include <windows.h>

#include <stdbool.h>
#include <stdint.h>
#include <stdio.h>
#include <string.h>

/* The client's: the text of one label into wzText (100 units). */
bool labelText(int32_t nLabelID, wchar_t* wzText);

enum { kCapacity = 100, kSpare = 20, kSentinel = 0x5A5A };

static bool runCase(const char* szBase, char* aszFields[5]) {
    wchar_t wzFolder[MAX_PATH], wzExpected[kCapacity + kSpare], wzText[kCapacity + kSpare];
    char szFolder[MAX_PATH];
    const bool bExpected = strcmp(aszFields[3], "1") == 0;
    int nExpected, i;
    bool bResult, bOk = true;

    snprintf(szFolder, sizeof szFolder, "%s\\%s", szBase, aszFields[1]);
    MultiByteToWideChar(CP_UTF8, 0, szFolder, -1, wzFolder, MAX_PATH);
    nExpected = MultiByteToWideChar(CP_UTF8, 0, aszFields[4], -1, wzExpected, kCapacity + kSpare);
    if (nExpected <= 0 || !SetCurrentDirectoryW(wzFolder)) {
        printf("%s: cannot set up the case\n", aszFields[0]);
        return false;
    }
    for (i = 0; i < kCapacity + kSpare; ++i) wzText[i] = kSentinel;
    bResult = labelText((int32_t)atoi(aszFields[2]), wzText);
    if (bResult != bExpected) {
        printf("%s: result %d, expected %d\n", aszFields[0], bResult, bExpected);
        bOk = false;
    }
    /* nExpected counts the terminator. */
    for (i = 0; i < kCapacity + kSpare; ++i) {
        const wchar_t cWant = i < nExpected ? wzExpected[i] : (wchar_t)kSentinel;
        if (wzText[i] != cWant) {
            printf("%s: unit %d is U+%04X, expected U+%04X\n", aszFields[0], i, (unsigned)wzText[i],
                   (unsigned)cWant);
            bOk = false;
            break;
        }
    }
    return bOk;
}

int main(int argc, char** argv) {
    char szLine[1024];
    int nCases = 0, nFailures = 0;
    FILE* pFile;
    if (argc != 3 || (pFile = fopen(argv[1], "rb")) == NULL) {
        fprintf(stderr, "usage: readme_c_host CASES_FILE BASE_FOLDER\n");
        return 2;
    }
    while (fgets(szLine, sizeof szLine, pFile) != NULL) {
        char* aszFields[5] = {NULL, NULL, NULL, NULL, ""};
        char* p = szLine;
        int n = 0;
        szLine[strcspn(szLine, "\r\n")] = 0;
        if (szLine[0] == 0 || szLine[0] == '#') continue;
        while (n < 5) {
            aszFields[n++] = p;
            p = strchr(p, '\t');
            if (p == NULL) break;
            *p++ = 0;
        }
        if (n < 4) {
            printf("bad case line: %s\n", szLine);
            ++nFailures;
            continue;
        }
        ++nCases;
        if (!runCase(argv[2], aszFields)) ++nFailures;
    }
    fclose(pFile);
    printf("%d cases, %d failed\n", nCases, nFailures);
    return nFailures == 0 && nCases > 0 ? 0 : 1;
}
