// ASCII lines to spanned EBCDIC records: each line becomes one logical
// record, cut into segments behind segment descriptor words (SDW) so that
// the segments fill blocks of the block size. The line is never held
// whole: its bytes go straight into the block being filled, and a full
// block is written once the line turns out to go on, so a line of any
// length takes no more memory than a block.
#include <algorithm>
#include <cstring>
#include <vector>

#include "records/asa_control.h"
#include "records/copy_up_to.h"
#include "records/descriptor_words.h"
#include "records/output_cursor.h"
#include "records/record_framer.h"

namespace {

class LinesToSpanned final : public Framer, public RecordWriter {
public:
    LinesToSpanned(const RecordSettings& settings, OutputSink& sink)
        : asa_(settings.asa),
          line_feed_(settings.line_feed),
          out_(sink),
          // A block must hold a byte of data besides its BDW and an SDW.
          block_(static_cast<std::size_t>(std::max(settings.block_size, kMinSpannedBlockBytes))) {}

    bool Feed(std::span<unsigned char> slice, bool) override {
        const unsigned char* at = slice.data();
        const unsigned char* const end = at + slice.size();
        const CopyUpToByte spread_line_feed = SpreadForCopyUpTo(line_feed_);
        while (at != end) {
            // A CR that ended the slice before: the line end if an LF
            // follows, else part of the line.
            if (pending_cr_) {
                pending_cr_ = false;
                if (*at == line_feed_) {
                    EndLine();
                    ++at;
                    continue;
                }
                Content(&kEbcdicCarriageReturn, 1);
            }
            if (!in_line_ && !asa_) {
                if (const unsigned char* lf = TakeShortLine(at, end, spread_line_feed)) {
                    at = lf + 1;
                    continue;
                }
            }
            const auto* lf =
                static_cast<const unsigned char*>(std::memchr(at, line_feed_, static_cast<std::size_t>(end - at)));
            const unsigned char* const stop = lf != nullptr ? lf : end;
            auto size = static_cast<std::size_t>(stop - at);
            if (size > 0 && at[size - 1] == kEbcdicCarriageReturn) {
                --size;
                pending_cr_ = lf == nullptr;
            }
            Content(at, size);
            if (lf == nullptr) break;
            EndLine();
            at = lf + 1;
        }
        return true;
    }

    bool Finish() override {
        // As in the other formats, a CR with no LF after it is data.
        if (pending_cr_) Content(&kEbcdicCarriageReturn, 1);
        pending_cr_ = false;
        if (in_line_) EndLine();
        for (; blank_lines_ > 0; --blank_lines_) WriteEmptyRecord(kAsaSingle);
        WriteBlock();
        out_.Close();
        return true;
    }

    // A block still being filled stays pending, as Framer::Flush promises:
    // its segments' codes are not known yet.
    void Flush() override { out_.Close(); }

    Converted converted() const override { return {records_, lines_}; }

    void Write(std::span<const unsigned char> data) override {
        BeginRecord();
        Append(data.data(), data.size());
        EndRecord();
    }

    void End() override {
        WriteBlock();
        out_.Close();
    }

private:
    // A line that fits in the block being filled after an SDW, found and
    // copied there in one pass, as one whole segment; returns its LF, or
    // null to leave the line to the rest of Feed. `line_feed` is line_feed_
    // spread for CopyUpTo.
    const unsigned char* TakeShortLine(const unsigned char* at, const unsigned char* end, CopyUpToByte line_feed) {
        const std::size_t start = std::max(block_used_, std::size_t{kDescriptorBytes});
        if (block_.size() - start <= kDescriptorBytes) return nullptr;
        unsigned char* const to = block_.data() + start + kDescriptorBytes;
        const std::size_t room = block_.size() - start - kDescriptorBytes;
        const std::size_t count = std::min(room, static_cast<std::size_t>(end - at));
        const std::size_t lf = CopyUpTo(at, to, count, line_feed);
        if (lf == count) return nullptr;
        std::size_t size = lf;
        if (size > 0 && at[size - 1] == kEbcdicCarriageReturn) --size;
        PutDescriptor(block_.data() + start, size + kDescriptorBytes, kWholeRecord);
        block_used_ = start + kDescriptorBytes + size;
        ++records_;
        ++lines_;
        return at + lf;
    }

    // Bytes of the line being read, LF and a CR before it left out.
    void Content(const unsigned char* data, std::size_t size) {
        if (size == 0) return;
        if (!asa_) {
            if (!in_line_) BeginRecord();
            in_line_ = true;
            Append(data, size);
            return;
        }
        if (!in_line_) {
            const unsigned char control = StartAsaLine(data, size, blank_lines_, [this] {
                WriteEmptyRecord(kAsaSingle);
                return true;
            });
            BeginRecord();
            Append(&control, 1);
            in_line_ = true;
        }
        // Each carriage return starts a record that overprints the last.
        while (const auto* cr = static_cast<const unsigned char*>(std::memchr(data, kEbcdicCarriageReturn, size))) {
            const auto piece = static_cast<std::size_t>(cr - data);
            Append(data, piece);
            EndRecord();
            BeginRecord();
            Append(&kAsaOverprint, 1);
            data += piece + 1;
            size -= piece + 1;
        }
        Append(data, size);
    }

    // At an LF: the line's record ends; an empty line is an empty record,
    // or with --asa a blank line that the next line's control takes in.
    void EndLine() {
        ++lines_;
        if (!in_line_) {
            if (asa_) {
                ++blank_lines_;
            } else {
                BeginRecord();
                EndRecord();
            }
            return;
        }
        in_line_ = false;
        EndRecord();
    }

    void WriteEmptyRecord(unsigned char control) {
        BeginRecord();
        Append(&control, 1);
        EndRecord();
    }

    // A segment is opened only when a byte of data comes (or the record
    // ends empty), so that a full block is written only once the record
    // is known to go on beyond it.
    void BeginRecord() {
        segments_ = 0;
        segment_open_ = false;
    }

    void Append(const unsigned char* data, std::size_t size) {
        while (size > 0) {
            if (!segment_open_) {
                OpenSegment(kDescriptorBytes + 1);
            } else if (block_used_ == block_.size()) {
                CloseSegment(true);
                WriteBlock();
                OpenSegment(kDescriptorBytes + 1);
            }
            const std::size_t count = std::min(size, block_.size() - block_used_);
            std::memcpy(block_.data() + block_used_, data, count);
            block_used_ += count;
            data += count;
            size -= count;
        }
    }

    void EndRecord() {
        if (!segment_open_) OpenSegment(kDescriptorBytes);
        CloseSegment(false);
        ++records_;
    }

    // Starts a segment in the block being filled when `room` bytes are
    // left there for its SDW and what must follow, else in a new block.
    void OpenSegment(std::size_t room) {
        if (block_used_ != 0 && block_.size() - block_used_ < room) WriteBlock();
        if (block_used_ == 0) block_used_ = kDescriptorBytes;
        segment_start_ = block_used_;
        block_used_ += kDescriptorBytes;
        segment_open_ = true;
    }

    // Writes the SDW of the open segment, a first or middle one when the
    // record goes on after it.
    void CloseSegment(bool goes_on) {
        const bool first = segments_ == 0;
        const unsigned char code = goes_on ? (first ? kFirstSegment : kMiddleSegment)
                                           : (first ? kWholeRecord : kLastSegment);
        PutDescriptor(block_.data() + segment_start_, block_used_ - segment_start_, code);
        ++segments_;
        segment_open_ = false;
    }

    // Writes the pending block, if it holds a segment.
    void WriteBlock() {
        if (block_used_ == 0) return;
        PutDescriptor(block_.data(), block_used_);
        out_.Copy(block_.data(), block_used_);
        block_used_ = 0;
    }

    const bool asa_;
    const unsigned char line_feed_;  // EBCDIC LF, 0x25 or 0x15
    OutputCursor out_;
    std::vector<unsigned char> block_;  // the block being filled
    std::size_t block_used_ = 0;        // its bytes, BDW included; 0 when none is pending
    std::size_t segment_start_ = 0;     // where the open segment's SDW goes
    bool segment_open_ = false;
    std::uint64_t segments_ = 0;  // of the record being written, closed so far

    bool in_line_ = false;     // bytes of the current line have come
    bool pending_cr_ = false;  // the last slice ended with a CR
    std::uint64_t blank_lines_ = 0;
    std::uint64_t lines_ = 0;
    std::uint64_t records_ = 0;
};

}  // namespace

std::unique_ptr<Framer> MakeLinesToSpanned(const RecordSettings& settings, OutputSink& sink) {
    return std::make_unique<LinesToSpanned>(settings, sink);
}

std::unique_ptr<RecordWriter> MakeSpannedWriter(const RecordSettings& settings, OutputSink& sink) {
    return std::make_unique<LinesToSpanned>(settings, sink);
}
