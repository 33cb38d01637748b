#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "framing_harness.h"
#include "records/record_framer.h"
#include "translate.h"

namespace {

std::string Bytes(std::initializer_list<int> bytes) {
    std::string out;
    for (const int b : bytes) out.push_back(static_cast<char>(b));
    return out;
}

RecordSettings Fixed(std::int32_t length) {
    RecordSettings settings;
    settings.format = RecordFormat::Fixed;
    settings.record_length = length;
    return settings;
}
RecordSettings Variable() { return RecordSettings{}; }
RecordSettings Blocked(std::int32_t block_size = 32760) {
    RecordSettings settings;
    settings.format = RecordFormat::Blocked;
    settings.block_size = block_size;
    return settings;
}
RecordSettings Spanned(std::int32_t block_size = 32760) {
    RecordSettings settings = Blocked(block_size);
    settings.format = RecordFormat::Spanned;
    return settings;
}
RecordSettings Asa(RecordSettings settings) {
    settings.asa = true;
    return settings;
}
RecordSettings Crlf(RecordSettings settings) {
    settings.line_end = LineEnd::CrLf;
    return settings;
}
RecordSettings KeepPadding(RecordSettings settings) {
    settings.keep_padding = true;
    return settings;
}

// How the input is fed: in slices of the sizes given, taken in turn, into
// buffers of `buffer_size` bytes, flushed after each slice or not.
struct Way {
    std::vector<std::size_t> slices;
    std::size_t buffer_size;
    Flushes flushes = Flushes::None;
};

std::ostream& operator<<(std::ostream& out, const Way& way) {
    return out << "slices of " << way.slices.front() << ", buffers of " << way.buffer_size
               << (way.flushes == Flushes::AfterEachSlice ? ", flushed after each" : "");
}

Outcome Convert(Direction direction, const RecordSettings& settings, std::string_view input, const Way& way) {
    std::size_t k = 0;
    const Outcome outcome = Convert(
        direction, settings, input, way.buffer_size, [&] { return way.slices[k++ % way.slices.size()]; },
        way.flushes);
    EXPECT_EQ(outcome.breach, "") << way;
    return outcome;
}

// The whole input at once, byte by byte, and odd slices; into buffers of
// one byte, an odd size, and the size of the converter's chunks; and odd
// slices flushed after each, into buffers of an odd size and of a chunk's.
std::vector<Way> AllWays() {
    std::vector<Way> ways;
    for (const auto& slices : std::vector<std::vector<std::size_t>>{{SIZE_MAX}, {1}, {3, 1, 4097}}) {
        for (const std::size_t buffer_size : {std::size_t{1}, std::size_t{7}, std::size_t{128 * 1024}}) {
            ways.push_back({slices, buffer_size});
        }
    }
    for (const std::size_t buffer_size : {std::size_t{7}, std::size_t{128 * 1024}}) {
        ways.push_back({{3, 1, 4097}, buffer_size, Flushes::AfterEachSlice});
    }
    return ways;
}

void ExpectConverts(Direction direction, const RecordSettings& settings, const std::string& input,
                    const std::string& expected, const char* name) {
    for (const Way& way : AllWays()) {
        const Outcome outcome = Convert(direction, settings, input, way);
        EXPECT_EQ(outcome.error, "") << name;
        EXPECT_TRUE(outcome.output == expected)
            << name << ": " << (direction == Direction::ToAscii ? "to lines" : "to records") << ", " << way
            << ": " << outcome.output.size() << " bytes, expected " << expected.size();
    }
}

enum class Ways { Both, ToAsciiOnly, ToEbcdicOnly };

struct FramingCase {
    const char* name;
    RecordSettings settings;
    std::string records;  // EBCDIC side
    std::string lines;    // ASCII side
    Ways ways;
};

// Every ASCII byte but LF, in ascending order: ends with 0xFF, not CR.
std::string AllButLf() {
    std::string text;
    for (int b = 0; b < 256; ++b) {
        if (b != '\n') text.push_back(static_cast<char>(b));
    }
    return text;
}

TEST(RecordFramer, ConvertsEachFormatBothWays) {
    const std::string spaces8(8, ' ');
    const FramingCase cases[] = {
        {"fixed: trailing spaces go, leading and inner ones stay", Fixed(8),
         Ebcdic("AB      ") + Ebcdic("  C D   ") + Ebcdic("EFGHIJKL"), "AB\n  C D\nEFGHIJKL\n", Ways::Both},
        {"fixed: a record of spaces is an empty line", Fixed(8), Ebcdic(spaces8) + Ebcdic("X       "),
         "\nX\n", Ways::Both},
        {"fixed: empty input", Fixed(8), "", "", Ways::Both},
        {"fixed:1", Fixed(1), Ebcdic("A") + Ebcdic(" ") + Ebcdic("B"), "A\n\nB\n", Ways::Both},
        {"fixed: keep padding", KeepPadding(Fixed(8)), Ebcdic("AB      ") + Ebcdic("AB\r     "),
         "AB      \nAB\r     \n", Ways::Both},
        {"fixed: CRLF line end keeps a CR that ends the data", Crlf(Fixed(8)),
         Ebcdic("AB\r     ") + Ebcdic("CD      "), "AB\r\r\nCD\r\n", Ways::Both},
        {"fixed: a record of the most length", Fixed(32760), Ebcdic(std::string(32759, 'x') + "y"),
         std::string(32759, 'x') + "y\n", Ways::Both},
        {"fixed: CRLF input", Fixed(8), Ebcdic("AB      ") + Ebcdic("ABCDEFGH"), "AB\r\nABCDEFGH\r\n",
         Ways::ToEbcdicOnly},
        {"fixed: trailing spaces of a line become padding", Fixed(8), Ebcdic("AB      "), "AB   \n",
         Ways::ToEbcdicOnly},
        {"fixed: the last line without line end", Fixed(8), Ebcdic("AB      ") + Ebcdic("CD      "), "AB\nCD",
         Ways::ToEbcdicOnly},

        {"variable: an empty record, and spaces kept", Variable(),
         Record("HELLO") + Record("") + Record("  world  "), "HELLO\n\n  world  \n", Ways::Both},
        {"variable: every byte but LF", Variable(), Record(AllButLf()), AllButLf() + "\n", Ways::Both},
        {"variable: a record of the most length", Variable(), Record(std::string(32756, 'y')),
         std::string(32756, 'y') + "\n", Ways::Both},
        {"variable: CRLF line end", Crlf(Variable()), Record("A\r") + Record("B"), "A\r\r\nB\r\n",
         Ways::Both},
        {"variable: empty input", Variable(), "", "", Ways::Both},
        {"variable: the last line without line end", Variable(), Record("AB") + Record("CD"), "AB\nCD",
         Ways::ToEbcdicOnly},
        {"variable: a CR not before LF is data", Variable(), Record("A\rB") + Record("C\r"), "A\rB\nC\r",
         Ways::ToEbcdicOnly},
        {"variable: bare line ends, LF and CR LF", Variable(), Record("") + Record("") + Record(""),
         "\n\r\n\n", Ways::ToEbcdicOnly},

        {"blocked: records in one block", Blocked(), Block(Record("ONE") + Record("") + Record("THREE")),
         "ONE\n\nTHREE\n", Ways::Both},
        {"blocked: a record that does not fit starts the next block", Blocked(20),
         Block(Record("ab") + Record("cd")) + Block(Record("efgh")), "ab\ncd\nefgh\n", Ways::Both},
        {"blocked: a block filled exactly", Blocked(16),
         Block(Record("ab") + Record("cd")) + Block(Record("e")), "ab\ncd\ne\n", Ways::Both},
        {"blocked: the smallest blocks hold one empty record each", Blocked(8),
         Block(Record("")) + Block(Record("")), "\n\n", Ways::Both},
        {"blocked: a record of the most length", Blocked(), Block(Record(std::string(32752, 'z'))),
         std::string(32752, 'z') + "\n", Ways::Both},
        {"blocked: empty input", Blocked(), "", "", Ways::Both},
        {"blocked: the last line without line end", Blocked(), Block(Record("a") + Record("b")), "a\nb",
         Ways::ToEbcdicOnly},
        {"blocked: blocks packed otherwise", Blocked(), Block(Record("a")) + Block(Record("b")), "a\nb\n",
         Ways::ToAsciiOnly},
        {"blocked: an extended BDW", Blocked(), Bytes({0x80, 0, 0, 16}) + Record("ab") + Record("cd"),
         "ab\ncd\n", Ways::ToAsciiOnly},
        {"blocked: an extended BDW over 32760 bytes", Blocked(),
         Bytes({0x80, 0, 0xFF, 0xF4}) + Record(std::string(32756, 'p')) + Record(std::string(32756, 'q')),
         std::string(32756, 'p') + "\n" + std::string(32756, 'q') + "\n", Ways::ToAsciiOnly},

        {"spanned: records that share a block", Spanned(),
         Block(Segment(kWhole, "ab") + Segment(kWhole, "") + Segment(kWhole, "cd")), "ab\n\ncd\n", Ways::Both},
        {"spanned: a record over three blocks, then an empty one that does not fit", Spanned(12),
         Block(Segment(kFirst, "abcd")) + Block(Segment(kMiddle, "efgh")) + Block(Segment(kLast, "ij")) +
             Block(Segment(kWhole, "")),
         "abcdefghij\n\n", Ways::Both},
        {"spanned: CRLF line end", Crlf(Spanned(9)), Block(Segment(kFirst, "a")) + Block(Segment(kLast, "\r")),
         "a\r\r\n", Ways::Both},
        {"spanned: empty input", Spanned(), "", "", Ways::Both},
        {"spanned: the last line without line end", Spanned(), Block(Segment(kWhole, "a") + Segment(kWhole, "b")),
         "a\nb", Ways::ToEbcdicOnly},
        {"spanned: segments cut otherwise", Spanned(),
         Block(Segment(kFirst, "a") + Segment(kMiddle, "")) + Block(Segment(kLast, "b")), "ab\n",
         Ways::ToAsciiOnly},

        {"--asa: every control", Asa(Variable()),
         Record(" A") + Record("0B") + Record("-C") + Record("1D") + Record("+E"), "A\n\nB\n\n\nC\n\fD\rE\n",
         Ways::Both},
        {"--asa: three blank lines, one a record of its own, and one at the end", Asa(Variable()),
         Record(" A") + Record(" ") + Record("-B") + Record(" "), "A\n\n\n\nB\n\n", Ways::Both},
        {"--asa: CRLF line end", Asa(Crlf(Variable())), Record(" A") + Record("0B"), "A\r\n\r\nB\r\n", Ways::Both},
        {"--asa: fixed records", Asa(Fixed(4)), Ebcdic(" A  ") + Ebcdic("0B  ") + Ebcdic("1   "), "A\n\nB\n\f\n",
         Ways::Both},
        {"--asa: blocked records", Asa(Blocked(20)), Block(Record(" ab") + Record("+cd")) + Block(Record("-e")),
         "ab\rcd\n\n\ne\n", Ways::Both},
        {"--asa: spanned, the control in the first segment", Asa(Spanned(12)),
         Block(Segment(kFirst, " abc")) + Block(Segment(kMiddle, "defg")) + Block(Segment(kLast, "h")),
         "abcdefgh\n", Ways::Both},
        {"--asa: a first record that overprints nothing", Asa(Variable()), Record("+A") + Record(" B"), "A\nB\n",
         Ways::ToAsciiOnly},
        {"--asa: a fixed record of spaces only", Asa(Fixed(4)), Ebcdic(" A  ") + Ebcdic("    "), "A\n\n",
         Ways::ToAsciiOnly},
    };
    for (const FramingCase& c : cases) {
        if (c.ways != Ways::ToEbcdicOnly) {
            ExpectConverts(Direction::ToAscii, c.settings, c.records, c.lines, c.name);
        }
        if (c.ways != Ways::ToAsciiOnly) {
            ExpectConverts(Direction::ToEbcdic, c.settings, c.lines, c.records, c.name);
        }
    }
}

struct ErrorCase {
    Direction direction;
    RecordSettings settings;
    std::string input;
    const char* error;
};

TEST(RecordFramer, ReportsMalformedInput) {
    const std::string x80(80, 'x');
    // Input after the malformed part, so that the framer reads past it in
    // the same slice and the same step of its scans.
    const std::string records = Ebcdic(std::string(32, 'y'));
    const std::string more = Record("and a record after it") + Record("and one more");
    const std::string lines = "and a line after it, as long as a step or more\nand one more\n";
    const ErrorCase cases[] = {
        {Direction::ToAscii, Fixed(80), Ebcdic(x80) + Ebcdic(std::string(17, 'b')),
         "record 2 at byte 80: the last record has 17 bytes, not 80"},
        {Direction::ToAscii, Fixed(80), Ebcdic(x80) + Ebcdic("b"),
         "record 2 at byte 80: the last record has 1 byte, not 80"},
        {Direction::ToAscii, Fixed(8), Ebcdic("ABCDEFGH") + Ebcdic("AB") + "\x25" + Ebcdic("     ") + records,
         "record 2 at byte 8: holds EBCDIC 0x25 at byte 10, which becomes a line feed"},
        {Direction::ToAscii, Fixed(8), Ebcdic("ABCDEFGH") + Ebcdic("AB\r     ") + records,
         "record 2 at byte 8: ends with EBCDIC 0x0D, which becomes a carriage return that the LF line end "
         "would take in (--line-end crlf keeps it)"},

        {Direction::ToAscii, Variable(), Record("ok") + Bytes({0, 3, 0, 0}) + more,
         "record 2 at byte 6: the RDW gives length 3, outside 4 to 32760"},
        {Direction::ToAscii, Variable(), Bytes({0x7F, 0xF9, 0, 0}) + more,
         "record 1 at byte 0: the RDW gives length 32761, outside 4 to 32760"},
        {Direction::ToAscii, Variable(), Bytes({0, 5, 0, 1}) + "x" + more,
         "record 1 at byte 0: bytes 2 and 3 of the RDW are 0x0001, not zero"},
        {Direction::ToAscii, Variable(), Bytes({0, 5, 0x80, 0}) + "x" + more,
         "record 1 at byte 0: bytes 2 and 3 of the RDW are 0x8000, not zero"},
        {Direction::ToAscii, Variable(), Record("ok") + Bytes({0, 6, 1, 0}) + "xy" + more,
         "record 2 at byte 6: the RDW marks a segment of a spanned record (--records spanned "
         "reads those)"},
        {Direction::ToAscii, Variable(), Descriptor(84) + std::string(50, 'x'),
         "record 1 at byte 0: runs past the end of the file: the RDW gives length 84, and the file holds 54 "
         "bytes of it"},
        {Direction::ToAscii, Variable(), Descriptor(8),
         "record 1 at byte 0: runs past the end of the file: the RDW gives length 8, and the file holds 4 "
         "bytes of it"},
        {Direction::ToAscii, Variable(), Record("a") + Bytes({0, 8}),
         "record 2 at byte 5: runs past the end of the file: an RDW takes 4 bytes, and the file holds 2"},
        {Direction::ToAscii, Variable(),
         Record("ab") + Descriptor(7) + Ebcdic("a") + "\x25" + Ebcdic("b") + more,
         "record 2 at byte 6: holds EBCDIC 0x25 at byte 11, which becomes a line feed"},
        {Direction::ToAscii, Variable(), Record("a\r") + more,
         "record 1 at byte 0: ends with EBCDIC 0x0D, which becomes a carriage return that the LF line end "
         "would take in (--line-end crlf keeps it)"},

        {Direction::ToAscii, Blocked(), Bytes({0, 4, 0, 0}) + more,
         "block 1 at byte 0: the BDW gives length 4, outside 8 to 32760"},
        {Direction::ToAscii, Blocked(), Block(Record("a")) + Bytes({0x7F, 0xF9, 0, 0}) + more,
         "block 2 at byte 9: the BDW gives length 32761, outside 8 to 32760"},
        {Direction::ToAscii, Blocked(), Bytes({0, 10, 0, 1}) + Record("ab") + Block(more),
         "block 1 at byte 0: bytes 2 and 3 of the BDW are 0x0001, not zero"},
        {Direction::ToAscii, Blocked(), Bytes({0x80, 0, 0, 7}) + "xyz" + Block(more),
         "block 1 at byte 0: the extended BDW gives length 7, outside 8 to 2147483647"},
        {Direction::ToAscii, Blocked(), Descriptor(12) + Descriptor(10) + "xxxxxx" + Block(more),
         "record 1 at byte 4: runs past the end of its block: the RDW gives length 10, and block 1 has 8 "
         "bytes left"},
        {Direction::ToAscii, Blocked(), Descriptor(11) + Record("a") + "xy" + Block(more),
         "record 2 at byte 9: runs past the end of its block: an RDW takes 4 bytes, and block 1 has 2 left"},
        {Direction::ToAscii, Blocked(), Descriptor(100) + Record("ab"),
         "block 1 at byte 0: runs past the end of the file: the BDW gives length 100, and the file holds 10 "
         "bytes of it"},
        {Direction::ToAscii, Blocked(), Block(Record("a")) + Bytes({0}),
         "block 2 at byte 9: runs past the end of the file: a BDW takes 4 bytes, and the file holds 1"},
        {Direction::ToAscii, Blocked(),
         Block(Record("a") + Record("b")) + Block(Record("c") + Bytes({0, 2, 0, 0}) + more),
         "record 4 at byte 23: the RDW gives length 2, outside 4 to 32760"},
        {Direction::ToAscii, Blocked(), Block(Record("a") + Bytes({0, 5, 3, 0}) + "x" + more),
         "record 2 at byte 9: the RDW marks a segment of a spanned record (--records spanned "
         "reads those)"},

        {Direction::ToEbcdic, Fixed(8), "12345678\n123456789\n" + lines,
         "line 2 at byte 9: longer than 8 bytes, the most a fixed:8 record holds"},
        {Direction::ToEbcdic, Fixed(1), "a\nbc\n",
         "line 2 at byte 2: longer than 1 byte, the most a fixed:1 record holds"},
        {Direction::ToEbcdic, Fixed(8), "ok\n123456789",
         "line 2 at byte 3: longer than 8 bytes, the most a fixed:8 record holds"},
        {Direction::ToEbcdic, Fixed(8), "ok\r\n12345678\r",
         "line 2 at byte 4: longer than 8 bytes, the most a fixed:8 record holds"},
        {Direction::ToEbcdic, Variable(), std::string(32757, 'v') + "\n" + lines,
         "line 1 at byte 0: longer than 32756 bytes, the most a variable record holds"},
        {Direction::ToEbcdic, Variable(), "a\n" + std::string(100000, 'v'),
         "line 2 at byte 2: longer than 32756 bytes, the most a variable record holds"},
        {Direction::ToEbcdic, Blocked(100), "a\n" + std::string(93, 'b') + "\r\n" + lines,
         "line 2 at byte 2: longer than 92 bytes, the most a record in blocks of 100 bytes holds"},
        {Direction::ToEbcdic, Blocked(), std::string(32753, 'b'),
         "line 1 at byte 0: longer than 32752 bytes, the most a record in blocks of 32760 bytes holds"},
        {Direction::ToEbcdic, Blocked(8), "\na\n" + lines,
         "line 2 at byte 1: longer than 0 bytes, the most a record in blocks of 8 bytes holds"},
    };
    for (const ErrorCase& c : cases) {
        for (const Way& way : AllWays()) {
            EXPECT_EQ(Convert(c.direction, c.settings, c.input, way).error, c.error) << way;
        }
    }
}

// What comes before a malformed record or line is converted; nothing after
// it, however the input is sliced.
TEST(RecordFramer, StopsAtTheMalformedRecord) {
    struct Case {
        Direction direction;
        RecordSettings settings;
        std::string input;
        std::string output;
    };
    const Case cases[] = {
        {Direction::ToAscii, Variable(), Record("one") + Record("two") + Bytes({0, 2, 0, 0}) + Record("four"),
         "one\ntwo\n"},
        {Direction::ToEbcdic, Variable(), "one\ntwo\n" + std::string(40000, 'x') + "\nfour\n",
         Record("one") + Record("two")},
    };
    for (const Case& c : cases) {
        for (const Way& way : AllWays()) {
            const Outcome outcome = Convert(c.direction, c.settings, c.input, way);
            EXPECT_NE(outcome.error, "") << way;
            EXPECT_EQ(outcome.output, c.output) << way;
        }
    }
}

// Straightforward whole-buffer models of both directions, for valid input.

// What a record's ASA control writes before its line, as asa(1) prints it:
// the end of the line before (none before the first), blank lines, a form
// feed or a carriage return.
std::string ModelAsaPrefix(char control, bool first, const std::string& line_end) {
    const std::string before = first ? "" : line_end;
    switch (control) {
        case '0': return before + line_end;
        case '-': return before + line_end + line_end;
        case '1': return before + "\f";
        case '+': return first ? "" : "\r";
        default: return before;
    }
}

std::string ModelRecordsToLines(const RecordSettings& settings, const std::string& records) {
    std::vector<std::string> data;
    const auto length = [&](std::size_t at) {
        return std::size_t{static_cast<unsigned char>(records[at])} << 8 |
               static_cast<unsigned char>(records[at + 1]);
    };
    std::string joined;  // spanned: the segments of the record so far
    for (std::size_t at = 0; at < records.size();) {
        if (settings.format == RecordFormat::Fixed) {
            std::string record = records.substr(at, static_cast<std::size_t>(settings.record_length));
            while (!settings.keep_padding && !record.empty() && record.back() == '\x40') record.pop_back();
            data.push_back(record);
            at += static_cast<std::size_t>(settings.record_length);
        } else if (settings.format == RecordFormat::Variable) {
            data.push_back(records.substr(at + 4, length(at) - 4));
            at += length(at);
        } else {
            const std::size_t block_end = at + length(at);
            for (at += 4; at < block_end; at += length(at)) {
                const std::string piece = records.substr(at + 4, length(at) - 4);
                if (settings.format == RecordFormat::Blocked) {
                    data.push_back(piece);
                    continue;
                }
                joined += piece;
                if (records[at + 2] == kWhole || records[at + 2] == kLast) {
                    data.push_back(joined);
                    joined.clear();
                }
            }
        }
    }
    const std::string line_end = settings.line_end == LineEnd::CrLf ? "\r\n" : "\n";
    std::string lines;
    for (const std::string& record : data) {
        const std::string line = Ascii(record);
        if (!settings.asa) {
            lines += line + line_end;
            continue;
        }
        // A fixed record of spaces only has lost its control, a space, with
        // its padding.
        const char control = line.empty() ? ' ' : line[0];
        lines += ModelAsaPrefix(control, &record == &data.front(), line_end) + line.substr(line.empty() ? 0 : 1);
    }
    // The last line's end, which no next record's control brings.
    if (settings.asa && !data.empty()) lines += line_end;
    return lines;
}

// The data of the records that lines become, in EBCDIC: each line one, or
// with --asa each piece of a line between carriage returns one behind its
// control byte, blank lines folding into the control of the line after.
std::vector<std::string> ModelRecordData(const RecordSettings& settings, const std::string& lines) {
    std::vector<std::string> data;
    std::size_t blank_lines = 0;
    for (std::size_t at = 0; at < lines.size();) {
        const std::size_t lf = std::min(lines.find('\n', at), lines.size());
        std::string line = lines.substr(at, lf - at);
        if (lf < lines.size() && !line.empty() && line.back() == '\r') line.pop_back();
        at = lf + 1;
        if (!settings.asa) {
            data.push_back(Ebcdic(line));
            continue;
        }
        if (line.empty()) {
            ++blank_lines;
            continue;
        }
        // Up to two blank lines fold into the control, none into a new
        // page's; those that do not are records of their own.
        char control = '1';
        if (line[0] == '\f') {
            line.erase(0, 1);
        } else {
            const std::size_t folded = std::min<std::size_t>(blank_lines, 2);
            control = " 0-"[folded];
            blank_lines -= folded;
        }
        for (; blank_lines > 0; --blank_lines) data.push_back(Ebcdic(" "));
        // Each carriage return starts a record that overprints the last.
        std::size_t from = 0;
        for (std::size_t cr = line.find('\r');; cr = line.find('\r', from)) {
            data.push_back(Ebcdic(std::string(1, control).append(line, from, cr - from)));
            if (cr == std::string::npos) break;
            control = '+';
            from = cr + 1;
        }
    }
    for (; blank_lines > 0; --blank_lines) data.push_back(Ebcdic(" "));
    return data;
}

std::string ModelLinesToRecords(const RecordSettings& settings, const std::string& lines) {
    const auto block_size = static_cast<std::size_t>(settings.block_size);
    std::string records;
    std::string block;  // what the pending block holds behind its BDW
    for (const std::string& record : ModelRecordData(settings, lines)) {
        if (settings.format == RecordFormat::Fixed) {
            records += record +
                       std::string(static_cast<std::size_t>(settings.record_length) - record.size(), '\x40');
        } else if (settings.format == RecordFormat::Variable) {
            records += Descriptor(record.size() + 4) + record;
        } else if (settings.format == RecordFormat::Blocked) {
            if (4 + block.size() + 4 + record.size() > block_size) {
                records += Block(block);
                block.clear();
            }
            block += Descriptor(record.size() + 4) + record;
        } else {
            // A segment starts where its SDW and a byte of data fit (an
            // empty record's where its SDW does), and fills the block; a
            // full block is written once the record goes on past it.
            bool first = true;
            for (std::size_t at = 0;;) {
                const std::size_t room = at < record.size() ? 5 : 4;
                if (!block.empty() && block_size - 4 - block.size() < room) {
                    records += Block(block);
                    block.clear();
                }
                const std::size_t size = std::min(record.size() - at, block_size - 8 - block.size());
                const bool last = at + size == record.size();
                block += Descriptor(size + 4, first ? (last ? kWhole : kFirst) : (last ? kLast : kMiddle)) +
                         record.substr(at, size);
                at += size;
                first = false;
                if (last) break;
                records += Block(block);
                block.clear();
            }
        }
    }
    if (!block.empty()) records += Block(block);
    return records;
}

// Slice sizes from one byte to over a chunk, mostly ones that divide
// neither the records nor the chunks.
std::vector<std::size_t> OddSlices(std::mt19937& random) {
    const std::size_t around[] = {3, 80, 4096, 32760, 131072};
    std::vector<std::size_t> slices;
    for (int i = 0; i < 500; ++i) {
        const std::size_t centre = around[random() % std::size(around)];
        slices.push_back(centre - 2 + random() % 5);
    }
    return slices;
}

// Random bytes, with runs of EBCDIC spaces at the end of some records, and
// none of the bytes that an LF line end cannot carry back.
std::string RandomEbcdicData(std::mt19937& random, std::size_t size) {
    std::string data(size, '\x40');
    const std::size_t text = random() % 2 == 0 ? size : random() % (size + 1);
    for (std::size_t i = 0; i < text; ++i) {
        unsigned char b = 0;
        do b = static_cast<unsigned char>(random());
        while (b == 0x25 || (i == text - 1 && b == 0x0D));
        data[i] = static_cast<char>(b);
    }
    // Nor a CR before spaces at the end, which a fixed record loses.
    std::size_t kept = text;
    while (kept > 0 && data[kept - 1] == '\x40') --kept;
    if (kept > 0 && data[kept - 1] == '\x0D') data[kept - 1] = '\x0E';
    return data;
}

std::size_t RandomLength(std::mt19937& random, std::size_t most) {
    return random() % 4 == 0 ? random() % (most + 1) : random() % std::min<std::size_t>(most + 1, 200);
}

// A spanned record or line may be of any length: some span several blocks.
constexpr std::size_t kLongestSpanned = 3 * kMaxRecordBytes;

// A record's data; with --asa it starts with a control byte.
std::string RandomRecordData(std::mt19937& random, const RecordSettings& settings, std::size_t size) {
    std::string data = RandomEbcdicData(random, size);
    if (settings.asa) {
        if (data.empty()) data.resize(1);
        data[0] = Ebcdic(" 0-1+")[random() % 5];
    }
    return data;
}

std::string RandomRecords(std::mt19937& random, const RecordSettings& settings, std::size_t total) {
    const auto most = static_cast<std::size_t>(MaxRecordData(settings));
    std::string records;
    std::string block;
    // Blocks end at random, not only where the next record would not fit.
    const auto add_to_block = [&](const std::string& record) {
        if (!block.empty() && (4 + block.size() + record.size() > 32760 || random() % 8 == 0)) {
            records += Block(block);
            block.clear();
        }
        block += record;
    };
    while (records.size() < total) {
        if (settings.format == RecordFormat::Fixed) {
            records += RandomRecordData(random, settings, most);
            continue;
        }
        if (settings.format == RecordFormat::Spanned) {
            // Segments of random lengths, empty ones too; with --asa the
            // first holds the control byte.
            const std::string data = RandomRecordData(random, settings, RandomLength(random, kLongestSpanned));
            bool first = true;
            for (std::size_t at = 0; first || at < data.size(); first = false) {
                std::size_t size = std::min(data.size() - at, RandomLength(random, most));
                if (first && settings.asa) size = std::max<std::size_t>(size, 1);
                const bool last = at + size == data.size();
                add_to_block(Descriptor(size + 4, first ? (last ? kWhole : kFirst) : (last ? kLast : kMiddle)) +
                             data.substr(at, size));
                at += size;
            }
            continue;
        }
        const std::string data = RandomRecordData(random, settings, RandomLength(random, most));
        const std::string record = Descriptor(data.size() + 4) + data;
        if (settings.format == RecordFormat::Variable) {
            records += record;
            continue;
        }
        add_to_block(record);
    }
    if (!block.empty()) records += Block(block);
    return records;
}

std::string RandomLines(std::mt19937& random, const RecordSettings& settings, std::size_t total) {
    // With --asa a record holds a line's pieces behind their control byte.
    const std::size_t most = settings.format == RecordFormat::Spanned
                                 ? kLongestSpanned
                                 : static_cast<std::size_t>(MaxRecordData(settings)) - (settings.asa ? 1 : 0);
    std::string lines;
    while (lines.size() < total) {
        std::string line(RandomLength(random, most), '\0');
        for (char& c : line) {
            do c = static_cast<char>(random());
            while (c == '\n');
        }
        if (settings.asa) {
            // Print files have blank lines in runs, and new pages.
            if (random() % 4 == 0) {
                for (std::size_t blank = random() % 5; blank > 0; --blank) lines += random() % 2 == 0 ? "\n" : "\r\n";
            }
            if (random() % 8 == 0) line.insert(0, 1, '\f');
        }
        lines += line + (random() % 3 == 0 ? "\r\n" : "\n");
    }
    lines += "the last line, without line end";
    return lines;
}

std::string Name(const RecordSettings& settings) {
    return FormatName(settings) + (settings.asa ? " --asa" : "") + (settings.keep_padding ? " --keep-padding" : "") +
           (settings.line_end == LineEnd::CrLf ? " --line-end crlf" : "") + ", blocks of " +
           std::to_string(settings.block_size);
}

// Some megabytes in each format, both ways, fed in odd slices that cut
// records, descriptor words and lines, checked against the models.
TEST(RecordFramer, MatchesTheModelAcrossManySlices) {
    std::mt19937 random(11);
    const RecordSettings formats[] = {
        Fixed(80),       Fixed(32760),           KeepPadding(Fixed(80)), Variable(),
        Blocked(),       Blocked(1000),          Crlf(Blocked()),        Spanned(),
        Spanned(1000),   Crlf(Spanned(100)),     Asa(Fixed(133)),        Asa(KeepPadding(Fixed(80))),
        Asa(Variable()), Asa(Crlf(Blocked(1000))), Asa(Spanned(1000)),   Asa(Crlf(Spanned())),
    };
    for (const RecordSettings& settings : formats) {
        const std::vector<std::size_t> slices = OddSlices(random);
        const auto expect = [&](Direction direction, const std::string& input, const std::string& output) {
            for (const Way& way : {Way{slices, 128 * 1024}, Way{slices, 4099, Flushes::AfterEachSlice}}) {
                const Outcome outcome = Convert(direction, settings, input, way);
                EXPECT_EQ(outcome.error, "") << Name(settings) << ", " << way;
                EXPECT_TRUE(outcome.output == output)
                    << Name(settings) << (direction == Direction::ToAscii ? " to lines, " : " to records, ")
                    << way;
            }
        };
        const std::string records = RandomRecords(random, settings, 3 << 20);
        expect(Direction::ToAscii, records, ModelRecordsToLines(settings, records));
        const std::string lines = RandomLines(random, settings, 3 << 20);
        expect(Direction::ToEbcdic, lines, ModelLinesToRecords(settings, lines));
    }
}

}  // namespace
