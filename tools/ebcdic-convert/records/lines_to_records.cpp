// ASCII lines to EBCDIC records: fixed records padded with EBCDIC spaces,
// RDW records, and RDW records packed into blocks behind a BDW.
#include <algorithm>
#include <cstring>
#include <vector>

#include "copy_up_to.h"
#include "descriptor_words.h"
#include "output_cursor.h"
#include "record_framer.h"

namespace {

class LinesToRecords final : public Framer {
public:
    LinesToRecords(const RecordSettings& settings, OutputSink& sink)
        : settings_(settings),
          out_(sink),
          max_data_(static_cast<std::size_t>(MaxRecordData(settings))),
          window_(max_data_ + 2 + kLongestCopyStep),
          line_(max_data_ + 1) {
        // Room behind a full block for one more line and its line end, so
        // that a line can be copied in before it is known whether it fits.
        if (settings.format == RecordFormat::Blocked) {
            block_.resize(static_cast<std::size_t>(settings.block_size) + 2 * kDescriptorBytes + window_);
        }
    }

    // Copies each line that the slice holds whole straight from it into its
    // record. A line that the slice cuts is gathered in line_, which can
    // hold the longest line allowed and its CR.
    bool Feed(std::span<unsigned char> slice) override {
        if (failed()) return false;
        const unsigned char* at = slice.data();
        const unsigned char* const end = at + slice.size();
        while (at != end) {
            const unsigned char* lf = nullptr;
            if (carried_ == 0) lf = TakeShortLine(at, end);
            if (lf == nullptr) {
                lf = static_cast<const unsigned char*>(
                    std::memchr(at, settings_.line_feed, static_cast<std::size_t>(end - at)));
                const auto size = static_cast<std::size_t>((lf != nullptr ? lf : end) - at);
                if (lf != nullptr && carried_ == 0) {
                    if (!EndLine(at, size, true)) return false;
                } else {
                    if (carried_ + size > line_.size()) return TooLong();
                    std::memcpy(line_.data() + carried_, at, size);
                    carried_ += size;
                    if (lf == nullptr) break;
                    if (!EndLine(line_.data(), carried_, true)) return false;
                    carried_ = 0;
                }
            }
            at = lf + 1;
            line_offset_ = consumed_ + static_cast<std::uint64_t>(at - slice.data());
        }
        consumed_ += slice.size();
        return true;
    }

    bool Finish() override {
        if (!failed() && carried_ > 0) EndLine(line_.data(), carried_, false);
        if (!failed()) WriteBlock();
        out_.Close();
        return !failed();
    }

    void Flush() override { out_.Close(); }

private:
    // Converts the line at `at` when its LF is near enough to find with
    // CopyUpTo, straight to where its data goes; returns its LF, or null to
    // leave the line to EndLine.
    const unsigned char* TakeShortLine(const unsigned char* at, const unsigned char* end) {
        const std::span<unsigned char> to = DataSpace();
        const std::size_t count = std::min({window_, to.size(), static_cast<std::size_t>(end - at)});
        const std::size_t lf = CopyUpTo(settings_.line_feed, at, to.data(), count);
        if (lf == count) return nullptr;
        std::size_t size = lf;
        if (size > 0 && at[size - 1] == kEbcdicCarriageReturn) --size;
        if (size > max_data_ || !Fits(size, to)) return nullptr;
        EndRecord(to.data(), size);
        return at + lf;
    }

    // Writes the line of `size` bytes as a record; a CR before its LF
    // belongs to the line end.
    bool EndLine(const unsigned char* data, std::size_t size, bool before_lf) {
        if (before_lf && size > 0 && data[size - 1] == kEbcdicCarriageReturn) --size;
        if (size > max_data_) return TooLong();
        if (const std::span<unsigned char> to = DataSpace(); Fits(size, to)) {
            std::memcpy(to.data(), data, size);
            EndRecord(to.data(), size);
            return true;
        }
        // The record straddles two output buffers.
        if (settings_.format == RecordFormat::Variable) {
            unsigned char rdw[kDescriptorBytes];
            PutDescriptor(rdw, size + kDescriptorBytes);
            out_.Copy(rdw, sizeof rdw);
        }
        out_.Copy(data, size);
        if (settings_.format == RecordFormat::Fixed) out_.Fill(kEbcdicSpace, max_data_ - size);
        ++line_number_;
        return true;
    }

    // Where the next record's data goes, and what may be written there: the
    // rest of the output buffer (after the RDW), or of the block buffer.
    // Null when not even the RDW fits.
    std::span<unsigned char> DataSpace() {
        switch (settings_.format) {
            case RecordFormat::Fixed: return out_.Space();
            case RecordFormat::Variable: {
                const std::span<unsigned char> space = out_.Space();
                if (space.size() < kDescriptorBytes) return {};
                return space.subspan(kDescriptorBytes);
            }
            case RecordFormat::Blocked: {
                const std::size_t data =
                    std::max(block_used_, std::size_t{kDescriptorBytes}) + kDescriptorBytes;
                return std::span(block_).subspan(data);
            }
        }
        return {};
    }

    // Whether a record of `size` data bytes fits in DataSpace `to`.
    bool Fits(std::size_t size, std::span<unsigned char> to) const {
        if (to.data() == nullptr) return false;
        return settings_.format == RecordFormat::Fixed ? to.size() >= max_data_ : to.size() >= size;
    }

    // Completes the record whose `size` data bytes are at DataSpace.
    void EndRecord(unsigned char* data, std::size_t size) {
        const std::size_t length = size + kDescriptorBytes;
        switch (settings_.format) {
            case RecordFormat::Fixed:
                std::memset(data + size, kEbcdicSpace, max_data_ - size);
                out_.Advance(max_data_);
                break;
            case RecordFormat::Variable:
                PutDescriptor(data - kDescriptorBytes, length);
                out_.Advance(length);
                break;
            case RecordFormat::Blocked:
                if (block_used_ + length > static_cast<std::size_t>(settings_.block_size)) {
                    WriteBlock();
                    std::memmove(block_.data() + 2 * kDescriptorBytes, data, size);
                }
                if (block_used_ == 0) block_used_ = kDescriptorBytes;
                PutDescriptor(block_.data() + block_used_, length);
                block_used_ += length;
                break;
        }
        ++line_number_;
    }

    // Writes the pending block, if it holds a record.
    void WriteBlock() {
        if (block_used_ == 0) return;
        PutDescriptor(block_.data(), block_used_);
        out_.Copy(block_.data(), block_used_);
        block_used_ = 0;
    }

    bool TooLong() {
        const std::string record =
            settings_.format == RecordFormat::Blocked
                ? "record in blocks of " + std::to_string(settings_.block_size) + " bytes"
                : FormatName(settings_) + " record";
        const std::string most = settings_.lines_in_characters ? std::to_string(max_data_) + " characters"
                                                               : ByteCount(max_data_);
        Fail("line", line_number_, line_offset_, "longer than " + most + ", the most a " + record + " holds");
        error_.offset_in_characters = settings_.lines_in_characters;
        return false;
    }

    const RecordSettings settings_;
    OutputCursor out_;
    const std::size_t max_data_;  // the longest line that fits a record
    const std::size_t window_;    // what TakeShortLine reads: the longest line, CR, LF, and a step

    std::vector<unsigned char> line_;  // in EBCDIC, as the slice
    std::size_t carried_ = 0;          // bytes of a line cut by the end of a slice
    std::uint64_t line_number_ = 1;
    std::uint64_t line_offset_ = 0;  // where the line being read starts in the input
    std::uint64_t consumed_ = 0;     // input bytes before the current slice

    std::vector<unsigned char> block_;  // blocked: the block being filled
    std::size_t block_used_ = 0;        // its bytes, BDW included; 0 when none is pending
};

}  // namespace

std::unique_ptr<Framer> MakeLinesToRecords(const RecordSettings& settings, OutputSink& sink) {
    return std::make_unique<LinesToRecords>(settings, sink);
}
