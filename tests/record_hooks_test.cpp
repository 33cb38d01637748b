// The framers that hand whole records on (MakeRecordReader) and write
// records of any bytes (MakeRecordWriter), in every format, fed in slices
// of any size and writing into buffers of any size: records that hold LF,
// CR, NUL and padding come through untouched.
#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "framing_harness.h"
#include "records/output_cursor.h"
#include "records/record_settings.h"

namespace {

// The meaning of the second argument follows the format: the record length for Fixed, the block
// size for Blocked and Spanned, and nothing for Variable. A block size of 0 stands for
// kMaxRecordBytes, so a case names a size only when it matters.
RecordSettings Format(RecordFormat format, std::int32_t length_or_block = 0) {
    RecordSettings settings;
    settings.format = format;
    if (format == RecordFormat::Fixed) settings.record_length = length_or_block;
    if (format == RecordFormat::Blocked || format == RecordFormat::Spanned) {
        settings.block_size = length_or_block == 0 ? kMaxRecordBytes : length_or_block;
    }
    return settings;
}

// A record or segment of raw bytes behind its descriptor word.
std::string Raw(std::string_view bytes, int segment_code = kWhole) {
    // The length in the descriptor counts its own four bytes: Raw("ab") is 6 bytes long and says
    // 6, and an empty record is a bare descriptor that says 4.
    return Descriptor(bytes.size() + 4, segment_code) + std::string(bytes);
}

// Writes "<" first, then each record as "[hex]", and keeps it; refuses the
// record `refused` (from 1), and takes at most `most` bytes.
class CollectingConsumer final : public RecordConsumer {
public:
    // With `refused` left at 0 no record is refused by number, because the count it is compared
    // with is already 1 at the first record.
    explicit CollectingConsumer(std::size_t most = kMaxRecordBytes, std::size_t refused = 0)
        : most_(most), refused_(refused) {}

    std::size_t MostBytes() const override { return most_; }

    void Start(OutputCursor& out) override {
        ++starts_;
        out.Copy(reinterpret_cast<const unsigned char*>("<"), 1);
    }

    bool Take(std::span<const unsigned char> record, std::uint64_t number, std::uint64_t offset, OutputCursor& out,
              std::string& error) override {
        // The record is kept before the checks, so records() also holds the one that is refused,
        // while written_ and the output leave it out. The tests read the refused bytes back this
        // way.
        records_.emplace_back(record.begin(), record.end());
        // Numbers must run from 1 without gaps. A wrong one becomes an error and so stops the
        // reading, unless the refusal below replaces its text.
        if (number != records_.size()) error = "numbered " + std::to_string(number);
        if (records_.size() == refused_ || record.size() > most_) {
            error = "record " + std::to_string(number) + " at byte " + std::to_string(offset) + ": refused with " +
                    ByteCount(record.size());
        }
        if (!error.empty()) return false;
        std::string text = "[";
        char hex[4];
        for (const unsigned char byte : record) {
            std::snprintf(hex, sizeof hex, "%02X", byte);
            text += hex;
        }
        text += "]";
        out.Copy(reinterpret_cast<const unsigned char*>(text.data()), text.size());
        ++written_;
        return true;
    }

    // Take puts out the whole text of a record at once, so nothing is left over to drain.
    bool Drain(OutputCursor&, std::string&) override { return true; }
    std::uint64_t Written() const override { return written_; }

    const std::vector<std::string>& records() const { return records_; }
    int starts() const { return starts_; }

private:
    int starts_ = 0;
    const std::size_t most_;
    const std::size_t refused_;
    std::vector<std::string> records_;
    std::uint64_t written_ = 0;
};

struct Read {
    std::vector<std::string> records;
    std::string output;
    std::string error;
    int starts = 0;
    std::uint64_t lines_out = 0;  // as the framer reports them
};

// The consumer is taken by value, so its counters and kept records belong to this call alone.
Read ReadRecords(const RecordSettings& settings, const std::string& input, std::size_t slice,
                 std::size_t buffer_size, CollectingConsumer consumer = CollectingConsumer()) {
    CollectingSink sink(buffer_size, nullptr);
    const auto framer = MakeRecordReader(settings, consumer, sink);
    // Feed gets writable bytes, so it works on a copy and the caller's input can be used again for
    // the next slice size.
    std::string copy = input;
    auto* const bytes = reinterpret_cast<unsigned char*>(copy.data());
    bool fed = true;
    // Feeding stops at the first slice the framer turns down. The last slice is cut to what is
    // left: 6 bytes in slices of 4 go in as 4 and 2. An empty input never reaches Feed. `slice`
    // must be above 0, or the loop would not advance.
    for (std::size_t at = 0; at < copy.size() && fed; at += slice) {
        fed = framer->Feed({bytes + at, std::min(slice, copy.size() - at)}, false);
    }
    // Finish is called after a failed Feed too, and its result alone decides whether an error is
    // reported, so a refusal in the middle of the input has to show here as well.
    const bool finished = framer->Finish();
    EXPECT_EQ(sink.breach(), "");
    return {consumer.records(), sink.output(), finished ? "" : DescribeError(framer->error()), consumer.starts(),
            framer->converted().lines};
}

std::string Written(const RecordSettings& settings, const std::vector<std::string>& records,
                    std::size_t buffer_size) {
    CollectingSink sink(buffer_size, nullptr);
    const auto writer = MakeRecordWriter(settings, sink);
    for (const std::string& record : records) {
        writer->Write({reinterpret_cast<const unsigned char*>(record.data()), record.size()});
    }
    // End comes after the last record and before the output is read, so that whatever the writer
    // still holds can reach the sink.
    writer->End();
    EXPECT_EQ(sink.breach(), "");
    return sink.output();
}

// The length is given because a string built from the bare literal would end at the NUL and have 2
// bytes.
const std::string kLfCrNul = std::string("\x25\x0D\x00", 3);

struct ReaderCase {
    const char* label;
    RecordSettings settings;
    std::string input;
    std::vector<std::string> records;
};

TEST(RecordReader, HandsOnEachRecordWhole) {
    // The literals are split before "abcd" because a hex escape takes in every hex digit that
    // follows it, and a, b, c and d are hex digits. In the spanned case the last block ends one
    // record and holds another whole one, so a block's end is not a record's end.
    const ReaderCase cases[] = {
        {"fixed, padding and LF kept", Format(RecordFormat::Fixed, 4), "\x0C\x25\x40\x40" "abcd",
         {"\x0C\x25\x40\x40", "abcd"}},
        {"variable, an empty record and NUL", Format(RecordFormat::Variable),
         Raw("\x25\x0D") + Raw("") + Raw(std::string(1, '\0')), {"\x25\x0D", "", std::string(1, '\0')}},
        {"blocked", Format(RecordFormat::Blocked), Block(Raw("ab") + Raw(kLfCrNul)) + Block(Raw("c")),
         {"ab", kLfCrNul, "c"}},
        {"spanned, segments joined across blocks", Format(RecordFormat::Spanned),
         Block(Raw("ab", kFirst)) + Block(Raw(kLfCrNul, kMiddle)) + Block(Raw("cd", kLast) + Raw("e")),
         {"ab" + kLfCrNul + "cd", "e"}},
    };
    for (const ReaderCase& c : cases) {
        // The output is derived from the records instead of being listed: the variable case gives
        // "<[250D][][00]", where the empty record still shows as a pair of brackets.
        std::string expected_output = "<";
        for (const std::string& record : c.records) {
            expected_output += "[";
            char hex[4];
            for (const char byte : record) {
                // Where char is signed, a byte from 0x80 up would widen to a negative int and
                // print as FFFFFF80 and the like; the cast prevents that.
                std::snprintf(hex, sizeof hex, "%02X", static_cast<unsigned char>(byte));
                expected_output += hex;
            }
            expected_output += "]";
        }
        // Slices of 1 and 3 bytes split the four-byte descriptors. Buffers of 1 and 5 bytes are
        // shorter than a text such as "[6162]", so one record's text has to continue in another
        // buffer.
        for (const std::size_t slice : {std::size_t{1}, std::size_t{3}, c.input.size()}) {
            for (const std::size_t buffer : {std::size_t{1}, std::size_t{5}, std::size_t{4096}}) {
                const Read read = ReadRecords(c.settings, c.input, slice, buffer);
                EXPECT_EQ(read.error, "") << c.label;
                EXPECT_EQ(read.records, c.records) << c.label << ", slices of " << slice;
                EXPECT_EQ(read.output, expected_output) << c.label << ", buffers of " << buffer;
                EXPECT_EQ(read.starts, 1) << c.label;
                EXPECT_EQ(read.lines_out, c.records.size()) << c.label;
            }
        }
    }
}

TEST(RecordReader, NamesTheRecordTheConsumerRefuses) {
    const std::string variable = Raw("ab") + Raw("cde") + Raw("f");
    // The first record takes 4 + 2 bytes, so the second starts at byte 6. What the first one wrote
    // stays in the output and in the line count.
    const Read refused = ReadRecords(Format(RecordFormat::Variable), variable, 2, 16, CollectingConsumer(100, 2));
    EXPECT_EQ(refused.error, "record 2 at byte 6: refused with 3 bytes");
    EXPECT_EQ(refused.output, "<[6162]");
    EXPECT_EQ(refused.lines_out, 1u);
    // A spanned record longer than the consumer takes reaches it one byte
    // longer than that, and no longer, however many segments follow.
    const std::string spanned = Block(Raw("abcd", kFirst)) + Block(Raw("efgh", kMiddle)) + Block(Raw("ij", kLast));
    // The record is placed at byte 4, after the descriptor of the block. With a limit of 3 the
    // consumer sees 4 of the 10 bytes, enough to tell that the record is too long.
    const Read too_long = ReadRecords(Format(RecordFormat::Spanned), spanned, 5, 16, CollectingConsumer(3));
    EXPECT_EQ(too_long.error, "record 1 at byte 4: refused with 4 bytes");
    ASSERT_EQ(too_long.records.size(), 1u);
    EXPECT_EQ(too_long.records[0], "abcd");
    // An input without records has the consumer start all the same.
    const Read empty = ReadRecords(Format(RecordFormat::Variable), "", 1, 16);
    EXPECT_EQ(empty.output, "<");
    EXPECT_EQ(empty.starts, 1);
    // The framing's own faults are named as in the line modes.
    const Read cut = ReadRecords(Format(RecordFormat::Fixed, 4), "abcdef", 4, 16);
    EXPECT_EQ(cut.error, "record 2 at byte 4: the last record has 2 bytes, not 4");
}

struct WriterCase {
    const char* label;
    RecordSettings settings;
    std::vector<std::string> records;
    std::string expected;
};

TEST(RecordWriter, WritesRecordsAsTheFormatDefines) {
    const std::vector<std::string> records = {"ab", "", kLfCrNul};
    // Blocked: 4 for the block, 6 for "ab" and 4 for the empty record make exactly 14, so the
    // third record opens a new block. Spanned: two descriptors take 8 of the 12 bytes, which
    // leaves 4 for data, and "abcdef" is cut into "abcd" and "ef".
    const WriterCase cases[] = {
        {"fixed, padded with EBCDIC spaces", Format(RecordFormat::Fixed, 4), records,
         "ab\x40\x40" "\x40\x40\x40\x40" + kLfCrNul + "\x40"},
        {"variable", Format(RecordFormat::Variable), records, Raw("ab") + Raw("") + Raw(kLfCrNul)},
        {"blocked, a full block of 14 bytes", Format(RecordFormat::Blocked, 14), records,
         Block(Raw("ab") + Raw("")) + Block(Raw(kLfCrNul))},
        {"spanned, a record cut to fill blocks of 12", Format(RecordFormat::Spanned, 12), {"abcdef"},
         Block(Raw("abcd", kFirst)) + Block(Raw("ef", kLast))},
    };
    for (const WriterCase& c : cases) {
        for (const std::size_t buffer : {std::size_t{1}, std::size_t{7}, std::size_t{4096}}) {
            EXPECT_EQ(Written(c.settings, c.records, buffer), c.expected) << c.label << ", buffers of " << buffer;
        }
    }
}

// Random records of any bytes come back the same through the writer and
// the reader in each format; fixed ones padded to their length.
TEST(RecordWriter, RoundTripsThroughTheReader) {
    // The fixed seed gives the same records on every run, so a failure can be repeated.
    std::mt19937 random(20270102);
    std::vector<std::string> records;
    for (int i = 0; i < 300; ++i) {
        // Lengths run from 0 to 59, so each record fits the fixed length of 60, and with its two
        // descriptors takes at most 67 of the 100 bytes of a block. Keep these sizes in step when
        // changing one.
        std::string record(random() % 60, '\0');
        for (char& byte : record) byte = static_cast<char>(random());
        records.push_back(record);
    }
    // Spanned blocks of 9 bytes have room for one byte of data after 8 bytes of descriptors, so a
    // record of 59 bytes is cut into many segments.
    const RecordSettings settings[] = {Format(RecordFormat::Variable), Format(RecordFormat::Blocked, 100),
                                       Format(RecordFormat::Spanned, 9), Format(RecordFormat::Spanned, 37),
                                       Format(RecordFormat::Fixed, 60)};
    for (const RecordSettings& format : settings) {
        const std::string written = Written(format, records, 333);
        const Read read = ReadRecords(format, written, 101, 4096);
        EXPECT_EQ(read.error, "") << FormatName(format);
        // This one is an ASSERT because the loop below indexes read.records by the positions of
        // the originals.
        ASSERT_EQ(read.records.size(), records.size()) << FormatName(format);
        for (std::size_t i = 0; i < records.size(); ++i) {
            std::string expected = records[i];
            // The reader hands the padding on, since it cannot tell it from data that ends in
            // 0x40. The resize only ever lengthens, as no record exceeds 59 bytes.
            if (format.format == RecordFormat::Fixed) expected.resize(60, '\x40');
            EXPECT_EQ(read.records[i], expected) << FormatName(format) << " record " << i + 1;
        }
    }
}

}  // namespace
