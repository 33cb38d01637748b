// The two fixed 256-entry maps between ASCII and EBCDIC and the byte
// translation that applies one of them. Depends on nothing of the host.
#pragma once

#include <cstdint>

using TranslationTable = std::uint8_t[256];

// Entry i is the EBCDIC byte for the ASCII byte i.
extern const TranslationTable AsciiToEbcdicTable;
// Entry e is the ASCII byte for the EBCDIC byte e.
extern const TranslationTable EbcdicToAsciiTable;

// destination[i] = table[source[i]] for i in [0, count). A count of zero or
// less writes nothing. source and destination are either the same buffer
// (source == destination) or two ranges that do not overlap at all; a
// partial overlap is not allowed. Reads only [source, source + count) and
// writes only [destination, destination + count). Chooses its kernel for
// this CPU once, when the program or the DLL is loaded.
void TranslateBytes(const TranslationTable& table, const unsigned char* source,
                    unsigned char* destination, std::int32_t count);
