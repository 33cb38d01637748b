// EBCDIC records to ASCII lines: fixed records, RDW records, blocks of RDW
// records behind a BDW, and spanned records, whose segments behind SDWs the
// line joins.
#include <bit>
#include <cstdio>
#include <cstring>
#include <vector>

#include "records/asa_control.h"
#include "records/descriptor_words.h"
#include "records/output_cursor.h"
#include "records/record_framer.h"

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

std::string Hex8(unsigned char byte) {
    char text[8];
    std::snprintf(text, sizeof text, "0x%02X", byte);
    return text;
}

// "the RDW gives length 2, outside 4 to 32760".
std::string LengthOutside(const char* descriptor, std::uint32_t length) {
    return std::string("the ") + descriptor + " gives length " + std::to_string(length) + ", outside " +
           std::to_string(kDescriptorBytes) + " to " + std::to_string(kMaxRecordBytes);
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

// What becomes of each record: a line; with --asa a line behind what its
// ASA control byte asks for; or its data handed to a RecordConsumer whole.
enum class Taken { Lines, AsaLines, Records };

// A parameter of the type, so that the loop over the records tests it at
// no cost.
template <Taken kTaken>
class RecordsToLines final : public Framer {
public:
    static constexpr bool kAsa = kTaken == Taken::AsaLines;
    static constexpr bool kRecords = kTaken == Taken::Records;

    RecordsToLines(const RecordSettings& settings, OutputSink& sink, RecordConsumer* consumer = nullptr)
        : settings_(settings), out_(sink), consumer_(consumer), carry_(kMaxRecordBytes) {
        if (settings.line_end == LineEnd::CrLf) {
            line_end_[0] = kEbcdicCarriageReturn;
            line_end_[1] = settings_.line_feed;
            line_end_size_ = 2;
        } else {
            line_end_[0] = settings_.line_feed;
        }
        if constexpr (kAsa) {
            for (const unsigned char control : kAsaControlBytes) {
                asa_prefixes_[0][control] = MakeAsaPrefix(control, true);
                asa_prefixes_[1][control] = MakeAsaPrefix(control, false);
            }
        }
        switch (settings.format) {
            case RecordFormat::Fixed: Expect(Unit::FixedRecord, settings.record_length); break;
            case RecordFormat::Variable: Expect(Unit::Rdw, kDescriptorBytes); break;
            case RecordFormat::Blocked:
            case RecordFormat::Spanned: Expect(Unit::Bdw, kDescriptorBytes); break;
        }
    }

    // prefixes_ points into the object itself.
    RecordsToLines(const RecordsToLines&) = delete;
    RecordsToLines& operator=(const RecordsToLines&) = delete;

    // Takes each unit (a fixed record, a descriptor word or a record's data)
    // straight from the slice when the slice holds all of it, and gathers
    // it in carry_ when the slice ends inside it.
    bool Feed(std::span<unsigned char> slice, bool) override {
        if constexpr (kRecords) Start();
        if (slice.empty()) return !failed();
        const unsigned char* at = slice.data();
        const unsigned char* const end = at + slice.size();
        slice_end_ = end;
        if constexpr (!kRecords) slice_lf_ = FindLf(at);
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
        if constexpr (kRecords) {
            Start();
            Drain();
        }
        // The last line's end, which no next record brings.
        if (!failed() && kAsa && record_ > 1) {
            out_.Copy(line_end_, line_end_size_);
            ++lines_;
        }
        if (!failed()) {
            if (carried_ > 0 || unit_ == Unit::Data) {
                CutShort();
            } else if (unit_ == Unit::Rdw && blocks_) {
                Fail("block", block_, block_offset_,
                     RunsPast("the file", "the BDW gives length " + std::to_string(block_length_) +
                                              ", and the file holds " +
                                              std::to_string(block_length_ - block_left_) + " bytes of it"));
            } else if (spanning_) {
                FailSegment(first_segment_, "the record that this first segment starts has no last segment: "
                                            "the file ends first");
            }
        }
        out_.Close();
        return !failed();
    }

    void Flush() override {
        if constexpr (kRecords) Drain();
        out_.Close();
    }

    Converted converted() const override {
        if constexpr (kRecords) return {record_ - 1, consumer_->Written()};
        return {record_ - 1, kAsa ? lines_ : record_ - 1};
    }

private:
    enum class Unit { FixedRecord, Bdw, Rdw, Data };

    // --asa: what a control byte writes before its line (line ends, then a
    // form feed or a carriage return), and how many lines that ends. One
    // in 16 bytes, so that a record's control byte finds its own with a
    // shift.
    struct alignas(16) AsaPrefix {
        unsigned char bytes[8] = {};
        std::uint8_t size = 0;
        std::uint8_t line_ends = 0;
        bool known = false;  // the byte is a control byte
    };

    void Expect(Unit unit, std::size_t size) {
        unit_ = unit;
        need_ = size;
    }

    // `bytes` holds the whole unit expected, need_ bytes from unit_offset_,
    // in the slice or in carry_.
    // Inlined by force into Feed, as the unit loop's body.
    [[gnu::always_inline]] void Take(const unsigned char* bytes, bool in_slice) {
        const std::uint64_t offset = unit_offset_;
        unit_offset_ += need_;
        switch (unit_) {
            case Unit::FixedRecord:
                record_offset_ = offset;
                if (in_slice) {
                    WriteLine(bytes, need_, offset, true);
                } else {
                    WriteLineOutOfLine(bytes, need_, offset, false);
                }
                break;
            case Unit::Bdw: TakeBdw(bytes, offset); break;
            case Unit::Rdw: TakeRdw(bytes, offset); break;
            case Unit::Data:
                if (segment_code_ == kWholeRecord) {
                    WriteLineOutOfLine(bytes, need_, offset, in_slice);
                } else {
                    WriteSegment(bytes, need_, offset, in_slice);
                }
                break;
        }
    }

    // Takes the RDW records that the slice holds whole, each at once, and
    // leaves the rest (a record cut by the slice's end, an empty or a
    // malformed one, a BDW) to Take.
    const unsigned char* TakeWholeRecords(const unsigned char* at, const unsigned char* end) {
        const bool blocked = blocks_;
        while (unit_ == Unit::Rdw && !spanning_ && !failed() && end - at >= kDescriptorBytes) {
            const std::uint32_t length = DescriptorLength(at);
            if (length <= kDescriptorBytes || length > kMaxRecordBytes || DescriptorTail(at) != 0 ||
                length > static_cast<std::size_t>(end - at) || (blocked && length > block_left_)) {
                break;
            }
            record_offset_ = unit_offset_;
            unit_offset_ += length;
            // Counted in every format, which costs less than a test: spanned
            // records name a segment by its place in the block.
            ++segments_in_block_;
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
        segments_in_block_ = 0;
        Expect(Unit::Rdw, kDescriptorBytes);
    }

    void TakeRdw(const unsigned char* rdw, std::uint64_t offset) {
        if (spanned_) {
            TakeSdw(rdw, offset);
            return;
        }
        record_offset_ = offset;
        const std::uint32_t length = DescriptorLength(rdw);
        if (length < kDescriptorBytes || length > kMaxRecordBytes) {
            FailRecord(offset, LengthOutside("RDW", length));
            return;
        }
        // A segment of a spanned record carries its segment code, 1 to 3,
        // in byte 2.
        if (SpannedSegment(rdw) != 0) {
            FailRecord(offset,
                       "the RDW marks a segment of a spanned record (--records spanned reads those)");
            return;
        }
        if (DescriptorTail(rdw) != 0) {
            FailRecord(offset, "bytes 2 and 3 of the RDW are " + Hex16(DescriptorTail(rdw)) + ", not zero");
            return;
        }
        if (blocks_) {
            if (length > block_left_) {
                FailRecord(offset, PastBlock("RDW", length));
                return;
            }
            block_left_ -= length;
        }
        TakeData(rdw, length, offset);
    }

    // Expects the data of the record or segment whose descriptor word at
    // `offset` gives `length`, or takes it at once when it is empty.
    void TakeData(const unsigned char* descriptor, std::uint32_t length, std::uint64_t offset) {
        if (length > kDescriptorBytes) {
            Expect(Unit::Data, length - kDescriptorBytes);
        } else if (segment_code_ == kWholeRecord) {
            WriteLineOutOfLine(descriptor, 0, offset, false);
        } else {
            WriteSegment(descriptor, 0, offset, false);
        }
    }

    // A segment descriptor word: the length as in an RDW, the segment code
    // in the two low bits of byte 2, and byte 3 zero.
    // Out of line, as WriteSegment: the other formats' loop does not take
    // them in.
    [[gnu::noinline]] void TakeSdw(const unsigned char* sdw, std::uint64_t offset) {
        segment_ = {++segments_in_block_, block_, offset};
        const std::uint32_t length = DescriptorLength(sdw);
        if (length < kDescriptorBytes || length > kMaxRecordBytes) {
            FailSegment(segment_, LengthOutside("SDW", length));
            return;
        }
        if ((sdw[2] & ~kSegmentCodeBits) != 0) {
            FailSegment(segment_, "the SDW's control byte is " + Hex8(sdw[2]) +
                                      ": bits other than the segment code (the two low bits) are set");
            return;
        }
        if (sdw[3] != 0) {
            FailSegment(segment_, "byte 3 of the SDW is " + Hex8(sdw[3]) + ", not zero");
            return;
        }
        if (length > block_left_) {
            FailSegment(segment_, PastBlock("SDW", length));
            return;
        }
        block_left_ -= length;
        segment_code_ = sdw[2];
        const bool starts = segment_code_ == kWholeRecord || segment_code_ == kFirstSegment;
        if (starts && spanning_) {
            FailSegment(segment_, std::string(segment_code_ == kWholeRecord ? "a whole record" : "a first segment") +
                                      " comes before the record begun in " + Named(first_segment_) +
                                      " has its last segment");
            return;
        }
        if (!starts && !spanning_) {
            FailSegment(segment_, std::string(segment_code_ == kLastSegment ? "a last" : "a middle") +
                                      " segment with no first segment before it");
            return;
        }
        if (segment_code_ == kFirstSegment) {
            first_segment_ = segment_;
            record_offset_ = offset;
            record_last_byte_ = 0;
        } else if (segment_code_ == kWholeRecord) {
            record_offset_ = offset;
        }
        TakeData(sdw, length, offset);
    }

    // Fails the record when its data at `data_offset` holds EBCDIC LF: the
    // line would split.
    bool HoldsLf(const unsigned char* data, std::size_t size, std::uint64_t data_offset, bool in_slice) {
        const unsigned char* lf = LfIn(data, size, in_slice);
        if (lf == nullptr) return false;
        FailLf(data_offset + static_cast<std::uint64_t>(lf - data));
        return true;
    }

    // Fails the record when it ends with EBCDIC CR, which the LF line end
    // would take in.
    bool EndsWithCr(unsigned char last_byte) {
        if (settings_.line_end != LineEnd::Lf || last_byte != kEbcdicCarriageReturn) return false;
        FailCr();
        return true;
    }

    // The failures are out of line, so that their messages do not swell the
    // records' loop.
    [[gnu::cold, gnu::noinline]] void FailLf(std::uint64_t at) {
        FailRecord(record_offset_, "holds EBCDIC " + Hex8(settings_.line_feed) + " at byte " + std::to_string(at) +
                                       ", which becomes a line feed");
    }

    [[gnu::cold, gnu::noinline]] void FailCr() {
        FailRecord(record_offset_,
                   "ends with EBCDIC 0x0D, which becomes a carriage return that the LF line end "
                   "would take in (--line-end crlf keeps it)");
    }

    // Writes the data of a first, middle or last segment: a part of the
    // line, which the last segment ends.
    [[gnu::noinline]] void WriteSegment(const unsigned char* data, std::size_t size, std::uint64_t data_offset,
                                        bool in_slice) {
        const bool first = segment_code_ == kFirstSegment;
        const bool last = segment_code_ == kLastSegment;
        if constexpr (kRecords) {
            JoinSegment(data, size, first, last);
            return;
        }
        if (size > 0) {
            if (HoldsLf(data, size, data_offset, in_slice)) return;
            record_last_byte_ = data[size - 1];
        }
        if (first && kAsa) {
            const AsaPrefix* prefix = PrefixOf(data, size);
            if (prefix == nullptr) return;
            WriteAsaLine(*prefix, data + 1, size - 1, in_slice);
        } else {
            out_.Copy(data, size);
        }
        spanning_ = !last;
        if (last) {
            if (EndsWithCr(record_last_byte_)) return;
            if (!kAsa) out_.Copy(line_end_, line_end_size_);
            ++record_;
        }
        ExpectNext();
    }

    // Writes the data of the record at record_offset_ as a line, then
    // expects the next record.
    // Inlined by force where most records are taken, fixed ones in Feed and
    // RDW records in TakeWholeRecords: with a call for each record those
    // loops took up to 1.7 times as long. Elsewhere out of line
    // (WriteLineOutOfLine), so that Feed stays small.
    [[gnu::always_inline]] void WriteLine(const unsigned char* data, std::size_t size, std::uint64_t data_offset,
                                          bool in_slice) {
        if constexpr (kRecords) {
            HandOn(data, size);
            return;
        }
        if (settings_.format == RecordFormat::Fixed && !settings_.keep_padding) {
            size = WithoutPadding(data, size);
        }
        if (size > 0 && (HoldsLf(data, size, data_offset, in_slice) || EndsWithCr(data[size - 1]))) return;
        if constexpr (kAsa) {
            if (!WriteAsaRecord(data, size, in_slice)) return;
        } else if (const std::span<unsigned char> space = out_.Space(); space.size() >= size + kCopyStep) {
            unsigned char* const to = space.data();
            CopyData(to, data, size, in_slice);
            to[size] = line_end_[0];
            to[size + 1] = line_end_[1];
            out_.Advance(size + line_end_size_);
        } else {
            out_.Copy(data, size);
            out_.Copy(line_end_, line_end_size_);
        }
        ++record_;
        ExpectNext();
    }

    [[gnu::noinline]] void WriteLineOutOfLine(const unsigned char* data, std::size_t size,
                                              std::uint64_t data_offset, bool in_slice) {
        WriteLine(data, size, data_offset, in_slice);
    }

    // Hands the whole record at record_offset_ to the consumer, then
    // expects the next record.
    void HandOn(const unsigned char* data, std::size_t size) {
        std::string error;
        if (!consumer_->Take({data, size}, record_, record_offset_, out_, error)) {
            Fail("", record_, record_offset_, std::move(error));
            return;
        }
        ++record_;
        ExpectNext();
    }

    // Has the consumer write out what it holds back of the records so far.
    void Drain() {
        if (failed()) return;
        if (std::string error; !consumer_->Drain(out_, error)) Fail("", record_, record_offset_, std::move(error));
    }

    // Has the consumer write what comes before the records, once.
    void Start() {
        if (started_) return;
        started_ = true;
        consumer_->Start(out_);
    }

    // Gathers a spanned record's segments, up to one byte past the most the
    // consumer takes, and hands the record on at its last.
    void JoinSegment(const unsigned char* data, std::size_t size, bool first, bool last) {
        if (first) joined_.clear();
        const std::size_t room = consumer_->MostBytes() + 1 - std::min(joined_.size(), consumer_->MostBytes() + 1);
        joined_.insert(joined_.end(), data, data + std::min(size, room));
        spanning_ = !last;
        if (last) {
            HandOn(joined_.data(), joined_.size());
            return;
        }
        ExpectNext();
    }

    // After a record or segment: the next one, or the next block.
    // Inlined by force: out of line it costs the records' loop a tenth.
    [[gnu::always_inline]] void ExpectNext() {
        if (settings_.format == RecordFormat::Fixed) return;
        if (settings_.format == RecordFormat::Variable || block_left_ >= kDescriptorBytes) {
            Expect(Unit::Rdw, kDescriptorBytes);
        } else if (block_left_ == 0) {
            Expect(Unit::Bdw, kDescriptorBytes);
        } else {
            FailBlockTail();
        }
    }

    // The block ends in fewer bytes than a descriptor word takes.
    [[gnu::cold, gnu::noinline]] void FailBlockTail() {
        FailNext(unit_offset_, RunsPast("its block", Descriptor("an ") + " takes 4 bytes, and block " +
                                                         std::to_string(block_) + " has " +
                                                         std::to_string(block_left_) + " left"));
    }

    // Copies record data to the output's Space, a step at a time where the
    // slice has the room.
    void CopyData(unsigned char* to, const unsigned char* data, std::size_t size, bool in_slice) const {
        if (in_slice && static_cast<std::size_t>(slice_end_ - data) >= size + kCopyStep) {
            for (std::size_t i = 0; i < size; i += kCopyStep) std::memcpy(to + i, data + i, kCopyStep);
        } else {
            std::memcpy(to, data, size);
        }
    }

    // What the ASA control byte that the record of `size` bytes at `data`
    // starts with writes before its line; null, failing the record, when
    // it starts with none.
    const AsaPrefix* PrefixOf(const unsigned char* data, std::size_t size) {
        if (size == 0) {
            FailNoControl();
            return nullptr;
        }
        const AsaPrefix& prefix = prefixes_[data[0]];
        if (!prefix.known) {
            FailUnknownControl(data[0]);
            return nullptr;
        }
        return &prefix;
    }

    [[gnu::cold, gnu::noinline]] void FailNoControl() {
        FailRecord(record_offset_, "is empty, without the ASA control byte a record starts with");
    }

    [[gnu::cold, gnu::noinline]] void FailUnknownControl(unsigned char control) {
        FailRecord(record_offset_, "starts with EBCDIC " + Hex8(control) + ", which is no ASA control byte (" +
                                       kAsaControls + ")");
    }

    // --asa: writes the record's data behind what its control byte asks for.
    bool WriteAsaRecord(const unsigned char* data, std::size_t size, bool in_slice) {
        // A fixed record of spaces only has lost its control byte, a space.
        if (size == 0 && settings_.format == RecordFormat::Fixed) {
            WriteAsaLine(prefixes_[kAsaSingle], data, 0, in_slice);
            return true;
        }
        const AsaPrefix* prefix = PrefixOf(data, size);
        if (prefix == nullptr) return false;
        WriteAsaLine(*prefix, data + 1, size - 1, in_slice);
        return true;
    }

    // The prefix of the known `control` before the first line (`first`),
    // or before any other: the line end of the line before, blank lines, a
    // form feed, or a carriage return to overprint.
    AsaPrefix MakeAsaPrefix(unsigned char control, bool first) const {
        AsaPrefix prefix;
        prefix.known = true;
        prefix.line_ends = first ? 0 : 1;
        unsigned char then = 0;  // after the line ends: a form feed or a carriage return
        switch (control) {
            case kAsaDouble: prefix.line_ends += 1; break;
            case kAsaTriple: prefix.line_ends += 2; break;
            case kAsaNewPage: then = kEbcdicFormFeed; break;
            case kAsaOverprint:
                if (!first) {
                    prefix.line_ends = 0;
                    then = kEbcdicCarriageReturn;
                }
                break;
            default: break;
        }
        for (int i = 0; i < prefix.line_ends; ++i) {
            std::memcpy(prefix.bytes + prefix.size, line_end_, line_end_size_);
            prefix.size = static_cast<std::uint8_t>(prefix.size + line_end_size_);
        }
        if (then != 0) prefix.bytes[prefix.size++] = then;
        return prefix;
    }

    // Writes `prefix`, then the line's data.
    void WriteAsaLine(const AsaPrefix& prefix, const unsigned char* data, std::size_t size, bool in_slice) {
        lines_ += prefix.line_ends;
        prefixes_ = asa_prefixes_[1];
        if (const std::span<unsigned char> space = out_.Space();
            space.size() >= sizeof prefix.bytes + size + kCopyStep) {
            std::memcpy(space.data(), prefix.bytes, sizeof prefix.bytes);
            CopyData(space.data() + prefix.size, data, size, in_slice);
            out_.Advance(prefix.size + size);
        } else {
            out_.Copy(prefix.bytes, prefix.size);
            out_.Copy(data, size);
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
                FailNext(unit_offset_, RunsPast("the file", Descriptor("an ") + " takes 4 bytes" + held));
                break;
            case Unit::Data: {
                std::string reason = RunsPast(
                    "the file", Descriptor("the ") + " gives length " + std::to_string(need_ + kDescriptorBytes) +
                                    ", and the file holds " + std::to_string(carried_ + kDescriptorBytes) +
                                    " bytes of it");
                if (spanned_) {
                    FailSegment(segment_, std::move(reason));
                } else {
                    FailRecord(record_offset_, std::move(reason));
                }
                break;
            }
        }
    }

    // "runs past the end of its block: the RDW gives length 10, and block 1
    // has 8 bytes left".
    std::string PastBlock(const char* descriptor, std::uint32_t length) const {
        return RunsPast("its block", std::string("the ") + descriptor + " gives length " + std::to_string(length) +
                                         ", and block " + std::to_string(block_) + " has " +
                                         std::to_string(block_left_) + " bytes left");
    }

    // "an RDW", "the SDW": the word in front of each record or segment.
    std::string Descriptor(const char* article) const { return article + std::string(spanned_ ? "SDW" : "RDW"); }

    void FailRecord(std::uint64_t offset, std::string reason) {
        Fail("record", record_, offset, std::move(reason));
    }

    struct Segment {
        std::uint64_t number = 0;  // counted from 1 within its block
        std::uint64_t block = 0;
        std::uint64_t offset = 0;  // of its SDW
    };

    // "segment 2 of block 3", as the reasons name a segment.
    static std::string Named(const Segment& segment) {
        return "segment " + std::to_string(segment.number) + " of block " + std::to_string(segment.block);
    }

    void FailSegment(const Segment& segment, std::string reason) {
        Fail("segment", segment.number, segment.offset, std::move(reason), segment.block);
    }

    // The record, or in spanned records the segment, whose descriptor word
    // would start at `offset`, which is cut short or runs past its block.
    void FailNext(std::uint64_t offset, std::string reason) {
        if (spanned_) {
            FailSegment({segments_in_block_ + 1, block_, offset}, std::move(reason));
        } else {
            FailRecord(offset, std::move(reason));
        }
    }

    const RecordSettings settings_;
    const bool spanned_ = settings_.format == RecordFormat::Spanned;
    const bool blocks_ = settings_.format == RecordFormat::Blocked || spanned_;
    OutputCursor out_;
    RecordConsumer* const consumer_;    // Taken::Records: takes each record
    std::vector<unsigned char> joined_;  // Taken::Records, spanned: the segments of the record so far
    bool started_ = false;               // Taken::Records: the consumer has started
    unsigned char line_end_[2] = {};  // in EBCDIC, as the output is built
    std::size_t line_end_size_ = 1;
    // --asa: for each byte, its prefix before the first line, and before
    // the others.
    AsaPrefix asa_prefixes_[2][256];
    // The row of asa_prefixes_ for the next record: kept, so that a record
    // looks its prefix up with one load, not a test of record_ first.
    const AsaPrefix* prefixes_ = asa_prefixes_[0];

    Unit unit_ = Unit::Rdw;
    std::size_t need_ = 0;           // bytes of the unit expected
    std::uint64_t unit_offset_ = 0;  // where that unit starts in the input
    std::vector<unsigned char> carry_;
    std::size_t carried_ = 0;  // bytes of the unit gathered in carry_
    const unsigned char* slice_end_ = nullptr;
    const unsigned char* slice_lf_ = nullptr;  // the next EBCDIC LF in the slice, or its end

    std::uint64_t record_ = 1;  // the record being read, from 1
    std::uint64_t lines_ = 0;   // --asa: the lines ended so far
    std::uint64_t record_offset_ = 0;
    std::uint64_t block_ = 0;  // the block being read, from 1
    std::uint64_t block_offset_ = 0;
    std::uint64_t block_length_ = 0;
    std::uint64_t block_left_ = 0;  // bytes of the block after those taken

    Segment segment_;                     // spanned: the segment being read
    std::uint64_t segments_in_block_ = 0;  // spanned: the segments of the block so far, whole ones taken at once too
    Segment first_segment_;               // the first segment of the record being joined
    unsigned char segment_code_ = kWholeRecord;
    bool spanning_ = false;               // a first segment has come, its last not yet
    unsigned char record_last_byte_ = 0;  // the last data byte of the segments so far
};

}  // namespace

std::unique_ptr<Framer> MakeRecordsToLines(const RecordSettings& settings, OutputSink& sink) {
    if (settings.asa) return std::make_unique<RecordsToLines<Taken::AsaLines>>(settings, sink);
    return std::make_unique<RecordsToLines<Taken::Lines>>(settings, sink);
}

std::unique_ptr<Framer> MakeRecordReader(const RecordSettings& settings, RecordConsumer& consumer,
                                         OutputSink& sink) {
    return std::make_unique<RecordsToLines<Taken::Records>>(settings, sink, &consumer);
}
