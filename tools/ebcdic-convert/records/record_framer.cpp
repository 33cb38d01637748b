#include "records/record_framer.h"

std::string DescribeError(const FramingError& error) {
    if (*error.unit == '\0') return error.reason;
    const std::string block = error.block != 0 ? " of block " + std::to_string(error.block) : "";
    const char* of = error.offset_in_characters ? " of the input: " : error.offset_in_ebcdic ? " of the EBCDIC: " : ": ";
    return std::string(error.unit) + " " + std::to_string(error.number) + block +
           (error.offset_in_characters ? " at character " : " at byte ") + std::to_string(error.offset) + of +
           error.reason;
}

std::string ByteCount(std::uint64_t count) {
    return std::to_string(count) + (count == 1 ? " byte" : " bytes");
}

bool Framer::Fail(const char* unit, std::uint64_t number, std::uint64_t offset, std::string reason,
                  std::uint64_t block) {
    error_ = {unit, number, offset, block, std::move(reason)};
    return false;
}
