/*
 * A minimal host: asks the library for each label ID on its command line and
 * prints "ID<TAB>text" in UTF-8, or "ID<TAB>(none)" when the call returns
 * false. The label file is Initial.xml in the current directory.
 *
 *   xmultilang-host 1 2 3
 */
#include "xmultilang.h"

#include <errno.h>
#include <stdio.h>
#include <stdlib.h>

/* Writes the zero-terminated UTF-16 text as UTF-8. */
static void putUtf8(const xmultilang_unit* wzText) {
    size_t i;
    for (i = 0; wzText[i] != 0; ++i) {
        unsigned long c = (unsigned long)wzText[i];
        if (c >= 0xD800 && c <= 0xDBFF && wzText[i + 1] >= 0xDC00 && wzText[i + 1] <= 0xDFFF) {
            c = 0x10000 + ((c - 0xD800) << 10) + ((unsigned long)wzText[i + 1] - 0xDC00);
            ++i;
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            c = 0xFFFD;
        }
        if (c < 0x80) {
            putchar((int)c);
        } else if (c < 0x800) {
            putchar((int)(0xC0 | (c >> 6)));
            putchar((int)(0x80 | (c & 0x3F)));
        } else if (c < 0x10000) {
            putchar((int)(0xE0 | (c >> 12)));
            putchar((int)(0x80 | ((c >> 6) & 0x3F)));
            putchar((int)(0x80 | (c & 0x3F)));
        } else {
            putchar((int)(0xF0 | (c >> 18)));
            putchar((int)(0x80 | ((c >> 12) & 0x3F)));
            putchar((int)(0x80 | ((c >> 6) & 0x3F)));
            putchar((int)(0x80 | (c & 0x3F)));
        }
    }
}

int main(int argc, char** argv) {
    int i, nMissing = 0;
    if (argc < 2) {
        fprintf(stderr, "usage: %s LABEL_ID...\n", argv[0]);
        return 2;
    }
    for (i = 1; i < argc; ++i) {
        char* szEnd;
        long nID;
        xmultilang_unit wzText[XMULTILANG_TEXT_CAPACITY];
        errno = 0;
        nID = strtol(argv[i], &szEnd, 10);
        if (errno != 0 || *szEnd != '\0' || szEnd == argv[i] || nID < INT32_MIN || nID > INT32_MAX) {
            fprintf(stderr, "%s: not a label ID: %s\n", argv[0], argv[i]);
            return 2;
        }
        printf("%ld\t", nID);
        if (Initial_XML(wzText, 0, (int32_t)nID)) {
            putUtf8(wzText);
        } else {
            fputs("(none)", stdout);
            ++nMissing;
        }
        putchar('\n');
        fflush(stdout);
    }
    return nMissing == 0 ? 0 : 1;
}
