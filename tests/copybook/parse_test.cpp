// Copybooks read into layouts: pictures and usages into kinds, sizes,
// digits and scales; the reference and free formats and COPY members;
// offsets as IBM's compiler gives them, slack bytes included; the listing;
// and the one-line errors, each naming its token.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "copybook/layout_listing.h"
#include "copybook_support.h"

using namespace copybook;
using namespace copybook_test;

namespace {

// Takes one elementary item at a time through Field() and checks what the clauses make of it. The
// table covers the spellings of each usage and the borders where a size changes, so a new usage or
// picture symbol belongs here first.
TEST(CopybookParse, PicturesAndUsages) {
    // clauses is what follows the item's name in its entry, without the period, and also labels a
    // failure. digits and scale stay 0 where the item is not a decimal number, as with text and
    // floating point.
    struct Case {
        const char* clauses;
        Kind kind;
        std::size_t size;
        int digits;
        int scale;
        bool is_signed;
    };
    // Sizes follow from the digits. Binary takes 2 bytes up to 4 digits, 4 up to 9 and 8 up to 18.
    // Packed takes half a byte per digit and one for the sign, rounded up: 9 digits make 5 bytes,
    // 4 digits make 3. A separate sign adds a byte, so S9(5)V99 grows from 7 to 8. P moves the
    // scale without taking storage: 9(3)PP has scale -2, PP99 has scale 4. Edited pictures are
    // text, one byte for each position, with CR and DB as two.
    const Case cases[] = {
        {"PIC X(10)", Kind::Text, 10, 0, 0, false},
        {"PIC A(3)", Kind::Text, 3, 0, 0, false},
        {"PICTURE IS XXX99", Kind::Text, 5, 0, 0, false},
        {"PIC 9(5)", Kind::Zoned, 5, 5, 0, false},
        {"PIC S9(5)V99", Kind::Zoned, 7, 7, 2, true},
        {"PIC S9(5)V99 SIGN LEADING SEPARATE CHARACTER", Kind::Zoned, 8, 7, 2, true},
        {"PIC S9(3) SIGN IS TRAILING SEPARATE", Kind::Zoned, 4, 3, 0, true},
        {"PIC 9(3)PP", Kind::Zoned, 3, 3, -2, false},
        {"PIC PP99", Kind::Zoned, 2, 2, 4, false},
        {"PIC SVPP99", Kind::Zoned, 2, 2, 4, true},
        {"PIC 99PPV", Kind::Zoned, 2, 2, -2, false},
        {"PIC SV9(3)", Kind::Zoned, 3, 3, 3, true},
        {"PIC S9(4) COMP", Kind::Binary, 2, 4, 0, true},
        {"PIC S9(5) COMPUTATIONAL", Kind::Binary, 4, 5, 0, true},
        {"PIC 9(9) BINARY", Kind::Binary, 4, 9, 0, false},
        {"PIC S9(10) COMP-4", Kind::Binary, 8, 10, 0, true},
        {"PIC 9(18) USAGE IS COMPUTATIONAL-4", Kind::Binary, 8, 18, 0, false},
        {"PIC S9(4) COMP-5", Kind::NativeBinary, 2, 4, 0, true},
        {"PIC 9(7)V99 COMPUTATIONAL-5", Kind::NativeBinary, 4, 9, 2, false},
        {"PIC S9(7)V99 COMP-3", Kind::Packed, 5, 9, 2, true},
        {"PIC 9(4) PACKED-DECIMAL", Kind::Packed, 3, 4, 0, false},
        {"PIC S9 USAGE COMPUTATIONAL-3", Kind::Packed, 1, 1, 0, true},
        {"PIC S9(31) COMP-3", Kind::Packed, 16, 31, 0, true},
        {"COMP-1", Kind::Float, 4, 0, 0, true},
        {"USAGE IS COMP-2", Kind::Double, 8, 0, 0, true},
        {"PIC ZZ,ZZ9.99-", Kind::Text, 10, 0, 0, false},
        {"PIC $$$,$$9.99CR", Kind::Text, 12, 0, 0, false},
        {"PIC ***,**9.99DB", Kind::Text, 12, 0, 0, false},
        {"PIC +9(5)", Kind::Text, 6, 0, 0, false},
        {"PIC 99/99/99", Kind::Text, 8, 0, 0, false},
        {"PIC XXBXX0XX", Kind::Text, 8, 0, 0, false},
        {"PIC Z(4)9V99 BLANK WHEN ZERO", Kind::Text, 7, 0, 0, false},
        {"PIC X(5) JUSTIFIED RIGHT", Kind::Text, 5, 0, 0, false},
        {"PIC 9(3) VALUE ZERO", Kind::Zoned, 3, 3, 0, false},
        {"PIC X(3) VALUE 'A B' SYNC", Kind::Text, 3, 0, 0, false},
        // Double-byte characters: two bytes each.
        {"PIC G(4) USAGE DISPLAY-1", Kind::DoubleByte, 8, 0, 0, false},
        {"PIC GGG DISPLAY-1", Kind::DoubleByte, 6, 0, 0, false},
        {"PIC N(5)", Kind::DoubleByte, 10, 0, 0, false},
        {"PIC N USAGE IS DISPLAY-1 VALUE N'A'", Kind::DoubleByte, 2, 0, 0, false},
        {"PIC G(2) DISPLAY-1 JUSTIFIED RIGHT", Kind::DoubleByte, 4, 0, 0, false},
    };
    for (const Case& c : cases) {
        // Parsed afresh for each row, so no case can lean on an offset or a clause of another.
        const Item item = Field(c.clauses);
        EXPECT_EQ(item.kind, c.kind) << c.clauses;
        EXPECT_EQ(item.size, c.size) << c.clauses;
        EXPECT_EQ(item.digits, c.digits) << c.clauses;
        EXPECT_EQ(item.scale, c.scale) << c.clauses;
        EXPECT_EQ(item.is_signed, c.is_signed) << c.clauses;
    }
    // The flags that Case has no column for. SIGN may be left out before LEADING, and JUST is the
    // short form of JUSTIFIED.
    EXPECT_TRUE(Field("PIC S9(3) SIGN LEADING").sign_leading);
    EXPECT_TRUE(Field("PIC S9(3) LEADING SEPARATE").sign_separate);
    EXPECT_TRUE(Field("PIC X(5) JUST").justified);
    EXPECT_TRUE(Field("PIC G(5) DISPLAY-1 JUST").justified);
}

// A group's USAGE (DISPLAY-1 too) and SIGN apply to its items;
// SYNCHRONIZED on an 01 to all.
TEST(CopybookParse, GroupClausesApplyToItems) {
    // Items are numbered in source order with the 01 at 0 and groups included: G is 1, A 2, B 3, H
    // 4, C 5, D 6, E 7, NAMES 8, KANJI 9 and KANA 10. The checks below rely on these numbers, so
    // an entry added in the middle shifts them.
    const Book book = BookOf(
        "01 R SYNC.\n"
        "    05 G USAGE COMP-3.\n"
        "       10 A PIC S9(5).\n"
        "       10 B PIC 9(3) COMP-3.\n"
        "    05 H SIGN LEADING SEPARATE.\n"
        "       10 C PIC S9(3).\n"
        "       10 D PIC X(2).\n"
        "    05 E PIC S9(4) COMP.\n"
        "    05 NAMES USAGE DISPLAY-1.\n"
        "       10 KANJI PIC G(3).\n"
        "       10 KANA PIC N(2) DISPLAY-1.");
    const std::vector<Item>& items = book.layouts[0].items;
    // A has no usage of its own and takes COMP-3 from G; B repeats the group's usage, which is
    // allowed.
    EXPECT_EQ(items[2].kind, Kind::Packed);
    EXPECT_EQ(items[2].size, 3u);
    EXPECT_EQ(items[3].kind, Kind::Packed);
    EXPECT_TRUE(items[5].sign_leading && items[5].sign_separate);
    // Three digits and the separate sign that C takes from H.
    EXPECT_EQ(items[5].size, 4u);
    // The SIGN clause of H also stands above D, a text item, and must neither change it nor be
    // reported as an error.
    EXPECT_EQ(items[6].kind, Kind::Text);
    // E does not say SYNC itself; it has it from the 01.
    EXPECT_TRUE(items[7].synchronized);
    EXPECT_EQ(items[7].offset, 12u);  // after 5 + 6 bytes, on a halfword
    EXPECT_EQ(items[9].kind, Kind::DoubleByte);
    EXPECT_EQ(items[10].kind, Kind::DoubleByte);
    EXPECT_EQ(items[10].offset, 20u);  // after 14 + 3 pairs, no slack
    EXPECT_EQ(book.layouts[0].size, 24u);
}

// IBM's own examples of slack bytes (Enterprise COBOL Language Reference,
// SYNCHRONIZED clause): before each aligned item, at the level of the
// elementary item before it, and at the end of each occurrence of a table.
TEST(CopybookParse, SlackBytesAsIbmInsertsThem) {
    // Five records in one book, so the layouts are numbered 0 to 4 in this order. The first two
    // differ in one point: whether an elementary item stands inside the group before the aligned
    // item. In FIELD-A it does, so the slack byte falls within FIELD-C; in FIELD-L it does not, so
    // FIELD-O itself moves up.
    const Book book = BookOf(
        "01 FIELD-A.\n"
        "    05 FIELD-B PIC X(5).\n"
        "    05 FIELD-C.\n"
        "       10 FIELD-D PIC XX.\n"
        "       10 FIELD-E COMP PIC S9(6) SYNC.\n"
        "01 FIELD-L.\n"
        "    05 FIELD-M PIC X(5).\n"
        "    05 FIELD-N PIC XX.\n"
        "    05 FIELD-O.\n"
        "       10 FIELD-P COMP PIC S9(6) SYNC.\n"
        "01 WORK-RECORD.\n"
        "    05 WORK-CODE PIC X.\n"
        "    05 COMP-TABLE OCCURS 10 TIMES.\n"
        "       10 COMP-TYPE PIC X.\n"
        "       10 COMP-PAY PIC S9(4)V99 COMP SYNC.\n"
        "       10 COMP-HRS PIC S9(3) COMP SYNC.\n"
        "       10 COMP-NAME PIC X(5).\n"
        "01 COMP-RECORD.\n"
        "    05 A-1 PIC X(5).\n"
        "    05 A-2 PIC X(3).\n"
        "    05 A-3 PIC X(3).\n"
        "    05 B-1 PIC S9999 USAGE COMP SYNCHRONIZED.\n"
        "    05 B-2 PIC S99999 USAGE COMP SYNCHRONIZED.\n"
        "    05 B-3 PIC S9999 USAGE COMP SYNCHRONIZED.\n"
        "01 FLOATS.\n"
        "    05 C-1 PIC X.\n"
        "    05 F-1 COMP-1 SYNC.\n"
        "    05 C-2 PIC X.\n"
        "    05 F-2 COMP-2 SYNC.\n"
        "    05 C-3 PIC X.\n"
        "    05 L-8 PIC S9(12) COMP SYNC LEFT.");
    // Both numbers are indexes, item 0 being the 01 itself. slack is the count of bytes skipped
    // right before the item, and is kept at the aligned item even where the group around it moved:
    // FIELD-O has 0 and FIELD-P has 1.
    struct Place {
        int layout, item;
        std::size_t offset, size, slack;
    };
    // In FIELD-A, FIELD-D ends at 7, so FIELD-E moves to 8 with 1 slack byte and FIELD-C is 2 + 1
    // + 4 = 7 long. In COMP-TABLE the fields run from 1 to 15, which is 14 bytes; 2 more at the
    // end make 16, so that COMP-PAY, at 4 in the first occurrence, falls on 20 in the second and
    // stays on a fullword.
    const Place places[] = {
        {0, 2, 5, 7, 0},  {0, 4, 8, 4, 1},                      // FIELD-C holds the slack byte
        {1, 2, 5, 2, 0},  {1, 3, 8, 4, 0},  {1, 4, 8, 4, 1},   // FIELD-O starts after it
        {2, 2, 1, 16, 0}, {2, 3, 1, 1, 0},  {2, 4, 4, 4, 2}, {2, 5, 8, 2, 0}, {2, 6, 10, 5, 0},
        {3, 4, 12, 2, 1}, {3, 5, 16, 4, 2}, {3, 6, 20, 2, 0},
        {4, 2, 4, 4, 3},  {4, 4, 16, 8, 7}, {4, 6, 28, 8, 3},  // 8-byte binary on a fullword
    };
    // The item's name labels a failure, since the indexes alone would say little.
    for (const Place& p : places) {
        const Item& item = book.layouts[p.layout].items[p.item];
        EXPECT_EQ(item.offset, p.offset) << item.name;
        EXPECT_EQ(item.size, p.size) << item.name;
        EXPECT_EQ(item.slack, p.slack) << item.name;
    }
    EXPECT_EQ(book.layouts[0].size, 12u);
    EXPECT_EQ(book.layouts[1].size, 12u);
    // One byte of WORK-CODE and 10 occurrences of 16 bytes.
    EXPECT_EQ(book.layouts[2].size, 161u);
    // B-3 ends at 22 and the record ends with it: no slack is added behind the last item of a
    // record, as it is for an occurrence of a table.
    EXPECT_EQ(book.layouts[3].size, 22u);
    // L-8 starts at 28, a multiple of 4 but not of 8, and is 8 bytes long.
    EXPECT_EQ(book.layouts[4].size, 36u);
}

// One record that holds a fixed table, a REDEFINES, a FILLER and a table of varying length, since
// each of them moves the offsets of what follows. ASCENDING KEY and INDEXED BY are read over: the
// index name LX becomes no item, so LINE-NO is item 8.
TEST(CopybookParse, TablesRedefinesAndFiller) {
    const Book book = BookOf(
        "01 ORDER-REC.\n"
        "    05 ORDER-ID PIC X(6).\n"
        "    05 LINE-COUNT PIC S9(4) COMP.\n"
        "    05 AMOUNTS PIC S9(5)V99 COMP-3 OCCURS 3.\n"
        "    05 CODE-X PIC X(4).\n"
        "    05 CODE-N REDEFINES CODE-X PIC 9(4).\n"
        "    05 FILLER PIC X(2).\n"
        "    05 LINES OCCURS 1 TO 5 TIMES DEPENDING ON LINE-COUNT\n"
        "          ASCENDING KEY IS LINE-NO INDEXED BY LX.\n"
        "       10 LINE-NO PIC 9(3).\n"
        "       10 LINE-QTY PIC S9(5) COMP-3.\n"
        "       10 PARTS PIC X OCCURS 2.");
    const Layout& layout = book.layouts[0];
    const std::vector<Item>& items = layout.items;
    // ORDER-ID takes 6 bytes and LINE-COUNT 2. AMOUNTS holds 7 digits in 4 bytes, three times,
    // which puts CODE-X at 20.
    EXPECT_EQ(items[3].offset, 8u);
    EXPECT_EQ(items[3].occurs_max, 3);
    EXPECT_EQ(items[4].offset, 20u);
    // CODE-N lies over CODE-X and takes no room of its own, so FILLER follows at 24 and LINES at
    // 26.
    EXPECT_EQ(items[5].offset, 20u);
    EXPECT_EQ(items[5].redefines, 4);
    // The mark is on both sides of the overlay, on the redefined item as well as on the one that
    // redefines it.
    EXPECT_TRUE(items[4].in_alternative && items[5].in_alternative);
    EXPECT_TRUE(items[6].filler);
    EXPECT_EQ(items[7].offset, 26u);
    // The size of a table is that of one occurrence: 3 for LINE-NO, 3 for LINE-QTY and 2 for
    // PARTS.
    EXPECT_EQ(items[7].size, 8u);
    // An index into items, here that of LINE-COUNT, and not a name.
    EXPECT_EQ(items[7].depending_on, 2);
    EXPECT_EQ(items[7].occurs_min, 1);
    // Items inside a table have their offset in the first occurrence: 26 + 3 + 3.
    EXPECT_EQ(items[10].offset, 32u);
    // The full size counts the table at its largest, 26 + 40 = 66, and min_size at its smallest,
    // 26 + 8 = 34.
    EXPECT_EQ(layout.size, 26u + 5 * 8);
    EXPECT_EQ(layout.min_size, 26u + 8);
    EXPECT_EQ(items[9].path, "ORDER-REC.LINES.LINE-QTY");
    EXPECT_EQ(items[10].parent, 7);
}

// Builds the lines column by column, since in this format the meaning of a character depends on
// where it stands. If the parser treated any one of these lines wrongly, the items would differ in
// number or kind, or parsing would fail.
TEST(CopybookParse, ReferenceFormat) {
    // Sequence numbers, comments, a debug line, columns 73 to 80, a word
    // and a literal continued, a floating comment.
    // Columns 1-6, 7, 8-72 padded, then 73-80.
    const auto line = [](const char* sequence, char indicator, std::string code, const char* tail) {
        // Six columns of sequence number, one of indicator and these 65 end at column 72, so tail
        // starts at 73 whatever the length of the code. The parameter is taken by value because it
        // is changed here.
        code.resize(65, ' ');
        return std::string(sequence) + indicator + code + tail + "\n";
    };
    // The tails are words that would break an entry if they were read as code. The literal of
    // CUST-NAME is left open at column 72 and taken up again at the quote of the next line; COMP-
    // and 3 have to join across the blanks into COMP-3. A line that is wholly empty stands before
    // the last one.
    const std::string text = line("000100", '*', " A COMMENT LINE, 01 NOT-AN-ITEM.", "XXXXXXXX") +
                             line("000200", ' ', "01  CUST-REC.", "SEQ00002") +
                             line("000300", '/', "    05  PAGE-EJECTED PIC X.", "") +
                             line("000400", 'D', "    05  DEBUG-ONLY   PIC X.", "") +
                             line("000500", ' ', "    05  CUST-NAME    PIC X(20) VALUE 'A LITERAL THAT GOES ON", "SEQ00005") +
                             line("000600", '-', "    ' AND ENDS HERE'.", "SEQ00006") +
                             line("000700", ' ', "    05  CUST-BAL     PIC S9(5)V99 COMP-", "SEQ00007") +
                             line("000800", '-', "        3.", "SEQ00008") +
                             line("000900", ' ', "    05  CUST-CODE    PIC X(3). *> a floating comment", "") + "\n" +
                             line("001000", ' ', "    05  CUST-TAIL    PIC X(2).", "IGNORED.");
    const ParsedBook parsed = ParseCopybookText(text, "BOOK.cpy", SourceFormat::Reference, "");
    ASSERT_TRUE(parsed.ok()) << parsed.error;
    const std::vector<Item>& items = parsed.book.layouts[0].items;
    // The record and four fields. PAGE-EJECTED and DEBUG-ONLY are missing because '/' and 'D' in
    // column 7 make their lines comments here.
    ASSERT_EQ(items.size(), 5u);
    EXPECT_EQ(items[1].name, "CUST-NAME");
    EXPECT_EQ(items[2].kind, Kind::Packed);
    // Lines are counted as they stand in the text, with comments and continuations included, so
    // that an error message points at the right place in an editor.
    EXPECT_EQ(items[2].line, 7);
    EXPECT_EQ(items[3].name, "CUST-CODE");
    // Reached only if the floating comment ended with its own line and the empty line did no harm.
    EXPECT_EQ(items[4].size, 2u);
}

// Without fixed columns *> is the comment mark wherever it stands, except inside a literal: if it
// cut CUST-NAME's VALUE short, the closing quote and the period would be lost. CUST-BAL starts at
// column 1, which the reference format would take for a sequence number.
TEST(CopybookParse, FreeFormat) {
    const std::string text =
        "*> a customer, in free format\n"
        "01 CUST-REC.\n"
        "  05 CUST-ID PIC 9(6). *> the key\n"
        "  05 CUST-NAME PIC X(40) VALUE \"*> not a comment\".\n"
        "05 CUST-BAL PIC S9(9)V99 COMP-3.\n";
    const ParsedBook parsed = ParseCopybookText(text, "BOOK.cpy", SourceFormat::Free, "");
    ASSERT_TRUE(parsed.ok()) << parsed.error;
    const Layout& layout = parsed.book.layouts[0];
    ASSERT_EQ(layout.items.size(), 4u);
    // CUST-BAL has 11 digits and a sign, 12 half bytes in 6 bytes.
    EXPECT_EQ(layout.size, 6u + 40 + 6);
    EXPECT_EQ(layout.items[3].column, 1);
}

// Gives a test a folder with real files in it, because COPY looks for members on disk. The folder
// is made before each test and removed after it, so members written by one test are not found by
// the next.
class CopybookMembers : public ::testing::Test {
protected:
    void SetUp() override {
        folder_ = std::filesystem::path(::testing::TempDir()) /
                  ("copybook_members_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()));
        std::filesystem::create_directories(folder_);
    }
    void TearDown() override { std::filesystem::remove_all(folder_); }
    void Write(const std::string& name, const std::string& code) {
        // The stream is a temporary, closed at the end of this statement, so the file is complete
        // before the parser opens it. Writing the same name again replaces the contents, which the
        // error test relies on. Binary mode keeps the line ends as given on every system.
        std::ofstream(folder_ / name, std::ios::binary) << Reference(code);
    }
    std::filesystem::path folder_;
};

// Covers the ways to name a member: a bare word completed with an extension, a quoted name that
// already has one, a file without any, and a COPY inside a copied member. The OF SOMELIB and
// SUPPRESS phrases are accepted and change nothing in the result.
TEST_F(CopybookMembers, CopyFindsMembersBesideTheCopybook) {
    Write("main.cpy",
          "01 ORDER-REC.\n"
          "    05 ORDER-ID PIC X(8).\n"
          "    05 SHIP-TO.\n"
          "    COPY address.\n"
          "    05 BILL-TO.\n"
          "    COPY 'address.cpy'.\n"
          "    COPY TOTALS OF SOMELIB.");
    Write("address.cpy", "   10 STREET PIC X(20).\n   10 CITY PIC X(15).");
    Write("TOTALS", "05 TOTAL PIC S9(7)V99 COMP-3.\nCOPY notes SUPPRESS.");
    Write("notes.cbl", "05 NOTE PIC X(10).");
    const ParsedBook parsed = ParseCopybookFile((folder_ / "main.cpy").string(), SourceFormat::Reference);
    ASSERT_TRUE(parsed.ok()) << parsed.error;
    const Layout& layout = parsed.book.layouts[0];
    // The record, ORDER-ID, two groups with STREET and CITY each, TOTAL and NOTE. STREET occurring
    // twice is no error, since the two stand in different groups.
    ASSERT_EQ(layout.items.size(), 10u);
    EXPECT_EQ(layout.items[8].name, "TOTAL");
    EXPECT_EQ(layout.items[9].name, "NOTE");
    EXPECT_EQ(layout.size, 8u + 35 + 35 + 5 + 10);
    // Four different files were written, but address.cpy is copied twice and counts each time.
    EXPECT_EQ(parsed.book.files.size(), 5u);
}

// Rewrites the two members between the parses, so each call sees a new mistake in the same folder.
// The order matters: main.cpy still copies inner when inner starts to copy main.
TEST_F(CopybookMembers, ErrorsNameTheMemberAndLoops) {
    Write("main.cpy", "01 R.\n    COPY inner.");
    Write("inner.cpy", "    05 A PIC X.\n    05 B PIC Q.");
    ParsedBook parsed = ParseCopybookFile((folder_ / "main.cpy").string(), SourceFormat::Reference);
    EXPECT_EQ(parsed.error, (folder_ / "inner.cpy").string() + ":2:21: PICTURE Q: 'Q' is not a picture symbol");
    Write("inner.cpy", "    COPY main.");
    parsed = ParseCopybookFile((folder_ / "main.cpy").string(), SourceFormat::Reference);
    // The loop is reported at the COPY that would close it, before main is read again.
    EXPECT_EQ(parsed.error, (folder_ / "inner.cpy").string() +
                                ":1:17: COPY main copies a member that is already being copied");
    Write("main.cpy", "01 R.\n    COPY GONE.");
    parsed = ParseCopybookFile((folder_ / "main.cpy").string(), SourceFormat::Reference);
    // The message lists the names tried, in order, and the folder searched, so it changes along
    // with the list of extensions.
    EXPECT_EQ(parsed.error, (folder_ / "main.cpy").string() + ":2:17: COPY GONE: no GONE.cpy, GONE.cbl, GONE.cob or GONE in " +
                                folder_.string());
    parsed = ParseCopybookFile((folder_ / "none.cpy").string(), SourceFormat::Reference);
    // There is no line or column to name when the copybook itself cannot be opened, so the
    // system's reason stands in their place.
    EXPECT_EQ(parsed.error, "cannot read the copybook '" + (folder_ / "none.cpy").string() + "': No such file or directory");
}

// Each case is the smallest copybook that brings out one message, checked whole, so a change of
// wording or position shows up here. Columns count from the sequence area: in 05 A PIC X FOO. the
// word FOO starts at character 12, which is column 19.
TEST(CopybookParse, Errors) {
    struct Case {
        std::string code;
        std::string error;
    };
    const Case cases[] = {
        {"01 R.\n05 A PIC X.\n66 B RENAMES A.", "BOOK.cpy:3:8: level 66 (RENAMES) is not supported"},
        {"01 R.\nCOPY X REPLACING ==A== BY ==B==.", "BOOK.cpy:2:15: COPY ... REPLACING is not supported"},
        {"01 R.\n05 A PIC X EXTERNAL.", "BOOK.cpy:2:19: the EXTERNAL clause is not supported"},
        {"01 R.\n05 A USAGE INDEX.", "BOOK.cpy:2:19: USAGE INDEX is not supported"},
        {"01 R.\n05 A POINTER.", "BOOK.cpy:2:13: USAGE POINTER is not supported"},
        {"01 R.\n05 A PIC X FOO.", "BOOK.cpy:2:19: 'FOO' is not a clause of a data description entry"},
        {"01 R.\n05 A PIC N(5) USAGE NATIONAL.", "BOOK.cpy:2:28: USAGE NATIONAL (UTF-16) is not supported"},
        {"01 R.\n05 A PIC N(5) NATIONAL.", "BOOK.cpy:2:22: USAGE NATIONAL (UTF-16) is not supported"},
        {"01 R.\n05 A PIC G(3)X DISPLAY-1.", "BOOK.cpy:2:17: PICTURE G(3)X: a double-byte picture holds G alone or N "
                                          "alone"},
        {"01 R.\n05 A PIC GN.", "BOOK.cpy:2:17: PICTURE GN: a double-byte picture holds G alone or N alone"},
        {"01 R.\n05 A PIC XXN.", "BOOK.cpy:2:17: PICTURE XXN: a double-byte picture holds G alone or N alone"},
        {"01 R.\n05 A PIC G(2)BG DISPLAY-1.", "BOOK.cpy:2:17: PICTURE G(2)BG: B in a double-byte picture is not "
                                           "supported"},
        {"01 R.\n05 A PIC G(4) DISPLAY.", "BOOK.cpy:2:22: USAGE DISPLAY does not hold PIC G(4), whose double-byte "
                                        "characters take DISPLAY-1"},
        {"01 R.\n05 A PIC N(4) COMP-3.", "BOOK.cpy:2:22: USAGE COMP-3 does not hold PIC N(4), whose double-byte "
                                       "characters take DISPLAY-1"},
        {"01 R.\n05 A PIC X(4) DISPLAY-1.", "BOOK.cpy:2:22: USAGE DISPLAY-1 needs a PICTURE of G or N, not X(4)"},
        {"01 R.\n05 G DISPLAY-1.\n10 A PIC 9(2).", "BOOK.cpy:2:13: USAGE DISPLAY-1 needs a PICTURE of G or N, not 9(2)"},
        {"01 R.\n05 A PIC G(2) DISPLAY-1 SIGN LEADING.", "BOOK.cpy:2:32: SIGN needs a signed numeric DISPLAY item, "
                                                      "with S in its PICTURE"},
        {"01 R.\n05 A PIC +9.9E+99.", "BOOK.cpy:2:17: PICTURE +9.9E+99: E (floating-point display) is not supported"},
        {"01 R.\n05 A PIC X(4) COMP.", "BOOK.cpy:2:22: USAGE COMP needs a numeric PICTURE, not X(4)"},
        {"01 R.\n05 A PIC 9 COMP-1.", "BOOK.cpy:2:17: USAGE COMP-1 takes no PICTURE"},
        {"01 R.\n05 A PIC S9(19) COMP.", "BOOK.cpy:2:24: USAGE COMP holds at most 18 digits, not 19"},
        {"01 R.\n05 A PIC 9(32).", "BOOK.cpy:2:17: PICTURE 9(32): a numeric picture holds at most 31 digit positions, "
                                 "P included"},
        {"01 R.\n05 A PIC 9(0).", "BOOK.cpy:2:17: PICTURE 9(0): a repetition must be at least 1"},
        {"01 R.\n05 A PIC 9(3.", "BOOK.cpy:2:17: PICTURE 9(3: a repetition must follow a symbol and close: (n)"},
        {"01 R.\n05 A PIC 9S9.", "BOOK.cpy:2:17: PICTURE 9S9: S must come first, once"},
        {"01 R.\n05 A PIC 9V9V9.", "BOOK.cpy:2:17: PICTURE 9V9V9: V must come once at the most"},
        {"01 R.\n05 A PIC 9P9.", "BOOK.cpy:2:17: PICTURE 9P9: P must stand at the left or the right end of the digits"},
        {"01 R.\n05 A PIC X. 05 B PIC X.\n05 C REDEFINES A PIC X.",
         "BOOK.cpy:3:23: REDEFINES A: the item it redefines must come right before it, at its level"},
        {"01 R.\n05 A PIC X.\n05 B REDEFINES A PIC XX.",
         "BOOK.cpy:3:8: B is 2 bytes long, longer than the 1 of A, which it redefines"},
        {"01 R.\n05 T PIC X OCCURS 1 TO 5 DEPENDING ON N.",
         "BOOK.cpy:2:46: DEPENDING ON N: no such item in this record"},
        {"01 R.\n05 T PIC X OCCURS 1 TO 5 DEPENDING ON N.\n05 N PIC 9.",
         "BOOK.cpy:2:46: DEPENDING ON N: the count must come before the table"},
        {"01 R.\n05 N PIC X.\n05 T PIC X OCCURS 1 TO 5 DEPENDING ON N.",
         "BOOK.cpy:3:46: DEPENDING ON N: the count must be a numeric integer item"},
        {"01 R.\n05 T PIC X OCCURS 1 TO 5.", "BOOK.cpy:2:19: OCCURS ... TO ... needs DEPENDING ON"},
        {"01 R.\n05 T PIC X OCCURS 5 TO 2 DEPENDING ON R.", "BOOK.cpy:2:19: OCCURS 5 TO 2 has no occurrences to give"},
        {"01 R.\n05 A.\n10 B PIC X.\n07 C PIC X.", "BOOK.cpy:4:8: level 07 matches no level of the items before it"},
        {"01 R.\n05 A PIC X", "BOOK.cpy:2:17: the copybook ends where the period that ends the entry should follow 'X'"},
        {"01 R.\n05 A PIC X VALUE 'AB.", "BOOK.cpy:2:25: the literal that starts here is not closed on its line"},
        {"01 R.\n05 G PIC X.\n10 A PIC X.", "BOOK.cpy:2:17: G has a PICTURE and items below it"},
        {"01 R.\n05 A.", "BOOK.cpy:2:8: A has no PICTURE and no items below it"},
        {"05 A PIC X.", "BOOK.cpy:1:8: a record starts at level 01 or 77, not 05"},
        {"01 R.\n05 A PIC X.\n05 A PIC 9.", "BOOK.cpy:3:8: A is named twice in R"},
        {"01 R.\n05 A PIC 9 SIGN LEADING.", "BOOK.cpy:2:19: SIGN needs a signed numeric DISPLAY item, with S in its "
                                            "PICTURE"},
        {"01 R OCCURS 2.\n05 A PIC X.", "BOOK.cpy:1:13: a level 01 item cannot have OCCURS"},
        {"01 R.\n05 N PIC 9.\n05 T OCCURS 2.\n10 U PIC X OCCURS 1 TO 3 DEPENDING ON N.",
         "BOOK.cpy:4:8: OCCURS DEPENDING ON inside another table is not supported"},
        {"88 X VALUE 1.", "BOOK.cpy:1:8: a level 88 condition needs an item before it"},
        {"01 R.\n5X A PIC X.", "BOOK.cpy:2:8: expected a level number, found '5X'"},
        {"01 R.\n50 A PIC X.", "BOOK.cpy:2:8: level 50 is not a level number: 01 to 49, 66, 77 or 88"},
        {"01 R.\n05 A PIC X PIC X.", "BOOK.cpy:2:19: PICTURE is given twice"},
        {"01 R.\n05 A PIC 9 USAGE FOO.", "BOOK.cpy:2:25: 'FOO' is not a usage"},
        {"01 R.\n05 A PIC X JUSTIFIED.\n05 B PIC 9 JUST.", "BOOK.cpy:3:19: JUSTIFIED belongs to a text item"},
        {"01 R.\n05 G SYNC.\n10 A PIC X.", "BOOK.cpy:2:13: SYNCHRONIZED on a group is taken at level 01 only"},
        {"01 R.\n05 FILLER OCCURS 2.\n10 A PIC X.", "BOOK.cpy:2:8: a FILLER table with named items in it is not "
                                                   "supported"},
        {"", "BOOK.cpy:1:1: the copybook has no data description entries"},
    };
    for (const Case& c : cases) {
        // The code itself labels a failure, as the cases have no names. Parsing is expected to
        // report through error, and does not throw.
        EXPECT_EQ(Parse(c.code).error, c.error) << c.code;
    }
    // A wrong indicator, in column 7 of the line as it stands.
    EXPECT_EQ(ParseCopybookText("000100X01 R.\n", "BOOK.cpy", SourceFormat::Reference, "").error,
              "BOOK.cpy:1:7: 'X' in column 7 is not an indicator: space, '*', '/', '-' or 'D'");
    // Here '-' is a valid indicator, in column 7 behind six blanks, but the first line has nothing
    // to continue. The text is passed unwrapped, as in the check above, because the indicator
    // column itself is under test.
    EXPECT_EQ(ParseCopybookText("      -    05 A.\n", "BOOK.cpy", SourceFormat::Reference, "").error,
              "BOOK.cpy:1:7: a continuation line with no line before it");
}

// Compares the listing character by character, spacing included. START and END count from 1, while
// offsets in an Item count from 0, and a table's row shows its first occurrence: PHONE is listed
// at 12 to 21, though its second occurrence runs on to 31.
TEST(CopybookParse, LayoutListing) {
    const Book book = BookOf(
        "01 CUST-REC.\n"
        "    05 CUST-ID PIC 9(6).\n"
        "    05 CUST-BAL PIC S9(7)V99 COMP-3.\n"
        "    05 PHONE PIC X(10) OCCURS 2.\n"
        "    05 PHONE-COUNT PIC S9(4) COMP SYNC.\n"
        "    05 NOTES OCCURS 0 TO 3 DEPENDING ON PHONE-COUNT.\n"
        "       10 NOTE-TEXT PIC X(4).\n"
        "       10 FILLER PIC X.");
    // The END of the record covers the tables at their largest: NOTES starts at 35 and 3
    // occurrences of 5 bytes reach 49. PHONE-COUNT would start at 32, offset 31, and moves by 1
    // byte to the even offset 32. The name column is as wide as the longest indented name.
    EXPECT_EQ(ListLayouts(book),
              "LEVEL NAME        START  END  LENGTH  USAGE\n"
              "01 CUST-REC           1   49      49  GROUP\n"
              "  05 CUST-ID          1    6       6  DISPLAY 9(6), 6 digits\n"
              "  05 CUST-BAL         7   11       5  PACKED-DECIMAL S9(7)V99, 9 digits, scale 2, signed\n"
              "  05 PHONE           12   21      10  DISPLAY X(10), OCCURS 2\n"
              "  05 PHONE-COUNT     33   34       2  BINARY S9(4), 4 digits, signed, SYNCHRONIZED after 1 slack byte\n"
              "  05 NOTES           35   39       5  GROUP, OCCURS 0 TO 3 DEPENDING ON PHONE-COUNT\n"
              "    10 NOTE-TEXT     35   38       4  DISPLAY X(4)\n"
              "    10 FILLER        39   39       1  DISPLAY X\n");
    // Shorter names, so the columns move left. LENGTH is in bytes and not characters: G(4) takes 8
    // and N(3) takes 6. KANA is listed as DISPLAY-1 although its entry gives no usage, and
    // JUSTIFIED is written out with RIGHT.
    EXPECT_EQ(ListLayouts(BookOf("01 JP-REC.\n"
                                 "    05 KANJI PIC G(4) DISPLAY-1.\n"
                                 "    05 KANA PIC N(3) JUSTIFIED.\n"
                                 "    05 MIXED PIC X(10).")),
              "LEVEL NAME  START  END  LENGTH  USAGE\n"
              "01 JP-REC       1   24      24  GROUP\n"
              "  05 KANJI      1    8       8  DISPLAY-1 G(4)\n"
              "  05 KANA       9   14       6  DISPLAY-1 N(3), JUSTIFIED RIGHT\n"
              "  05 MIXED     15   24      10  DISPLAY X(10)\n");
}

}  // namespace
