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

std::int32_t ConvertIntoHostString(const TranslationTable& table, const char* source,
                                   HostStringHandle* result) {
    if (result == nullptr) return 0;
    if (source == nullptr) source = "";

    // The whole source is translated before the host is called: preparing
    // the result may free or overwrite it, when a string is converted into
    // itself or the new storage overlaps the source.
    unsigned char on_stack[kStackScratchBytes];
    static_assert(sizeof on_stack >= kTextStartBytes);
    const auto* bytes = reinterpret_cast<const unsigned char*>(source);
    // A short source is counted and translated at once.
    std::size_t length = TranslateTextStart(table, bytes, on_stack);
    if (length != 0) return FillHostString(on_stack, static_cast<std::int32_t>(length), result);

    // A longer one: its first kTextStartBytes bytes are translated already.
    const std::size_t before_zero = kTextStartBytes + CountBytesBeforeZero(source + kTextStartBytes);
    if (before_zero > kLongestSource) return 0;
    length = before_zero + 1;
    unsigned char* const translated = length <= sizeof on_stack ? on_stack : AllocateScratch(length);
    if (translated == nullptr) return 0;
    if (translated != on_stack) CopyBytes(translated, on_stack, kTextStartBytes);
    TranslateBytes(table, bytes + kTextStartBytes, translated + kTextStartBytes,
                   static_cast<std::int32_t>(length - kTextStartBytes));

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
