// Spanned records and ASA carriage control in the framers, fed in slices
// down to single bytes and written into buffers down to single bytes, so
// that every segment, descriptor word and control sequence is cut
// somewhere.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "framing_harness.h"
#include "records/record_framer.h"
#include "translate.h"

namespace {

RecordSettings Settings(RecordFormat format, bool asa, std::int32_t size = 32760) {
    RecordSettings settings;
    settings.format = format;
    settings.record_length = size;
    settings.block_size = size;
    settings.asa = asa;
    return settings;
}

struct Case {
    const char* name;
    Direction direction;
    RecordSettings settings;
    std::string input;
    std::string expected;  // the output, or the message when `fails`
    bool fails = false;
};

// Every slicing and buffer size gives the same outcome, `expected`, with
// the slices that hold no CR fed as such and not.
void ExpectOutcome(const Case& c) {
    for (const std::vector<std::size_t>& slices : {std::vector<std::size_t>{SIZE_MAX}, {1}, {3, 1, 17}}) {
        for (const std::size_t buffer : {std::size_t{1}, std::size_t{5}, std::size_t{128 * 1024}}) {
            for (const CrFree marks : {CrFree::Unmarked, CrFree::Marked}) {
                std::size_t k = 0;
                const Outcome outcome = Convert(c.direction, c.settings, c.input, buffer,
                                                [&] { return slices[k++ % slices.size()]; }, Flushes::None, marks);
                const std::string where = std::string(c.name) + ", slices of " + std::to_string(slices.front()) +
                                          ", buffers of " + std::to_string(buffer) +
                                          (marks == CrFree::Marked ? ", CR-free slices marked" : "");
                EXPECT_EQ(outcome.breach, "") << where;
                if (c.fails) {
                    EXPECT_EQ(outcome.error, c.expected) << where;
                } else {
                    EXPECT_EQ(outcome.error, "") << where;
                    EXPECT_EQ(outcome.output, c.expected) << where;
                }
            }
        }
    }
}

const RecordSettings kSpanned = Settings(RecordFormat::Spanned, false);

TEST(SpannedRecords, SegmentsJoinIntoLines) {
    const Case cases[] = {
        {"a layout of every segment code", Direction::ToAscii, kSpanned,
         Block(Segment(kWhole, "AB") + Segment(kFirst, "CD")) + Block(Segment(kMiddle, "") + Segment(kMiddle, "EF")) +
             Block(Segment(kLast, "G") + Segment(kWhole, "")),
         "AB\nCDEFG\n\n"},
        {"CR LF line ends", Direction::ToAscii, [] {
             RecordSettings settings = kSpanned;
             settings.line_end = LineEnd::CrLf;
             return settings;
         }(),
         Block(Segment(kFirst, "x") + Segment(kLast, "y")), "xy\r\n"},
        {"an LF in a middle segment", Direction::ToAscii, kSpanned,
         Block(Segment(kFirst, "ab") + Segment(kMiddle, "c\nd") + Segment(kLast, "")),
         "record 1 at byte 4: holds EBCDIC 0x25 at byte 15, which becomes a line feed", true},
        {"a CR that ends the last segment", Direction::ToAscii, kSpanned,
         Block(Segment(kFirst, "a\r") + Segment(kLast, "")),
         "record 1 at byte 4: ends with EBCDIC 0x0D, which becomes a carriage return that the LF line end "
         "would take in (--line-end crlf keeps it)",
         true},
        {"byte 3 of an SDW", Direction::ToAscii, kSpanned, Block(std::string{'\0', '\x05', '\0', '\x01', 'x'}),
         "segment 1 of block 1 at byte 4: byte 3 of the SDW is 0x01, not zero", true},
        {"an SDW that gives length 3", Direction::ToAscii, kSpanned, Block(Descriptor(3) + "x"),
         "segment 1 of block 1 at byte 4: the SDW gives length 3, outside 4 to 32760", true},
        {"a file cut in an SDW", Direction::ToAscii, kSpanned, Block(Segment(kWhole, "a")) + Descriptor(8) + Descriptor(5).substr(0, 2),
         "segment 1 of block 2 at byte 13: runs past the end of the file: an SDW takes 4 bytes, and the file holds 2", true},
    };
    for (const Case& c : cases) ExpectOutcome(c);
}

TEST(SpannedRecords, LinesFillTheBlocks) {
    // Blocks of 12 hold 4 data bytes behind BDW and SDW; a segment starts
    // only where a data byte fits after its SDW, an empty record where its
    // SDW does.
    const Case cases[] = {
        {"one line over three blocks", Direction::ToEbcdic, Settings(RecordFormat::Spanned, false, 12), "abcdefghij\n",
         Block(Segment(kFirst, "abcd")) + Block(Segment(kMiddle, "efgh")) + Block(Segment(kLast, "ij"))},
        {"a record that fills its block, and an empty one that leaves no room for data", Direction::ToEbcdic,
         Settings(RecordFormat::Spanned, false, 12), "abcd\n\nxyz\n",
         Block(Segment(kWhole, "abcd")) + Block(Segment(kWhole, "")) + Block(Segment(kWhole, "xyz"))},
        {"CR LF, and a last line without its LF", Direction::ToEbcdic, Settings(RecordFormat::Spanned, false, 20),
         "ab\r\ncd", Block(Segment(kWhole, "ab") + Segment(kWhole, "cd"))},
    };
    for (const Case& c : cases) ExpectOutcome(c);
}

TEST(AsaControl, EveryFormatAndLineEnd) {
    RecordSettings crlf = Settings(RecordFormat::Variable, true);
    crlf.line_end = LineEnd::CrLf;
    const std::string variable = Record(" A") + Record("0B") + Record("+C") + Record("-D") + Record("1E");
    const Case cases[] = {
        {"variable, CR LF", Direction::ToAscii, crlf, variable, "A\r\n\r\nB\rC\r\n\r\n\r\nD\r\n\fE\r\n"},
        {"blocked", Direction::ToAscii, Settings(RecordFormat::Blocked, true), Block(variable.substr(0, 18)),
         "A\n\nB\rC\n"},
        {"spanned: the control in the first segment", Direction::ToAscii, Settings(RecordFormat::Spanned, true),
         Block(Segment(kWhole, " A") + Segment(kFirst, "0B")) + Block(Segment(kLast, "b")), "A\n\nBb\n"},
        // The record after the first has its line end first, however the
        // first was taken.
        {"fixed: a first record of spaces only, then a double space", Direction::ToAscii,
         Settings(RecordFormat::Fixed, true, 4), Ebcdic("    0A  "), "\n\nA\n"},
        {"spanned: a first segment first, then a double space", Direction::ToAscii,
         Settings(RecordFormat::Spanned, true),
         Block(Segment(kFirst, " A") + Segment(kLast, "b")) + Block(Segment(kWhole, "0B")), "Ab\n\nB\n"},
        {"spanned: a first segment with no control", Direction::ToAscii, Settings(RecordFormat::Spanned, true),
         Block(Segment(kFirst, "") + Segment(kLast, "x")),
         "record 1 at byte 4: is empty, without the ASA control byte a record starts with", true},
        {"lines to blocked", Direction::ToEbcdic, Settings(RecordFormat::Blocked, true), "A\n\nB\rC\n",
         Block(variable.substr(0, 18))},
        {"lines to spanned", Direction::ToEbcdic, Settings(RecordFormat::Spanned, true, 10), "A\n\nBb\n\f\n",
         Block(Segment(kWhole, " A")) + Block(Segment(kFirst, "0B")) + Block(Segment(kLast, "b")) +
             Block(Segment(kWhole, "1"))},
        {"lines to spanned: overprint in a long line", Direction::ToEbcdic, Settings(RecordFormat::Spanned, true, 12),
         "abcdef\rgh\n", Block(Segment(kFirst, " abc")) + Block(Segment(kLast, "def")) + Block(Segment(kWhole, "+gh"))},
        // Longer than the line buffer (the record and a CR), so a slice that
        // cuts it has the records before its last CR written first.
        {"overprints making a line longer than a record", Direction::ToEbcdic, Settings(RecordFormat::Fixed, true, 5),
         "ab\rcd\ref\n\fgh\r\r", Ebcdic(" ab  +cd  +ef  1gh  +    +    ")},
        {"a new page that fills its record, then an overprint", Direction::ToEbcdic,
         Settings(RecordFormat::Fixed, true, 5), "\fabcd\rx\n", Ebcdic("1abcd+x   ")},
        {"an overprint longer than a record holds", Direction::ToEbcdic, Settings(RecordFormat::Fixed, true, 5),
         "ab\rcdefgh\n",
         "line 1 at byte 0: longer than 4 bytes, the most a fixed:5 record holds behind its ASA control byte", true},
        {"a line longer than fixed:3 holds behind its control", Direction::ToEbcdic,
         Settings(RecordFormat::Fixed, true, 3), "ab\nabc\n",
         "line 2 at byte 3: longer than 2 bytes, the most a fixed:3 record holds behind its ASA control byte", true},
    };
    for (const Case& c : cases) ExpectOutcome(c);
}

// Lines to records with --asa, where whole slices take the lines one after
// another and cut slices take them one by one: blank lines before a new page
// or beyond two, form feeds, and carriage returns inside a line and before
// its LF come out the same. A long last line leaves a whole step after
// each of the others, as the one-pass copy needs to take a line.
TEST(AsaControl, LinesToRecordsWholeAndCut) {
    const std::string tail = "0123456789abcdefghijklmnopqrstuv";
    const RecordSettings variable = Settings(RecordFormat::Variable, true);
    const auto fixed = [](std::string ascii) { return Ebcdic(ascii.append(40 - ascii.size(), ' ')); };
    const Case cases[] = {
        {"blank lines before a new page are records of their own", Direction::ToEbcdic, variable,
         "A\n\n\fB\n\fC\n" + tail + "\n",
         Record(" A") + Record(" ") + Record("1B") + Record("1C") + Record(" " + tail)},
        {"three blank lines: two fold, one is a record", Direction::ToEbcdic, variable,
         "A\n\n\n\nB\n\nC\n" + tail + "\n",
         Record(" A") + Record(" ") + Record("-B") + Record("0C") + Record(" " + tail)},
        {"CR LF line ends", Direction::ToEbcdic, variable, "A\r\n\r\nB\r\n\f\r\n" + tail + "\r\n",
         Record(" A") + Record("0B") + Record("1") + Record(" " + tail)},
        {"a CR inside a line overprints", Direction::ToEbcdic, variable, "A\rB\r\nC\r\rD\n" + tail + "\n",
         Record(" A") + Record("+B") + Record(" C") + Record("+") + Record("+D") + Record(" " + tail)},
        {"fixed records, blank lines and a new page", Direction::ToEbcdic, Settings(RecordFormat::Fixed, true, 40),
         "A\n\nB\n\fC\n\n" + tail + "\n\n",
         fixed(" A") + fixed("0B") + fixed("1C") + fixed("0" + tail) + fixed(" ")},
    };
    for (const Case& c : cases) ExpectOutcome(c);
}

}  // namespace
