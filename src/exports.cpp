// The DLL's two exports: translate the source, then size the host's string
// through cdlli15.dll and fill it with the translation.
#include <cstring>

#include "ebcdic.h"
#include "host_string.h"
#include "scratch_memory.h"
#include "translate.h"
#include "zero_search.h"

namespace {

// The longest source whose length, zero byte included, fits a signed 32-bit
// count is INT32_MAX - 1 bytes before the zero byte.
constexpr std::size_t kLongestSource = INT32_MAX - 1;

// msvcrt's memcpy costs about 20 ns a call under Wine, as much as the rest
// of converting a short string, so short copies are made here, eight bytes
// at a time. The two buffers never overlap.
void CopyBytes(unsigned char* destination, const unsigned char* source, std::size_t count) {
    if (count > 512) {
        std::memcpy(destination, source, count);
        return;
    }
    for (; count >= 8; count -= 8, source += 8, destination += 8) {
        std::uint64_t word;
        std::memcpy(&word, source, sizeof word);
        std::memcpy(destination, &word, sizeof word);
    }
    for (std::size_t i = 0; i < count; ++i) destination[i] = source[i];
}

// Sizes the host's string for `length` bytes and copies the translation
// into it, cut short with a zero byte when the host gives too little room.
std::int32_t FillHostString(const unsigned char* translated, std::int32_t length,
                            HostStringHandle* result) {
    HostPrepareString(result, length);
    // Read only now: the host may have stored a new handle during the call.
    const HostStringHandle handle = *result;

    std::int32_t reported = 0;
    auto* destination = reinterpret_cast<unsigned char*>(HostGetStringBuffer(handle, &reported));
    if (destination == nullptr || reported <= 0) return 0;
    if (reported < length) {
        CopyBytes(destination, translated, static_cast<std::size_t>(reported - 1));
        destination[reported - 1] = 0;
        return 0;
    }
    CopyBytes(destination, translated, static_cast<std::size_t>(length));
    return 1;
}

// Sources up to this length, zero byte included, are counted and
// translated in one pass: for so few bytes that beats counting first
// (measured under Wine, where a string of 16 bytes took 30 ns this way and
// 37 ns the other).
constexpr std::size_t kOnePassBytes = 16;

// Translates the source into `translated` in one pass that also finds its
// zero byte; returns its length, zero byte included, or 0 when it has none
// within `capacity` bytes.
std::size_t TranslateShortSource(const TranslationTable& table, const unsigned char* source,
                                 unsigned char* translated, std::size_t capacity) {
    for (std::size_t i = 0; i < capacity; ++i) {
        const unsigned char byte = source[i];
        translated[i] = table[byte];
        if (byte == 0) return i + 1;
    }
    return 0;
}

std::int32_t ConvertIntoHostString(const TranslationTable& table, const char* source,
                                   HostStringHandle* result) {
    if (result == nullptr) return 0;
    if (source == nullptr) source = "";

    // The whole source is translated before the host is called: preparing
    // the result may free or overwrite it, when a string is converted into
    // itself or the new storage overlaps the source.
    unsigned char on_stack[kStackScratchBytes];
    const auto* bytes = reinterpret_cast<const unsigned char*>(source);
    if (const std::size_t length = TranslateShortSource(table, bytes, on_stack, kOnePassBytes)) {
        return FillHostString(on_stack, static_cast<std::int32_t>(length), result);
    }

    const std::size_t before_zero = CountBytesBeforeZero(source);
    if (before_zero > kLongestSource) return 0;
    const std::size_t length = before_zero + 1;
    unsigned char* const translated = length <= sizeof on_stack ? on_stack : AllocateScratch(length);
    if (translated == nullptr) return 0;
    TranslateBytes(table, bytes, translated, static_cast<std::int32_t>(length));

    const std::int32_t converted = FillHostString(translated, static_cast<std::int32_t>(length), result);
    if (translated != on_stack) ReleaseScratch(translated);
    return converted;
}

}  // namespace

extern "C" {

std::int32_t EBCDIC_CALL AsciiToEbcdic(const char* source, HostStringHandle* result) {
    return ConvertIntoHostString(AsciiToEbcdicTable, source, result);
}

std::int32_t EBCDIC_CALL EbcdicToAscii(const char* source, HostStringHandle* result) {
    return ConvertIntoHostString(EbcdicToAsciiTable, source, result);
}
}
