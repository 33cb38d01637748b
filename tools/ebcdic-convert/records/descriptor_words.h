// The descriptor words that frame variable records and blocks: a record
// descriptor word (RDW) before each record, a block descriptor word (BDW)
// before each block. Each is 4 bytes; bytes 0 and 1 hold the length, the
// word itself included, big-endian. An RDW's byte 2 may hold a spanned
// record's segment code; a BDW with the top bit set is extended and holds a
// 31-bit length in all four bytes. The framers read and write them here
// only.
#pragma once

#include <cstddef>
#include <cstdint>

#include "records/record_settings.h"

inline constexpr unsigned char kExtendedBdw = 0x80;
inline constexpr std::uint64_t kMaxExtendedBlockBytes = 0x7FFFFFFF;

// Bytes 0 and 1 of a descriptor word: the length of a record or of a plain
// block.
inline std::uint32_t DescriptorLength(const unsigned char* word) {
    return std::uint32_t{word[0]} << 8 | word[1];
}

// Bytes 2 and 3, zero in a plain descriptor word.
inline std::uint32_t DescriptorTail(const unsigned char* word) {
    return std::uint32_t{word[2]} << 8 | word[3];
}

inline bool IsExtendedBdw(const unsigned char* bdw) { return (bdw[0] & kExtendedBdw) != 0; }

// The length a BDW gives, plain or extended.
inline std::uint64_t BlockLength(const unsigned char* bdw) {
    if (!IsExtendedBdw(bdw)) return DescriptorLength(bdw);
    return std::uint64_t{DescriptorLength(bdw) & 0x7FFF} << 16 | DescriptorTail(bdw);
}

// The segment codes of a spanned record's segment descriptor words (SDW),
// in the two low bits of byte 2; the other bits are zero.
inline constexpr unsigned char kWholeRecord = 0;
inline constexpr unsigned char kFirstSegment = 1;
inline constexpr unsigned char kLastSegment = 2;
inline constexpr unsigned char kMiddleSegment = 3;
inline constexpr unsigned char kSegmentCodeBits = 3;

// The segment code (1 to 3) of an RDW that starts a segment of a spanned
// record; 0 for a whole record.
inline int SpannedSegment(const unsigned char* rdw) {
    return rdw[2] >= 1 && rdw[2] <= 3 && rdw[3] == 0 ? rdw[2] : 0;
}

// Writes a plain RDW or BDW for `length` bytes, itself included; or, given
// a segment code, a spanned record's segment descriptor word (SDW), which
// holds the code in byte 2.
inline void PutDescriptor(unsigned char* to, std::size_t length, unsigned char segment_code = 0) {
    to[0] = static_cast<unsigned char>(length >> 8);
    to[1] = static_cast<unsigned char>(length);
    to[2] = segment_code;
    to[3] = 0;
}

