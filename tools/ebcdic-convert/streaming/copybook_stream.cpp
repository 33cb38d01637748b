#include "streaming/copybook_stream.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>

#include "code_pages/ascii_blocks.h"
#include "copybook/byte_buffer.h"
#include "records/output_cursor.h"
#include "records/record_framer.h"
#include "streaming/batch_lanes.h"
#include "streaming/record_stream.h"

namespace {

// A lane's batch holds about this much input: records to decode, or whole
// lines of JSON Lines or CSV to read.
constexpr std::size_t kBatchBytes = 128 * 1024;

// And at most about this much output: records whose lines this takes at
// the most, or lines whose records do. A line can take many times its
// record's bytes (control characters escaped, long names of short items),
// and a short line a long record (`{}`), which would otherwise take many
// times a batch's memory in each lane.
constexpr std::size_t kBatchOutputBytes = 512 * 1024;

// The bytes of `slice` up to and with its `most`-th line feed, or all of
// it, and the line feeds they hold.
struct LinesPiece {
    std::size_t size = 0;
    std::size_t lines = 0;
};
LinesPiece UpToLineFeed(std::span<const unsigned char> slice, std::size_t most) {
    LinesPiece piece;
    while (piece.lines < most) {
        const void* feed = std::memchr(slice.data() + piece.size, '\n', slice.size() - piece.size);
        if (feed == nullptr) return {slice.size(), piece.lines};
        piece.size = static_cast<std::size_t>(static_cast<const unsigned char*>(feed) - slice.data()) + 1;
        ++piece.lines;
    }
    return piece;
}

// The most bytes a record of the conversion's layouts holds.
std::size_t LongestRecord(const CopybookConversion& conversion) {
    std::size_t most = 1;
    for (const int layout : conversion.selection.layouts) {
        most = std::max(most, conversion.book->layouts[static_cast<std::size_t>(layout)].size);
    }
    return most;
}

// A batch of records and the JSON Lines or CSV they become.
struct DecodeLane {
    explicit DecodeLane(const CopybookConversion& conversion)
        : text(*conversion.book, conversion.selection, conversion.tables, conversion.decode) {}

    struct Record {
        std::size_t size;
        std::uint64_t number;
        std::uint64_t offset;
    };
    copybook::RecordsToText text;
    std::vector<unsigned char> bytes;  // the records, one after the other
    std::vector<Record> records;
    copybook::ByteBuffer out;
    std::uint64_t lines = 0;  // in `out`
    std::string error;        // of the record that failed, which ends the batch

    void Decode() {
        out.clear();
        lines = 0;
        error.clear();
        // All at once, so the buffer does not double past what the batch needs.
        out.Reserve(records.size() * text.MostBytes());
        const unsigned char* at = bytes.data();
        for (const Record& record : records) {
            const std::size_t before = out.size();
            if (!text.Convert(at, record.size, record.number, record.offset, out)) {
                error = text.error();
                return;
            }
            lines += out.size() != before;
            at += record.size;
        }
    }
};

// Writes each record that the reader frames as its JSON line or CSV row,
// decoded in lanes.
class TextFromRecords final : public RecordConsumer {
public:
    explicit TextFromRecords(const CopybookConversion& conversion)
        : lanes_(LaneCount(), conversion), most_(LongestRecord(conversion)) {
        most_text_ = lanes_.lanes().front()->text.MostBytes();
        batch_records_ = std::max<std::size_t>(1, kBatchOutputBytes / most_text_);
        for (const std::unique_ptr<DecodeLane>& lane : lanes_.lanes()) lane->bytes.reserve(kBatchBytes + most_);
    }

    std::size_t MostBytes() const override { return most_; }

    void Start(OutputCursor& out) override {
        copybook::ByteBuffer header;
        lanes_.lanes().front()->text.WriteHeader(header);
        out.Copy(header.data(), header.size());
    }

    bool Take(std::span<const unsigned char> record, std::uint64_t number, std::uint64_t offset, OutputCursor& out,
              std::string& error) override {
        if (filling_ == nullptr) {
            filling_ = lanes_.Next([&](DecodeLane& lane) { return Drained(lane, out); });
            if (filling_ == nullptr) return Failed(error);
        }
        filling_->bytes.insert(filling_->bytes.end(), record.begin(), record.end());
        filling_->records.push_back({record.size(), number, offset});
        if (filling_->bytes.size() < kBatchBytes && filling_->records.size() < batch_records_) return true;
        const bool alone = filling_->records.size() * most_text_ > 2 * kBatchOutputBytes;
        Launch();
        if (!alone) return true;
        // Records whose lines may take megabytes: one such batch at a time,
        // its output given back once written.
        if (!lanes_.DrainAll([&](DecodeLane& lane) { return Drained(lane, out); })) return Failed(error);
        for (const std::unique_ptr<DecodeLane>& lane : lanes_.lanes()) lane->out.Release();
        return true;
    }

    bool Drain(OutputCursor& out, std::string& error) override {
        if (filling_ != nullptr) Launch();
        return lanes_.DrainAll([&](DecodeLane& lane) { return Drained(lane, out); }) || Failed(error);
    }

    std::uint64_t Written() const override { return written_; }

    CopybookCounts counts() {
        CopybookCounts counts;
        for (const std::unique_ptr<DecodeLane>& lane : lanes_.lanes()) {
            const copybook::DecodeCounts& of = lane->text.counts();
            counts.invalid_nulls += of.invalid_nulls;
            counts.skipped += of.skipped;
            counts.by_layout.resize(of.by_layout.size());
            for (std::size_t i = 0; i < of.by_layout.size(); ++i) counts.by_layout[i] += of.by_layout[i];
        }
        return counts;
    }

private:
    void Launch() {
        lanes_.Launch([](DecodeLane& lane) { lane.Decode(); });
        filling_ = nullptr;
    }

    // Writes out a decoded batch, up to its failed record if one failed.
    bool Drained(DecodeLane& lane, OutputCursor& out) {
        out.Copy(lane.out.data(), lane.out.size());
        written_ += lane.lines;
        lane.bytes.clear();
        lane.records.clear();
        if (lane.error.empty()) return true;
        error_ = lane.error;
        return false;
    }

    bool Failed(std::string& error) const {
        error = error_;
        return false;
    }

    BatchLanes<DecodeLane> lanes_;
    DecodeLane* filling_ = nullptr;  // the lane whose batch is being filled
    const std::size_t most_;
    std::uint64_t written_ = 0;      // lines
    std::size_t most_text_ = 0;      // the most bytes a record's line takes
    std::size_t batch_records_ = 0;  // the most records a batch takes
    std::string error_;              // of the first batch that failed
};

// A batch of whole lines of JSON Lines or CSV and the records they give.
struct EncodeLane final : public copybook::RecordConsumer {
    explicit EncodeLane(const CopybookConversion& conversion)
        : reader(copybook::MakeTextToRecords(*conversion.book, conversion.selection, conversion.tables,
                                             conversion.encode, *this)) {}

    void Take(const unsigned char* data, std::size_t size) override {
        sizes.push_back(size);
        records.insert(records.end(), data, data + size);
    }

    std::unique_ptr<copybook::TextToRecords> reader;
    bool primed = false;             // CSV: the reader has had the header row
    std::vector<unsigned char> text;  // the batch's lines
    std::uint64_t first_line = 1;    // the number of the batch's first line
    bool last = false;               // the input ends with the batch
    std::vector<unsigned char> records;
    std::vector<std::size_t> sizes;
    bool ok = true;

    void Read() {
        records.clear();
        sizes.clear();
        reader->NumberNextLine(first_line);
        ok = reader->Feed(text.data(), text.size()) && (!last || reader->Finish());
    }
};

// Reads JSON Lines or CSV in lanes, each a batch of whole records (lines,
// or CSV rows, which quoted fields may carry over line ends), and writes
// each record they give in the format.
class RecordsFromText final : public Framer {
public:
    RecordsFromText(const CopybookConversion& conversion, OutputSink& sink)
        : csv_(conversion.encode.format == copybook::TextFormat::Csv),
          writer_(MakeRecordWriter(conversion.records, sink)),
          lanes_(LaneCount(), conversion),
          batch_lines_(std::max<std::size_t>(1, kBatchOutputBytes / LongestRecord(conversion))) {}

    // Each line gives a record at the most: the slice goes into batches of
    // no more than batch_lines_ lines, past that only as far as a record
    // ends.
    bool Feed(std::span<unsigned char> slice, bool) override {
        if (failed()) return false;
        do {
            if (filling_ == nullptr && !NextLane()) return false;
            const LinesPiece piece = UpToLineFeed(slice, lines_ < batch_lines_ ? batch_lines_ - lines_ : 1);
            if (!Add(slice.first(piece.size), piece.lines)) return false;
            slice = slice.subspan(piece.size);
        } while (!slice.empty());
        return true;
    }

    bool Finish() override {
        if (failed()) return false;
        if (filling_ == nullptr && !NextLane()) return false;
        Launch(true, lines_);
        if (!lanes_.DrainAll([&](EncodeLane& lane) { return Drained(lane); })) return false;
        writer_->End();
        return true;
    }

    // The input waits: what its whole records give is written now.
    void Flush() override {
        if (failed() || (filling_ != nullptr && record_end_ > 0 && !LaunchWholeRecords())) return;
        if (!lanes_.DrainAll([&](EncodeLane& lane) { return Drained(lane); })) return;
        writer_->Flush();
    }

    Converted converted() const override { return {records_, records_}; }

private:
    // Adds text holding `lines` line feeds to the filling lane's batch, and
    // launches its whole records once it is full.
    bool Add(std::span<const unsigned char> piece, std::size_t lines) {
        std::vector<unsigned char>& text = filling_->text;
        const std::size_t from = text.size();
        text.insert(text.end(), piece.begin(), piece.end());
        lines_ += lines;
        FindRecordEnds(from);
        if (text.size() >= kBatchBytes && record_end_ == 0 && text.size() > copybook::kMostLineBytes) {
            return RefuseLongRecord();
        }
        const bool full = text.size() >= kBatchBytes || lines_ >= batch_lines_;
        if (!full || record_end_ == 0) return true;
        const bool alone = record_end_ > 2 * kBatchBytes;
        if (!LaunchWholeRecords()) return false;
        return !alone || RunAlone();
    }

    // Lines of megabytes: one such batch at a time, and the memory they
    // took given back once their records are written.
    bool RunAlone() {
        if (!lanes_.DrainAll([&](EncodeLane& lane) { return Drained(lane); })) return false;
        for (const std::unique_ptr<EncodeLane>& lane : lanes_.lanes()) {
            if (lane.get() != filling_) lane->text.clear();
            lane->text.shrink_to_fit();
            lane->records.clear();
            lane->records.shrink_to_fit();
            lane->reader->Trim();
        }
        return true;
    }

    // A record that runs on past what a reader takes. A JSON line goes to
    // a reader whole, which refuses it with its line. A CSV row is refused
    // here: its bytes can hold less text than a reader refuses (quotes,
    // separators), and a row cut there would be read on from inside a
    // quoted field. Earlier batches' errors come first.
    bool RefuseLongRecord() {
        if (!csv_) {
            record_end_ = filling_->text.size();
            return LaunchWholeRecords() && RunAlone();
        }
        filling_ = nullptr;
        if (!lanes_.DrainAll([&](EncodeLane& lane) { return Drained(lane); })) return false;
        Fail("", records_ + 1, 0,
             "the row at line " + std::to_string(next_line_) + " is longer than " +
                 std::to_string(copybook::kMostLineBytes) + " bytes");
        return false;
    }

    // Launches the filling lane's whole records; the lines after them go on
    // in the next lane.
    bool LaunchWholeRecords() {
        std::vector<unsigned char>& text = filling_->text;
        std::vector<unsigned char> rest(text.begin() + static_cast<std::ptrdiff_t>(record_end_), text.end());
        text.resize(record_end_);
        const std::size_t rest_lines = CountByte(rest.data(), rest.size(), '\n');
        Launch(false, lines_ - rest_lines);
        if (!NextLane()) return false;
        filling_->text = std::move(rest);
        lines_ = rest_lines;
        record_end_ = 0;
        return true;
    }

    bool NextLane() {
        filling_ = lanes_.Next([&](EncodeLane& lane) { return Drained(lane); });
        if (filling_ == nullptr) return false;
        filling_->text.clear();
        lines_ = 0;
        return true;
    }

    // Notes where the last whole record of the text from `from` on ends:
    // after a line feed, in CSV one outside quotes. The CSV header row,
    // the first record, is kept for each lane's reader.
    void FindRecordEnds(std::size_t from) {
        const std::vector<unsigned char>& text = filling_->text;
        if (!csv_) {
            for (std::size_t i = text.size(); i > from; --i) {
                if (text[i - 1] == '\n') {
                    record_end_ = i;
                    break;
                }
            }
            return;
        }
        for (std::size_t i = from; i < text.size(); ++i) {
            if (text[i] == '"') {
                quoted_ = !quoted_;
            } else if (text[i] == '\n' && !quoted_) {
                record_end_ = i + 1;
                if (!header_found_) {
                    header_.assign(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(record_end_));
                    header_found_ = true;
                }
            }
        }
    }

    // Launches the filling lane's batch, which holds `lines` line feeds.
    void Launch(bool last, std::size_t lines) {
        EncodeLane& lane = *filling_;
        lane.first_line = next_line_;
        lane.last = last;
        next_line_ += lines;
        // Each lane's reader takes the CSV header before its first batch;
        // the first lane's first batch starts with it.
        const bool prime = csv_ && !lane.primed && lane.first_line > 1;
        const std::vector<unsigned char>* header = prime ? &header_ : nullptr;
        lane.primed = csv_;
        filling_ = nullptr;
        lanes_.Launch([header](EncodeLane& lane) {
            if (header != nullptr) lane.reader->Feed(header->data(), header->size());
            lane.Read();
        });
    }

    // Writes a batch's records, then fails with its reader's message if it
    // failed.
    bool Drained(EncodeLane& lane) {
        const unsigned char* at = lane.records.data();
        for (const std::size_t size : lane.sizes) {
            writer_->Write({at, size});
            at += size;
            ++records_;
        }
        if (lane.ok) return true;
        Fail("", records_ + 1, 0, lane.reader->error());
        return false;
    }

    const bool csv_;
    const std::unique_ptr<RecordWriter> writer_;
    BatchLanes<EncodeLane> lanes_;
    EncodeLane* filling_ = nullptr;  // the lane whose batch is being filled
    const std::size_t batch_lines_;  // the line feeds a batch takes before it is full
    std::size_t lines_ = 0;          // in the filling lane's text
    std::size_t record_end_ = 0;     // in the filling lane's text: after its last whole record, or 0
    bool quoted_ = false;            // CSV: inside a quoted field at the text's end
    bool header_found_ = false;
    std::vector<unsigned char> header_;  // CSV: the header row, with its line end
    std::uint64_t next_line_ = 1;        // the number of the next batch's first line
    std::uint64_t records_ = 0;          // written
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
