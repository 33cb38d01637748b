// Records to lines and lines to records on any input: the outcome (the
// output, or the error) does not depend on how the input is sliced, into
// what size of buffers it goes, whether the framer is flushed between
// slices, or whether it is told which slices hold no CR; and what converts
// without error comes back the same the other way.
//
// The first four bytes choose the conversion: byte 0 its direction (bit 0),
// format (bits 1 and 2), line end (bit 3), --keep-padding (bit 4), --asa
// (bit 5) and whether slices with no CR are fed as such (bit 6); bytes 1
// and 2 the record length N or block size B; byte 3 the
// slicing. The rest is the input. ASA control changes blank lines and
// carriage returns on the way back, so with --asa only the slicing is
// checked.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

#include "framing_harness.h"
#include "fuzz_check.h"
#include "records/record_framer.h"
#include "translate.h"

namespace {

Outcome KeptToTheRules(Outcome outcome) {
    Check(outcome.breach.empty(), outcome.breach);
    return outcome;
}

Outcome ConvertWhole(Direction direction, const RecordSettings& settings, const std::string& input) {
    return KeptToTheRules(Convert(direction, settings, input, 64 * 1024, [] { return SIZE_MAX; }));
}

// Each line of `text`, up to LF or CR LF, as a record holds it, then CR LF:
// what lines to records and back with --line-end crlf give.
std::string NormalLines(const RecordSettings& settings, const std::string& text) {
    std::string lines;
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t lf = std::min(text.find('\n', at), text.size());
        std::string line = text.substr(at, lf - at);
        if (lf < text.size() && !line.empty() && line.back() == '\r') line.pop_back();
        if (settings.format == RecordFormat::Fixed) {
            if (settings.keep_padding) {
                line.resize(static_cast<std::size_t>(settings.record_length), ' ');
            } else {
                while (!line.empty() && line.back() == ' ') line.pop_back();
            }
        }
        lines += line + "\r\n";
        at = lf + 1;
    }
    return lines;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 4 || size > (1 << 20)) return 0;
    const std::uint8_t flags = data[0];
    const unsigned parameter = unsigned{data[1]} << 8 | data[2];
    std::uint32_t slicing = data[3];
    const std::string input(reinterpret_cast<const char*>(data) + 4, size - 4);

    const Direction direction = (flags & 1) != 0 ? Direction::ToEbcdic : Direction::ToAscii;
    RecordSettings settings;
    settings.format = static_cast<RecordFormat>(flags >> 1 & 3);
    settings.line_end = (flags & 8) != 0 ? LineEnd::CrLf : LineEnd::Lf;
    settings.keep_padding = (flags & 16) != 0;
    settings.asa = (flags & 32) != 0;
    settings.record_length = static_cast<std::int32_t>(1 + parameter % kMaxRecordBytes);
    settings.block_size =
        static_cast<std::int32_t>(kMinBlockBytes + parameter % (kMaxRecordBytes - kMinBlockBytes + 1));
    // Lines to fixed records write N bytes a line: keep the output small.
    if (direction == Direction::ToEbcdic && settings.format == RecordFormat::Fixed) {
        const auto lines = static_cast<std::size_t>(std::count(input.begin(), input.end(), '\n')) + 1;
        if (lines * static_cast<std::size_t>(settings.record_length) > (std::size_t{64} << 10)) return 0;
    }

    const Outcome whole = ConvertWhole(direction, settings, input);
    // Slices of 1 to 200 bytes and now and then of some KiB, into small
    // buffers, flushed after each slice for half the inputs, and for half
    // fed as holding no CR where they hold none.
    const Flushes flushes = (slicing & 0x80) != 0 ? Flushes::AfterEachSlice : Flushes::None;
    const CrFree marks = (flags & 64) != 0 ? CrFree::Marked : CrFree::Unmarked;
    const Outcome sliced = KeptToTheRules(Convert(
        direction, settings, input, 1 + slicing % 61,
        [&] {
            slicing = slicing * 1103515245 + 12345;
            const std::uint32_t x = slicing >> 8;
            return static_cast<std::size_t>(x % 16 == 0 ? 1 + x % 8192 : 1 + x % 200);
        },
        flushes, marks));
    Check(sliced == whole, "the outcome depends on the slicing");
    if (!whole.error.empty() || settings.asa) return 0;

    if (direction == Direction::ToAscii) {
        // Blocks come back packed otherwise: compare the lines. A record of
        // an extended BDW's block may be longer than a new block can hold.
        RecordSettings back = settings;
        back.block_size = kMaxRecordBytes;
        const Outcome records = ConvertWhole(Direction::ToEbcdic, back, whole.output);
        if (settings.format == RecordFormat::Blocked || settings.format == RecordFormat::Spanned) {
            if (!records.error.empty()) return 0;
            Check(ConvertWhole(Direction::ToAscii, back, records.output) == whole,
                  "blocked records to lines and back and again changed the lines");
        } else {
            Check(records.error.empty() && records.output == input,
                  "records to lines and back changed the records");
        }
    } else {
        RecordSettings back = settings;
        back.line_end = LineEnd::CrLf;
        const Outcome lines = ConvertWhole(Direction::ToAscii, back, whole.output);
        Check(lines.error.empty() && lines.output == NormalLines(settings, input),
              "lines to records and back changed the lines");
    }
    return 0;
}
