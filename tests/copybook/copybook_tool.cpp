// Drives the copybook library from the command line for the tests that run
// it beside GnuCOBOL and the fixture generator, until the converter has
// its own options for it:
//   copybook_tool layout BOOK
//   copybook_tool items BOOK             each named item: path, offset, length, kind, digits,
//                                        scale, the largest count it gives a table (or 0), its
//                                        COBOL reference
//   copybook_tool decode BOOK jsonl|csv IN OUT [OPTIONS]   records to text
//   copybook_tool encode BOOK jsonl|csv IN OUT [OPTIONS]   text to records
// Records are fixed at the layout's length, or with --rdw each behind a
// record descriptor word. OPTIONS: --record-type SPEC, --float ieee,
// --invalid null, --keep-spaces, --code-page N, --slice N (input read in
// slices of N bytes), --free (free-format copybook).
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "copybook/book.h"
#include "copybook/layout_listing.h"
#include "copybook/records_to_text.h"
#include "copybook/text_to_records.h"

using namespace copybook;

namespace {

// Filled by main from the arguments behind the fixed ones. Text format and float format go into
// decode and encode together, so one pass over the arguments serves both commands.
struct Options {
    std::string record_type;
    std::string code_page = "037";
    DecodeSettings decode;
    EncodeSettings encode;
    bool rdw = false;
    std::size_t slice = 65536;
    SourceFormat source = SourceFormat::Reference;
};

// Returns the exit code itself, so that main can end with return Usage(). Code 2 stands for a run
// that could not start (arguments, code page, record type, files), code 1 for a copybook or data
// that could not be worked through.
int Usage() {
    std::fprintf(stderr, "usage: copybook_tool layout|items BOOK, or decode|encode BOOK jsonl|csv IN OUT [options]\n");
    return 2;
}

// Files by name, opened as binary on every system.
bool ReadAll(const char* name, std::vector<unsigned char>& data) {
    std::FILE* file = std::fopen(name, "rb");
    if (file == nullptr) return false;
    unsigned char buffer[65536];
    // fread gives 0 at the end of the file, so an empty file adds nothing to data and still counts
    // as read.
    std::size_t got;
    while ((got = std::fread(buffer, 1, sizeof buffer, file)) != 0) data.insert(data.end(), buffer, buffer + got);
    std::fclose(file);
    return true;
}

// The COBOL reference of an item: qualified by the named groups above
// it, subscripted (1) for each table it is in or is.
std::string Reference(const Layout& layout, int index) {
    // The item's own name comes first, then its groups from the inside out, as the parent links
    // lead up to a negative index. PARTS OCCURS 2 inside LINES OCCURS 1 TO 5 in ORDER-REC gives
    // PARTS OF LINES OF ORDER-REC (1 1).
    std::string text = layout.items[index].name;
    int subscripts = 0;
    for (int i = index; i >= 0; i = layout.items[i].parent) {
        // The item itself takes part in this count, but not in the names below, where it would
        // appear twice. A FILLER group cannot qualify a name and is passed over there.
        if (layout.items[i].occurs()) ++subscripts;
        if (i != index && !layout.items[i].filler) text += " OF " + layout.items[i].name;
    }
    if (subscripts != 0) {
        text += " (";
        for (int s = 0; s < subscripts; ++s) text += s == 0 ? "1" : " 1";
        text += ")";
    }
    return text;
}

// Receives the finished records from the text reader and appends them to the output file. It
// borrows the file: main opens it, and closes it once the reader has finished.
class Writer : public RecordConsumer {
public:
    Writer(bool rdw, std::FILE* out) : rdw_(rdw), out_(out) {}
    void Take(const unsigned char* data, std::size_t size) override {
        if (rdw_) {
            // The descriptor word counts its own 4 bytes and is written high byte first whatever
            // the machine's byte order: a record of 300 bytes has length 304, written as 01 30 00
            // 00.
            const std::size_t length = size + 4;
            const unsigned char word[4] = {static_cast<unsigned char>(length >> 8), static_cast<unsigned char>(length), 0,
                                           0};
            std::fwrite(word, 1, 4, out_);
        }
        std::fwrite(data, 1, size, out_);
    }

private:
    bool rdw_;
    std::FILE* out_;
};

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) return Usage();
    const std::string command = argv[1];
    Options options;
    // decode and encode have the format, IN and OUT in argv[3] to argv[5], so their options start
    // at 6; layout and items have theirs right behind the book.
    int first_option = command == "decode" || command == "encode" ? 6 : 3;
    if (first_option == 6) {
        if (argc < 6) return Usage();
        const std::string format = argv[3];
        if (format != "jsonl" && format != "csv") return Usage();
        options.decode.format = options.encode.format = format == "csv" ? TextFormat::Csv : TextFormat::JsonLines;
    }
    for (int i = first_option; i < argc; ++i) {
        const std::string option = argv[i];
        // Fetched before the option is known; a branch that takes a value then steps over it with
        // its own ++i. For --float and --invalid the value is part of the condition, so --float
        // hex matches no branch and ends in Usage().
        const char* value = i + 1 < argc ? argv[i + 1] : "";
        if (option == "--record-type") {
            options.record_type = value;
            ++i;
        } else if (option == "--float" && std::strcmp(value, "ieee") == 0) {
            options.decode.floats = options.encode.floats = FloatFormat::Ieee;
            ++i;
        } else if (option == "--invalid" && std::strcmp(value, "null") == 0) {
            options.decode.null_on_invalid = true;
            ++i;
        } else if (option == "--keep-spaces") {
            options.decode.keep_spaces = true;
        } else if (option == "--code-page") {
            options.code_page = value;
            ++i;
        } else if (option == "--slice") {
            options.slice = std::stoul(value);
            ++i;
        } else if (option == "--rdw") {
            options.rdw = true;
        } else if (option == "--free") {
            options.source = SourceFormat::Free;
        } else {
            return Usage();
        }
    }
    // The options have to be read before this, since --free decides how the book is parsed.
    const ParsedBook parsed = ParseCopybookFile(argv[2], options.source);
    if (!parsed.ok()) {
        std::fprintf(stderr, "%s\n", parsed.error.c_str());
        return 1;
    }
    const Book& book = parsed.book;
    if (command == "layout") {
        std::fputs(ListLayouts(book).c_str(), stdout);
        return 0;
    }
    if (command == "items") {
        static const char* const kinds[] = {"group", "text", "zoned", "packed", "binary", "comp-5", "comp-1", "comp-2"};
        for (const Layout& layout : book.layouts) {
            // Counted by index, because depending_on and Reference() both name items by their
            // place in the layout. FILLER items are not printed but keep their number.
            for (int i = 0; i < static_cast<int>(layout.items.size()); ++i) {
                const Item& item = layout.items[i];
                if (item.filler) continue;
                int counts = 0;
                // The link runs from the table to its count, so the tables are searched for one
                // that points back at item i. With LINES OCCURS 1 TO 5 DEPENDING ON LINE-COUNT,
                // the row of LINE-COUNT shows 5.
                for (const Item& table : layout.items) {
                    if (table.depending_on == i) counts = table.occurs_max;
                }
                std::printf("%s\t%zu\t%zu\t%s\t%d\t%d\t%d\t%s\n", item.path.c_str(), item.offset, item.size,
                            kinds[static_cast<int>(item.kind)], item.digits, item.scale, counts,
                            Reference(layout, i).c_str());
            }
        }
        return 0;
    }
    // layout and items have returned by now, so they need neither a code page nor a record type.
    TextTables tables;
    if (!MakeTextTables(options.code_page, tables)) {
        std::fprintf(stderr, "no code page %s\n", options.code_page.c_str());
        return 2;
    }
    RecordSelection selection;
    // The answer is an error message, empty when the selection was made.
    const std::string chosen = ChooseRecords(options.record_type, book, selection);
    if (!chosen.empty()) {
        std::fprintf(stderr, "%s\n", chosen.c_str());
        return 2;
    }
    // Read whole before the output is opened: "wb" empties an existing file, and an unreadable
    // input should leave that file as it was.
    std::vector<unsigned char> input;
    if (!ReadAll(argv[4], input)) {
        std::fprintf(stderr, "%s cannot be read\n", argv[4]);
        return 2;
    }
    std::FILE* output = std::fopen(argv[5], "wb");
    if (output == nullptr) {
        std::fprintf(stderr, "%s cannot be written\n", argv[5]);
        return 2;
    }
    if (command == "decode") {
        RecordsToText converter(book, selection, tables, options.decode);
        ByteBuffer out;
        converter.WriteHeader(out);
        // Without --rdw every record is cut at the size of the first layout selected, even if more
        // than one is.
        const std::size_t fixed = book.layouts[selection.layouts.front()].size;
        std::size_t at = 0;
        std::uint64_t number = 0;
        while (at < input.size()) {
            std::size_t size = fixed;
            // at stays on the record's first byte, which with --rdw is its descriptor word, and
            // goes to the converter as the record's position; data is where the contents start.
            std::size_t data = at;
            if (options.rdw) {
                if (input.size() - at < 4) return 1;
                size = (static_cast<std::size_t>(input[at]) << 8 | input[at + 1]) - 4;
                data = at + 4;
            }
            // The last record may be short and is handed over at the size it has: 25 bytes in
            // records of 10 give 10, 10 and 5.
            if (data + size > input.size()) size = input.size() - data;
            // Records are numbered from 1. When one fails, the text gathered so far is still
            // written, so the output shows how far the conversion came.
            if (!converter.Convert(input.data() + data, size, ++number, at, out)) {
                std::fwrite(out.data(), 1, out.size(), output);
                std::fclose(output);
                std::fprintf(stderr, "%s\n", converter.error().c_str());
                return 1;
            }
            at = data + size;
        }
        std::fwrite(out.data(), 1, out.size(), output);
        std::fclose(output);
        // These notes go to stderr and leave the exit code at 0, so they do not disturb a
        // comparison of the output file.
        const DecodeCounts& counts = converter.counts();
        if (counts.invalid_nulls != 0) std::fprintf(stderr, "nulls for invalid data: %llu\n",
                                                    static_cast<unsigned long long>(counts.invalid_nulls));
        if (counts.skipped != 0) std::fprintf(stderr, "records of other layouts: %llu\n",
                                              static_cast<unsigned long long>(counts.skipped));
        return 0;
    }
    if (command == "encode") {
        // Declared before the reader that is given it, and so destroyed after it.
        Writer writer(options.rdw, output);
        const auto reader = MakeTextToRecords(book, selection, tables, options.encode, writer);
        for (std::size_t at = 0; at < input.size(); at += options.slice) {
            const std::size_t size = std::min(options.slice, input.size() - at);
            if (!reader->Feed(input.data() + at, size)) break;
        }
        // Called before the file is closed, because records handed over at the end go through
        // writer to the same file. Its result alone decides the exit code, also when the loop
        // above stopped early.
        const bool finished = reader->Finish();
        std::fclose(output);
        if (!finished) {
            std::fprintf(stderr, "%s\n", reader->error().c_str());
            return 1;
        }
        return 0;
    }
    return Usage();
}
