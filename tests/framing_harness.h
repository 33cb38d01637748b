// Runs a record framer over an input as the converter would, but fed in
// slices of sizes the caller chooses and into buffers of a size it chooses,
// and checks that the framer keeps to the sink's rules; and builds the
// records and text the tests feed it. For the unit tests and the fuzz
// target.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "records/record_framer.h"
#include "translate.h"

// Lends one buffer of a given size over and over, collects what comes back
// (translated through `table` when given one), and notes the first breach
// of the sink's rules.
class CollectingSink final : public OutputSink {
public:
    CollectingSink(std::size_t buffer_size, const TranslationTable* table)
        : buffer_(buffer_size), table_(table) {}

    std::span<unsigned char> Take() override {
        if (lent_) Breach("took a buffer before giving back the last");
        lent_ = true;
        // Stale bytes that leaked into the output would show.
        std::fill(buffer_.begin(), buffer_.end(), 0xEE);
        return buffer_;
    }

    void Give(std::size_t size) override {
        if (!lent_) Breach("gave back a buffer not lent");
        if (part_filled_) Breach("a part-filled buffer came back before the last");
        if (size < 1 || size > buffer_.size()) Breach("gave back a size outside the buffer");
        lent_ = false;
        part_filled_ = size < buffer_.size() && !flushing_;
        size = std::min(size, buffer_.size());
        if (table_ != nullptr) {
            TranslateBytes(*table_, buffer_.data(), buffer_.data(), static_cast<std::int32_t>(size));
        }
        output_.append(buffer_.begin(), buffer_.begin() + static_cast<std::ptrdiff_t>(size));
    }

    // While the framer flushes, a part-filled buffer may come back.
    void Flushing(bool flushing) { flushing_ = flushing; }

    void Breach(const char* what) {
        if (breach_.empty()) breach_ = what;
    }
    bool lent() const { return lent_; }
    const std::string& output() const { return output_; }
    const std::string& breach() const { return breach_; }

private:
    std::vector<unsigned char> buffer_;
    const TranslationTable* table_;
    bool lent_ = false;
    bool part_filled_ = false;
    bool flushing_ = false;
    std::string output_;
    std::string breach_;
};

// Bytes on either side are held in std::string.
inline std::string Translated(const TranslationTable& table, std::string_view text) {
    std::string out(text.size(), '\0');
    TranslateBytes(table, reinterpret_cast<const unsigned char*>(text.data()),
                   reinterpret_cast<unsigned char*>(out.data()), static_cast<std::int32_t>(text.size()));
    return out;
}
inline std::string Ebcdic(std::string_view ascii) { return Translated(AsciiToEbcdicTable, ascii); }
inline std::string Ascii(std::string_view ebcdic) { return Translated(EbcdicToAsciiTable, ebcdic); }

// The segment codes that byte 2 of a spanned record's segment descriptor
// word (SDW) holds.
enum SegmentCode { kWhole = 0, kFirst = 1, kLast = 2, kMiddle = 3 };

// A descriptor word as the formats define it, written here by hand rather
// than with the framers' own code: the length, the word itself included,
// in two big-endian bytes, then the segment code (0 in an RDW or a plain
// BDW) and a zero byte.
inline std::string Descriptor(std::size_t length, int segment_code = kWhole) {
    return {static_cast<char>(length >> 8 & 0xFF), static_cast<char>(length & 0xFF),
            static_cast<char>(segment_code), '\0'};
}
// A record behind its RDW, a segment behind its SDW, and a block of them
// behind its BDW; `ascii` is translated to EBCDIC.
inline std::string Record(std::string_view ascii) { return Descriptor(ascii.size() + 4) + Ebcdic(ascii); }
inline std::string Segment(SegmentCode code, std::string_view ascii) {
    return Descriptor(ascii.size() + 4, code) + Ebcdic(ascii);
}
inline std::string Block(std::string_view records) { return Descriptor(records.size() + 4) + std::string(records); }

struct Outcome {
    std::string output;
    std::string error;   // empty when the conversion succeeded
    std::string breach;  // empty when the framer kept to the sink's rules
    bool operator==(const Outcome&) const = default;
};

enum class Flushes { None, AfterEachSlice };

// Whether a slice that holds no EBCDIC CR is fed as cr_free, as the
// converter's reader marks it for a framer that uses that.
enum class CrFree { Unmarked, Marked };

// Converts `input`, fed in slices of the sizes `next_slice` gives in turn,
// into buffers of `buffer_size` bytes, translated as the converter does:
// each slice before it is fed (--to-ebcdic), each buffer after it comes
// back (--to-ascii). With Flushes::AfterEachSlice the framer is flushed
// after each slice, as the converter does when its input waits.
inline Outcome Convert(Direction direction, const RecordSettings& settings, std::string_view input,
                       std::size_t buffer_size, const std::function<std::size_t()>& next_slice,
                       Flushes flushes = Flushes::None, CrFree marks = CrFree::Unmarked) {
    CollectingSink sink(buffer_size, direction == Direction::ToAscii ? &EbcdicToAsciiTable : nullptr);
    const auto framer = MakeFramer(direction, settings, sink);
    // Slices are translated in place.
    std::vector<unsigned char> copy(input.begin(), input.end());
    unsigned char* const bytes = copy.data();
    bool fed = true;
    for (std::size_t at = 0; at < input.size();) {
        const std::size_t size = std::min(next_slice(), input.size() - at);
        if (direction == Direction::ToEbcdic) {
            TranslateBytes(AsciiToEbcdicTable, bytes + at, bytes + at, static_cast<std::int32_t>(size));
        }
        const std::span<unsigned char> slice(bytes + at, size);
        const bool cr_free =
            marks == CrFree::Marked && std::memchr(slice.data(), kEbcdicCarriageReturn, size) == nullptr;
        fed = framer->Feed(slice, cr_free) && fed;
        at += size;
        if (flushes == Flushes::AfterEachSlice) {
            sink.Flushing(true);
            framer->Flush();
            sink.Flushing(false);
            if (sink.lent()) sink.Breach("Flush kept the buffer");
        }
    }
    const bool finished = framer->Finish();
    if (!fed && finished) sink.Breach("Finish succeeded after a failed Feed");
    if (sink.lent()) sink.Breach("Finish kept the last buffer");
    return {sink.output(), finished ? "" : DescribeError(framer->error()), sink.breach()};
}
