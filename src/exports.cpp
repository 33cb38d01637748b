// The DLL's two exports: size the host's string through cdlli15.dll and fill
// it with the translated source.
#include <cstring>

#include "ebcdic.h"
#include "host_string.h"
#include "translate.h"

namespace {

// The longest source whose length, zero byte included, fits a signed 32-bit
// count is INT32_MAX - 1 bytes before the zero byte.
constexpr std::size_t kLongestSource = INT32_MAX - 1;

std::int32_t ConvertIntoHostString(const TranslationTable& table, const char* source,
                                   HostStringHandle* result) {
    if (result == nullptr) return 0;
    if (source == nullptr) source = "";

    // strlen reads up to the zero byte and no further; msvcrt's strlen ran
    // faster under Wine than the strnlen that MinGW links in.
    const std::size_t before_zero = std::strlen(source);
    if (before_zero > kLongestSource) return 0;
    const auto length = static_cast<std::int32_t>(before_zero + 1);

    HostPrepareString(result, length);
    // Read only now: the host may have stored a new handle during the call.
    const HostStringHandle handle = *result;

    std::int32_t reported = 0;
    auto* destination = reinterpret_cast<unsigned char*>(HostGetStringBuffer(handle, &reported));
    if (destination == nullptr || reported <= 0) return 0;

    const auto* bytes = reinterpret_cast<const unsigned char*>(source);
    if (reported < length) {
        // Keep the host's string zero-terminated within the room it gave,
        // and say that the text did not fit.
        TranslateBytes(table, bytes, destination, reported - 1);
        destination[reported - 1] = 0;
        return 0;
    }
    TranslateBytes(table, bytes, destination, length);
    return 1;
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
