// The exports against the stand-in host, with the input choosing the source,
// where it lies and how the host behaves. The result must be what the
// exports promise, and AddressSanitizer must see no access outside the
// source or the host's storage.
//
// Input: byte 0 selects the host's behaviour and the call's shape, byte 1 is
// the length delta, byte 2 where the source lies (the rest of the input, up
// to its first zero byte, in a buffer of its own; the result string's own
// text; or next to the result's new storage) and what the host does with
// storage; the rest is the source.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "export_functions.h"
#include "fuzz_check.h"
#include "host_strings.h"
#include "standin_controls.h"
#include "translate.h"

namespace {

// Room around a source whose result storage is placed next to it: the
// offset and the largest length delta.
constexpr std::size_t kMargin = 8;
constexpr std::size_t kLargestDelta = 255;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 3 || size > 1 << 16) return 0;
    const std::uint8_t shape = data[0];
    const auto mode = static_cast<StandinLengthMode>((shape & 7) % 6);
    const bool keep_handle = (shape & 8) != 0;
    const bool start_with_string = (shape & 16) != 0;
    const bool null_result = (shape & 64) != 0;
    const bool to_ebcdic = (shape & 128) == 0;
    const std::int32_t delta = data[1];
    const int placement = (data[2] & 15) % 9;  // 0 apart, 1 into itself, 2-8 storage at -3..+3
    const bool into_itself = placement == 1;
    const bool null_source = (shape & 32) != 0 && !into_itself;

    const TranslationTable& table = to_ebcdic ? AsciiToEbcdicTable : EbcdicToAsciiTable;
    const ConvertFunction convert = to_ebcdic ? Exports().ascii_to_ebcdic : Exports().ebcdic_to_ascii;
    const ConvertFunction convert_back = to_ebcdic ? Exports().ebcdic_to_ascii : Exports().ascii_to_ebcdic;

    // The source text as it is when the call begins; the host may overwrite
    // or free its storage during the call.
    const char* text = reinterpret_cast<const char*>(data + 3);
    const std::string original(text, strnlen(text, size - 3));
    const std::size_t length = original.size();
    // Exactly its length plus the zero byte, with room on both sides for
    // placed storage.
    std::vector<char> area(kMargin + length + 1 + kMargin + kLargestDelta);
    char* source = area.data() + kMargin;
    std::memcpy(source, original.c_str(), length + 1);

    StandinReset();
    StandinBehaviour behaviour{};
    behaviour.retire_inaccessible = (data[2] & 32) != 0;
    StandinSetBehaviour(&behaviour);
    HostStringHandle handle = 0;
    if (into_itself) {
        // The result string gets the source: its translation, converted back.
        std::string prepared(original);
        TranslateBytes(table, reinterpret_cast<const unsigned char*>(original.data()),
                       reinterpret_cast<unsigned char*>(prepared.data()), static_cast<std::int32_t>(length));
        Check(convert_back(prepared.c_str(), &handle) == 1, "setting up the result string failed");
        std::int32_t storage = 0;
        source = const_cast<char*>(StandinPeekString(handle, &storage));
        Check(source != nullptr && original == source, "the result string does not hold the source");
    } else if (start_with_string) {
        Check(convert("x", &handle) == 1, "first conversion failed");
    }
    behaviour.length_mode = mode;
    behaviour.delta = delta;
    behaviour.keep_handle = keep_handle;
    behaviour.reuse_storage = (data[2] & 16) != 0;
    StandinSetBehaviour(&behaviour);
    if (placement >= 2) StandinPlaceNextStorage(source + (placement - 5));
    const std::int32_t calls_before = StandinCallCount();
    std::int32_t unused = 0;
    const char* const storage_before = StandinPeekString(handle, &unused);
    const Bytes bytes_before = HostStorage(handle);

    const std::int32_t returned = convert(null_source ? nullptr : source, null_result ? nullptr : &handle);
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
    // Storage that the host kept is not refilled: what the export leaves
    // alone still holds the earlier bytes.
    const bool kept = storage_before != nullptr && StandinPeekString(handle, &unused) == storage_before;
    Check(storage == ExpectedStorage(table, null_source ? "" : original.c_str(), n - 1, reported,
                                     static_cast<std::int32_t>(storage.size()), kept ? bytes_before : Bytes{}),
          "host storage holds the wrong bytes");
    return 0;
}
