/*
 * Converts records to JSON Lines or CSV by running a flat list of steps, with one DecodePlan for
 * each selected layout. Convert picks the layout, reserves the most bytes a line can take, lets
 * WriteJson or WriteCsv fill them, and commits the line on success. Both writers add a running
 * `shift` to a step's fixed offset; it moves through table occurrences and makes up for tables
 * shorter than their maximum. Count items leave their value in `slots` for the LoopBegin steps.
 * This state is reused from record to record, so one object converts one record at a time.
 */
#include "copybook/records_to_text.h"

#include <algorithm>
#include <cstring>

#include "copybook/csv_columns.h"
#include "copybook/decode_plan.h"
#include "copybook/mixed_items.h"

namespace copybook {

namespace {

// One open table. Frames form a stack in which frames[0] is the outermost table and the writers'
// `depth` is the number open.
struct Frame {
    int begin = 0;               // the LoopBegin step
    int count = 0;               // occurrences the record has
    int index = 0;               // the one being written
    std::int64_t base_shift = 0; // the shift where the table starts
    bool outer_blank = false;    // CSV: a table around it is past its count
};

constexpr char kNull[] = "null";

// The reason Unreadable takes for an item whose bytes the record lacks,
// which it says without one.
constexpr auto kMissing = [] { return std::string(); };

char* WriteNull(char* p) {
    std::memcpy(p, kNull, 4);
    return p + 4;
}

// Whether `size` bytes at `at` lie inside a record of `record_size`.
bool Fits(std::int64_t at, std::uint32_t size, std::size_t record_size) {
    // The item may end where the record ends: 2 bytes at 8 fit a record of 10. The sum is taken in
    // 64 bits, so a large 32-bit size does not wrap it.
    return static_cast<std::uint64_t>(at) + size <= record_size;
}

}  // namespace

// Refers to the book and the tables, which must outlive it, but has its own copies of the
// selection and the settings. plans, wraps and counts.by_layout are indexed like
// selection.layouts.
struct RecordsToText::State {
    const Book& book;
    RecordSelection selection;
    const TextTables& tables;
    DecodeSettings settings;
    std::vector<DecodePlan> plans;   // one for each layout of the selection
    std::vector<std::string> wraps;  // JSON Lines with several layouts: {"NAME":
    std::vector<Frame> frames;
    std::vector<std::int64_t> slots;
    std::vector<unsigned char> utf8;  // a mixed or double-byte item's text, before it is written
    std::string error;
    DecodeCounts counts;
    std::uint64_t number = 0;  // of the record being converted
    std::uint64_t offset = 0;

    State(const Book& b, const RecordSelection& s, const TextTables& t, const DecodeSettings& d)
        : book(b), selection(s), tables(t), settings(d) {
        // The buffers are sized for the most demanding layout, because the writers index frames
        // and slots without checking or growing them.
        std::size_t depth = 0;
        std::size_t slots_needed = 0;
        const bool mixed = tables.page->double_byte != nullptr;
        std::size_t longest_mixed = 0;
        for (int layout : selection.layouts) {
            plans.push_back(MakeDecodePlan(book.layouts[layout], settings.floats, mixed));
            for (const PlanOp& op : plans.back().ops) {
                if (op.step == Step::MixedText || op.step == Step::Pairs) {
                    longest_mixed = std::max<std::size_t>(longest_mixed, op.size);
                }
            }
            depth = std::max(depth, static_cast<std::size_t>(plans.back().depth));
            slots_needed = std::max(slots_needed, static_cast<std::size_t>(plans.back().slots));
            const bool wrapped = selection.layouts.size() > 1 && settings.format == TextFormat::JsonLines;
            wraps.push_back(wrapped ? "{\"" + book.layouts[layout].name() + "\":" : "");
        }
        frames.resize(depth);
        slots.resize(slots_needed);
        // Shared by the mixed and double-byte items: MixedItem overwrites it, so one item's text
        // must be written out before the next is decoded.
        utf8.resize(MostItemUtf8(longest_mixed));
        counts.by_layout.assign(selection.layouts.size(), 0);
    }

    std::string Prefix() const {
        return "record " + std::to_string(number) + " at byte " + std::to_string(offset) + ": ";
    }

    // The item's path with the occurrence being written of each table
    // around it: ORDER.ITEMS(2).QTY.
    std::string PathOf(const DecodePlan& plan, int item, int depth) const {
        const Layout& layout = *plan.layout;
        std::string path;
        for (int i = item; i >= 0; i = layout.items[i].parent) {
            const Item& it = layout.items[i];
            if (it.filler && i != item) continue;
            std::string part = it.filler ? "FILLER" : it.name;
            if (it.occurs()) {
                for (int f = 0; f < depth; ++f) {
                    // A frame belongs to this table when the LoopBegin step it records is for the
                    // same item. A table that is not open gets no occurrence number.
                    if (plan.ops[frames[f].begin].item != i) continue;
                    part += '(';
                    part += std::to_string(frames[f].index + 1);
                    part += ')';
                }
            }
            path = path.empty() ? part : part + "." + path;
        }
        return path;
    }

    std::string Place(const PlanOp& op, std::int64_t at) const {
        // Offsets count from 0 and messages from 1: a 3-byte item at 4 reads as bytes 5 to 7.
        return " (record bytes " + std::to_string(at + 1) + " to " + std::to_string(at + op.size) + ")";
    }

    bool Fail(std::string what) {
        // Returns false so that callers can record the error and leave in one statement.
        error = Prefix() + what;
        return false;
    }

    // A value that is not there or does not decode: null, or the error,
    // which `why` gives for bytes that are there.
    template <typename Why>
    bool Unreadable(const DecodePlan& plan, const PlanOp& op, std::int64_t at, int depth, const unsigned char* record,
                    std::size_t size, Why why) {
        // The order matters. A lenient item whose bytes are there passes without being counted;
        // then the null setting turns any other failure into a counted null; what remains is an
        // error. A true result tells the caller to write a null.
        if (op.lenient && Fits(at, op.size, size)) return true;
        if (settings.null_on_invalid) {
            ++counts.invalid_nulls;
            return true;
        }
        const std::string path = PathOf(plan, op.item, depth);
        // Has to be checked before the bytes are shown, as HexBytes would otherwise read past the
        // record.
        if (!Fits(at, op.size, size)) {
            return Fail("the record has " + std::to_string(size) + " bytes, too few for " + path + Place(op, at));
        }
        return Fail(path + Place(op, at) + " holds " + HexBytes(record + at, op.size) + ": " + why());
    }

    // The reason for a numeric item's bytes that do not decode.
    auto NumberWhy(const PlanOp& op, const unsigned char* record, std::int64_t at) const {
        // Holds `op` by reference and builds no text until it is called, so a record that decodes
        // well pays nothing for the message.
        return [&op, record, at] { return DescribeInvalid(op.number, record + at); };
    }

    // A DEPENDING ON count, once its value is decoded (`status`): a count
    // that is not there, not a value or outside its tables' range is
    // invalid data; with nulls asked for, its tables take their nearest
    // length.
    bool Count(const DecodePlan& plan, const PlanOp& op, std::int64_t at, int depth, const unsigned char* record,
               std::size_t size, FieldStatus status, bool& null) {
        // Until it reads as a count, its tables take their smallest length.
        slots[op.slot] = op.count_min;
        std::int64_t count = 0;
        const bool fits = Fits(at, op.size, size);
        // The tests run from left to right, so bytes outside the record are not read.
        const bool read = fits && status == FieldStatus::Value && DecodeCount(op.number, record + at, count);
        if (read && count >= op.count_min && count <= op.count_max) {
            slots[op.slot] = count;
            return true;
        }
        if (!settings.null_on_invalid) {
            // Unreadable can still return true for a lenient item. Its tables then keep the
            // count_min stored above, and `null` stays true as Number set it.
            if (!fits || status == FieldStatus::Invalid) {
                return Unreadable(plan, op, at, depth, record, size, NumberWhy(op, record, at));
            }
            return Fail(PathOf(plan, op.item, depth) + Place(op, at) + " holds " + HexBytes(record + at, op.size) +
                        ": " + (read ? "the count " + std::to_string(count) : std::string("no count")) +
                        " is outside " + std::to_string(op.count_min) + " to " + std::to_string(op.count_max) +
                        " of its table");
        }
        ++counts.invalid_nulls;
        // With a range of 1 to 10, a count of 12 gives 10, while 0 or an unreadable count gives 1.
        // `null` is set because the number itself may have decoded well, and its digits must not
        // be written.
        slots[op.slot] = read && count > op.count_max ? op.count_max : op.count_min;
        null = true;
        return true;
    }

    // Decodes a numeric item's value at `end`; false on an error. `null`
    // when it is to be written as null.
    bool Number(const DecodePlan& plan, const PlanOp& op, std::int64_t at, int depth, const unsigned char* record,
                std::size_t size, char*& end, bool& null) {
        const FieldStatus status = Fits(at, op.size, size) ? DecodeNumber(op.number, record + at, end)
                                                           : FieldStatus::Invalid;
        // A status that is neither Value nor Invalid becomes null without an error.
        null = status != FieldStatus::Value;
        // A count item goes on to Count whatever its status, because its slot must be set for the
        // tables that depend on it.
        if (op.slot >= 0) return Count(plan, op, at, depth, record, size, status, null);
        return status != FieldStatus::Invalid ||
               Unreadable(plan, op, at, depth, record, size, NumberWhy(op, record, at));
    }

    bool CheckLength(const DecodePlan& plan, std::size_t size, std::int64_t shift) {
        // After the last step `shift` is minus the bytes of the occurrences left out. A layout of
        // 100 bytes with a table of five 10-byte elements and a count of 2 ends with -30, so 70
        // bytes are expected.
        const std::size_t expected = static_cast<std::size_t>(static_cast<std::int64_t>(plan.layout->size) + shift);
        if (size <= expected) return true;  // a shorter record was found short at its first missing item
        if (settings.null_on_invalid) {
            ++counts.invalid_nulls;
            return true;
        }
        return Fail("the record has " + std::to_string(size) + " bytes, more than the " + std::to_string(expected) +
                    " of " + plan.layout->name());
    }

    // Decodes a mixed or double-byte item into `utf8`, its `length` bytes;
    // false on an error, `null` when it is to be written as null.
    bool MixedItem(const DecodePlan& plan, const PlanOp& op, std::int64_t at, int depth, const unsigned char* record,
                   std::size_t size, std::size_t& length, bool& null) {
        // Set first, so that the returns through Unreadable leave it true when the failure is let
        // through.
        null = true;
        if (!Fits(at, op.size, size)) return Unreadable(plan, op, at, depth, record, size, kMissing);
        const ItemDecoding decoded = DecodeItemText(tables, op.step == Step::Pairs ? ItemText::Pairs : ItemText::Mixed,
                                                    record + at, op.size, !settings.keep_spaces, utf8.data());
        if (!decoded.invalid.empty()) {
            return Unreadable(plan, op, at, depth, record, size, [&] { return decoded.invalid; });
        }
        null = false;
        length = decoded.written;
        return true;
    }

    // The most bytes a record of the layout `which` takes as a line: its
    // wrap, the closing brace, the line end, and the writers' slack.
    std::size_t MostBytes(std::size_t which) const {
        const DecodePlan& plan = plans[which];
        return (settings.format == TextFormat::Csv ? plan.csv_bound : plan.json_bound) + wraps[which].size() + 4 +
               kTextSlack;
    }

    bool WriteJson(const DecodePlan& plan, const unsigned char* record, std::size_t size, char*& out);
    bool WriteCsv(const DecodePlan& plan, const unsigned char* record, std::size_t size, char*& out);
    char* WriteCsvText(const unsigned char* bytes, std::size_t count, char* p) const;
    char* WriteJsonUtf8(std::size_t length, char* p) const;
    char* WriteCsvUtf8(std::size_t length, char* p) const;
};

bool RecordsToText::State::WriteJson(const DecodePlan& plan, const unsigned char* record, std::size_t size,
                                     char*& out) {
    // Works on a copy of the position; `out` moves only once the whole line has succeeded.
    char* p = out;
    const TextBytes* json = tables.json;
    const unsigned char space = tables.space;
    const bool trim = !settings.keep_spaces;
    const char* keys = plan.keys.data();
    const PlanOp* ops = plan.ops.data();
    const int steps = static_cast<int>(plan.ops.size());
    std::int64_t shift = 0;
    int depth = 0;
    *p++ = '{';
    for (int pc = 0; pc < steps; ++pc) {
        const PlanOp& op = ops[pc];
        // The plan holds ready-made text to go before a step. The commas between the members of an
        // object come from it, as nothing below writes them.
        std::memcpy(p, keys + op.key, op.key_length);
        p += op.key_length;
        switch (op.step) {
        case Step::Text: {
            const std::int64_t at = op.offset + shift;
            if (!Fits(at, op.size, size)) {
                if (!Unreadable(plan, op, at, depth, record, size, kMissing)) return false;
                std::memcpy(p, kNull, 4);
                p += 4;
                break;
            }
            const unsigned char* bytes = record + at;
            std::size_t count = op.size;
            if (trim) {
                while (count > 0 && bytes[count - 1] == space) --count;
            }
            *p++ = '"';
            for (std::size_t i = 0; i < count; ++i) {
                const TextBytes& character = json[bytes[i]];
                // Copies the whole fixed-size TextBytes and then steps by the character's length,
                // so the next write covers the surplus. This needs `bytes` to be the first member,
                // and the slack that MostBytes adds for the last character.
                std::memcpy(p, &character, sizeof character);
                p += character.length;
            }
            *p++ = '"';
            break;
        }
        case Step::MixedText:
        case Step::Pairs: {
            std::size_t length = 0;
            bool null = false;
            if (!MixedItem(plan, op, op.offset + shift, depth, record, size, length, null)) return false;
            p = null ? WriteNull(p) : WriteJsonUtf8(length, p);
            break;
        }
        case Step::Number: {
            // The number is decoded straight into the line. When it turns out null, p has not
            // moved and whatever was written there is overwritten.
            char* end = p;
            bool null = false;
            if (!Number(plan, op, op.offset + shift, depth, record, size, end, null)) return false;
            if (null) {
                std::memcpy(p, kNull, 4);
                p += 4;
            } else {
                p = end;
            }
            break;
        }
        case Step::ObjectBegin:
            *p++ = '{';
            break;
        case Step::ObjectEnd:
            *p++ = '}';
            break;
        case Step::LoopBegin: {
            *p++ = '[';
            // The slot is filled by the count item's step, which must come earlier in the plan
            // than the table.
            const int count = op.count_slot >= 0 ? static_cast<int>(slots[op.count_slot]) : op.occurs_max;
            if (count == 0) {
                *p++ = ']';
                // An empty table skips its body: `shift` gives up all its occurrences, and pc goes
                // to the matching LoopEnd, which the loop's ++pc then steps over without running
                // it.
                shift -= static_cast<std::int64_t>(op.occurs_max) * op.size;
                pc = op.match;
                break;
            }
            frames[depth++] = {pc, count, 0, shift, false};
            break;
        }
        case Step::LoopEnd: {
            Frame& frame = frames[depth - 1];
            if (++frame.index < frame.count) {
                shift += op.size;
                *p++ = ',';
                // The loop's ++pc goes on to the first step of the body, so LoopBegin does not
                // push a second frame.
                pc = frame.begin;
            } else {
                *p++ = ']';
                // Worked out from the table's start, not from the running shift, which includes
                // the occurrences passed. With 2 of 5 elements of 10 bytes and a base of 0, it is
                // 10 in the second element and -30 after the table, so an item planned at byte 50
                // is read at 20.
                shift = frame.base_shift - static_cast<std::int64_t>(op.occurs_max - frame.count) * op.size;
                --depth;
            }
            break;
        }
        }
    }
    *p++ = '}';
    // Must wait until all tables are closed, when `shift` has its final value.
    if (!CheckLength(plan, size, shift)) return false;
    out = p;
    return true;
}

char* RecordsToText::State::WriteCsvText(const unsigned char* bytes, std::size_t count, char* p) const {
    bool quoted = false;
    // Quoting is settled in a pass of its own, since the opening quote has to be written before
    // the text.
    for (std::size_t i = 0; i < count; ++i) quoted = quoted || tables.csv_quoted[bytes[i]];
    const TextBytes* utf8 = tables.utf8;
    if (!quoted) {
        for (std::size_t i = 0; i < count; ++i) {
            std::memcpy(p, &utf8[bytes[i]], sizeof(TextBytes));
            p += utf8[bytes[i]].length;
        }
        return p;
    }
    *p++ = '"';
    for (std::size_t i = 0; i < count; ++i) {
        const TextBytes& character = utf8[bytes[i]];
        std::memcpy(p, &character, sizeof character);
        p += character.length;
        // A quote inside a quoted cell is doubled: a"b becomes "a""b".
        if (character.length == 1 && character.bytes[0] == '"') *p++ = '"';
    }
    *p++ = '"';
    return p;
}

char* RecordsToText::State::WriteJsonUtf8(std::size_t length, char* p) const {
    *p++ = '"';
    for (std::size_t i = 0; i < length; ++i) {
        const unsigned char byte = utf8[i];
        // ASCII bytes are looked up in json_ascii for their JSON form. Bytes from 0x80 up belong
        // to longer UTF-8 sequences and are copied as they are.
        if (byte < 0x80) {
            std::memcpy(p, &tables.json_ascii[byte], sizeof(TextBytes));
            p += tables.json_ascii[byte].length;
        } else {
            *p++ = static_cast<char>(byte);
        }
    }
    *p++ = '"';
    return p;
}

char* RecordsToText::State::WriteCsvUtf8(std::size_t length, char* p) const {
    const unsigned char* text = utf8.data();
    bool quoted = false;
    for (std::size_t i = 0; i < length; ++i) {
        quoted = quoted || text[i] == '"' || text[i] == ',' || text[i] == '\r' || text[i] == '\n';
    }
    if (!quoted) {
        // Without quotes no byte changes, so the text is copied in one piece.
        std::memcpy(p, text, length);
        return p + length;
    }
    *p++ = '"';
    for (std::size_t i = 0; i < length; ++i) {
        *p++ = static_cast<char>(text[i]);
        if (text[i] == '"') *p++ = '"';
    }
    *p++ = '"';
    return p;
}

bool RecordsToText::State::WriteCsv(const DecodePlan& plan, const unsigned char* record, std::size_t size,
                                    char*& out) {
    char* p = out;
    const unsigned char space = tables.space;
    const bool trim = !settings.keep_spaces;
    const PlanOp* ops = plan.ops.data();
    const int steps = static_cast<int>(plan.ops.size());
    std::int64_t shift = 0;
    int depth = 0;
    bool blank = false;  // past a DEPENDING ON count: empty cells
    // Unlike WriteJson, this runs tables to occurs_max, so that a row has the same number of cells
    // whatever its counts are.
    for (int pc = 0; pc < steps; ++pc) {
        const PlanOp& op = ops[pc];
        switch (op.step) {
        case Step::Text: {
            const std::int64_t at = op.offset + shift;
            // A cell past a count must not read the record, where other items may lie at that
            // place, but it still writes its comma. A null value likewise leaves the cell empty.
            if (!blank) {
                if (!Fits(at, op.size, size)) {
                    if (!Unreadable(plan, op, at, depth, record, size, kMissing)) return false;
                } else {
                    const unsigned char* bytes = record + at;
                    std::size_t count = op.size;
                    if (trim) {
                        while (count > 0 && bytes[count - 1] == space) --count;
                    }
                    p = WriteCsvText(bytes, count, p);
                }
            }
            *p++ = ',';
            break;
        }
        case Step::MixedText:
        case Step::Pairs: {
            std::size_t length = 0;
            bool null = false;
            if (!blank) {
                if (!MixedItem(plan, op, op.offset + shift, depth, record, size, length, null)) return false;
                if (!null) p = WriteCsvUtf8(length, p);
            }
            *p++ = ',';
            break;
        }
        case Step::Number: {
            if (!blank) {
                char* end = p;
                bool null = false;
                if (!Number(plan, op, op.offset + shift, depth, record, size, end, null)) return false;
                if (!null) p = end;
            }
            *p++ = ',';
            break;
        }
        case Step::ObjectBegin:
        case Step::ObjectEnd:
            break;
        case Step::LoopBegin: {
            // A table inside a blank occurrence counts as empty, without a look at its slot.
            const int count = blank ? 0 : op.count_slot >= 0 ? static_cast<int>(slots[op.count_slot]) : op.occurs_max;
            frames[depth++] = {pc, count, 0, shift, blank};
            blank = blank || count == 0;
            break;
        }
        case Step::LoopEnd: {
            Frame& frame = frames[depth - 1];
            if (++frame.index < op.occurs_max) {
                shift += op.size;
                // With 2 of 5 elements, indexes 2, 3 and 4 are blank. outer_blank keeps a nested
                // table from filling cells again when the table around it is past its count.
                blank = frame.outer_blank || frame.index >= frame.count;
                pc = frame.begin;
            } else {
                // Set from base_shift, so the steps through blank occurrences, and what nested
                // tables left in `shift`, drop out.
                shift = frame.base_shift - static_cast<std::int64_t>(op.occurs_max - frame.count) * op.size;
                blank = frame.outer_blank;
                --depth;
            }
            break;
        }
        }
    }
    // Cells end with a comma, so the last one is taken off. When the last of several cells is
    // empty, the comma before it remains and still marks that cell.
    if (p != out && p[-1] == ',') --p;
    if (!CheckLength(plan, size, shift)) return false;
    out = p;
    return true;
}

RecordsToText::RecordsToText(const Book& book, const RecordSelection& selection, const TextTables& tables,
                             const DecodeSettings& settings)
    : state_(std::make_unique<State>(book, selection, tables, settings)) {}

// Defined here, where State is a complete type, because destroying what make_unique created
// requires it.
RecordsToText::~RecordsToText() = default;

std::size_t RecordsToText::MostBytes() const {
    std::size_t most = 0;
    for (std::size_t i = 0; i < state_->plans.size(); ++i) most = std::max(most, state_->MostBytes(i));
    return most;
}

void RecordsToText::WriteHeader(ByteBuffer& out) const {
    if (state_->settings.format != TextFormat::Csv) return;
    std::string header;
    // The columns are those of the first layout, the one whose records Convert writes as CSV.
    for (const CsvColumn& column : CsvColumns(*state_->plans.front().layout)) {
        if (!header.empty()) header += ',';
        header += column.header;
    }
    header += state_->settings.crlf ? "\r\n" : "\n";
    out.Append(header.data(), header.size());
}

bool RecordsToText::Convert(const unsigned char* record, std::size_t size, std::uint64_t number, std::uint64_t offset,
                            ByteBuffer& out) {
    State& s = *state_;
    s.number = number;
    s.offset = offset;
    // Counted before the layout is known, so records that fail are included.
    ++s.counts.records;
    std::string why;
    const int which = SelectLayout(s.selection, s.tables, record, size, why);
    if (which < 0) return s.Fail(why);
    ++s.counts.by_layout[which];
    const bool csv = s.settings.format == TextFormat::Csv;
    // The header describes the first layout alone, so records of the others are counted as skipped
    // and leave no row. This still returns true.
    if (csv && which != 0) {
        ++s.counts.skipped;
        return true;
    }
    const DecodePlan& plan = s.plans[which];
    const std::string& wrap = s.wraps[which];
    // The writers check no bounds, so they depend on this reservation covering the longest line.
    char* const start = reinterpret_cast<char*>(out.Reserve(s.MostBytes(which)));
    char* p = start;
    std::memcpy(p, wrap.data(), wrap.size());
    p += wrap.size();
    // Leaves before Commit, so a record that fails has no part of its line committed.
    if (!(csv ? s.WriteCsv(plan, record, size, p) : s.WriteJson(plan, record, size, p))) return false;
    // Closes the object that the wrap opened. The wrap is empty for CSV and for a single layout.
    if (!wrap.empty()) *p++ = '}';
    if (s.settings.crlf) *p++ = '\r';
    *p++ = '\n';
    out.Commit(static_cast<std::size_t>(p - start));
    return true;
}

// Holds the message of the last failure; a later success does not clear it.
const std::string& RecordsToText::error() const { return state_->error; }
const DecodeCounts& RecordsToText::counts() const { return state_->counts; }

}  // namespace copybook
