// EBCDIC bytes that every code page shares and that the converter frames
// records and lines with.
#pragma once

inline constexpr unsigned char kEbcdicSpace = 0x40;
inline constexpr unsigned char kEbcdicCarriageReturn = 0x0D;
