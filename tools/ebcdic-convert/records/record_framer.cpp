#include "record_framer.h"

std::string DescribeError(const FramingError& error) {
    return std::string(error.unit) + " " + std::to_string(error.number) +
           (error.offset_in_characters ? " at character " : " at byte ") +
           std::to_string(error.offset) + ": " + error.reason;
}

std::string ByteCount(std::uint64_t count) {
    return std::to_string(count) + (count == 1 ? " byte" : " bytes");
}

bool Framer::Fail(const char* unit, std::uint64_t number, std::uint64_t offset, std::string reason) {
    error_ = {unit, number, offset, std::move(reason)};
    return false;
}
