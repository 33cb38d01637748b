// Records to JSON Lines and CSV and back through the library's stream
// interfaces: the shape of the output (groups, tables, DEPENDING ON,
// FILLER, REDEFINES), the CSV columns, several 01 records, invalid data
// and what does not fit, and input cut anywhere.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "copybook/records_to_text.h"
#include "copybook/text_to_records.h"
#include "copybook_support.h"

using namespace copybook;
using namespace copybook_test;

namespace {

// A page that MakeTextTables refuses fails the running test with the page's name, but the test
// goes on with the tables as that call left them, because EXPECT_TRUE does not stop it.
TextTables TablesOf(const std::string& page) {
    TextTables tables;
    EXPECT_TRUE(MakeTextTables(page, tables)) << page;
    return tables;
}

TextTables Tables037() { return TablesOf("037"); }

// Takes UTF-8 text and gives one byte for each character of code page 037. The buffer is sized by
// the UTF-8 length, which is enough because a character takes at least one byte there, and is then
// cut to the number of characters encoded. The name in RoundTripCutAnywhere is 9 bytes of UTF-8
// and comes out as 7.
std::vector<unsigned char> Ebcdic(const std::string& text) {
    const TextTables tables = Tables037();
    std::vector<unsigned char> bytes;
    std::vector<unsigned char> scratch;
    bytes.resize(text.size());
    const TextEncoding encoded = EncodeText(tables, text.data(), text.size(), bytes.data(), text.size(), scratch);
    bytes.resize(encoded.characters);
    return bytes;
}

// Joins pieces of a record, so that tests can mix Ebcdic text with Hex bytes. The left side is
// taken by value: in a chain of + the temporary is moved along and extended rather than copied at
// each step.
std::vector<unsigned char> operator+(std::vector<unsigned char> a, const std::vector<unsigned char>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// One conversion of records to text, with its settings.
struct Decoding {
    Book book;
    // Code page 037 unless a test replaces it. Run hands the tables to a new converter, so a
    // replacement must come before the Run that needs it.
    TextTables tables = Tables037();
    RecordSelection selection;
    DecodeSettings settings;

    // An empty record_type is accepted only for a copybook with a single 01 record; with several,
    // ChooseRecords asks for a name or a field, as RecordSelectionErrors shows. The selection is
    // made without the text tables, so changing them afterwards leaves it valid.
    Decoding(const std::string& code, const std::string& record_type = "") : book(BookOf(code)) {
        EXPECT_EQ(ChooseRecords(record_type, book, selection), "");
    }

    // The text of the records, or the error after what was written.
    std::string Run(const std::vector<std::vector<unsigned char>>& records, DecodeCounts* counts = nullptr) {
        // A new converter for each call: counts start from zero and the CSV header is written
        // again, and a test may change settings between two calls on one Decoding.
        RecordsToText converter(book, selection, tables, settings);
        ByteBuffer out;
        // Called for both formats. JSON Lines gets nothing from it, so an error in the first
        // record yields text that starts with "error: "; CSV gets its row of column names.
        converter.WriteHeader(out);
        std::uint64_t offset = 0;
        std::string text;
        for (std::size_t i = 0; i < records.size(); ++i) {
            // Records are numbered from 1, while offset counts bytes from 0 and is where this
            // record starts. With two records of 40 bytes, an error in the second reads "record 2
            // at byte 40".
            if (!converter.Convert(records[i].data(), records[i].size(), i + 1, offset, out)) {
                // What is in out at this point is the output of the records before the failing
                // one. Nothing of the failing record itself is there, even when some of its items
                // decoded before the bad one.
                text = std::string(out.data(), out.data() + out.size()) + "error: " + converter.error();
                break;
            }
            offset += records[i].size();
        }
        // An empty text means that no error was met, since the error branch stores at least
        // "error: ".
        if (text.empty()) text.assign(out.data(), out.data() + out.size());
        // Taken after an error too, so the counts can be read for a run that stopped early.
        if (counts != nullptr) *counts = converter.counts();
        return text;
    }
};

class Collect : public RecordConsumer {
public:
    // Copies the bytes, so a record kept here does not depend on the buffer the reader passed in.
    void Take(const unsigned char* data, std::size_t size) override { records.emplace_back(data, data + size); }
    std::vector<std::vector<unsigned char>> records;
};

// Text back to records, fed in slices of `slice` bytes; the error, if any,
// after the records' hex.
std::string Encode(const std::string& code, TextFormat format, const std::string& text, std::size_t slice = 1 << 20,
                   const std::string& record_type = "", const std::string& page = "037") {
    const Book book = BookOf(code);
    const TextTables tables = TablesOf(page);
    RecordSelection selection;
    EXPECT_EQ(ChooseRecords(record_type, book, selection), "");
    Collect collect;
    EncodeSettings settings;
    settings.format = format;
    const auto reader = MakeTextToRecords(book, selection, tables, settings, collect);
    bool ok = true;
    // The last slice is the remainder, and feeding stops at the first slice refused. An empty text
    // is never fed and goes straight to Finish.
    for (std::size_t at = 0; ok && at < text.size(); at += slice) {
        ok = reader->Feed(reinterpret_cast<const unsigned char*>(text.data()) + at, std::min(slice, text.size() - at));
    }
    // Finish stands on the left of && so that it runs even after a failed Feed. It is also what
    // completes a last line that has no line end. A failure from either call leaves ok false.
    ok = reader->Finish() && ok;
    std::string result;
    // Records delivered before an error stay in the result, one line of hex for each, ahead of the
    // error.
    for (const auto& record : collect.records) result += HexOf(record) + "\n";
    if (!ok) result += "error: " + reader->error();
    // The reader's own count must agree with what reached the consumer, also when the input was
    // refused part of the way through.
    EXPECT_EQ(reader->records(), collect.records.size());
    return result;
}

// A record of 40 bytes: CUST-ID 1 to 4, CUST-NAME 5 to 12, FILLER 13 to 14, CITY 15 to 20, BALANCE
// 21 to 24 (7 digits and a sign packed in 4 bytes), PHONES 25 to 32, and two TOTALS of 4 bytes
// from 33 to 40. The byte positions expected in error messages follow from this layout, so a
// change here shifts them.
const char kCustomer[] =
    "01 CUST-REC.\n"
    "    05 CUST-ID PIC 9(4).\n"
    "    05 CUST-NAME PIC X(8).\n"
    "    05 FILLER PIC X(2).\n"
    "    05 FILLER.\n"
    "       10 CITY PIC X(6).\n"
    "    05 BALANCE PIC S9(5)V99 COMP-3.\n"
    "    05 PHONES PIC X(4) OCCURS 2.\n"
    "    05 TOTALS OCCURS 2.\n"
    "       10 T-COUNT PIC S9(4) COMP.\n"
    "       10 T-DAYS PIC 9 OCCURS 2.\n";

// The name is 7 characters, so of the three spaces after it one pads CUST-NAME and two are the
// FILLER. 0012345D is packed -123.45, the V99 putting the point before the last two digits and D
// being the minus sign. FFFF is -1 as a signed binary halfword.
std::vector<unsigned char> CustomerRecord() {
    return Ebcdic("0042Ann \"B\"   Paris ") + Hex("0012345D") + Ebcdic("12  ,ab ") + Hex("FFFF F1F2 0003 F3F4");
}

// Neither FILLER shows in the output: the elementary one is left out with its bytes, and the
// unnamed group puts its CITY directly in the record's object. Trailing spaces are trimmed, and
// zoned, packed and binary items all become plain JSON numbers.
TEST(CopybookRecords, JsonLinesShape) {
    Decoding decoding(kCustomer);
    const std::vector<unsigned char> record = CustomerRecord();
    ASSERT_EQ(record.size(), decoding.book.layouts[0].size);
    EXPECT_EQ(decoding.Run({record, record}),
              "{\"CUST-ID\":42,\"CUST-NAME\":\"Ann \\\"B\\\"\",\"CITY\":\"Paris\",\"BALANCE\":-123.45,"
              "\"PHONES\":[\"12\",\",ab\"],\"TOTALS\":[{\"T-COUNT\":-1,\"T-DAYS\":[1,2]},{\"T-COUNT\":3,\"T-DAYS\":[3,4]}]}\n"
              "{\"CUST-ID\":42,\"CUST-NAME\":\"Ann \\\"B\\\"\",\"CITY\":\"Paris\",\"BALANCE\":-123.45,"
              "\"PHONES\":[\"12\",\",ab\"],\"TOTALS\":[{\"T-COUNT\":-1,\"T-DAYS\":[1,2]},{\"T-COUNT\":3,\"T-DAYS\":[3,4]}]}\n");
    // With keep_spaces the text has the item's full width, so the name ends in its one padding
    // space and CITY in its own.
    decoding.settings.keep_spaces = true;
    decoding.settings.crlf = true;
    const std::string kept = decoding.Run({record});
    EXPECT_NE(kept.find("\"CUST-NAME\":\"Ann \\\"B\\\" \",\"CITY\":\"Paris \""), std::string::npos) << kept;
    EXPECT_EQ(kept.substr(kept.size() - 3), "}\r\n");
}

// A CSV row is flat, so each element of a table has a column of its own, with the subscripts after
// the name, outermost first: T-DAYS_2_1 is the first T-DAYS of the second TOTALS. Only values with
// a comma or a quote are quoted here, and a quote inside is doubled.
TEST(CopybookRecords, CsvShape) {
    Decoding decoding(kCustomer);
    decoding.settings.format = TextFormat::Csv;
    EXPECT_EQ(decoding.Run({CustomerRecord()}),
              "CUST-ID,CUST-NAME,CITY,BALANCE,PHONES_1,PHONES_2,T-COUNT_1,T-DAYS_1_1,T-DAYS_1_2,T-COUNT_2,T-DAYS_2_1,"
              "T-DAYS_2_2\n"
              "42,\"Ann \"\"B\"\"\",Paris,-123.45,12,\",ab\",-1,1,2,3,3,4\n");
}

// Names that repeat under different groups are qualified as far up as
// tells them apart.
TEST(CopybookRecords, CsvHeadersAreUnique) {
    // CITY occurs three times. ADDR.CITY would still fit two of them, so those go up to HOME and
    // WORK; the third is told apart by WORK.CITY, and ZIP, being unique, stays bare.
    Decoding decoding(
        "01 R.\n"
        "    05 HOME.\n"
        "       10 ADDR.\n"
        "          15 CITY PIC X.\n"
        "    05 WORK.\n"
        "       10 ADDR.\n"
        "          15 CITY PIC X.\n"
        "       10 CITY PIC X.\n"
        "    05 ZIP PIC X.\n");
    decoding.settings.format = TextFormat::Csv;
    EXPECT_EQ(decoding.Run({Ebcdic("abcd")}), "HOME.ADDR.CITY,WORK.ADDR.CITY,WORK.CITY,ZIP\na,b,c,d\n");
}

// The record's length is 6 + 4 * ITEM-COUNT, from 6 to 18 bytes. ORDER-NOTE follows the table, so
// its position depends on the count as well.
const char kOrders[] =
    "01 ORDER-REC.\n"
    "    05 ORDER-ID PIC X(3).\n"
    "    05 ITEM-COUNT PIC 9.\n"
    "    05 ITEMS OCCURS 0 TO 3 DEPENDING ON ITEM-COUNT.\n"
    "       10 ITEM-NO PIC 9(2).\n"
    "       10 ITEM-QTY PIC S9(3) COMP-3.\n"
    "    05 ORDER-NOTE PIC X(2).\n";

TEST(CopybookRecords, DependingOn) {
    Decoding json(kOrders);
    // Count 2 gives 4 + 4 + 4 + 2 = 14 bytes, and the record below with count 0 has 6, its note
    // directly after the count.
    const std::vector<unsigned char> two = Ebcdic("A012") + Ebcdic("01") + Hex("005C") + Ebcdic("02") + Hex("010D") +
                                           Ebcdic("ok");
    const std::vector<unsigned char> none = Ebcdic("B020ok");
    EXPECT_EQ(json.Run({two, none}),
              "{\"ORDER-ID\":\"A01\",\"ITEM-COUNT\":2,\"ITEMS\":[{\"ITEM-NO\":1,\"ITEM-QTY\":5},"
              "{\"ITEM-NO\":2,\"ITEM-QTY\":-10}],\"ORDER-NOTE\":\"ok\"}\n"
              "{\"ORDER-ID\":\"B02\",\"ITEM-COUNT\":0,\"ITEMS\":[],\"ORDER-NOTE\":\"ok\"}\n");
    Decoding csv(kOrders);
    csv.settings.format = TextFormat::Csv;
    // The columns are those of the largest table, three elements, so that rows with different
    // counts line up. Elements past the count are empty fields: four filled and two empty for a
    // count of 2, six empty for 0.
    EXPECT_EQ(csv.Run({two, none}),
              "ORDER-ID,ITEM-COUNT,ITEM-NO_1,ITEM-QTY_1,ITEM-NO_2,ITEM-QTY_2,ITEM-NO_3,ITEM-QTY_3,ORDER-NOTE\n"
              "A01,2,1,5,2,-10,,,ok\n"
              "B02,0,,,,,,,ok\n");
    // Back: the records as they were, the count from the array where it
    // is not given, and from the last element with a value in CSV.
    EXPECT_EQ(Encode(kOrders, TextFormat::JsonLines, json.Run({two, none})), HexOf(two) + "\n" + HexOf(none) + "\n");
    // ITEM-COUNT is absent, so the two elements of the array set it to 2 and the bytes equal those
    // of the full record.
    EXPECT_EQ(Encode(kOrders, TextFormat::JsonLines,
                     "{\"ORDER-ID\":\"A01\",\"ITEMS\":[{\"ITEM-NO\":1,\"ITEM-QTY\":5},{\"ITEM-NO\":2,\"ITEM-QTY\":-10}],"
                     "\"ORDER-NOTE\":\"ok\"}\n"),
              HexOf(two) + "\n");
    EXPECT_EQ(Encode(kOrders, TextFormat::Csv, csv.Run({two, none})), HexOf(two) + "\n" + HexOf(none) + "\n");
    // Only ITEM-NO_2 has a value, so the count becomes 2. Element 1 must then exist and is filled
    // with zeros, F0F0 and packed 000C, as is the quantity of element 2.
    EXPECT_EQ(Encode(kOrders, TextFormat::Csv, "ORDER-ID,ITEM-NO_2,ORDER-NOTE\nA01,2,ok\n"),
              HexOf(Ebcdic("A012") + Hex("F0F0000C") + Ebcdic("02") + Hex("000C") + Ebcdic("ok")) + "\n");
}

TEST(CopybookRecords, DependingOnErrors) {
    Decoding json(kOrders);
    // A count of 4 would need 22 bytes and the record has 6, but the error names the count, which
    // is the cause, and not the length.
    EXPECT_EQ(json.Run({Ebcdic("A014ok")}),
              "error: record 1 at byte 0: ORDER-REC.ITEM-COUNT (record bytes 4 to 4) holds F4: the count 4 is outside "
              "0 to 3 of its table");
    // With count 1 the record should have 10 bytes. It ends after 8, and the message names the
    // first item that no longer fits.
    EXPECT_EQ(json.Run({Ebcdic("A011") + Ebcdic("01") + Hex("005C")}),
              "error: record 1 at byte 0: the record has 8 bytes, too few for ORDER-REC.ORDER-NOTE (record bytes 9 to "
              "10)");
    // Bytes left over after the last item are an error too: with count 0 the record ends at byte
    // 6.
    EXPECT_EQ(json.Run({Ebcdic("A010okxx")}),
              "error: record 1 at byte 0: the record has 8 bytes, more than the 6 of ORDER-REC");
    DecodeCounts counts;
    json.settings.null_on_invalid = true;
    // The count byte is the letter A and becomes null. The table then takes its minimum of 0
    // elements, which is why ORDER-NOTE is still found in the next two bytes.
    EXPECT_EQ(json.Run({Ebcdic("A01A") + Ebcdic("ok")}, &counts),
              "{\"ORDER-ID\":\"A01\",\"ITEM-COUNT\":null,\"ITEMS\":[],\"ORDER-NOTE\":\"ok\"}\n");
    EXPECT_EQ(counts.invalid_nulls, 1u);
    // A count that is given must agree with the array. Column 32 is where the count's value
    // starts, not the array.
    EXPECT_EQ(Encode(kOrders, TextFormat::JsonLines,
                     "{\"ORDER-ID\":\"A01\",\"ITEM-COUNT\":1,\"ITEMS\":[{\"ITEM-NO\":1},{\"ITEM-NO\":2}]}"),
              "error: line 1, column 32: ORDER-REC.ITEM-COUNT is 1, but ORDER-REC.ITEMS has 2 elements");
    // Column 20 is where the fourth element starts, the first one over the limit.
    EXPECT_EQ(Encode(kOrders, TextFormat::JsonLines, "{\"ITEMS\":[{},{},{},{}]}"),
              "error: line 1, column 20: ORDER-REC.ITEMS has at most 3 elements");
    // In CSV the given count is checked against the last element that has a value. Empty fields
    // past the count are no conflict, as the rows written above for counts 2 and 0 show.
    EXPECT_EQ(Encode(kOrders, TextFormat::Csv, "ITEM-COUNT,ITEM-NO_3\n1,7\n"),
              "error: line 2, column 1 (ITEM-COUNT): ORDER-REC.ITEM-COUNT is 1, but ORDER-REC.ITEMS has values in "
              "element 3");
}

// A count in a REDEFINES alternative that does not decode is null, and its
// table takes its smallest length, record after record.
TEST(CopybookRecords, CountInAnAlternative) {
    Decoding decoding(
        "01 R.\n"
        "    05 HEAD PIC X(2).\n"
        "    05 HEAD-N REDEFINES HEAD PIC 99.\n"
        "    05 T PIC X OCCURS 0 TO 5 DEPENDING ON HEAD-N.\n");
    // null_on_invalid is not set, yet "ab" read as PIC 99 gives null, because HEAD-N shares its
    // bytes with another view of them. The first record comes again after one with three elements
    // to show that a count of 3 does not carry over.
    EXPECT_EQ(decoding.Run({Ebcdic("ab"), Ebcdic("03xyz"), Ebcdic("ab")}),
              "{\"HEAD\":\"ab\",\"HEAD-N\":null,\"T\":[]}\n"
              "{\"HEAD\":\"03\",\"HEAD-N\":3,\"T\":[\"x\",\"y\",\"z\"]}\n"
              "{\"HEAD\":\"ab\",\"HEAD-N\":null,\"T\":[]}\n");
}

// The three alternatives cover the same 6 bytes after PAY-KIND: 4 + 2 digits, 5 packed bytes and a
// FILLER, or plain text. The record has 7 bytes whichever is used.
const char kAlternatives[] =
    "01 PAY-REC.\n"
    "    05 PAY-KIND PIC X.\n"
    "    05 PAY-CARD.\n"
    "       10 CARD-NO PIC 9(4).\n"
    "       10 CARD-EXP PIC 9(2).\n"
    "    05 PAY-BANK REDEFINES PAY-CARD.\n"
    "       10 BANK-AMOUNT PIC S9(9) COMP-3.\n"
    "       10 FILLER PIC X.\n"
    "    05 PAY-TEXT REDEFINES PAY-CARD PIC X(6).\n";

TEST(CopybookRecords, Redefines) {
    Decoding json(kAlternatives);
    // A packed amount: the card number does not decode, and is null.
    const std::vector<unsigned char> bank = Ebcdic("B") + Hex("000012345C") + Ebcdic(" ");
    // PAY-CARD is the item redefined, and it may be null like the ones that redefine it. PAY-TEXT
    // shows the same bytes, 00 00 12 34 5C 40, as characters: control characters below U+0020 are
    // escaped, 34 is U+0094 and goes out as UTF-8 (C2 94), 5C is an asterisk and the last space is
    // trimmed.
    EXPECT_EQ(json.Run({bank}),
              "{\"PAY-KIND\":\"B\",\"PAY-CARD\":{\"CARD-NO\":null,\"CARD-EXP\":null},"
              "\"PAY-BANK\":{\"BANK-AMOUNT\":12345},\"PAY-TEXT\":\"\\u0000\\u0000\\u0012\xC2\x94*\"}\n");
    // Back: the first alternative given and not null is written.
    EXPECT_EQ(Encode(kAlternatives, TextFormat::JsonLines, json.Run({bank})), HexOf(bank) + "\n");
    // Null alternatives are passed over wherever they stand in the line, and the one left fills
    // the whole area, "hello" being padded to 6.
    EXPECT_EQ(Encode(kAlternatives, TextFormat::JsonLines,
                     "{\"PAY-KIND\":\"T\",\"PAY-CARD\":null,\"PAY-TEXT\":\"hello\",\"PAY-BANK\":null}\n"),
              HexOf(Ebcdic("Thello ")) + "\n");
    // Two alternatives have values. PAY-CARD wins although PAY-TEXT comes first in the line: the
    // order of the copybook decides. CARD-NO becomes 0007, the absent CARD-EXP 00 and the absent
    // PAY-KIND a space.
    EXPECT_EQ(Encode(kAlternatives, TextFormat::JsonLines, "{\"PAY-TEXT\":\"hello\",\"PAY-CARD\":{\"CARD-NO\":7}}\n"),
              HexOf(Ebcdic(" 000700")) + "\n");
    // Nothing given: the first alternative as INITIALIZE leaves it.
    EXPECT_EQ(Encode(kAlternatives, TextFormat::JsonLines, "{}\n"), HexOf(Ebcdic(" 000000")) + "\n");
    // An alternative whose values are all null is not given.
    EXPECT_EQ(Encode(kAlternatives, TextFormat::JsonLines,
                     "{\"PAY-CARD\":{\"CARD-NO\":null},\"PAY-BANK\":{\"BANK-AMOUNT\":-1}}\n"),
              HexOf(Ebcdic(" ") + Hex("000000001D") + Ebcdic(" ")) + "\n");
}

// Items absent from a line are written as INITIALIZE would, FILLER as
// spaces.
TEST(CopybookRecords, AbsentItems) {
    // Numbers become zero in their own form: F0 digits, packed 0000000C with a plus sign, binary
    // 0000. In the second line the null keeps its place in the array, so 7 lands in T-DAYS(2), and
    // the element of TOTALS that is not given is filled in like any absent item.
    EXPECT_EQ(Encode(kCustomer, TextFormat::JsonLines, "{\"CUST-NAME\":\"Bo\"}\n{\"TOTALS\":[{\"T-DAYS\":[null,7]}]}\n"),
              HexOf(Ebcdic("0000Bo              ") + Hex("0000000C") + Ebcdic("        ") + Hex("0000F0F00000F0F0")) +
                  "\n" +
              HexOf(Ebcdic("0000                ") + Hex("0000000C") + Ebcdic("        ") + Hex("0000F0F70000F0F0")) +
                  "\n");
}

// JUSTIFIED RIGHT text keeps its leading spaces and is written against
// the right end; BLANK WHEN ZERO writes zero as spaces.
TEST(CopybookRecords, JustifiedAndBlankWhenZero) {
    const char code[] = "01 R.\n    05 J PIC X(5) JUSTIFIED RIGHT.\n    05 Z PIC 9(3) BLANK WHEN ZERO.\n";
    Decoding decoding(code);
    // Spaces in Z read as 0 because of BLANK WHEN ZERO. In an ordinary decimal item they read as
    // null, as InvalidData shows.
    EXPECT_EQ(decoding.Run({Ebcdic("   ab   ")}), "{\"J\":\"   ab\",\"Z\":0}\n");
    // "ab" and "   ab" give the same bytes in J: the short text is moved to the right end, the
    // full one already fills the item. In Z the 0 becomes three spaces and 7 becomes 007.
    EXPECT_EQ(Encode(code, TextFormat::JsonLines, "{\"J\":\"ab\",\"Z\":0}\n{\"J\":\"   ab\",\"Z\":7}\n"),
              HexOf(Ebcdic("   ab   ")) + "\n" + HexOf(Ebcdic("   ab007")) + "\n");
}

TEST(CopybookRecords, RoundTripCutAnywhere) {
    Decoding json(kCustomer);
    Decoding csv(kCustomer);
    csv.settings.format = TextFormat::Csv;
    std::vector<unsigned char> other = CustomerRecord();
    const std::vector<unsigned char> name = Ebcdic("é\nx\"\r\nü");
    // Guards the copy below: 7 bytes fit in CUST-NAME, and its eighth byte stays the padding
    // space. A longer name would run into the next item.
    ASSERT_EQ(name.size(), 7u);
    // Offset 4 is the first byte of CUST-NAME. The new name holds letters of two UTF-8 bytes, a
    // quote, a lone LF and a CR LF, which are the places where a cut between slices could do harm.
    std::copy(name.begin(), name.end(), other.begin() + 4);
    const std::vector<std::vector<unsigned char>> records{CustomerRecord(), other, CustomerRecord()};
    std::string expected;
    for (const auto& record : records) expected += HexOf(record) + "\n";
    const std::string lines = json.Run(records);
    const std::string rows = csv.Run(records);
    // Makes sure the rows really hold raw line ends and a doubled quote inside a quoted field;
    // without them the CSV half of the loop would prove much less.
    ASSERT_NE(rows.find("\"é\nx\"\"\r\n"), std::string::npos) << rows;
    // Slices of 1 to 9 bytes put cuts inside UTF-8 characters, JSON escapes, doubled quotes and CR
    // LF pairs. The records must be the same wherever the cuts fall.
    for (std::size_t slice = 1; slice <= 9; ++slice) {
        EXPECT_EQ(Encode(kCustomer, TextFormat::JsonLines, lines, slice), expected) << slice;
        EXPECT_EQ(Encode(kCustomer, TextFormat::Csv, rows, slice), expected) << slice;
    }
    // A last line without its line end, CR LF line ends.
    EXPECT_EQ(Encode(kCustomer, TextFormat::JsonLines, lines.substr(0, lines.size() - 1)), expected);
    // CR LF line ends, and a CR LF inside a quoted field kept.
    EXPECT_EQ(Encode(kCustomer, TextFormat::Csv, "CUST-ID,CUST-NAME\r\n42,\"a\r\nb\"\r\n7,c\rd\r\n"),
              Encode(kCustomer, TextFormat::JsonLines,
                     "{\"CUST-ID\":42,\"CUST-NAME\":\"a\\r\\nb\"}\n{\"CUST-ID\":7,\"CUST-NAME\":\"c\\rd\"}\n"));
}

TEST(CopybookRecords, InvalidData) {
    Decoding decoding(kCustomer);
    std::vector<unsigned char> bad = CustomerRecord();
    // Index 21 is record byte 22, the second of BALANCE: 00 12 34 5D becomes 00 3A 34 5D, whose
    // low nibble A cannot be a packed digit.
    bad[21] = 0x3A;
    const std::string second = decoding.Run({CustomerRecord(), bad});
    // Skips the line written for the good first record and compares the error alone.
    EXPECT_EQ(second.substr(second.find("error: ")),
              "error: record 2 at byte 40: CUST-REC.BALANCE (record bytes 21 to 24) holds 00 3A 34 5D: nibble A is "
              "not a digit");
    std::vector<unsigned char> days = CustomerRecord();
    // The last byte is T-DAYS(2) of TOTALS(2). C4 still has the digit 4, but this unsigned item
    // asks for zone F, so the byte is refused rather than read as 4.
    days[days.size() - 1] = 0xC4;
    EXPECT_EQ(decoding.Run({days}),
              "error: record 1 at byte 0: CUST-REC.TOTALS(2).T-DAYS(2) (record bytes 40 to 40) holds C4: byte C4 has "
              "zone C, not F");
    // The four bytes fill CUST-ID exactly, so the item reported is the next one, CUST-NAME.
    EXPECT_EQ(decoding.Run({Ebcdic("0042")}),
              "error: record 1 at byte 0: the record has 4 bytes, too few for CUST-REC.CUST-NAME (record bytes 5 to 12)");
    DecodeCounts counts;
    decoding.settings.null_on_invalid = true;
    // With null_on_invalid the same two records no longer stop the run: each is written with its
    // one bad item as null, which makes two invalid_nulls over two records.
    const std::string nulls = decoding.Run({bad, days}, &counts);
    EXPECT_NE(nulls.find("\"BALANCE\":null"), std::string::npos);
    EXPECT_NE(nulls.find("\"T-DAYS\":[3,null]"), std::string::npos);
    EXPECT_EQ(counts.invalid_nulls, 2u);
    EXPECT_EQ(counts.records, 2u);
    // Spaces in a decimal item are no value, not invalid data; binary
    // has no such value.
    const std::string spaces = decoding.Run({std::vector<unsigned char>(40, 0x40)}, &counts);
    // All 40 bytes are EBCDIC spaces. Texts trim to "", zoned and packed items give null, and the
    // binary T-COUNT reads 0x4040, which is 16448.
    EXPECT_EQ(spaces, "{\"CUST-ID\":null,\"CUST-NAME\":\"\",\"CITY\":\"\",\"BALANCE\":null,\"PHONES\":[\"\",\"\"],"
                      "\"TOTALS\":[{\"T-COUNT\":16448,\"T-DAYS\":[null,null]},{\"T-COUNT\":16448,\"T-DAYS\":[null,null]}]}\n");
    // Stays 0 although the line has nulls: a blank decimal item is not counted as invalid. The
    // count is not left over from the run above, since each Run starts a new converter.
    EXPECT_EQ(counts.invalid_nulls, 0u);
}

// Double-byte and mixed items in code page 930, the bytes ICU's: JSON
// strings escaped and CSV fields quoted as other text is, and back byte for
// byte, cut anywhere.
const char kJapanese[] =
    "01 JP-REC.\n"
    "    05 KANJI PIC G(4) DISPLAY-1.\n"
    "    05 KANA PIC N(3).\n"
    "    05 NOTE PIC X(12).\n"
    "    05 CODE PIC X(4).\n"
    "    05 CODE-PAIRS REDEFINES CODE PIC G(2).\n"
    "    05 AMOUNT PIC S9(3) COMP-3.\n";

// 32 bytes: KANJI 1 to 8, KANA 9 to 14, NOTE 15 to 26, CODE 27 to 30, AMOUNT 31 to 32. KANJI and
// KANA hold bare pairs. In NOTE each run of pairs stands between shift-out 0E and shift-in 0F,
// which count towards its 12 bytes.
std::vector<unsigned char> JapaneseRecord() {
    // 日本 and two double-byte spaces; カナ and one; A"日,本 and A LF B
    // as mixed text, padded with single spaces; 123.
    return Hex("45624566 40404040 43864396 4040 C17F0E45620F6B0E45660F40 C125C240 123C");
}

// Text that Encode refuses, and its message after "error: ".
struct Unfit {
    TextFormat format;
    const char* text;
    const char* error;
    // Most cases use the customer record in page 037 and leave out these last two members; the
    // Japanese ones give both.
    const char* code = kCustomer;
    const char* page = "037";
};

// What Encode says of `text` after "error: ", or the records it gives.
std::string EncodeError(const std::string& code, TextFormat format, const std::string& text,
                        const std::string& page = "037") {
    // The slice and the record type are spelled out with their default values only because the
    // page comes after them in the parameter list.
    const std::string result = Encode(code, format, text, 1 << 20, "", page);
    const std::size_t error = result.find("error: ");
    // 7 is the length of "error: ". Records encoded before the error are cut off with it, as for
    // the case whose first line is a good {}. If no error came, the hex is returned, so the failed
    // comparison shows what was accepted.
    return error == std::string::npos ? result : result.substr(error + 7);
}

TEST(CopybookRecords, WhatDoesNotFitNamesLineColumnAndItem) {
    // In JSON the column is that of the value, or of the name when the name itself is unknown or
    // repeated. In CSV a value that does not fit is placed at the start of its field, even when
    // the field runs over two lines. Lengths count characters and not UTF-8 bytes: nine é are 9,
    // not 18. Mixed text counts encoded bytes: one letter, five pairs and two shifts make 1 + 10 +
    // 2 = 13.
    const Unfit cases[] = {
        {TextFormat::JsonLines, "{}\n{\"CUST-ID\":12345}", "line 2, column 12: CUST-REC.CUST-ID: 12345 has more digits "
                                                           "than PIC 9(4) holds"},
        {TextFormat::JsonLines, "{\"BALANCE\":1.234}", "line 1, column 12: CUST-REC.BALANCE: 1.234 has more decimals "
                                                       "than PIC S9(5)V99 holds"},
        {TextFormat::JsonLines, "{\"CUST-ID\":\"12\"}", "line 1, column 12: CUST-REC.CUST-ID: a text, but PIC 9(4) "
                                                        "takes a number"},
        {TextFormat::JsonLines, "{\"CUST-NAME\":12}", "line 1, column 14: CUST-REC.CUST-NAME: 12 is a number, but "
                                                      "PIC X(8) takes text"},
        {TextFormat::JsonLines, "{\"CUST-NAME\":\"ééééééééé\"}", "line 1, column 14: CUST-REC.CUST-NAME: the text has 9 "
                                                                 "characters, more than the 8 of PIC X(8)"},
        {TextFormat::JsonLines, "{\"CUST-NAME\":\"a€\"}", "line 1, column 14: CUST-REC.CUST-NAME: U+20AC has no byte "
                                                          "in code page 037"},
        {TextFormat::JsonLines, "{\"TOTALS\":[{},{\"T-DAYS\":[1,10]}]}", "line 1, column 28: "
                                                                         "CUST-REC.TOTALS(2).T-DAYS(2): 10 has more "
                                                                         "digits than PIC 9 holds"},
        {TextFormat::JsonLines, "{\"NAME\":1}", "line 1, column 2: CUST-REC has no item named 'NAME'"},
        {TextFormat::JsonLines, "{\"CUST-ID\":1,\"CUST-ID\":2}", "line 1, column 14: 'CUST-ID' is given twice"},
        {TextFormat::JsonLines, "{\"CUST-ID\":true}", "line 1, column 12: CUST-REC.CUST-ID: true is not a value of a "
                                                      "COBOL item"},
        {TextFormat::JsonLines, "{\"PHONES\":\"x\"}", "line 1, column 11: CUST-REC.PHONES has OCCURS: it takes an "
                                                      "array"},
        {TextFormat::JsonLines, "{\"TOTALS\":[1]}", "line 1, column 12: CUST-REC.TOTALS is a group: it takes an "
                                                    "object"},
        {TextFormat::JsonLines, "[1]", "line 1, column 1: a line holds a JSON object"},
        {TextFormat::JsonLines, "{\"CUST-ID\":1,}", "line 1, column 14: Missing a name for object member."},
        {TextFormat::JsonLines, "{}\n\n{}", "line 2, column 1: The document is empty."},
        {TextFormat::JsonLines, "{\"CUST-NAME\":\"ab\"} x", "line 1, column 20: The document root must not be "
                                                            "followed by other values."},
        {TextFormat::Csv, "CUST-ID,BALANCE\n1,2\n3,x\n", "line 3, column 3 (BALANCE): CUST-REC.BALANCE: x is not a "
                                                         "number"},
        {TextFormat::Csv, "CUST-ID,NAME\n", "line 1, column 9: CUST-REC has no column 'NAME'"},
        {TextFormat::Csv, "CUST-ID,cust-id\n", "line 1, column 9: the column cust-id is given twice"},
        {TextFormat::Csv, "CUST-ID,BALANCE\n1\n", "line 2: 1 field, but the header has 2"},
        {TextFormat::Csv, "CUST-NAME\n\"ab\"c\n", "line 2, column 5: a quoted field goes on after its closing quote"},
        {TextFormat::Csv, "CUST-NAME\nab\"c\n", "line 2, column 3: a quote inside a field that does not start with "
                                                "one"},
        {TextFormat::Csv, "CUST-NAME\n\"ab\n", "line 2, column 1: the quoted field is not closed"},
        {TextFormat::Csv, "CUST-ID,CUST-NAME\n1,\"a\nbcdefghij\"\n", "line 2, column 3 (CUST-NAME): CUST-REC.CUST-NAME: "
                                                                    "the text has 11 characters, more than the 8 of "
                                                                    "PIC X(8)"},
        // Double-byte and mixed items, in code page 930.
        {TextFormat::JsonLines, "{\"KANJI\":\"日本日本日\"}",
         "line 1, column 10: JP-REC.KANJI: the text has 5 double-byte characters, more than the 4 of PIC G(4)",
         kJapanese, "930"},
        {TextFormat::JsonLines, "{\"KANJI\":\"日本 \"}",
         "line 1, column 10: JP-REC.KANJI: U+0020 has no double-byte pair in code page 930", kJapanese, "930"},
        {TextFormat::JsonLines, "{\"KANA\":\"ｶﾅ\"}",
         "line 1, column 9: JP-REC.KANA: U+FF76 has no double-byte pair in code page 930", kJapanese, "930"},
        {TextFormat::JsonLines, "{\"KANA\":\"カ€\"}", "line 1, column 9: JP-REC.KANA: U+20AC has no byte in code page 930",
         kJapanese, "930"},
        {TextFormat::JsonLines, "{\"KANA\":7}", "line 1, column 9: JP-REC.KANA: 7 is a number, but PIC N(3) takes text",
         kJapanese, "930"},
        {TextFormat::JsonLines, "{\"NOTE\":\"A日本東京東\"}",
         "line 1, column 9: JP-REC.NOTE: the text takes 13 bytes with its shift-out and shift-in, more than the 12 of "
         "PIC X(12)",
         kJapanese, "930"},
        {TextFormat::Csv, "AMOUNT,KANJI\n1,日本日本日\n",
         "line 2, column 3 (KANJI): JP-REC.KANJI: the text has 5 double-byte characters, more than the 4 of PIC G(4)",
         kJapanese, "930"},
    };
    for (const Unfit& c : cases) EXPECT_EQ(EncodeError(c.code, c.format, c.text, c.page), c.error) << c.text;
}

// The records have 9, 4 and 3 bytes and share only their first byte, the type, which has a
// different name in each.
const char kBatch[] =
    "01 HEADER-REC.\n"
    "    05 REC-TYPE PIC X.\n"
    "    05 BATCH-DATE PIC 9(8).\n"
    "01 DETAIL-REC.\n"
    "    05 DTL-TYPE PIC X.\n"
    "    05 AMOUNT PIC S9(5) COMP-3.\n"
    "01 TRAILER-REC.\n"
    "    05 TRL-TYPE PIC X.\n"
    "    05 RECORD-COUNT PIC S9(4) COMP.\n";

TEST(CopybookRecords, SeveralRecordLayouts) {
    // The form is FIELD=VALUE:LAYOUT with more pairs after commas. The field is named once, as
    // HEADER-REC calls it; in the other records the item at the same bytes is used, here DTL-TYPE
    // and TRL-TYPE.
    const std::string spec = "REC-TYPE=H:HEADER-REC,D:DETAIL-REC,T:TRAILER-REC";
    Decoding json(kBatch, spec);
    const std::vector<unsigned char> header = Ebcdic("H20240131");
    const std::vector<unsigned char> detail = Ebcdic("D") + Hex("00125C");
    const std::vector<unsigned char> trailer = Ebcdic("T") + Hex("0001");
    // With several layouts chosen each line is wrapped in an object named after its record. That
    // name tells Encode below which layout to write, so the lines can be read back without looking
    // at the type field.
    const std::string lines = json.Run({header, detail, detail, trailer});
    EXPECT_EQ(lines,
              "{\"HEADER-REC\":{\"REC-TYPE\":\"H\",\"BATCH-DATE\":20240131}}\n"
              "{\"DETAIL-REC\":{\"DTL-TYPE\":\"D\",\"AMOUNT\":125}}\n"
              "{\"DETAIL-REC\":{\"DTL-TYPE\":\"D\",\"AMOUNT\":125}}\n"
              "{\"TRAILER-REC\":{\"TRL-TYPE\":\"T\",\"RECORD-COUNT\":1}}\n");
    // A type value that the selection does not list is an error in JSON Lines, not a record to
    // skip.
    EXPECT_EQ(json.Run({Ebcdic("X")}), "error: record 1 at byte 0: REC-TYPE is 'X', which names no record");
    EXPECT_EQ(Encode(kBatch, TextFormat::JsonLines, lines, 5, spec),
              HexOf(header) + "\n" + HexOf(detail) + "\n" + HexOf(detail) + "\n" + HexOf(trailer) + "\n");
    // With several layouts the outer name must be a chosen record, so an unwrapped item name is
    // refused.
    EXPECT_EQ(Encode(kBatch, TextFormat::JsonLines, "{\"DTL-TYPE\":\"D\"}", 5, spec),
              "error: line 1, column 2: no record chosen is named 'DTL-TYPE'");
    // CSV writes the first layout named and counts the others.
    Decoding csv(kBatch, "REC-TYPE=D:DETAIL-REC,H:HEADER-REC,T:TRAILER-REC");
    csv.settings.format = TextFormat::Csv;
    DecodeCounts counts;
    // A CSV output has one header and so only one layout. DETAIL-REC is named first in this
    // selection and is the one written, although HEADER-REC comes first in the copybook and in the
    // data.
    EXPECT_EQ(csv.Run({header, detail, detail, trailer}, &counts), "DTL-TYPE,AMOUNT\nD,125\nD,125\n");
    EXPECT_EQ(counts.skipped, 2u);
    // The order is that of the selection, not of the copybook: two details, one header, one
    // trailer. The two records skipped are still counted under their layouts.
    EXPECT_EQ(counts.by_layout, (std::vector<std::uint64_t>{2, 1, 1}));
    // One layout for every record.
    Decoding one(kBatch, "DETAIL-REC");
    // When one layout is chosen by name there is no wrapping object, just as for a copybook with a
    // single record.
    EXPECT_EQ(one.Run({detail}), "{\"DTL-TYPE\":\"D\",\"AMOUNT\":125}\n");
}

TEST(CopybookRecords, MixedAndDoubleByteItems) {
    Decoding json(kJapanese);
    // Must come before Run, since Decoding starts with page 037.
    json.tables = TablesOf("930");
    const std::vector<unsigned char> record = JapaneseRecord();
    ASSERT_EQ(record.size(), json.book.layouts[0].size);
    // The mixed text read as pairs does not decode: in a REDEFINES
    // alternative it is null, and no error.
    const std::string line =
        "{\"KANJI\":\"日本\",\"KANA\":\"カナ\",\"NOTE\":\"A\\\"日,本\",\"CODE\":\"A\\nB\",\"CODE-PAIRS\":null,"
        "\"AMOUNT\":123}\n";
    const std::string lines = json.Run({record, record});
    EXPECT_EQ(lines, line + line);
    json.settings.keep_spaces = true;
    // Padding in items of pairs is the double-byte space, which becomes the ideographic space
    // U+3000, two in KANJI and one in KANA. The single pad byte of NOTE becomes an ordinary space.
    EXPECT_NE(json.Run({record}).find("\"KANJI\":\"日本　　\",\"KANA\":\"カナ　\",\"NOTE\":\"A\\\"日,本 \""),
              std::string::npos);
    Decoding csv(kJapanese);
    csv.tables = TablesOf("930");
    csv.settings.format = TextFormat::Csv;
    const std::string rows = csv.Run({record, record});
    // The null of CODE-PAIRS is an empty field. On the way back it counts as not given, so CODE
    // supplies the four shared bytes.
    EXPECT_EQ(rows, "KANJI,KANA,NOTE,CODE,CODE-PAIRS,AMOUNT\n"
                    "日本,カナ,\"A\"\"日,本\",\"A\nB\",,123\n"
                    "日本,カナ,\"A\"\"日,本\",\"A\nB\",,123\n");
    std::string expected;
    for (int i = 0; i < 2; ++i) expected += HexOf(record) + "\n";
    // These characters take three bytes each in UTF-8, so the small slices cut inside them.
    for (std::size_t slice = 1; slice <= 7; ++slice) {
        EXPECT_EQ(Encode(kJapanese, TextFormat::JsonLines, lines, slice, "", "930"), expected) << slice;
        EXPECT_EQ(Encode(kJapanese, TextFormat::Csv, rows, slice, "", "930"), expected) << slice;
    }
    // Absent, they are spaces: double-byte ones for pairs. Half-width
    // katakana are single bytes.
    EXPECT_EQ(Encode(kJapanese, TextFormat::JsonLines, "{\"NOTE\":\"ｶﾅ\",\"KANA\":\"カ\"}\n", 1 << 20, "", "930"),
              HexOf(Hex("40404040 40404040 43864040 4040 869640404040404040404040 40404040 000C")) + "\n");
}

// Mixed and double-byte items that do not decode: the record, its offset,
// the item, its bytes and why; or null with --invalid null.
TEST(CopybookRecords, MalformedMixedAndDoubleByteItems) {
    Decoding decoding(kJapanese);
    decoding.tables = TablesOf("930");
    std::vector<unsigned char> open = JapaneseRecord();
    open[14 + 11] = 0x0E;  // the NOTE's last byte: an SO that nothing closes
    std::vector<unsigned char> half = JapaneseRecord();
    half[2] = 0x0F;  // SI in an item of pairs
    // Running the good record alone gives the exact length of the text before the error, and
    // cutting that off leaves the message about the second record, which starts at byte 32.
    EXPECT_EQ(decoding.Run({JapaneseRecord(), open}).substr(decoding.Run({JapaneseRecord()}).size()),
              "error: record 2 at byte 32: JP-REC.NOTE (record bytes 15 to 26) holds C1 7F 0E 45 62 0F 6B 0E 45 66 0F "
              "0E: shift-out (0x0E) not closed by shift-in (0x0F) at the end of the text");
    // The changed byte is the first of the second pair, so that pair reads 0F66 and the message
    // places it at byte 3 of the item.
    EXPECT_EQ(decoding.Run({half}),
              "error: record 1 at byte 0: JP-REC.KANJI (record bytes 1 to 8) holds 45 62 0F 66 40 40 40 40: pair "
              "0x0F66 has no character in code page 930 at byte 3 of the item");
    EXPECT_EQ(decoding.Run({Hex("45624566 40404040")}),
              "error: record 1 at byte 0: the record has 8 bytes, too few for JP-REC.KANA (record bytes 9 to 14)");
    decoding.settings.null_on_invalid = true;
    DecodeCounts counts;
    // Each record loses only its damaged item, and the items after it decode as before.
    EXPECT_EQ(decoding.Run({open, half}, &counts),
              "{\"KANJI\":\"日本\",\"KANA\":\"カナ\",\"NOTE\":null,\"CODE\":\"A\\nB\",\"CODE-PAIRS\":null,"
              "\"AMOUNT\":123}\n"
              "{\"KANJI\":null,\"KANA\":\"カナ\",\"NOTE\":\"A\\\"日,本\",\"CODE\":\"A\\nB\",\"CODE-PAIRS\":null,"
              "\"AMOUNT\":123}\n");
    // Two, although the output has four nulls: the CODE-PAIRS null in each record comes from a
    // REDEFINES alternative and is not counted as invalid data.
    EXPECT_EQ(counts.invalid_nulls, 2u);
    decoding.settings.format = TextFormat::Csv;
    EXPECT_EQ(decoding.Run({open}), "KANJI,KANA,NOTE,CODE,CODE-PAIRS,AMOUNT\n日本,カナ,,\"A\nB\",,123\n");
}

// A record type in a double-byte or mixed item of a mixed page: compared
// by its text.
TEST(CopybookRecords, RecordTypesInMixedPages) {
    const char code[] =
        "01 A-REC.\n 05 KIND PIC G(2).\n 05 A-TEXT PIC X(4).\n"
        "01 B-REC.\n 05 KIND-B PIC G(2).\n 05 B-NO PIC 9(4).\n";
    // The values are given as UTF-8 text. The selection is made while the tables are still those
    // of page 037, which does no harm because values are compared with the decoded text of the
    // field when records are read.
    Decoding decoding(code, "KIND=日:A-REC,本:B-REC");
    decoding.tables = TablesOf("930");
    // The field is 4562 4040, a character and a double-byte space, and matches the single
    // character in the selection: padding does not count in the comparison.
    EXPECT_EQ(decoding.Run({Hex("45624040 C1C2C3C4"), Hex("45664040 F0F0F1F2")}),
              "{\"A-REC\":{\"KIND\":\"日\",\"A-TEXT\":\"ABCD\"}}\n{\"B-REC\":{\"KIND-B\":\"本\",\"B-NO\":12}}\n");
    // Without a readable type no layout can be chosen, so the whole record is refused, and the
    // message gives the field's bytes and the reason its text could not be read.
    EXPECT_EQ(decoding.Run({Hex("0F404040 C1C2C3C4")}),
              "error: record 1 at byte 0: KIND holds no text (bytes 0F 40 40 40): pair 0x0F40 has no character in code "
              "page 930 at byte 1 of the item");
    // In a mixed item the shifts are not part of the text: 0E 4562 0F is one character, and C2
    // followed by three spaces is B.
    Decoding mixed("01 A-REC.\n 05 KIND PIC X(4).\n01 B-REC.\n 05 KIND-B PIC X(4).\n", "KIND=日:A-REC,B:B-REC");
    mixed.tables = TablesOf("930");
    EXPECT_EQ(mixed.Run({Hex("0E45620F"), Hex("C2404040")}),
              "{\"A-REC\":{\"KIND\":\"日\"}}\n{\"B-REC\":{\"KIND-B\":\"B\"}}\n");
}

TEST(CopybookRecords, RecordSelectionErrors) {
    const Book book = BookOf(kBatch);
    // From the top: several records and no selection, an unknown record, a pair without its
    // layout, an unknown layout in a pair, an unknown field, a layout with no matching item at the
    // field's bytes (BATCH-DATE ends at byte 9 and DETAIL-REC has 4), and a value that the field's
    // picture cannot hold.
    const struct {
        const char* spec;
        const char* error;
    } cases[] = {
        {"", "the copybook has 3 records (HEADER-REC, DETAIL-REC, TRAILER-REC): name one, or a field that tells them "
             "apart"},
        {"OTHER", "the copybook has no record OTHER, only HEADER-REC, DETAIL-REC, TRAILER-REC"},
        {"REC-TYPE=H", "'H' is not VALUE:LAYOUT"},
        {"REC-TYPE=H:NONE", "the copybook has no record NONE, only HEADER-REC, DETAIL-REC, TRAILER-REC"},
        {"NOPE=H:HEADER-REC", "no record given has an item named NOPE"},
        {"BATCH-DATE=1:HEADER-REC,2:DETAIL-REC", "DETAIL-REC has no item like BATCH-DATE at bytes 2 to 9"},
        {"BATCH-DATE=x:HEADER-REC", "'x' is not a value of BATCH-DATE (PIC 9(8))"},
    };
    for (const auto& c : cases) {
        // A fresh selection for each case, so that nothing an earlier call stored can affect the
        // next.
        RecordSelection selection;
        EXPECT_EQ(ChooseRecords(c.spec, book, selection), c.error) << c.spec;
    }
    // A numeric field is compared by its value.
    const Book numbered = BookOf("01 A.\n 05 T PIC 9(2).\n 05 X PIC X.\n01 B.\n 05 U PIC 99.\n");
    // 1 matches the field's 01 and +02 matches 02, so neither leading zeros nor a plus sign
    // matter. The two items differ in name and in how the picture is spelled, but both are two
    // digits at the same bytes.
    Decoding decoding("01 A.\n 05 T PIC 9(2).\n 05 X PIC X.\n01 B.\n 05 U PIC 99.\n", "T=1:A,+02:B");
    EXPECT_EQ(decoding.Run({Ebcdic("01x"), Ebcdic("02")}), "{\"A\":{\"T\":1,\"X\":\"x\"}}\n{\"B\":{\"U\":2}}\n");
}

}  // namespace
