/* A C89 host program: converts through ebcdic.dll, linked by its import
 * library, and reads the results through the host runtime. */
#include <stdio.h>
#include <string.h>

#include "ebcdic.h"

/* The host runtime's accessor for a string's storage (cdlli15.dll,
 * ordinal 38). */
char *__stdcall HostGetStringBuffer(HostStringHandle handle, int32_t *length);

static int expect(HostStringHandle handle, const char *bytes, int32_t length) {
    int32_t reported = 0;
    const char *storage = HostGetStringBuffer(handle, &reported);
    return storage != NULL && reported == length && memcmp(storage, bytes, (size_t)length) == 0;
}

int main(void) {
    HostStringHandle ebcdic = 0;
    HostStringHandle ascii = 0;
    if (AsciiToEbcdic("Hi!", &ebcdic) != 1 || !expect(ebcdic, "\xC8\x89\x4F", 4)) {
        fprintf(stderr, "AsciiToEbcdic gave the wrong result\n");
        return 1;
    }
    if (EbcdicToAscii("\xC8\x89\x4F", &ascii) != 1 || !expect(ascii, "Hi!", 4)) {
        fprintf(stderr, "EbcdicToAscii gave the wrong result\n");
        return 1;
    }
    if (AsciiToEbcdic("x", NULL) != 0) {
        fprintf(stderr, "a null result was not refused\n");
        return 1;
    }
    printf("C89 consumer: ok\n");
    return 0;
}
