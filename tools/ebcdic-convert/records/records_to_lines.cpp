// EBCDIC records to ASCII lines: fixed records, RDW records, and blocks of
// RDW records behind a BDW.
#include <bit>
#include <cstdio>
#include <cstring>
#include <vector>

#include "descriptor_words.h"
#include "output_cursor.h"
#include "record_framer.h"

namespace {

// Record data is copied in steps of this many bytes where the slice and the
// buffer have room for the overshoot: a loop of one step size runs faster
// than a memcpy whose size changes from record to record.
constexpr std::size_t kCopyStep = 16;

std::string Hex16(std::uint32_t value) {
    char text[8];
    std::snprintf(text, sizeof text, "0x%04X", static_cast<unsigned>(value));
    return text;
}

std::string RunsPast(const char* end, const std::string& detail) {
    return std::string("runs past the end of ") + end + ": " + detail;
}

// The length of `data` without its trailing EBCDIC spaces, eight bytes a
// step: padding often runs long, and a byte loop's exit is hard to predict.
std::size_t WithoutPadding(const unsigned char* data, std::size_t size) {
    constexpr std::uint64_t kSpaces = 0x4040404040404040;
    while (size >= sizeof kSpaces) {
        std::uint64_t word = 0;
        std::memcpy(&word, data + size - sizeof word, sizeof word);
        // Bits set where a byte is not a space; the last byte in memory is
        // the word's high byte on a little-endian machine.
        const std::uint64_t other = word ^ kSpaces;
        if (other != 0) {
            const int spaces = std::endian::native == std::endian::little ? std::countl_zero(other) / 8
                                                                          : std::countr_zero(other) / 8;
            return size - static_cast<std::size_t>(spaces);
        }
        size -= sizeof word;
    }
    while (size > 0 && data[size - 1] == kEbcdicSpace) --size;
    return size;
}

class RecordsToLines final : public Framer {
public:
    RecordsToLines(const RecordSettings& settings, OutputSink& sink)
        : settings_(settings), out_(sink), carry_(kMaxRecordBytes) {
        if (settings.line_end == LineEnd::CrLf) {
            line_end_[0] = kEbcdicCarriageReturn;
            line_end_[1] = settings_.line_feed;
            line_end_size_ = 2;
        } else {
            line_end_[0] = settings_.line_feed;
        }
        switch (settings.format) {
            case RecordFormat::Fixed: Expect(Unit::FixedRecord, settings.record_length); break;
            case RecordFormat::Variable: Expect(Unit::Rdw, kDescriptorBytes); break;
            case RecordFormat::Blocked: Expect(Unit::Bdw, kDescriptorBytes); break;
        }
    }

    // Takes each unit (a fixed record, a descriptor word or a record's data)
    // straight from the slice when the slice holds all of it, and gathers
    // it in carry_ when the slice ends inside it.
    bool Feed(std::span<unsigned char> slice) override {
        if (slice.empty()) return !failed();
        const unsigned char* at = slice.data();
        const unsigned char* const end = at + slice.size();
        slice_end_ = end;
        slice_lf_ = FindLf(at);
        while (at != end && !failed()) {
            if (carried_ == 0 && unit_ == Unit::Rdw) {
                at = TakeWholeRecords(at, end);
                if (at == end || failed()) break;
            }
            const auto left = static_cast<std::size_t>(end - at);
            if (carried_ == 0 && left >= need_) {
                const std::size_t size = need_;
                Take(at, true);
                at += size;
                continue;
            }
            const std::size_t count = std::min(need_ - carried_, left);
            std::memcpy(carry_.data() + carried_, at, count);
            carried_ += count;
            at += count;
            if (carried_ == need_) {
                carried_ = 0;
                Take(carry_.data(), false);
            }
        }
        return !failed();
    }

    bool Finish() override {
        if (!failed()) {
            if (carried_ > 0 || unit_ == Unit::Data) {
                CutShort();
            } else if (unit_ == Unit::Rdw && settings_.format == RecordFormat::Blocked) {
                Fail("block", block_, block_offset_,
                     RunsPast("the file", "the BDW gives length " + std::to_string(block_length_) +
                                              ", and the file holds " +
                                              std::to_string(block_length_ - block_left_) + " bytes of it"));
            }
        }
        out_.Close();
        return !failed();
    }

    void Flush() override { out_.Close(); }

private:
    enum class Unit { FixedRecord, Bdw, Rdw, Data };

    void Expect(Unit unit, std::size_t size) {
        unit_ = unit;
        need_ = size;
    }

    // `bytes` holds the whole unit expected, need_ bytes from unit_offset_,
    // in the slice or in carry_.
    void Take(const unsigned char* bytes, bool in_slice) {
        const std::uint64_t offset = unit_offset_;
        unit_offset_ += need_;
        switch (unit_) {
            case Unit::FixedRecord:
                record_offset_ = offset;
                WriteLine(bytes, need_, offset, in_slice);
                break;
            case Unit::Bdw: TakeBdw(bytes, offset); break;
            case Unit::Rdw: TakeRdw(bytes, offset); break;
            case Unit::Data: WriteLine(bytes, need_, offset, in_slice); break;
        }
    }

    // Takes the RDW records that the slice holds whole, each at once, and
    // leaves the rest (a record cut by the slice's end, an empty or a
    // malformed one, a BDW) to Take.
    const unsigned char* TakeWholeRecords(const unsigned char* at, const unsigned char* end) {
        const bool blocked = settings_.format == RecordFormat::Blocked;
        while (unit_ == Unit::Rdw && !failed() && end - at >= kDescriptorBytes) {
            const std::uint32_t length = DescriptorLength(at);
            if (length <= kDescriptorBytes || length > kMaxRecordBytes || DescriptorTail(at) != 0 ||
                length > static_cast<std::size_t>(end - at) || (blocked && length > block_left_)) {
                break;
            }
            record_offset_ = unit_offset_;
            unit_offset_ += length;
            if (blocked) block_left_ -= length;
            WriteLine(at + kDescriptorBytes, length - kDescriptorBytes, record_offset_ + kDescriptorBytes,
                      true);
            at += length;
        }
        return at;
    }

    // The first EBCDIC LF in the slice from `from` on, or the slice's end.
    const unsigned char* FindLf(const unsigned char* from) const {
        const void* lf = std::memchr(from, settings_.line_feed, static_cast<std::size_t>(slice_end_ - from));
        return lf != nullptr ? static_cast<const unsigned char*>(lf) : slice_end_;
    }

    // Where the data holds EBCDIC LF, or null. In the slice one scan
    // serves all the records up to the next LF, which is rare in data
    // (though not in RDWs).
    const unsigned char* LfIn(const unsigned char* data, std::size_t size, bool in_slice) {
        if (!in_slice) return static_cast<const unsigned char*>(std::memchr(data, settings_.line_feed, size));
        if (slice_lf_ < data) slice_lf_ = FindLf(data);
        return slice_lf_ < data + size ? slice_lf_ : nullptr;
    }

    void TakeBdw(const unsigned char* bdw, std::uint64_t offset) {
        ++block_;
        block_offset_ = offset;
        const bool extended = IsExtendedBdw(bdw);
        const std::uint64_t length = BlockLength(bdw);
        const std::uint64_t most = extended ? kMaxExtendedBlockBytes : kMaxRecordBytes;
        if (length < kMinBlockBytes || length > most) {
            Fail("block", block_, offset,
                 std::string(extended ? "the extended BDW" : "the BDW") + " gives length " +
                     std::to_string(length) + ", outside " + std::to_string(kMinBlockBytes) + " to " +
                     std::to_string(most));
            return;
        }
        if (!extended && DescriptorTail(bdw) != 0) {
            Fail("block", block_, offset,
                 "bytes 2 and 3 of the BDW are " + Hex16(DescriptorTail(bdw)) + ", not zero");
            return;
        }
        block_length_ = length;
        block_left_ = length - kDescriptorBytes;
        Expect(Unit::Rdw, kDescriptorBytes);
    }

    void TakeRdw(const unsigned char* rdw, std::uint64_t offset) {
        record_offset_ = offset;
        const std::uint32_t length = DescriptorLength(rdw);
        if (length < kDescriptorBytes || length > kMaxRecordBytes) {
            FailRecord(offset, "the RDW gives length " + std::to_string(length) + ", outside " +
                                   std::to_string(kDescriptorBytes) + " to " +
                                   std::to_string(kMaxRecordBytes));
            return;
        }
        // A segment of a spanned record carries its segment code, 1 to 3,
        // in byte 2.
        if (SpannedSegment(rdw) != 0) {
            FailRecord(offset,
                       "the RDW marks a segment of a spanned record; spanned records are not supported");
            return;
        }
        if (DescriptorTail(rdw) != 0) {
            FailRecord(offset, "bytes 2 and 3 of the RDW are " + Hex16(DescriptorTail(rdw)) + ", not zero");
            return;
        }
        if (settings_.format == RecordFormat::Blocked) {
            if (length > block_left_) {
                FailRecord(offset,
                           RunsPast("its block", "the RDW gives length " + std::to_string(length) +
                                                     ", and block " + std::to_string(block_) + " has " +
                                                     std::to_string(block_left_) + " bytes left"));
                return;
            }
            block_left_ -= length;
        }
        if (length == kDescriptorBytes) {
            WriteLine(rdw, 0, offset, false);
        } else {
            Expect(Unit::Data, length - kDescriptorBytes);
        }
    }

    // Writes the data of the record at record_offset_ as a line, then
    // expects the next record.
    void WriteLine(const unsigned char* data, std::size_t size, std::uint64_t data_offset, bool in_slice) {
        if (settings_.format == RecordFormat::Fixed && !settings_.keep_padding) {
            size = WithoutPadding(data, size);
        }
        if (size > 0) {
            if (const unsigned char* lf = LfIn(data, size, in_slice)) {
                const auto at = static_cast<std::uint64_t>(lf - data);
                char lf_byte[8];
                std::snprintf(lf_byte, sizeof lf_byte, "0x%02X", settings_.line_feed);
                FailRecord(record_offset_, std::string("holds EBCDIC ") + lf_byte + " at byte " +
                                               std::to_string(data_offset + at) + ", which becomes a line feed");
                return;
            }
            if (settings_.line_end == LineEnd::Lf && data[size - 1] == kEbcdicCarriageReturn) {
                FailRecord(record_offset_,
                           "ends with EBCDIC 0x0D, which becomes a carriage return that the LF line end "
                           "would take in (--line-end crlf keeps it)");
                return;
            }
        }
        if (const std::span<unsigned char> space = out_.Space(); space.size() >= size + kCopyStep) {
            unsigned char* const to = space.data();
            if (in_slice && static_cast<std::size_t>(slice_end_ - data) >= size + kCopyStep) {
                for (std::size_t i = 0; i < size; i += kCopyStep) std::memcpy(to + i, data + i, kCopyStep);
            } else {
                std::memcpy(to, data, size);
            }
            to[size] = line_end_[0];
            to[size + 1] = line_end_[1];
            out_.Advance(size + line_end_size_);
        } else {
            out_.Copy(data, size);
            out_.Copy(line_end_, line_end_size_);
        }
        ++record_;
        if (settings_.format == RecordFormat::Fixed) return;
        if (settings_.format == RecordFormat::Variable || block_left_ >= kDescriptorBytes) {
            Expect(Unit::Rdw, kDescriptorBytes);
        } else if (block_left_ == 0) {
            Expect(Unit::Bdw, kDescriptorBytes);
        } else {
            FailRecord(unit_offset_,
                       RunsPast("its block", "an RDW takes 4 bytes, and block " + std::to_string(block_) +
                                                 " has " + std::to_string(block_left_) + " left"));
        }
    }

    // The input ended inside the unit expected.
    void CutShort() {
        const std::string held = ", and the file holds " + std::to_string(carried_);
        switch (unit_) {
            case Unit::FixedRecord:
                FailRecord(unit_offset_,
                           "the last record has " + ByteCount(carried_) + ", not " + std::to_string(need_));
                break;
            case Unit::Bdw:
                Fail("block", block_ + 1, unit_offset_, RunsPast("the file", "a BDW takes 4 bytes" + held));
                break;
            case Unit::Rdw:
                FailRecord(unit_offset_, RunsPast("the file", "an RDW takes 4 bytes" + held));
                break;
            case Unit::Data:
                FailRecord(
                    record_offset_,
                    RunsPast("the file", "the RDW gives length " + std::to_string(need_ + kDescriptorBytes) +
                                             ", and the file holds " +
                                             std::to_string(carried_ + kDescriptorBytes) + " bytes of it"));
                break;
        }
    }

    void FailRecord(std::uint64_t offset, std::string reason) {
        Fail("record", record_, offset, std::move(reason));
    }

    const RecordSettings settings_;
    OutputCursor out_;
    unsigned char line_end_[2] = {};  // in EBCDIC, as the output is built
    std::size_t line_end_size_ = 1;

    Unit unit_ = Unit::Rdw;
    std::size_t need_ = 0;           // bytes of the unit expected
    std::uint64_t unit_offset_ = 0;  // where that unit starts in the input
    std::vector<unsigned char> carry_;
    std::size_t carried_ = 0;  // bytes of the unit gathered in carry_
    const unsigned char* slice_end_ = nullptr;
    const unsigned char* slice_lf_ = nullptr;  // the next EBCDIC LF in the slice, or its end

    std::uint64_t record_ = 1;  // the record being read, from 1
    std::uint64_t record_offset_ = 0;
    std::uint64_t block_ = 0;  // the block being read, from 1
    std::uint64_t block_offset_ = 0;
    std::uint64_t block_length_ = 0;
    std::uint64_t block_left_ = 0;  // bytes of the block after those taken
};

}  // namespace

std::unique_ptr<Framer> MakeRecordsToLines(const RecordSettings& settings, OutputSink& sink) {
    return std::make_unique<RecordsToLines>(settings, sink);
}
