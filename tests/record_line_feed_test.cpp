// The framers with the EBCDIC line feed moved to 0x15 (NL and LF swapped)
// and with lines counted in characters (UTF-8 on the other side), fed in
// slices of one byte and whole, into small buffers.
#include <gtest/gtest.h>

#include <string>

#include "framing_harness.h"

namespace {

// Converts `ebcdic` through the harness, fed `slice` bytes at a time into
// buffers of 7 bytes. The cases give both sides as the framers see them, in
// EBCDIC: the ASCII side is what the harness's tables turn them into.
Outcome Frame(Direction direction, const RecordSettings& settings, const std::string& ebcdic, std::size_t slice) {
    const bool to_ebcdic = direction == Direction::ToEbcdic;
    Outcome outcome = Convert(direction, settings, to_ebcdic ? Ascii(ebcdic) : ebcdic, 7, [=] { return slice; });
    EXPECT_EQ(outcome.breach, "");
    if (!to_ebcdic) outcome.output = Ebcdic(outcome.output);
    return outcome;
}

RecordSettings Swapped(RecordFormat format, std::int32_t length = 0) {
    RecordSettings settings;
    settings.format = format;
    settings.record_length = length;
    settings.line_feed = 0x15;
    return settings;
}

TEST(RecordLineFeed, LinesEndAtTheSettingsLineFeed) {
    struct Case {
        RecordSettings settings;
        std::string lines;
        std::string records;
    };
    const Case cases[] = {
        // 0x25 is NEL now: data, not a line end.
        {Swapped(RecordFormat::Variable), "\x81\x15\x82\x25\x83\x15",
         std::string("\x00\x05\x00\x00\x81\x00\x07\x00\x00\x82\x25\x83", 12)},
        {Swapped(RecordFormat::Fixed, 3), "\x81\x0D\x15\x82\x25", "\x81\x40\x40\x82\x25\x40"},
        {Swapped(RecordFormat::Blocked), "\x81\x15", std::string("\x00\x09\x00\x00\x00\x05\x00\x00\x81", 9)},
    };
    for (const Case& c : cases) {
        for (const std::size_t slice : {std::size_t{1}, c.lines.size()}) {
            const Outcome framed = Frame(Direction::ToEbcdic, c.settings, c.lines, slice);
            EXPECT_EQ(framed.error, "");
            EXPECT_EQ(framed.output, c.records) << FormatName(c.settings) << " in slices of " << slice;
            const Outcome back = Frame(Direction::ToAscii, c.settings, c.records, slice);
            EXPECT_EQ(back.error, "");
            const std::string lines = c.settings.format == RecordFormat::Fixed ? std::string("\x81\x15\x82\x25\x15")
                                                                              : c.lines;
            EXPECT_EQ(back.output, lines) << FormatName(c.settings) << " back in slices of " << slice;
        }
    }
}

TEST(RecordLineFeed, RecordHoldingTheLineFeedIsRefused) {
    const std::string record("\x00\x06\x00\x00\x81\x15", 6);
    for (const std::size_t slice : {std::size_t{1}, record.size()}) {
        const Outcome framed = Frame(Direction::ToAscii, Swapped(RecordFormat::Variable), record, slice);
        EXPECT_EQ(framed.error, "record 1 at byte 0: holds EBCDIC 0x15 at byte 5, which becomes a line feed");
    }
    // With the tables' own line feed, 0x15 is data.
    RecordSettings plain;
    EXPECT_EQ(Frame(Direction::ToAscii, plain, record, record.size()).output, "\x81\x15\x25");
}

TEST(RecordLineFeed, LinesInCharacters) {
    RecordSettings settings;
    settings.format = RecordFormat::Fixed;
    settings.record_length = 2;
    settings.lines_in_characters = true;
    const Outcome framed = Frame(Direction::ToEbcdic, settings, "\x81\x25\x81\x82\x83\x25", 1);
    EXPECT_EQ(framed.error, "line 2 at character 2 of the input: longer than 2 characters, the most a fixed:2 record holds");
    settings.lines_in_characters = false;
    EXPECT_EQ(Frame(Direction::ToEbcdic, settings, "\x81\x25\x81\x82\x83\x25", 1).error,
              "line 2 at byte 2: longer than 2 bytes, the most a fixed:2 record holds");
}

}  // namespace
