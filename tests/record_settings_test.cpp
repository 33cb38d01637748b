#include <gtest/gtest.h>

#include <string>

#include "records/record_settings.h"

namespace {

// Settings that no parser produces, to see that a rejected value leaves
// them as they were.
RecordSettings Untouched() {
    RecordSettings settings;
    settings.format = RecordFormat::Fixed;
    settings.record_length = 123;
    settings.block_size = 456;
    settings.line_end = LineEnd::CrLf;
    return settings;
}

void ExpectUntouched(const RecordSettings& settings) {
    const RecordSettings before = Untouched();
    EXPECT_EQ(settings.format, before.format);
    EXPECT_EQ(settings.record_length, before.record_length);
    EXPECT_EQ(settings.block_size, before.block_size);
    EXPECT_EQ(settings.line_end, before.line_end);
}

TEST(RecordSettings, ParsesFormats) {
    struct Case {
        const char* text;
        RecordFormat format;
        std::int32_t record_length;
    };
    const Case cases[] = {
        {"fixed:80", RecordFormat::Fixed, 80},       {"fixed:1", RecordFormat::Fixed, 1},
        {"fixed:32760", RecordFormat::Fixed, 32760}, {"variable", RecordFormat::Variable, 123},
        {"blocked", RecordFormat::Blocked, 123},     {"spanned", RecordFormat::Spanned, 123},
    };
    for (const Case& c : cases) {
        RecordSettings settings = Untouched();
        EXPECT_EQ(ParseRecordFormat(c.text, settings), "") << c.text;
        EXPECT_EQ(settings.format, c.format) << c.text;
        EXPECT_EQ(settings.record_length, c.record_length) << c.text;
        EXPECT_EQ(FormatName(settings), c.text);
    }
}

TEST(RecordSettings, RejectsBadValues) {
    using Parser = std::string (*)(std::string_view, RecordSettings&);
    struct Case {
        Parser parse;
        const char* text;
        std::string error;
    };
    const std::string length = ": the record length N must be a number from 1 to 32760";
    const std::string format = ": the format must be fixed:N, variable, blocked or spanned";
    const std::string block = ": the block size must be a number from 8 to 32760";
    const Case cases[] = {
        {ParseRecordFormat, "fixed:0", "'fixed:0'" + length},
        {ParseRecordFormat, "fixed:32761", "'fixed:32761'" + length},
        {ParseRecordFormat, "fixed:", "'fixed:'" + length},
        {ParseRecordFormat, "fixed:-5", "'fixed:-5'" + length},
        {ParseRecordFormat, "fixed:+5", "'fixed:+5'" + length},
        {ParseRecordFormat, "fixed: 80", "'fixed: 80'" + length},
        {ParseRecordFormat, "fixed:80 ", "'fixed:80 '" + length},
        {ParseRecordFormat, "fixed:80x", "'fixed:80x'" + length},
        {ParseRecordFormat, "fixed:4294967376", "'fixed:4294967376'" + length},  // 2^32 + 80
        {ParseRecordFormat, "fixed", "'fixed'" + format},
        {ParseRecordFormat, "FIXED:80", "'FIXED:80'" + format},
        {ParseRecordFormat, "var", "'var'" + format},
        {ParseRecordFormat, "blocked:100", "'blocked:100'" + format},
        {ParseRecordFormat, "", "''" + format},
        // A control character cannot break the message's line.
        {ParseRecordFormat, "fixed:8\n0", "'fixed:8\\n0'" + length},
        {ParseBlockSize, "7", "'7'" + block},
        {ParseBlockSize, "32761", "'32761'" + block},
        {ParseBlockSize, "", "''" + block},
        {ParseBlockSize, "1e3", "'1e3'" + block},
        {ParseBlockSize, "-8", "'-8'" + block},
        {ParseLineEnd, "LF", "'LF': the line end must be lf or crlf"},
        {ParseLineEnd, "cr", "'cr': the line end must be lf or crlf"},
        {ParseLineEnd, "", "'': the line end must be lf or crlf"},
    };
    for (const Case& c : cases) {
        RecordSettings settings = Untouched();
        EXPECT_EQ(c.parse(c.text, settings), c.error);
        ExpectUntouched(settings);
    }
}

TEST(RecordSettings, ParsesBlockSizesAndLineEnds) {
    RecordSettings settings;
    EXPECT_EQ(settings.block_size, 32760);
    EXPECT_EQ(ParseBlockSize("8", settings), "");
    EXPECT_EQ(settings.block_size, 8);
    EXPECT_EQ(ParseBlockSize("32760", settings), "");
    EXPECT_EQ(settings.block_size, 32760);

    EXPECT_EQ(settings.line_end, LineEnd::Lf);
    EXPECT_EQ(ParseLineEnd("crlf", settings), "");
    EXPECT_EQ(settings.line_end, LineEnd::CrLf);
    EXPECT_EQ(ParseLineEnd("lf", settings), "");
    EXPECT_EQ(settings.line_end, LineEnd::Lf);
}

}  // namespace
