#include "streaming/copybook_stream.h"

#include <algorithm>
#include <memory>
#include <string>

#include "copybook/byte_buffer.h"
#include "records/output_cursor.h"
#include "records/record_framer.h"
#include "streaming/record_stream.h"

namespace {

// Writes each record that the reader frames as its JSON line or CSV row.
class TextFromRecords final : public RecordConsumer {
public:
    explicit TextFromRecords(const CopybookConversion& conversion)
        : text_(*conversion.book, conversion.selection, conversion.tables, conversion.decode) {
        for (const int layout : conversion.selection.layouts) {
            most_ = std::max(most_, conversion.book->layouts[static_cast<std::size_t>(layout)].size);
        }
    }

    std::size_t MostBytes() const override { return most_; }

    void Start(OutputCursor& out) override {
        buffer_.clear();
        text_.WriteHeader(buffer_);
        out.Copy(buffer_.data(), buffer_.size());
    }

    bool Take(std::span<const unsigned char> record, std::uint64_t number, std::uint64_t offset, OutputCursor& out,
              std::string& error) override {
        buffer_.clear();
        if (!text_.Convert(record.data(), record.size(), number, offset, buffer_)) {
            error = text_.error();
            return false;
        }
        out.Copy(buffer_.data(), buffer_.size());
        return true;
    }

    CopybookCounts counts() const {
        const copybook::DecodeCounts& counts = text_.counts();
        return {counts.invalid_nulls, counts.skipped, counts.by_layout};
    }

private:
    copybook::RecordsToText text_;
    copybook::ByteBuffer buffer_;
    std::size_t most_ = 0;
};

// Reads JSON Lines or CSV and writes each record they give in the format.
class RecordsFromText final : public Framer, public copybook::RecordConsumer {
public:
    RecordsFromText(const CopybookConversion& conversion, OutputSink& sink)
        : writer_(MakeRecordWriter(conversion.records, sink)),
          reader_(copybook::MakeTextToRecords(*conversion.book, conversion.selection, conversion.tables,
                                              conversion.encode, *this)) {}

    bool Feed(std::span<unsigned char> slice, bool) override {
        if (failed()) return false;
        return reader_->Feed(slice.data(), slice.size()) || Refused();
    }

    bool Finish() override {
        if (!failed() && !reader_->Finish()) Refused();
        if (!failed()) writer_->End();
        return !failed();
    }

    void Flush() override { writer_->Flush(); }

    Converted converted() const override { return {reader_->records(), lines_}; }

    void Take(const unsigned char* data, std::size_t size) override {
        writer_->Write({data, size});
        ++lines_;
    }

private:
    // The reader's message names the line and column.
    bool Refused() { return Fail("", reader_->records() + 1, 0, reader_->error()); }

    const std::unique_ptr<RecordWriter> writer_;
    const std::unique_ptr<copybook::TextToRecords> reader_;
    std::uint64_t lines_ = 0;
};

}  // namespace

StreamOutcome CopybookStream(Direction direction, const CopybookConversion& conversion, const Endpoints& ends,
                             CopybookCounts& counts) {
    const auto read = [ends](ChunkRing& ring, bool) { ReadChunks(ring, ends, nullptr); };
    const auto write = [&](ChunkRing& ring) { WriteChunks(ring, ends, nullptr); };
    if (direction == Direction::ToEbcdic) {
        return FramedStream(
            [&](OutputSink& sink) { return std::make_unique<RecordsFromText>(conversion, sink); }, read, write,
            ends);
    }
    TextFromRecords consumer(conversion);
    const StreamOutcome outcome = FramedStream(
        [&](OutputSink& sink) { return MakeRecordReader(conversion.records, consumer, sink); }, read, write, ends);
    counts = consumer.counts();
    return outcome;
}
