/* ASCII <-> EBCDIC conversion into a host application's strings.
 *
 * Each export counts the zero-terminated source including its zero byte,
 * translates all of it, then asks the host (cdlli15.dll) to size the string
 * named by *result to that length and fills it with the translated bytes,
 * zero byte included. The source may be that string's own text: the result
 * is the translation of the source as it was when the call began.
 *
 * Returns 1 when the whole source, zero byte included, was written into the
 * host's string, and 0 when nothing or only part of it could be written:
 * result is null, the host gave no storage or less than the source needs,
 * the source is too long for a 32-bit length, or there is no memory for
 * its translation. A null source converts as the empty string.
 */
#ifndef EBCDIC_H
#define EBCDIC_H

#include <stdint.h>

#if defined(_WIN32)
#define EBCDIC_CALL __cdecl
#else
#define EBCDIC_CALL
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* A 32-bit value that names a string object owned by the host. */
typedef uint32_t HostStringHandle;

/* Export ordinal 1: ASCII source, EBCDIC result. */
int32_t EBCDIC_CALL AsciiToEbcdic(const char *source, HostStringHandle *result);

/* Export ordinal 2: EBCDIC source, ASCII result. */
int32_t EBCDIC_CALL EbcdicToAscii(const char *source, HostStringHandle *result);

#ifdef __cplusplus
}
#endif

#endif
