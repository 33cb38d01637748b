// The exports against the stand-in host, with the input choosing the source
// and how the host behaves. The result must be what the exports promise,
// and AddressSanitizer must see no access outside the source or the host's
// storage.
//
// Input: byte 0 selects the host's behaviour and the call's shape, byte 1 is
// the length delta, the rest is the source (up to its first zero byte).
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "export_functions.h"
#include "host_strings.h"
#include "standin_controls.h"
#include "translate.h"

namespace {

void Check(bool condition, const char* what) {
    if (!condition) {
        std::fprintf(stderr, "exports fuzz: %s\n", what);
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2 || size > 1 << 16) return 0;
    const std::uint8_t shape = data[0];
    const auto mode = static_cast<StandinLengthMode>((shape & 7) % 6);
    const bool keep_handle = (shape & 8) != 0;
    const bool start_with_string = (shape & 16) != 0;
    const bool null_source = (shape & 32) != 0;
    const bool null_result = (shape & 64) != 0;
    const bool to_ebcdic = (shape & 128) == 0;
    const std::int32_t delta = data[1];

    // The source in an allocation of exactly its length plus the zero byte.
    const std::uint8_t* text = data + 2;
    const std::size_t length = strnlen(reinterpret_cast<const char*>(text), size - 2);
    const auto source = std::make_unique<char[]>(length + 1);
    std::memcpy(source.get(), text, length);
    source[length] = 0;

    StandinReset();
    HostStringHandle handle = 0;
    const ConvertFunction convert = to_ebcdic ? Exports().ascii_to_ebcdic : Exports().ebcdic_to_ascii;
    if (start_with_string) Check(convert("x", &handle) == 1, "first conversion failed");
    StandinBehaviour behaviour{};
    behaviour.length_mode = mode;
    behaviour.delta = delta;
    behaviour.keep_handle = keep_handle;
    StandinSetBehaviour(&behaviour);
    const std::int32_t calls_before = StandinCallCount();

    const std::int32_t returned = convert(null_source ? nullptr : source.get(),
                                          null_result ? nullptr : &handle);
    if (null_result) {
        Check(returned == 0, "null result not refused");
        Check(StandinCallCount() == calls_before, "host called for a null result");
        return 0;
    }
    Check(StandinCallCount() == calls_before + 2, "not exactly two host calls");

    const std::int32_t n = null_source ? 1 : static_cast<std::int32_t>(length) + 1;
    const std::int32_t reported = RecordedLength(calls_before + 1);
    const bool fits = mode != STANDIN_NO_STORAGE && reported >= n;
    Check(returned == (fits ? 1 : 0), "wrong return value");

    const Bytes storage = HostStorage(handle);
    const TranslationTable& table = to_ebcdic ? AsciiToEbcdicTable : EbcdicToAsciiTable;
    Check(storage == ExpectedStorage(table, null_source ? "" : source.get(), n - 1, reported,
                                     static_cast<std::int32_t>(storage.size())),
          "host storage holds the wrong bytes");
    return 0;
}
