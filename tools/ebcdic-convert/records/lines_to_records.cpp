// ASCII lines to EBCDIC records: fixed records padded with EBCDIC spaces,
// RDW records, and RDW records packed into blocks behind a BDW.
#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

#include "records/asa_control.h"
#include "records/copy_up_to.h"
#include "records/descriptor_words.h"
#include "records/output_cursor.h"
#include "records/record_framer.h"

namespace {

// With kAsa (--asa), each record starts with its ASA control byte. A
// parameter of the type, so that the loop over the lines tests it at no
// cost.
template <bool kAsa>
class LinesToRecords final : public Framer, public RecordWriter {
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

    bool Feed(std::span<unsigned char> slice, bool cr_free) override { return FeedSlice(slice, cr_free); }

    // With --asa a slice known to hold no CR takes a copy loop that looks
    // for LF alone.
    bool UsesCrFree() const override { return kAsa; }

    bool Finish() override {
        if (!failed() && (carried_ > 0 || line_started_)) EndLine(line_.data(), carried_, false);
        // Blank lines at the end have no line after them to fold into.
        for (; !failed() && blank_lines_ > 0; --blank_lines_) WriteRecord(kAsaSingle, nullptr, 0);
        if (!failed()) WriteBlock();
        out_.Close();
        return !failed();
    }

    // Without --asa each line is a record.
    void Flush() override { out_.Close(); }

    void Write(std::span<const unsigned char> data) override { WriteRecord(0, data.data(), data.size()); }

    void End() override {
        WriteBlock();
        out_.Close();
    }

    Converted converted() const override { return {kAsa ? records_ : line_number_ - 1, line_number_ - 1}; }

private:
    // Copies each line that the slice holds whole straight from it into its
    // record. A line that the slice cuts is gathered in line_, which can
    // hold the longest line allowed and its CR; with --asa, a line longer
    // than that writes the records before its last carriage return so far
    // (SpillAsaRecords), as they would be written from a whole slice.
    // `cr_free`: the caller knows that the slice holds no CR.
    bool FeedSlice(std::span<unsigned char> slice, bool cr_free) {
        if (failed()) return false;
        const unsigned char* at = slice.data();
        const unsigned char* const end = at + slice.size();
        // Local copies, which stores through the record bytes cannot alias,
        // so that the search is set up once per slice, not per line.
        const unsigned char line_feed = settings_.line_feed;
        const CopyUpToByte spread_line_feed = SpreadForCopyUpTo(line_feed);
        while (at != end) {
            if (carried_ == 0 && !(kAsa && line_started_)) {
                at = kAsa && !cr_free ? TakeShortLines<true>(at, end, spread_line_feed)
                                      : TakeShortLines<false>(at, end, spread_line_feed);
                line_offset_ = consumed_ + static_cast<std::uint64_t>(at - slice.data());
                if (at == end) break;
            }
            const auto* lf =
                static_cast<const unsigned char*>(std::memchr(at, line_feed, static_cast<std::size_t>(end - at)));
            const auto size = static_cast<std::size_t>((lf != nullptr ? lf : end) - at);
            if (lf != nullptr && carried_ == 0) {
                if (!EndLine(at, size, true)) return false;
            } else {
                const unsigned char* from = at;
                std::size_t left = size;
                while (carried_ + left > line_.size()) {
                    if constexpr (!kAsa) {
                        return TooLong();
                    } else {
                        const std::size_t room = line_.size() - carried_;
                        std::memcpy(line_.data() + carried_, from, room);
                        carried_ += room;
                        from += room;
                        left -= room;
                        if (!SpillAsaRecords()) return false;
                    }
                }
                std::memcpy(line_.data() + carried_, from, left);
                carried_ += left;
                if (lf == nullptr) break;
                if (!EndLine(line_.data(), carried_, true)) return false;
                carried_ = 0;
            }
            at = lf + 1;
            line_offset_ = consumed_ + static_cast<std::uint64_t>(at - slice.data());
        }
        consumed_ += slice.size();
        return true;
    }

    // What TakeShortLines counts in registers while it runs and stores when
    // it ends: as members, stores through the record bytes could alias
    // them, and each line would load and store them again.
    struct ShortLineCounts {
        std::uint64_t line_number;
        std::uint64_t records;
        std::uint64_t blank_lines;
    };

    // Converts the lines from `at` on that TakeShortLine takes, one after
    // the other; returns where the first it leaves starts, or `end`.
    // kFindCr: --asa, and the slice may hold a CR. Out of line, so that the
    // compiler fits the registers to this loop alone: inlined in FeedSlice,
    // with --asa's other paths around it, the loop ran an eighth slower.
    template <bool kFindCr>
    [[gnu::noinline]] const unsigned char* TakeShortLines(const unsigned char* at, const unsigned char* end,
                                                          CopyUpToByte line_feed) {
        // --asa: the line also stops at a carriage return, which overprints
        // unless it ends the line; a slice known to hold none takes one
        // compare less for each step of the copy.
        const CopyUpToByte carriage_return = SpreadForCopyUpTo(kEbcdicCarriageReturn);
        ShortLineCounts counts{line_number_, records_, blank_lines_};
        while (at != end) {
            const unsigned char* const lf = TakeShortLine<kFindCr>(at, end, line_feed, carriage_return, counts);
            if (lf == nullptr) break;
            at = lf + 1;
        }
        line_number_ = counts.line_number;
        records_ = counts.records;
        blank_lines_ = counts.blank_lines;
        return at;
    }

    // Converts the line at `at` when its LF (`line_feed`, spread for
    // CopyUpTo) is near enough to find with CopyUpTo, straight to where its
    // data goes; returns its LF, or null to leave the line to EndLine.
    // With --asa, only a blank line, or a line with no carriage return
    // (`carriage_return`, spread) before its line end that follows at most
    // two blank lines, or starts a new page with its form feed and follows
    // none: the rest is EndLine's.
    template <bool kFindCr>
    [[gnu::always_inline]] const unsigned char* TakeShortLine(const unsigned char* at, const unsigned char* end,
                                                              CopyUpToByte line_feed, CopyUpToByte carriage_return,
                                                              ShortLineCounts& counts) {
        constexpr std::size_t kControl = kAsa ? 1 : 0;
        const std::span<unsigned char> space = DataSpace();
        if (kAsa && space.size() <= kControl) return nullptr;
        const std::span<unsigned char> to = space.subspan(kControl);
        const auto left = static_cast<std::size_t>(end - at);
        const std::size_t count = std::min({window_, to.size(), left});
        std::size_t size = 0;
        std::size_t lf = 0;
        if constexpr (kAsa && !kFindCr) {
            size = CopyUpTo(at, to.data(), count, line_feed);
            if (size == count) return nullptr;
            lf = size;
        } else if constexpr (kAsa) {
            size = CopyUpTo(at, to.data(), count, line_feed, carriage_return);
            if (size == count) return nullptr;
            lf = size;
            if (at[size] == kEbcdicCarriageReturn) {
                if (size + 1 == left || at[size + 1] != settings_.line_feed) return nullptr;
                lf = size + 1;
            }
        } else {
            lf = CopyUpTo(at, to.data(), count, line_feed);
            if (lf == count) return nullptr;
            size = lf;
            if (size > 0 && at[size - 1] == kEbcdicCarriageReturn) --size;
        }
        if (kAsa && size == 0) {
            // A blank line, which folds into the control of the line after it.
            ++counts.blank_lines;
            ++counts.line_number;
            return at + lf;
        }
        if (size + kControl > max_data_ || !Fits(size + kControl, space)) return nullptr;
        if constexpr (kAsa) {
            // A new page folds no blank lines: those before it are records
            // of their own, which EndLine writes.
            const bool new_page = at[0] == kEbcdicFormFeed;
            if (counts.blank_lines > (new_page ? 0 : 2)) return nullptr;
            space[0] = AsaLineControl(new_page, counts.blank_lines);
            if (new_page) {
                // The form feed was copied too; it is no part of the record.
                --size;
                std::memmove(to.data(), to.data() + 1, size);
            }
            ++counts.records;
        }
        EndRecord(space.data(), size + kControl);
        ++counts.line_number;
        return at + lf;
    }

    // Writes the line of `size` bytes as a record; a CR before its LF
    // belongs to the line end.
    // Out of line, so that FeedSlice stays small.
    [[gnu::noinline]] bool EndLine(const unsigned char* data, std::size_t size, bool before_lf) {
        if (before_lf && size > 0 && data[size - 1] == kEbcdicCarriageReturn) --size;
        if constexpr (kAsa) {
            if (!EndAsaLine(data, size, before_lf)) return false;
        } else if (!WriteRecord(0, data, size)) {
            return false;
        }
        ++line_number_;
        return true;
    }

    // --asa: a line becomes a record behind its control byte. Blank lines
    // fold into the control of the line after them ('0' for one, '-' for
    // two), a form feed at its start makes it a new page ('1'), and each
    // carriage return in it starts a record that overprints it ('+').
    bool EndAsaLine(const unsigned char* data, std::size_t size, bool before_lf) {
        if (size == 0 && before_lf && !line_started_) {
            ++blank_lines_;
            return true;
        }
        const bool started = std::exchange(line_started_, false);
        const unsigned char control = started ? kAsaOverprint : StartLine(data, size);
        return WriteAsaRecords(control, data, size);
    }

    // The control of a line's first record, after the blank lines that do
    // not fold into it, each a record of its own.
    unsigned char StartLine(const unsigned char*& data, std::size_t& size) {
        return StartAsaLine(data, size, blank_lines_, [this] { return WriteRecord(kAsaSingle, nullptr, 0); });
    }

    // A full line_ with more of the line to come (so a CR at its end is no
    // line end): writes its records up to its last carriage return and
    // keeps the rest, which overprints them. With no carriage return, the
    // record is too long; the blank lines before it are written first, as
    // from a whole slice.
    bool SpillAsaRecords() {
        const unsigned char* const line = line_.data();
        std::size_t head = carried_;
        while (head > 0 && line[head - 1] != kEbcdicCarriageReturn) --head;
        const unsigned char* data = line;
        std::size_t size = head == 0 ? carried_ : head - 1;
        const bool started = std::exchange(line_started_, true);
        const unsigned char control = started ? kAsaOverprint : StartLine(data, size);
        if (head == 0) {
            if (control != 0) TooLong();
            return false;
        }
        if (!WriteAsaRecords(control, data, size)) return false;
        carried_ -= head;
        std::memmove(line_.data(), line + head, carried_);
        return true;
    }

    // The records of `size` bytes of a line, the first behind `control`,
    // one more behind '+' after each carriage return.
    bool WriteAsaRecords(unsigned char control, const unsigned char* data, std::size_t size) {
        if (control == 0 || failed()) return false;
        for (;;) {
            const auto* cr = static_cast<const unsigned char*>(std::memchr(data, kEbcdicCarriageReturn, size));
            const std::size_t piece = cr != nullptr ? static_cast<std::size_t>(cr - data) : size;
            if (!WriteRecord(control, data, piece)) return false;
            if (cr == nullptr) return true;
            control = kAsaOverprint;
            data += piece + 1;
            size -= piece + 1;
        }
    }

    // Writes one record of `size` data bytes, behind the ASA control byte
    // `control` unless that is 0.
    bool WriteRecord(unsigned char control, const unsigned char* data, std::size_t size) {
        const std::size_t length = size + (control != 0 ? 1 : 0);
        if (length > max_data_) return TooLong();
        if (const std::span<unsigned char> to = DataSpace(); Fits(length, to)) {
            if (control != 0) to[0] = control;
            if (size > 0) std::memcpy(to.data() + (length - size), data, size);
            EndRecord(to.data(), length);
            ++records_;
            return true;
        }
        // The record straddles two output buffers.
        if (settings_.format == RecordFormat::Variable) {
            unsigned char rdw[kDescriptorBytes];
            PutDescriptor(rdw, length + kDescriptorBytes);
            out_.Copy(rdw, sizeof rdw);
        }
        if (control != 0) out_.Copy(&control, 1);
        out_.Copy(data, size);
        if (settings_.format == RecordFormat::Fixed) out_.Fill(kEbcdicSpace, max_data_ - length);
        ++records_;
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
            case RecordFormat::Spanned: break;  // LinesToSpanned writes those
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
            case RecordFormat::Spanned: break;
        }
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
        const std::size_t data = kAsa ? max_data_ - 1 : max_data_;
        const std::string most =
            settings_.lines_in_characters ? std::to_string(data) + " characters" : ByteCount(data);
        Fail("line", line_number_, line_offset_,
             "longer than " + most + ", the most a " + record + " holds" +
                 (kAsa ? " behind its ASA control byte" : ""));
        error_.offset_in_characters = settings_.lines_in_characters;
        error_.offset_in_ebcdic = settings_.lines_in_ebcdic;
        return false;
    }

    const RecordSettings settings_;
    OutputCursor out_;
    const std::size_t max_data_;  // the longest line that fits a record
    const std::size_t window_;    // what TakeShortLine reads: the longest line, CR, LF, and a step

    std::vector<unsigned char> line_;  // in EBCDIC, as the slice
    std::size_t carried_ = 0;          // bytes of a line cut by the end of a slice
    std::uint64_t line_number_ = 1;
    std::uint64_t records_ = 0;      // --asa: records written
    std::uint64_t blank_lines_ = 0;  // --asa: blank lines not yet written
    bool line_started_ = false;      // --asa: records of the line being read are written
    std::uint64_t line_offset_ = 0;  // where the line being read starts in the input
    std::uint64_t consumed_ = 0;     // input bytes before the current slice

    std::vector<unsigned char> block_;  // blocked: the block being filled
    std::size_t block_used_ = 0;        // its bytes, BDW included; 0 when none is pending
};

}  // namespace

std::unique_ptr<RecordWriter> MakeRecordWriter(const RecordSettings& settings, OutputSink& sink) {
    if (settings.format == RecordFormat::Spanned) return MakeSpannedWriter(settings, sink);
    return std::make_unique<LinesToRecords<false>>(settings, sink);
}

std::unique_ptr<Framer> MakeLinesToRecords(const RecordSettings& settings, OutputSink& sink) {
    if (settings.format == RecordFormat::Spanned) return MakeLinesToSpanned(settings, sink);
    if (settings.asa) return std::make_unique<LinesToRecords<true>>(settings, sink);
    return std::make_unique<LinesToRecords<false>>(settings, sink);
}
