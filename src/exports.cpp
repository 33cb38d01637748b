// The DLL's two exports: translate the source, then size the host's string
// through cdlli15.dll and fill it with the translation.
#include "copy_bytes.h"
#include "ebcdic.h"
#include "host_string.h"
#include "scratch_memory.h"
#include "translate.h"
#include "zero_search.h"

namespace {

// The longest source whose length, zero byte included, fits a signed 32-bit
// count is INT32_MAX - 1 bytes before the zero byte.
constexpr std::size_t kLongestSource = INT32_MAX - 1;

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
    // The source is counted and translated in one pass as far as the kernel
    // goes; a source that ends there is done.
    const TextStart start = TranslateTextStart(table, bytes, on_stack, sizeof on_stack);
    if (start.length != 0) return FillHostString(on_stack, static_cast<std::int32_t>(start.length), result);

    // A longer one: its first start.translated bytes are translated already.
    const std::size_t before_zero = start.translated + CountBytesBeforeZero(source + start.translated);
    if (before_zero > kLongestSource) return 0;
    const std::size_t length = before_zero + 1;
    unsigned char* const translated = length <= sizeof on_stack ? on_stack : AllocateScratch(length);
    if (translated == nullptr) return 0;
    if (translated != on_stack) CopyBytes(translated, on_stack, start.translated);
    TranslateBytes(table, bytes + start.translated, translated + start.translated,
                   static_cast<std::int32_t>(length - start.translated));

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
